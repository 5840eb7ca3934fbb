#pragma once
// The kinds that act on page objects, the frame and the presentation's
// state: the notice (9), hide and show (17, 18), the database-control step
// (24) and its speed (40), pictures full screen (25, 26) and on the
// clipboard (31, 35), the search windows (32), the overview of a bitmap
// container (33, 34), minimising (36), music off and on (37, 38) and an
// information box (39).

#include <cstdint>

#include "actions/action_interpreter.h"
#include "media/mci.h"  // MusicOff

TActionEnd RunShowNotice(TActionCall& call);
TActionEnd RunHideObject(TActionCall& call);
TActionEnd RunShowObject(TActionCall& call);
TActionEnd RunDatabaseControl(TActionCall& call);
TActionEnd RunObjectPictureFullScreen(TActionCall& call);
TActionEnd RunPictureFileFullScreen(TActionCall& call);
TActionEnd RunObjectPictureToClipboard(TActionCall& call);
TActionEnd RunSearchWindow(TActionCall& call);
TActionEnd RunObjectOverview(TActionCall& call);
TActionEnd RunFileOverview(TActionCall& call);
TActionEnd RunPictureFileToClipboard(TActionCall& call);
TActionEnd RunMinimise(TActionCall& call);
TActionEnd RunMusicOff(TActionCall& call);
TActionEnd RunMusicOn(TActionCall& call);
TActionEnd RunInfoBox(TActionCall& call);
TActionEnd RunStepSpeed(TActionCall& call);
