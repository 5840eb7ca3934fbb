#pragma once
// Menu container files ("*.MenueContainer" in "VORLAGEN\" under the program
// folder): one menu in the narrow form with its active flag, which the menu
// editor saves its entries to and opens them from. The editor's file
// dialogs call these with the chosen name.

#include <string>

#include "book/menu_records.h"

// The folder "VORLAGEN\" under the program folder, created when missing and
// made the current folder; false when it cannot be made.
bool PrepareMenuContainerFolder(std::string& folder);
// The name with ".MenueContainer" appended unless it holds that text
// already (in any case).
std::string MenuContainerFileName(const std::string& chosen);
// Creates or truncates the file and writes a menu with the default header,
// active 0 and copies of the entries.
bool SaveMenuContainer(const std::string& path, const TZAVMenuEntries& entries);
// Reads the menu of an existing file (the header only under the book's
// version rule) and replaces the entries with copies of its entries; the
// header is not taken over. False, leaving the entries, for a missing or
// damaged file.
bool OpenMenuContainer(const std::string& path, TZAVMenuEntries& entries);
