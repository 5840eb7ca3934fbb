#pragma once
// Installs what the page window and the page-object base take from the
// pictures subsystem: the object borders and the page window's scroller.
// The program calls it once at start-up; tests that need them call it too.

void RegisterPageServices();
