#pragma once
// Choosing an object's content file through the media file dialog: the
// chosen file reaches the object only when it could be written into the
// object's bound database field (always in design mode).

#include <cstdint>

class TObjectElement;

// `kinds`: the media file kinds of the dialog's filter (kMediaPictures, ...).
void ChooseContentFileFor(TObjectElement& object, std::uint32_t kinds);
