// Reader of the sprite files (".Sprite" / ".sprite"): the frames of one frame
// animation, each a small picture of 24-bit colour and 8-bit alpha with its
// own offset, plus the animation's blend mode, offset and frame time.
//
// Layout, all integers 32-bit little-endian: a 24-byte header (blend mode in
// the lowest byte of the first field, an unused field, frame count N, offset
// x and y (signed), frame time in ms); N frame records of six integers
// (offset x, offset y, width, height, colour size, alpha size); then per
// frame a colour block and an alpha block, each its length including the
// length field followed by run-length code. A frame whose width or height is
// not positive has no picture, but its two (empty) blocks are still there.
//
// Every count, size and length is checked against the bytes present and
// every block must decode into exactly its plane; a file that breaks any of
// this is refused whole (Load false, nothing kept) and the reason is logged
// with the file's name and the offset of the faulty field.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct SpriteFileHeader {
    uint32_t blendMode = 0;   // only the lowest byte is used
    uint32_t unused = 0;
    int32_t frameCount = 0;
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    int32_t frameTime = 0;    // ms
};

struct SpriteFrameRecord {
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t colourSize = 0;   // width x height x 3
    int32_t alphaSize = 0;    // width x height

    bool HasPicture() const { return width > 0 && height > 0; }
};

class CSpriteFile {
public:
    // Reads the file through the pack file system ("rb"). False when it does
    // not open (nothing logged) or is damaged.
    bool Load(const std::string& path);
    bool LoadFromMemory(const uint8_t* bytes, size_t size);
    void Clear();

    const SpriteFileHeader& GetHeader() const { return m_header; }
    uint8_t GetBlendMode() const { return static_cast<uint8_t>(m_header.blendMode & 0xff); }
    int32_t GetFrameCount() const { return static_cast<int32_t>(m_frames.size()); }
    const SpriteFrameRecord& GetFrame(int32_t i) const { return m_frames[static_cast<size_t>(i)].record; }
    // Blue, green, red per pixel; empty for a frame without a picture.
    const std::vector<uint8_t>& GetColour(int32_t i) const { return m_frames[static_cast<size_t>(i)].colour; }
    const std::vector<uint8_t>& GetAlpha(int32_t i) const { return m_frames[static_cast<size_t>(i)].alpha; }
    const std::string& GetError() const { return m_error; }

private:
    struct Frame {
        SpriteFrameRecord record;
        std::vector<uint8_t> colour;
        std::vector<uint8_t> alpha;
    };

    bool Fail(size_t offset, const std::string& what);

    SpriteFileHeader m_header;
    std::vector<Frame> m_frames;
    std::string m_error;
};
