// Writes well-formed image-set and sprite files, each behind the fuzzer's
// reader-choosing byte, into the folder given: the fuzzer's seed corpus.
#include <cstdio>
#include <fstream>
#include <string>

#include "tools/datagen/PictureFileWriter.h"

namespace {

// The fuzzer takes the low bit of the selector as the reader and the bits above it as the block
// height: 0 means an image set read 1 + (0 >> 1) % 8 = 1 row at a time.
bool Write(const std::string& path, char selector, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.put(selector);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Stream errors stick, so a failed open, put or write each give false here.
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];

    Picture picture(20, 12, 0xff204060);
    picture.FillCircle(6, 6, 5, 0x80ff0000);
    picture.Set(19, 11, 0x00010203);
    // The two rectangles meet at x = 10 and end at 20, the picture's width, as right edges are
    // exclusive.
    bool ok = Write(dir + "/imageset", 0, WriteImageSetFile(picture, {{0, 0, 10, 12}, {10, 0, 20, 12}}));
    // Once a write fails, the && skips the later ones and main returns 1.
    ok = ok && Write(dir + "/imageset-empty", 0, WriteImageSetFile(Picture(3, 3, 0xffffffff), {}));

    SpriteSource sprite;
    sprite.blendMode = 1;
    sprite.offsetX = -10;
    sprite.frames.push_back({-2, 3, picture});
    sprite.frames.push_back({0, 0, Picture()});
    sprite.frames.push_back({4, 4, Picture(5, 2, 0x40808080)});
    ok = ok && Write(dir + "/sprite", 1, WriteSpriteFile(sprite));
    if (!ok) {
        std::fprintf(stderr, "cannot write the seeds into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
