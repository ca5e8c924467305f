/*
 * Decodes a sprite file in three steps: the header, then the whole table of frame records, then
 * the colour and alpha planes of each frame. Load fetches the bytes and passes them to
 * LoadFromMemory, which can also be called directly. A failed check returns through Fail, so
 * frames from a half-read file are not left behind.
 */
#include "engine/graphics/SpriteFile.h"

#include "engine/files/ByteReader.h"
#include "engine/files/LogSystem.h"
#include "engine/files/PackFileSystem.h"
#include "engine/graphics/RunLengthCode.h"

bool CSpriteFile::Load(const std::string& path)
{
    Clear();
    CPackFileSystem* fs = GetPackFileSystem();
    std::string bytes;
    if (!fs || !fs->ReadWholeFile(path, bytes)) return false;
    if (!LoadFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) {
        LogLine("%s: damaged sprite file: %s", path.c_str(), m_error.c_str());
        return false;
    }
    return true;
}

bool CSpriteFile::LoadFromMemory(const uint8_t* bytes, size_t size)
{
    Clear();
    CByteReader reader(bytes, size);

    if (!reader.ReadU32(m_header.blendMode) || !reader.ReadU32(m_header.unused) ||
        !reader.ReadI32(m_header.frameCount) || !reader.ReadI32(m_header.offsetX) ||
        !reader.ReadI32(m_header.offsetY) || !reader.ReadI32(m_header.frameTime))
        return Fail(reader.GetPosition(), "header of 24 bytes is cut short");
    // The frame count follows two 4-byte fields, hence offset 8 in the messages.
    if (m_header.frameCount < 0)
        return Fail(8, "frame count " + std::to_string(m_header.frameCount) + " is negative");
    // Checked before the resize, so a huge count cannot cause a huge allocation. It also
    // guarantees the bytes for the record reads below, whose results are not tested.
    if (static_cast<uint64_t>(m_header.frameCount) * 24 > reader.GetRemaining())
        return Fail(8, std::to_string(m_header.frameCount) + " frame records need more bytes than the file holds");

    m_frames.resize(static_cast<size_t>(m_header.frameCount));
    for (size_t i = 0; i < m_frames.size(); ++i) {
        const size_t at = reader.GetPosition();
        SpriteFrameRecord& r = m_frames[i].record;
        reader.ReadI32(r.offsetX);
        reader.ReadI32(r.offsetY);
        reader.ReadI32(r.width);
        reader.ReadI32(r.height);
        reader.ReadI32(r.colourSize);
        reader.ReadI32(r.alphaSize);
        // A 10 x 4 frame must state 120 colour and 40 alpha bytes; a frame without a picture must
        // state 0 for both.
        const int64_t pixels = r.HasPicture() ? static_cast<int64_t>(r.width) * r.height : 0;
        // A plane size is an int32, so a picture of more pixels cannot match.
        if (pixels > INT32_MAX || r.colourSize != pixels * 3 || r.alphaSize != pixels) {
            return Fail(at, "frame " + std::to_string(i) + " of " + std::to_string(r.width) + " x " +
                                std::to_string(r.height) + " states plane sizes " + std::to_string(r.colourSize) +
                                " and " + std::to_string(r.alphaSize));
        }
    }

    for (size_t i = 0; i < m_frames.size(); ++i) {
        Frame& frame = m_frames[i];
        const std::string name = "frame " + std::to_string(i) + " ";
        size_t at = reader.GetPosition();
        // The offset was taken before this call, so an error names the start of the block.
        std::string why = ReadRunLengthBlock(reader, static_cast<size_t>(frame.record.colourSize), 3, name + "colour",
                                    frame.colour);
        if (!why.empty()) return Fail(at, why);
        at = reader.GetPosition();
        why = ReadRunLengthBlock(reader, static_cast<size_t>(frame.record.alphaSize), 1, name + "alpha", frame.alpha);
        if (!why.empty()) return Fail(at, why);
    }
    return true;
}

void CSpriteFile::Clear()
{
    m_header = SpriteFileHeader();
    m_frames.clear();
    m_frames.shrink_to_fit();
    m_error.clear();
}

bool CSpriteFile::Fail(size_t offset, const std::string& what)
{
    // Clear empties m_error too, so the message is built after it.
    Clear();
    m_error = "offset " + std::to_string(offset) + ": " + what;
    return false;
}
