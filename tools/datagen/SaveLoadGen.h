// The sample game's save/load window pictures, part of the interface set
// loaded at start-up ("Image\SaveLoadUI", registry key
// "SaveLoadUI_imageData"), which both the title and the running game use.
#pragma once
#include <vector>

#include "tools/datagen/ImageSetSheet.h"

// The window's board ("SystemWindowBack", also the system menu's size; the
// system menu's buttons are drawn over its left column), the selection bar,
// the autosave label, the picture frame, the damaged mark and the question
// box's nine-piece board.
void AddSaveLoadPictures(std::vector<NamedPicture>& images);
