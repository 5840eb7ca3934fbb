#pragma once
// What both web plug-ins do before the web engine starts: its sandbox stays
// on where the machine allows it; running as root it cannot start with one,
// so it is turned off then, and that is said once on the standard error.

namespace webhost {

// The scheme of the Flash plug-in's pages and files: the engine refuses
// WebAssembly from file addresses. Schemes can be entered only before the
// engine's first object, so whichever plug-in is loaded first enters it.
constexpr const char* kFlashScheme = "zavflash";

// Call before the first web view is made (the plug-ins do it when they
// are loaded). `who` names the plug-in in the notice.
void PrepareWebEngine(const char* who);

// Whether an address may be opened: http, https, file and about only; the
// engine's own and script addresses are refused.
bool IsAllowedScheme(const char* scheme);

}  // namespace webhost
