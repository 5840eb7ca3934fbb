#pragma once
// The kinds that drive the presentation: the media commands to a page
// object (0 to 6), the end (8), the page jumps (10, 11, 12), going back
// and forward through the visited pages (29, 102); and opening a file with
// its program (46), a help file (94) and pressing a button (-333).

#include <cstdint>

#include "actions/action_interpreter.h"

class TObjectElement;

TActionEnd RunMediaCommand(TActionCall& call);
TActionEnd RunQuit(TActionCall& call);
TActionEnd RunRelativeJump(TActionCall& call);
TActionEnd RunAbsoluteJump(TActionCall& call);
TActionEnd RunRangeJump(TActionCall& call);
TActionEnd RunVisitedBack(TActionCall& call);
TActionEnd RunVisitedForward(TActionCall& call);
// Undo and redo of the book's recorded step groups.
TActionEnd RunHistoryBack(TActionCall& call);
TActionEnd RunHistoryForward(TActionCall& call);
TActionEnd RunOpenRegisteredFile(TActionCall& call);
TActionEnd RunHelpFile(TActionCall& call);
TActionEnd RunPressButton(TActionCall& call);

// The command a media kind (0 to 6) sends to its object's media operation.
int MediaCommandOfKind(int kind);

// The range-jump position of a button object, or none for any other
// object. The button kind installs it; without it the range jump finds no
// button.
using TJumpPositionAccess = std::int32_t* (*)(TObjectElement& object);
// The access in use before.
TJumpPositionAccess SetJumpPositionAccess(TJumpPositionAccess access);
// The standard button object's position (the access the program installs);
// none while the program has no button object.
std::int32_t* ButtonJumpPosition(TObjectElement& object);
