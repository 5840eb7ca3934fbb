#include "platform/last_error.h"

#include <cerrno>

#include "platform/system_language.h"

namespace {

thread_local DWORD lastError = ERROR_SUCCESS;

struct Message {
  DWORD code;
  const char* english;
  const char* german;  // Windows-1252
};

// The codes the layer's calls leave behind.
constexpr Message kMessages[] = {
    {ERROR_SUCCESS, "The operation completed successfully.", "Der Vorgang wurde erfolgreich beendet."},
    {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified.",
     "Das System kann die angegebene Datei nicht finden."},
    {ERROR_PATH_NOT_FOUND, "The system cannot find the path specified.",
     "Das System kann den angegebenen Pfad nicht finden."},
    {ERROR_TOO_MANY_OPEN_FILES, "The system cannot open the file.", "Das System kann die Datei nicht \xF6" "ffnen."},
    {ERROR_ACCESS_DENIED, "Access is denied.", "Zugriff verweigert"},
    {ERROR_INVALID_HANDLE, "The handle is invalid.", "Das Handle ist ung\xFCltig."},
    {ERROR_NOT_ENOUGH_MEMORY, "Not enough storage is available to process this command.",
     "Nicht gen\xFCgend Speicher verf\xFCgbar, um diesen Befehl zu verarbeiten."},
    {ERROR_WRITE_PROTECT, "The media is write protected.", "Der Datentr\xE4ger ist schreibgesch\xFCtzt."},
    {ERROR_SHARING_VIOLATION, "The process cannot access the file because it is being used by another process.",
     "Der Prozess kann nicht auf die Datei zugreifen, da sie von einem anderen Prozess verwendet wird."},
    {ERROR_FILE_EXISTS, "The file exists.", "Die Datei ist vorhanden."},
    {ERROR_INVALID_PARAMETER, "The parameter is incorrect.", "Falscher Parameter."},
    {ERROR_DISK_FULL, "There is not enough space on the disk.", "Auf dem Datentr\xE4ger ist nicht gen\xFCgend Speicherplatz vorhanden."},
    {ERROR_INSUFFICIENT_BUFFER, "The data area passed to a system call is too small.",
     "Der an einen Systemaufruf \xFC" "bergebene Datenbereich ist zu klein."},
    {ERROR_INVALID_NAME, "The filename, directory name, or volume label syntax is incorrect.",
     "Die Syntax f\xFCr den Dateinamen, Verzeichnisnamen oder die Datentr\xE4gerbezeichnung ist falsch."},
    {ERROR_DIR_NOT_EMPTY, "The directory is not empty.", "Das Verzeichnis ist nicht leer."},
    {ERROR_ALREADY_EXISTS, "Cannot create a file when that file already exists.",
     "Eine Datei kann nicht erstellt werden, wenn sie bereits vorhanden ist."},
    {ERROR_FILENAME_EXCED_RANGE, "The filename or extension is too long.",
     "Der Dateiname oder die Erweiterung ist zu lang."},
    {ERROR_BAD_FORMAT, "An attempt was made to load a program with an incorrect format.",
     "Es wurde versucht, ein Programm mit einem falschen Format zu laden."},
    {ERROR_NOT_SUPPORTED, "The request is not supported.", "Die Anforderung wird nicht unterst\xFCtzt."},
    {ERROR_BAD_NETPATH, "The network path was not found.", "Der Netzwerkpfad wurde nicht gefunden."},
    {ERROR_BAD_PATHNAME, "The specified path is invalid.", "Der angegebene Pfad ist ung\xFCltig."},
    {ERROR_MORE_DATA, "More data is available.", "Weitere Daten sind verf\xFCgbar."},
    {ERROR_NO_MORE_ITEMS, "No more data is available.", "Es sind keine weiteren Daten vorhanden."},
    {ERROR_BADDB, "The configuration registry database is corrupt.",
     "Die Konfigurationsregistrierungsdatenbank ist besch\xE4" "digt."},
    {ERROR_BADKEY, "The configuration registry key is invalid.",
     "Der Konfigurationsregistrierungsschl\xFCssel ist ung\xFCltig."},
    {ERROR_CANTREAD, "The configuration registry key could not be read.",
     "Der Konfigurationsregistrierungsschl\xFCssel konnte nicht gelesen werden."},
    {ERROR_CANTWRITE, "The configuration registry key could not be written.",
     "Der Konfigurationsregistrierungsschl\xFCssel konnte nicht geschrieben werden."},
    {ERROR_KEY_DELETED, "Illegal operation attempted on a registry key that has been marked for deletion.",
     "Unzul\xE4ssiger Vorgang an einem zum L\xF6schen markierten Registrierungsschl\xFCssel."},
    {ERROR_EXCEPTION_IN_SERVICE, "An exception occurred in the service when handling the control request.",
     "Bei der Verarbeitung der Anforderung ist eine Ausnahme aufgetreten."},
    {ERROR_PRIVILEGE_NOT_HELD, "A required privilege is not held by the client.",
     "Dem Client fehlt ein erforderliches Recht."},
};

}  // namespace

DWORD GetLastError() { return lastError; }
void SetLastError(DWORD code) { lastError = code; }

namespace platform {

DWORD Win32ErrorFromErrno(int err) {
  switch (err) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EROFS: return ERROR_WRITE_PROTECT;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case EBADF: return ERROR_INVALID_HANDLE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    default: return ERROR_ACCESS_DENIED;
  }
}

void SetLastErrorFromErrno(int err) { SetLastError(Win32ErrorFromErrno(err)); }

std::string SystemErrorMessage(DWORD code) {
  const bool german = PRIMARYLANGID(GetSystemDefaultLangID()) == LANG_GERMAN;
  for (const auto& m : kMessages)
    if (m.code == code) return german ? m.german : m.english;
  return {};
}

}  // namespace platform
