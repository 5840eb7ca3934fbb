#pragma once
// What the program asks about the machine it runs on.

// True when the system's default language is German of Germany,
// Switzerland, Austria, Luxembourg or Liechtenstein.
bool IsGermanSystem();
