#pragma once
// The media command strings of the Windows multimedia interface, run by
// devices of our own: files play through Qt Multimedia (GStreamer: video,
// wave sound, MIDI through its MIDI parser and FluidSynth), "cdaudio" is
// the system's CD drive (not ready without one). A device is opened under
// an alias and addressed by it; a play with "notify" posts MM_MCINOTIFY to
// the callback window when it ends, is superseded, aborted or fails.
// Times follow the device's time format ("milliseconds", "frames",
// "tmsf"). GUI thread only.
//
// Vocabulary: open, close, play, stop, pause, seek, status, set, window,
// put, where, step, update.

#include <functional>
#include <optional>
#include <string>

#include "platform/win_types.h"

using MCIERROR = DWORD;

constexpr UINT MM_MCINOTIFY = 0x3B9;
constexpr WPARAM MCI_NOTIFY_SUCCESSFUL = 0x1;
constexpr WPARAM MCI_NOTIFY_SUPERSEDED = 0x2;
constexpr WPARAM MCI_NOTIFY_ABORTED = 0x4;
constexpr WPARAM MCI_NOTIFY_FAILURE = 0x8;

constexpr MCIERROR MCIERR_INVALID_DEVICE_ID = 257;
constexpr MCIERROR MCIERR_UNRECOGNIZED_KEYWORD = 259;
constexpr MCIERROR MCIERR_UNRECOGNIZED_COMMAND = 261;
constexpr MCIERROR MCIERR_HARDWARE = 262;
constexpr MCIERROR MCIERR_INVALID_DEVICE_NAME = 263;
constexpr MCIERROR MCIERR_CANNOT_LOAD_DRIVER = 266;
constexpr MCIERROR MCIERR_BAD_INTEGER = 270;
constexpr MCIERROR MCIERR_MISSING_PARAMETER = 273;
constexpr MCIERROR MCIERR_UNSUPPORTED_FUNCTION = 274;
constexpr MCIERROR MCIERR_FILE_NOT_FOUND = 275;
constexpr MCIERROR MCIERR_DEVICE_NOT_READY = 276;
constexpr MCIERROR MCIERR_OUTOFRANGE = 282;
constexpr MCIERROR MCIERR_DUPLICATE_ALIAS = 289;
constexpr MCIERROR MCIERR_BAD_TIME_FORMAT = 293;
constexpr MCIERROR MCIERR_NO_WINDOW = 346;

// Runs one command; 0 on success. The reply (Windows-1252, cut to the
// buffer) is written when a buffer is given.
MCIERROR mciSendStringA(const char* command, char* reply, UINT replySize, HWND callback);
// The German text of an error code; FALSE for a code without one.
BOOL mciGetErrorStringA(MCIERROR error, char* text, UINT size);

namespace platform {

// Sees every command before a device does. A sink that answers a value
// takes the command itself (the devices never see it) and that value is
// the result; the reply it wrote is handed out.
using TMciSink = std::function<std::optional<MCIERROR>(const std::string& command, std::string& reply, HWND callback)>;
// Installs a sink (none removes it); the previous one.
TMciSink SetMciSink(TMciSink sink);

// Closes every open device (at the end of the program).
void CloseAllMciDevices();

}  // namespace platform
