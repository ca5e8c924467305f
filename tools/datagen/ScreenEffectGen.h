// The sample game's pictures of the 2-D screen effects: the images the
// effect tables name (damage digits in several colours with their signs,
// the place-unit characters of Chinese numbers, the status words, the
// screen bars' "blackblock"), which join the digit image set, and the
// effect sprites under "Effect\" (the kill burst, the hit spark, the white
// screen). The tables themselves are readable sources,
// data/sample/pack/Data/Effect2DList.txt and Effect2DResList.txt.
#pragma once
#include <vector>

#include "tools/datagen/DataGenContext.h"
#include "tools/datagen/ImageSetSheet.h"

void AddScreenEffectImages(std::vector<NamedPicture>& images);
void GenerateScreenEffectSprites(DataGenContext& context);
