// Image sets of the sample game: named pictures laid out on one sheet and
// written as an image set with its index.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/datagen/DataGenContext.h"
#include "tools/datagen/PictureFileWriter.h"

struct NamedPicture {
    std::string name;
    Picture picture;
    int32_t offsetX = 0;
    int32_t offsetY = 0;
};

// Lays the pictures out in rows on one sheet and writes the image set and
// its index under the stem (relative to the data root, without extension).
// Each picture's edge pixels are repeated in a ring round it: the display
// filters linearly, so a picture drawn stretched or turned samples half a
// texel beyond its edge, which would otherwise be its neighbour's or clear
// (a piece of a frame stretched a hundredfold would show a dark band a
// hundred pixels wide where it meets the next).
void AddImageSet(DataGenContext& context, const std::string& stem, const std::vector<NamedPicture>& images,
                 int32_t sheetWidth);
