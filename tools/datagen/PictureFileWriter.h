// Writers of the engine's two picture formats, the image-set file and the
// sprite file, and the run-length encoder they share. The game only reads
// these formats; the sample-data generator and the tests write them.
//
// Pictures are held as A8R8G8B8 pixels, rows from the top. The encoder keeps
// to the packet rules the readers expect: at most 128 values per packet,
// repeats of 2 to 128 values, never the control byte -128.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/IntGeometry.h"

struct Picture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;   // A8R8G8B8

    Picture() = default;
    Picture(int32_t w, int32_t h, uint32_t fill = 0) : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}

    uint32_t At(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    void Set(int32_t x, int32_t y, uint32_t argb)
    {
        if (x >= 0 && y >= 0 && x < width && y < height) pixels[static_cast<size_t>(y) * width + x] = argb;
    }
    // Right and bottom exclusive; clipped to the picture.
    void FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t argb);
    void FrameRect(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t argb);
    void FillCircle(int32_t cx, int32_t cy, int32_t r, uint32_t argb);
    // Copies src with its left-top at (x, y).
    void Blit(const Picture& src, int32_t x, int32_t y);

    // The planes as the files hold them: blue, green, red per pixel; alpha.
    std::vector<uint8_t> ColourPlane() const;
    std::vector<uint8_t> AlphaPlane() const;
};

// valueSize 3 or 1; bytes holds whole values.
std::string EncodeRunLength(const uint8_t* bytes, size_t size, size_t valueSize);

// The image set: the picture and the rectangles of its images.
std::string WriteImageSetFile(const Picture& picture, const std::vector<VyLib::IntRect>& rects);

struct SpriteFrameSource {
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    Picture picture;   // an empty picture makes a frame without a picture
};

struct SpriteSource {
    uint8_t blendMode = 0;
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    int32_t frameTime = 100;
    std::vector<SpriteFrameSource> frames;
};

std::string WriteSpriteFile(const SpriteSource& sprite);

// Image names with their drawing offsets, one "name x y" line each, in the
// order of the image set's rectangles.
struct IndexEntry {
    std::string name;
    int32_t offsetX = 0;
    int32_t offsetY = 0;
};
std::string WriteImageIndex(const std::vector<IndexEntry>& entries);
