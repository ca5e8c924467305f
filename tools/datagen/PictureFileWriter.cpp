/*
 * Draws into pictures held in memory and turns them into the bytes of image-set and sprite files.
 * The drawing methods all store pixels through Set, which ignores points outside the picture, so
 * shapes may hang over the edges. For a file, the pixels are split into a colour plane and an
 * alpha plane, each plane is run-length encoded on its own and then appended behind its length.
 * Numbers and blocks have no tags, so their order alone gives them meaning and must stay in step
 * with the readers.
 */
#include "tools/datagen/PictureFileWriter.h"

#include <algorithm>
#include <cstring>

namespace {

// Writes the lowest byte first by shifting, so the result does not depend on the byte order of the
// machine.
void PutU32(std::string& out, uint32_t v)
{
    out += static_cast<char>(v & 0xff);
    out += static_cast<char>((v >> 8) & 0xff);
    out += static_cast<char>((v >> 16) & 0xff);
    out += static_cast<char>((v >> 24) & 0xff);
}

// Negative numbers keep their two's complement form: -80 is stored as b0 ff ff ff.
void PutI32(std::string& out, int32_t v) { PutU32(out, static_cast<uint32_t>(v)); }

// A length-prefixed block: its length counts the four bytes of the field.
void PutBlock(std::string& out, const std::string& code)
{
    // An empty code still gives a block, with the length 4.
    PutU32(out, static_cast<uint32_t>(code.size() + 4));
    out += code;
}

// With this limit the control bytes run from -127 to 127 and fit a signed byte.
constexpr size_t kMaxRun = 128;

} // namespace

// The bounds are clipped before looping, and a rectangle with right <= left or bottom <= top draws
// nothing.
void Picture::FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t argb)
{
    for (int32_t y = std::max(top, 0); y < std::min(bottom, height); ++y)
        for (int32_t x = std::max(left, 0); x < std::min(right, width); ++x) Set(x, y, argb);
}

// Four strips lying inside the exclusive right and bottom edges. The corners are painted twice,
// which does no harm as pixels are replaced.
void Picture::FrameRect(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t argb)
{
    FillRect(left, top, right, top + 1, argb);
    FillRect(left, bottom - 1, right, bottom, argb);
    FillRect(left, top, left + 1, bottom, argb);
    FillRect(right - 1, top, right, bottom, argb);
}

// Covers 2r + 1 pixels across, so a radius of 4 fills a 9-pixel icon from its centre (4, 4).
void Picture::FillCircle(int32_t cx, int32_t cy, int32_t r, uint32_t argb)
{
    for (int32_t y = cy - r; y <= cy + r; ++y)
        for (int32_t x = cx - r; x <= cx + r; ++x)
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) Set(x, y, argb);
}

// Clear source pixels are copied too and erase what was there.
void Picture::Blit(const Picture& src, int32_t x, int32_t y)
{
    for (int32_t sy = 0; sy < src.height; ++sy)
        for (int32_t sx = 0; sx < src.width; ++sx) Set(x + sx, y + sy, src.At(sx, sy));
}

std::vector<uint8_t> Picture::ColourPlane() const
{
    std::vector<uint8_t> plane;
    plane.reserve(pixels.size() * 3);
    for (uint32_t p : pixels) {
        plane.push_back(static_cast<uint8_t>(p & 0xff));
        plane.push_back(static_cast<uint8_t>((p >> 8) & 0xff));
        plane.push_back(static_cast<uint8_t>((p >> 16) & 0xff));
    }
    return plane;
}

std::vector<uint8_t> Picture::AlphaPlane() const
{
    std::vector<uint8_t> plane;
    plane.reserve(pixels.size());
    for (uint32_t p : pixels) plane.push_back(static_cast<uint8_t>(p >> 24));
    return plane;
}

