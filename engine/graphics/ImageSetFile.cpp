/*
 * Checks an image-set file and decodes its picture, either whole or some rows at a time. ParseFile
 * validates the header, rectangles and both code blocks, then sets one cursor on the colour code,
 * one on the alpha code and the count of rows left. ReadRows and ReadPixelRows move both cursors
 * together, so rows come out once and in file order. Load takes the same path and then decodes all
 * rows into planes the object owns. A refused file leaves the object empty except for the error
 * text.
 */
#include "engine/graphics/ImageSetFile.h"

#include "engine/files/ByteReader.h"
#include "engine/files/LogSystem.h"
#include "engine/files/PackFileSystem.h"

bool CImageSetFile::Load(const std::string& path)
{
    if (!Open(path)) return false;
    DecodeWhole();
    return true;
}

bool CImageSetFile::LoadFromMemory(const uint8_t* bytes, size_t size)
{
    if (!OpenMemory(bytes, size)) return false;
    DecodeWhole();
    return true;
}

void CImageSetFile::DecodeWhole()
{
    // Widened before multiplying, since the product of two int32 sizes can exceed int32.
    const size_t pixels = static_cast<size_t>(m_width) * static_cast<size_t>(m_height);
    m_colour.resize(pixels * 3);
    m_alpha.resize(pixels);
    // Checked whole when opened: every row decodes.
    ReadRows(m_height, m_colour.data(), m_alpha.data());
    // The planes hold the picture: the code is let go.
    m_file.clear();
    m_file.shrink_to_fit();
    // After Load these pointed into m_file, just released, so they and the cursors must not
    // outlive it. ReadRows has already brought m_rowsLeft to 0, so a later request for rows is
    // refused.
    m_colourCode = m_alphaCode = nullptr;
    m_colourCodeLength = m_alphaCodeLength = 0;
    m_colourRows = CRunLengthCursor();
    m_alphaRows = CRunLengthCursor();
}

bool CImageSetFile::Open(const std::string& path)
{
    Clear();
    CPackFileSystem* fs = GetPackFileSystem();
    if (!fs || !fs->ReadWholeFile(path, m_file)) return false;
    // The code pointers and cursors refer into m_file, which must stay unchanged while rows are
    // being read.
    if (!ParseFile(reinterpret_cast<const uint8_t*>(m_file.data()), m_file.size())) {
        LogLine("%s: damaged image-set file: %s", path.c_str(), m_error.c_str());
        return false;
    }
    return true;
}

bool CImageSetFile::OpenMemory(const uint8_t* bytes, size_t size)
{
    Clear();
    return ParseFile(bytes, size);
}

bool CImageSetFile::ReadRows(int32_t rows, uint8_t* colour, uint8_t* alpha)
{
    if (rows < 0 || rows > m_rowsLeft) return false;
    const size_t pixels = static_cast<size_t>(m_width) * static_cast<size_t>(rows);
    // The blocks were checked to decode into exactly their planes.
    if (!m_colourRows.Next(colour, pixels * 3) || !m_alphaRows.Next(alpha, pixels)) return false;
    m_rowsLeft -= rows;
    return true;
}

bool CImageSetFile::ReadPixelRows(int32_t rows, uint8_t* pixels)
{
    if (rows < 0 || rows > m_rowsLeft) return false;
    const size_t count = static_cast<size_t>(m_width) * static_cast<size_t>(rows);
    // Alpha must be decoded first, because NextPixels takes it as input while writing the pixels.
    // The buffer keeps its capacity, so blocks of equal size allocate once.
    m_alphaBlock.resize(count);
    // The blocks were checked to decode into exactly their planes.
    if (!m_alphaRows.Next(m_alphaBlock.data(), count) || !m_colourRows.NextPixels(pixels, m_alphaBlock.data(), count))
        return false;
    m_rowsLeft -= rows;
    return true;
}

bool CImageSetFile::ParseFile(const uint8_t* bytes, size_t size)
{
    CByteReader reader(bytes, size);

    int32_t count = 0;
    if (!reader.ReadI32(count) || !reader.ReadI32(m_width) || !reader.ReadI32(m_height))
        return Fail(reader.GetPosition(), "header of 12 bytes is cut short");
    if (count < 0) return Fail(0, "rectangle count " + std::to_string(count) + " is negative");
    if (m_width < 0 || m_height < 0)
        return Fail(4, "picture size " + std::to_string(m_width) + " x " + std::to_string(m_height) + " is negative");
    // Each rectangle takes 16 bytes, so 3 need 48. Testing this first, in 64 bits, keeps a false
    // count from reserving huge memory and lets the loop ignore the results of its reads.
    if (static_cast<uint64_t>(count) * 16 > reader.GetRemaining())
        return Fail(0, std::to_string(count) + " rectangles need more bytes than the file holds");

    m_rects.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        const size_t at = reader.GetPosition();
        int32_t left = 0, top = 0, right = 0, bottom = 0;
        reader.ReadI32(left);
        reader.ReadI32(top);
        reader.ReadI32(right);
        reader.ReadI32(bottom);
        // right may equal the width and bottom the height, as both are exclusive. Empty
        // rectangles, with left equal to right, pass too.
        if (left < 0 || top < 0 || left > right || top > bottom || right > m_width || bottom > m_height) {
            return Fail(at, "rectangle " + std::to_string(i) + " (" + std::to_string(left) + ", " +
                                std::to_string(top) + ", " + std::to_string(right) + ", " + std::to_string(bottom) +
                                ") does not lie in the picture");
        }
        m_rects.emplace_back(left, top, right, bottom);
    }

    const size_t pixels = static_cast<size_t>(m_width) * static_cast<size_t>(m_height);
    size_t at = reader.GetPosition();
    std::string why = FindRunLengthBlock(reader, pixels * 3, 3, "colour", m_colourCode, m_colourCodeLength);
    if (!why.empty()) return Fail(at, why);
    // Taken again so that an error in the alpha block reports that block's own start.
    at = reader.GetPosition();
    why = FindRunLengthBlock(reader, pixels, 1, "alpha", m_alphaCode, m_alphaCodeLength);
    if (!why.empty()) return Fail(at, why);
    // The last argument is the bytes per coded unit: 3 for a colour pixel, 1 for an alpha value.
    m_colourRows = CRunLengthCursor(m_colourCode, m_colourCodeLength, 3);
    m_alphaRows = CRunLengthCursor(m_alphaCode, m_alphaCodeLength, 1);
    m_rowsLeft = m_height;
    return true;
}

void CImageSetFile::Clear()
{
    m_file.clear();
    m_colourCode = m_alphaCode = nullptr;
    m_colourCodeLength = m_alphaCodeLength = 0;
    m_colourRows = CRunLengthCursor();
    m_alphaRows = CRunLengthCursor();
    m_rowsLeft = 0;
    m_width = 0;
    m_height = 0;
    m_rects.clear();
    m_colour.clear();
    m_colour.shrink_to_fit();
    m_alpha.clear();
    m_alpha.shrink_to_fit();
    m_alphaBlock.clear();
    m_error.clear();
}

bool CImageSetFile::Fail(size_t offset, const std::string& what)
{
    // Clear also wipes m_error, so it has to run before the reason is stored.
    Clear();
    m_error = "offset " + std::to_string(offset) + ": " + what;
    return false;
}
