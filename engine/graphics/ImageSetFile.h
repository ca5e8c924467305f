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
//
// Open checks a file as Load does, decoding nothing; ReadRows then decodes
// the picture a block of rows at a time, so that a caller who puts the rows
// straight into a texture never holds the whole planes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/graphics/RunLengthCode.h"
#include "engine/math/IntGeometry.h"

class CImageSetFile {
public:
    // Reads the file through the pack file system ("rb"). False when it does
    // not open (nothing logged: the caller reports that) or is damaged.
    bool Load(const std::string& path);
    // Parses a whole file held in memory; the reason for a refusal is kept
    // in GetError.
    bool LoadFromMemory(const uint8_t* bytes, size_t size);
    // As Load and LoadFromMemory, with both planes checked but not decoded;
    // OpenMemory's bytes must outlive the reading of the rows.
    bool Open(const std::string& path);
    bool OpenMemory(const uint8_t* bytes, size_t size);
    // The next `rows` rows of the picture opened: width x rows x 3 bytes of
    // colour and width x rows bytes of alpha. False when the picture has
    // fewer rows left (nothing is written then) or none is open.
    bool ReadRows(int32_t rows, uint8_t* colour, uint8_t* alpha);
    // The same rows as width x rows pixels of 4 bytes: red, green, blue,
    // alpha (the order the OpenGL render system uploads as it is, where the
    // reverse costs it a reordering pass), decoded straight into them.
    bool ReadPixelRows(int32_t rows, uint8_t* pixels);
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
    // Header, rectangles and both blocks checked; the blocks' code kept.
    bool ParseFile(const uint8_t* bytes, size_t size);
    // The planes of the picture opened, decoded whole.
    void DecodeWhole();

    int32_t m_width = 0;
    int32_t m_height = 0;
    std::vector<VyLib::IntRect> m_rects;
    std::vector<uint8_t> m_colour;
    std::vector<uint8_t> m_alpha;
    std::string m_error;
    // While a picture is open: the file (Open's own copy), the blocks' code
    // and where the reading of its rows stands.
    std::string m_file;
    const uint8_t* m_colourCode = nullptr;
    size_t m_colourCodeLength = 0;
    const uint8_t* m_alphaCode = nullptr;
    size_t m_alphaCodeLength = 0;
    CRunLengthCursor m_colourRows;
    CRunLengthCursor m_alphaRows;
    int32_t m_rowsLeft = 0;
    // ReadPixelRows' alpha of a block of rows, kept from block to block.
    std::vector<uint8_t> m_alphaBlock;
};
