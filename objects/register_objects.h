#pragma once
// Enters the standard page-object kinds in the object factory. The program
// calls it once at start-up, before a book opens; tests that load pages
// with these kinds call it too.

void RegisterStandardObjects();
