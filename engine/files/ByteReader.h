// Bounds-checked reading of little-endian fields from a byte buffer that the
// reader does not own. Every read says whether the bytes were there; a failed
// read leaves the position where it was, so the caller can report the offset
// of the field that was missing.
#pragma once
#include <cstddef>
#include <cstdint>

class CByteReader {
public:
    CByteReader(const uint8_t* bytes, size_t size) : m_bytes(bytes), m_size(size) {}

    size_t GetPosition() const { return m_position; }
    size_t GetSize() const { return m_size; }
    size_t GetRemaining() const { return m_size - m_position; }

    // False (position unchanged) when the offset lies beyond the end.
    bool Seek(size_t offset)
    {
        if (offset > m_size) return false;
        m_position = offset;
        return true;
    }

    bool ReadU32(uint32_t& out)
    {
        if (GetRemaining() < 4) return false;
        const uint8_t* p = m_bytes + m_position;
        out = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
              static_cast<uint32_t>(p[3]) << 24;
        m_position += 4;
        return true;
    }

    bool ReadI32(int32_t& out)
    {
        uint32_t raw = 0;
        if (!ReadU32(raw)) return false;
        out = static_cast<int32_t>(raw);
        return true;
    }

    // Hands out a view of the next count bytes and steps over them.
    bool Take(size_t count, const uint8_t*& out)
    {
        if (GetRemaining() < count) return false;
        out = m_bytes + m_position;
        m_position += count;
        return true;
    }

private:
    const uint8_t* m_bytes;
    size_t m_size;
    size_t m_position = 0;
};
