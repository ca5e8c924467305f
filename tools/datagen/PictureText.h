// Labels drawn into the sample game's pictures with the system font that the
// game also uses (FreeType, anti-aliased, blended over the picture).
#pragma once
#include <cstdint>
#include <string>

#include "tools/datagen/PictureFileWriter.h"

// The system's font file (package fonts-wqy-microhei): labels are drawn with
// it, and the sample game ships it as its interface font.
extern const char* const kSystemFontFile;

// Draws the ASCII text centred on (cx, cy) at the pixel size; throws
// std::runtime_error when the font cannot be read.
void DrawLabel(Picture& picture, const std::string& text, int32_t cx, int32_t cy, int32_t pixelSize, uint32_t rgb);
