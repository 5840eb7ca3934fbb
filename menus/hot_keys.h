#pragma once
// Hot keys of the run-time menu bar. Linux has no portable system-wide hot
// keys for a program, so a hot key is application-wide: while registered,
// the key with exactly its modifiers pressed in any window of the program
// is taken from that window and handed to the sink with the hot key's id.

#include <cstdint>

#include "platform/window/messages.h"

constexpr UINT MOD_ALT = 0x0001;
constexpr UINT MOD_CONTROL = 0x0002;
constexpr UINT MOD_SHIFT = 0x0004;

// False when the id or the combination is registered already, or for no key.
bool RegisterMenuHotKey(int id, UINT modifiers, UINT virtualKey);
bool UnregisterMenuHotKey(int id);
bool IsMenuHotKeyRegistered(int id);
// The combination registered under the id; false for none.
bool GetMenuHotKey(int id, UINT& modifiers, UINT& virtualKey);

// The virtual key that types the character (letters and digits as their
// capitals, other keys of the US layout); 0 when no key types it.
UINT MenuVkKeyScan(unsigned char character);

// Receives the id of a pressed hot key; none: the key is swallowed.
using THotKeySink = void (*)(int id);
THotKeySink SetHotKeySink(THotKeySink sink);
