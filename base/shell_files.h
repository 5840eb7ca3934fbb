#pragma once
// Shell file operations.
//
// So far only the deletion the temporary-folder helper needs: a file, or a
// folder with everything below it, read-only files included, without asking.
// The shell's file operation (its dialogs, leaving the current folder first)
// joins with the rest of the shell file operations.

#include <string_view>

bool ShellDeleteFile(std::string_view path, bool silent);
