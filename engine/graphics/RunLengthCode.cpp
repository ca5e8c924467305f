/*
 * Decodes the packets of the run-length code, either piece by piece through a cursor or as a whole
 * block. The cursor keeps what is left of the current packet between calls, so a caller may stop
 * in the middle of a run. The block functions first walk the packets to learn the decoded size,
 * and write only when it equals the expected one. RunLengthDecodedSize() and StartPacket() each
 * interpret the control byte, so a change to the format has to be made in both.
 */
#include "engine/graphics/RunLengthCode.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/files/ByteReader.h"

// The source is not copied, so it must outlive the cursor. A value size of 0 becomes 1, because
// Next() divides by it.
CRunLengthCursor::CRunLengthCursor(const uint8_t* source, size_t sourceLength, size_t valueSize)
    : m_source(source), m_length(sourceLength), m_valueSize(valueSize == 0 ? 1 : valueSize)
{
}

// Drains the pending literal run or repeat, and starts a packet only when both are used up. With
// 3-byte values, a literal run of 5 holds 15 bytes; a request for 6 leaves 9 for the next call.
// Both counts stay multiples of the value size, so each pass makes progress. After a false result
// the position may lie inside a broken packet, so decoding must not go on.
bool CRunLengthCursor::Next(uint8_t* d, size_t bytes)
{
    if (bytes % m_valueSize != 0) return false;
    while (bytes > 0) {
        if (m_literalBytes > 0) {
            const size_t n = std::min(m_literalBytes, bytes);
            std::memcpy(d, m_source + m_position, n);
            m_position += n;
            m_literalBytes -= n;
            d += n;
            bytes -= n;
            continue;
        }
        if (m_repeats > 0) {
            const size_t n = std::min(m_repeats, bytes / m_valueSize);
            if (m_valueSize == 1) {
                std::memset(d, *m_value, n);
            } else {
                for (size_t i = 0; i < n; ++i) std::memcpy(d + i * m_valueSize, m_value, m_valueSize);
            }
            m_repeats -= n;
            d += n * m_valueSize;
            bytes -= n * m_valueSize;
            continue;
        }
        if (!StartPacket()) return false;
    }
    return true;
}

bool CRunLengthCursor::StartPacket()
{
    if (m_position >= m_length) return false;
    // The cast gives the byte its sign: 0x7F is 127, a literal run of 128 values; 0xFF is -1, a
    // value written twice; 0x80 is -128, a value written 129 times.
    const int c = static_cast<int8_t>(m_source[m_position++]);
    if (c >= 0) {
        const size_t literal = static_cast<size_t>(c + 1) * m_valueSize;
        // Compared by subtraction, which cannot wrap since the position never passes the length.
        if (m_length - m_position < literal) return false;
        m_literalBytes = literal;
    } else {
        if (m_length - m_position < m_valueSize) return false;
        // Points into the source, past which the position moves at once; the repeats read it from
        // there, even in later calls.
        m_value = m_source + m_position;
        m_position += m_valueSize;
        m_repeats = static_cast<size_t>(1 - c);
    }
    return true;
}

// Shares its state with Next(), so the two may be mixed on one stream. The destination needs 4
// bytes per pixel, and alpha advances with the pixels.
bool CRunLengthCursor::NextPixels(uint8_t* d, const uint8_t* alpha, size_t pixels)
{
    if (m_valueSize != 3) return false;
    while (pixels > 0) {
        if (m_literalBytes > 0) {
            // Values are taken whole: a literal run holds whole values.
            const size_t n = std::min(m_literalBytes / 3, pixels);
            const uint8_t* s = m_source + m_position;
            for (size_t i = 0; i < n; ++i, s += 3, d += 4) {
                d[0] = s[2];
                d[1] = s[1];
                d[2] = s[0];
                d[3] = alpha[i];
            }
            m_position += n * 3;
            m_literalBytes -= n * 3;
            alpha += n;
            pixels -= n;
            continue;
        }
        if (m_repeats > 0) {
            const size_t n = std::min(m_repeats, pixels);
            // Packed once for the whole run: the value 10, 20, 30 becomes 30 | 20 << 8 | 10 << 16,
            // written below as 30, 20, 10 and then the alpha. The shifts give that order on any
            // processor.
            const uint32_t value = static_cast<uint32_t>(m_value[2]) | static_cast<uint32_t>(m_value[1]) << 8 |
                                   static_cast<uint32_t>(m_value[0]) << 16;
            for (size_t i = 0; i < n; ++i, d += 4) {
                // Bytes in memory: the value's three reversed, then the alpha.
                const uint32_t pixel = value | static_cast<uint32_t>(alpha[i]) << 24;
                d[0] = static_cast<uint8_t>(pixel);
                d[1] = static_cast<uint8_t>(pixel >> 8);
                d[2] = static_cast<uint8_t>(pixel >> 16);
                d[3] = static_cast<uint8_t>(pixel >> 24);
            }
            m_repeats -= n;
            alpha += n;
            pixels -= n;
            continue;
        }
        if (!StartPacket()) return false;
    }
    return true;
}

