// The sample game's minimap, partner and soul pages (PagesGen.cpp).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/datagen/DataGenContext.h"

struct NamedPicture;

// The minimap's bar, frame, buttons and icons, the partner list's and
// profile's pictures and the soul windows' backs and buttons, for the
// in-game interface set.
void AddPagePictures(std::vector<NamedPicture>& images);
// The partners' large portraits ("Image\RoleFace\MainRole<code>").
void GeneratePartnerPortraits(DataGenContext& context);
// A map's minimap picture (one frame, a pixel per `step` map pixels), drawn
// from the map picture's colour (0xRRGGBB) at a map point.
std::string MiniMapSprite(int32_t mapWidth, int32_t mapHeight, int32_t step,
                          const std::function<uint32_t(int32_t, int32_t)>& colourAt);
