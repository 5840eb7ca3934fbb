#pragma once
// The kinds that steer an HTML-window object (59 to 70): forward, stop,
// refresh, home page, go to the first file's address, the five text sizes,
// print and back. Aimed at any other object, or without a target, they do
// nothing; none waits for the browser.

#include "actions/action_interpreter.h"

TActionEnd RunHtmlWindowCommand(TActionCall& call);