// Output is a row of packets, a control byte followed by values. With one-byte values, A A A B C
// becomes -2 A, then 1 B C. Empty input gives an empty string.
std::string EncodeRunLength(const uint8_t* bytes, size_t size, size_t valueSize)
{
    const size_t count = size / valueSize;
    auto same = [&](size_t a, size_t b) { return std::memcmp(bytes + a * valueSize, bytes + b * valueSize, valueSize) == 0; };
    std::string out;
    size_t i = 0;
    while (i < count) {
        // Longer repeats are split: 200 equal values become packets of 128 and 72.
        size_t run = 1;
        while (i + run < count && run < kMaxRun && same(i, i + run)) ++run;
        if (run >= 2) {
            // A repeat has a negative control byte, 1 minus its length, and stores its value once.
            out += static_cast<char>(static_cast<int8_t>(1 - static_cast<int>(run)));
            out.append(reinterpret_cast<const char*>(bytes + i * valueSize), valueSize);
            i += run;
            continue;
        }
        // A literal run stops where two equal values begin a repeat.
        size_t literal = 1;
        // The check against count comes before the comparison, so the last value is never compared
        // with bytes past the end.
        while (i + literal < count && literal < kMaxRun && !(i + literal + 1 < count && same(i + literal, i + literal + 1)))
            ++literal;
        // A literal packet stores its length minus one, 0 to 127.
        out += static_cast<char>(static_cast<int8_t>(literal - 1));
        out.append(reinterpret_cast<const char*>(bytes + i * valueSize), literal * valueSize);
        i += literal;
    }
    return out;
}

std::string WriteImageSetFile(const Picture& picture, const std::vector<VyLib::IntRect>& rects)
{
    std::string out;
    PutI32(out, static_cast<int32_t>(rects.size()));
    PutI32(out, picture.width);
    PutI32(out, picture.height);
    for (const VyLib::IntRect& r : rects) {
        PutI32(out, r.left);
        PutI32(out, r.top);
        PutI32(out, r.right);
        PutI32(out, r.bottom);
    }
    const std::vector<uint8_t> colour = picture.ColourPlane();
    const std::vector<uint8_t> alpha = picture.AlphaPlane();
    // Colour is compared as whole three-byte pixels, so a plain area packs well even when its
    // blue, green and red differ.
    PutBlock(out, EncodeRunLength(colour.data(), colour.size(), 3));
    PutBlock(out, EncodeRunLength(alpha.data(), alpha.size(), 1));
    return out;
}

std::string WriteSpriteFile(const SpriteSource& sprite)
{
    std::string out;
    PutU32(out, sprite.blendMode);
    PutU32(out, 0);
    PutI32(out, static_cast<int32_t>(sprite.frames.size()));
    PutI32(out, sprite.offsetX);
    PutI32(out, sprite.offsetY);
    PutI32(out, sprite.frameTime);
    // All frame records precede all pixel blocks. With 24 bytes for the header and for each
    // record, four frames put the first block at byte 120.
    for (const SpriteFrameSource& f : sprite.frames) {
        PutI32(out, f.offsetX);
        PutI32(out, f.offsetY);
        PutI32(out, f.picture.width);
        PutI32(out, f.picture.height);
        // These are the plane sizes before encoding: 1728 and 576 for a frame of 24 by 24.
        PutI32(out, f.picture.width * f.picture.height * 3);
        PutI32(out, f.picture.width * f.picture.height);
    }
    // Blocks carry no frame number, so this loop must follow the order of the records above.
    for (const SpriteFrameSource& f : sprite.frames) {
        const std::vector<uint8_t> colour = f.picture.ColourPlane();
        const std::vector<uint8_t> alpha = f.picture.AlphaPlane();
        PutBlock(out, EncodeRunLength(colour.data(), colour.size(), 3));
        PutBlock(out, EncodeRunLength(alpha.data(), alpha.size(), 1));
    }
    return out;
}

// Names are written without quotes, for example "ColourQuarters 4 6", so a space inside a name
// would look like a field separator.
std::string WriteImageIndex(const std::vector<IndexEntry>& entries)
{
    std::string out;
    for (const IndexEntry& e : entries)
        out += e.name + " " + std::to_string(e.offsetX) + " " + std::to_string(e.offsetY) + "\r\n";
    return out;
}
