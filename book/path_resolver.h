#pragma once
// The one road from a file name stored in a book to a path on this machine:
// folder placeholders, the active file container, the file modes and the
// search near the book.

#include <string>

// Replaces the first folder placeholder of the name ("<WINDIR>",
// "<TEMPDIR>", "<CURRENTPROJECTDIR>", ... without regard to case) by its
// folder; true then, and for "about:blank" (unchanged). False, the name
// unchanged, when the first text in angle brackets is no placeholder, there
// is none, or the name has 260 characters or more.
bool ExpandPathPlaceholders(std::string& name);
