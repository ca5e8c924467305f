// The sample game's trade windows: the shop, the quantity dialog and the
// compound window (pictures of the "Image\InGameGUI" set), the compose
// shop and its dialog (the sets "Image\Compose" and "Image\ComposeShop"
// and the layout "Data\gui\Compose.xml").
#pragma once
#include <vector>

#include "tools/datagen/DataGenContext.h"
#include "tools/datagen/ImageSetSheet.h"

void AddTradePictures(std::vector<NamedPicture>& images);
// The icons of the trade goods: a fox pelt (33), a healing herb (34), an
// ember spark (35), a prescription (36).
void AddTradeIcons(std::vector<NamedPicture>& icons);
void GenerateComposePictures(DataGenContext& context);
