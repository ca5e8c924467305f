// Reader of the binary image-set files ("...imageData"): one picture of
// 24-bit colour with a separate 8-bit alpha plane, each plane run-length
// coded, plus the rectangles of the named images cut from it (the names come
// from the index file beside it, read by the graphics facade).
//
// Layout, all integers 32-bit little-endian: N, width, height; N rectangles
// of left, top, right, bottom (right and bottom exclusive); a colour block
// (its length including the length field, then 3-byte run-length code of
// width x height pixels in the order blue, green, red); an alpha block (the
// same with 1-byte code of width x height bytes).
//
// Every count and length is checked against the bytes present and every
// block must decode into exactly its plane; a file that breaks any of this is
// refused as a whole (Load false, nothing kept) and the reason is logged with
// the file's name and the offset of the faulty field. The reader owns the
// decoded planes until Clear, the next load or its destruction.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/IntGeometry.h"

class CImageSetFile {
public:
    // Reads the file through the pack file system ("rb"). False when it does
    // not open (nothing logged: the caller reports that) or is damaged.
    bool Load(const std::string& path);
    // Parses a whole file held in memory; the reason for a refusal is kept
    // in GetError.
    bool LoadFromMemory(const uint8_t* bytes, size_t size);
    void Clear();

    int32_t GetRectCount() const { return static_cast<int32_t>(m_rects.size()); }
    const std::vector<VyLib::IntRect>& GetRects() const { return m_rects; }
    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    // width x height x 3 bytes, blue, green, red.
    const std::vector<uint8_t>& GetColour() const { return m_colour; }
    // width x height bytes.
    const std::vector<uint8_t>& GetAlpha() const { return m_alpha; }
    const std::string& GetError() const { return m_error; }

private:
    bool Fail(size_t offset, const std::string& what);

    int32_t m_width = 0;
    int32_t m_height = 0;
    std::vector<VyLib::IntRect> m_rects;
    std::vector<uint8_t> m_colour;
    std::vector<uint8_t> m_alpha;
    std::string m_error;
};