// For 3-byte values, a control byte of 1 with 6 bytes and one of -2 with 3 bytes give 6 + 9 = 15.
// An empty stream gives 0.
size_t RunLengthDecodedSize(const uint8_t* source, size_t sourceLength, size_t valueSize)
{
    size_t s = 0, d = 0;
    while (s < sourceLength) {
        const int c = static_cast<int8_t>(source[s++]);
        const size_t read = c >= 0 ? static_cast<size_t>(c + 1) * valueSize : valueSize;
        if (sourceLength - s < read) return SIZE_MAX;
        s += read;
        d += c >= 0 ? read : static_cast<size_t>(1 - c) * valueSize;
    }
    return d;
}

bool DecodeRunLength(const uint8_t* source, size_t sourceLength, uint8_t* destination, size_t destinationLength,
                     size_t valueSize)
{
    // Checked before anything is written, so a stream of the wrong size leaves the destination
    // untouched.
    if (RunLengthDecodedSize(source, sourceLength, valueSize) != destinationLength) return false;
    CRunLengthCursor cursor(source, sourceLength, valueSize);
    return cursor.Next(destination, destinationLength);
}

size_t MaxDecodedRunLength(size_t sourceLength, size_t valueSize)
{
    // A repeat packet of 1 + valueSize bytes yields up to 129 values (control
    // byte -128); a trailing partial packet can yield nothing.
    return sourceLength / (1 + valueSize) * 129 * valueSize;
}

std::string FindRunLengthBlock(CByteReader& reader, size_t planeSize, size_t valueSize, const std::string& name,
                               const uint8_t*& code, size_t& codeLength)
{
    // Taken before the length is read, so the "bytes left" in the message include the length
    // field, as the block length itself does.
    const size_t start = reader.GetPosition();
    uint32_t length = 0;
    if (!reader.ReadU32(length)) return name + " block length is missing";
    // Guards the subtraction below, which would wrap around for a smaller length. A length of
    // exactly 4 means no code, which fits only an empty plane.
    if (length < 4) return name + " block length " + std::to_string(length) + " is below 4";
    codeLength = length - 4;
    if (!reader.Take(codeLength, code)) {
        return name + " block of " + std::to_string(length) + " bytes runs past the end of the file (" +
               std::to_string(reader.GetSize() - start) + " bytes left)";
    }
    // A cheap test before the walk: a block length of 24 leaves 20 bytes of code, at most 1290
    // one-byte values, so a plane of 2000 is refused here.
    if (planeSize > MaxDecodedRunLength(codeLength, valueSize))
        return name + " block is too short for its plane of " + std::to_string(planeSize) + " bytes";
    if (RunLengthDecodedSize(code, codeLength, valueSize) != planeSize)
        return name + " block does not decode into exactly " + std::to_string(planeSize) + " bytes";
    return std::string();
}

std::string ReadRunLengthBlock(CByteReader& reader, size_t planeSize, size_t valueSize, const std::string& name,
                               std::vector<uint8_t>& plane)
{
    const uint8_t* code = nullptr;
    size_t codeLength = 0;
    const std::string why = FindRunLengthBlock(reader, planeSize, valueSize, name, code, codeLength);
    if (!why.empty()) return why;
    // Resized only once the block is known to decode to planeSize; after an earlier error the
    // plane keeps its old contents.
    plane.resize(planeSize);
    CRunLengthCursor cursor(code, codeLength, valueSize);
    if (!cursor.Next(plane.data(), planeSize))
        return name + " block does not decode into exactly " + std::to_string(planeSize) + " bytes";
    return std::string();
}
