// The sample game's skill pages, part of the in-game interface set.
#pragma once
#include <vector>

#include "tools/datagen/ImageSetSheet.h"

// The skill tree's back, add-point button, experience bar and top-level
// frame, the unknown-skill picture; the skill sets' back, tab buttons and
// experience bar.
void AddSkillWindowPictures(std::vector<NamedPicture>& images);
