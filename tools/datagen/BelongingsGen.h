// The sample game's pictures of the belongings windows, part of the in-game
// interface set.
#pragma once
#include <vector>

#include "tools/datagen/ImageSetSheet.h"

// The inventory's back, tabs, sort button and tab light; the equipment
// window's back with its labels, its turn and add-point buttons; the
// equipment-skill book's back.
void AddBelongingsPictures(std::vector<NamedPicture>& images);
