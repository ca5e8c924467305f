// The HUD's pictures, added to the running game's hover set.
#pragma once
#include <vector>

#include "tools/datagen/ImageSetSheet.h"

void AddHudPictures(std::vector<NamedPicture>& images);
