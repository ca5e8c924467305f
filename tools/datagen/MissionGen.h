// The sample game's mission pictures, part of the in-game interface set.
#pragma once
#include <vector>

#include "tools/datagen/ImageSetSheet.h"

// The mission window's back, tabs, icon and scroll bar; the pop notice's
// nine-piece frame and the slide notice's bar.
void AddMissionPictures(std::vector<NamedPicture>& images);
