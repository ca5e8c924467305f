// The sample game's mission pictures, part of the in-game interface set.
#pragma once
#include <vector>

#include "tools/datagen/ImageSetSheet.h"

// The mission window's back, tabs and icon; the pop notice's nine-piece
// frame and the slide notice's bar.
void AddMissionPictures(std::vector<NamedPicture>& images);
// The scroll bar's arrows, thumb and nine-piece track, which the mission
// window and the save/load window share (in the set loaded at start-up).
void AddScrollBarPictures(std::vector<NamedPicture>& images);
