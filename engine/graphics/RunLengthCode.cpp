#include "engine/graphics/RunLengthCode.h"

#include <cstring>

#include "engine/files/ByteReader.h"

bool DecodeRunLength(const uint8_t* source, size_t sourceLength, uint8_t* destination, size_t destinationLength,
                     size_t valueSize)
{
    size_t s = 0;
    size_t d = 0;
    while (s < sourceLength) {
        const int c = static_cast<int8_t>(source[s]);
        ++s;
        if (c >= 0) {
            const size_t bytes = static_cast<size_t>(c + 1) * valueSize;
            if (sourceLength - s < bytes || destinationLength - d < bytes) return false;
            std::memcpy(destination + d, source + s, bytes);
            s += bytes;
            d += bytes;
        } else {
            const size_t count = static_cast<size_t>(1 - c);
            if (sourceLength - s < valueSize || destinationLength - d < count * valueSize) return false;
            for (size_t i = 0; i < count; ++i) {
                std::memcpy(destination + d, source + s, valueSize);
                d += valueSize;
            }
            s += valueSize;
        }
    }
    return d == destinationLength;
}

size_t MaxDecodedRunLength(size_t sourceLength, size_t valueSize)
{
    // A repeat packet of 1 + valueSize bytes yields up to 129 values (control
    // byte -128); a trailing partial packet can yield nothing.
    return sourceLength / (1 + valueSize) * 129 * valueSize;
}

std::string ReadRunLengthBlock(CByteReader& reader, size_t planeSize, size_t valueSize, const std::string& name,
                               std::vector<uint8_t>& plane)
{
    const size_t start = reader.GetPosition();
    uint32_t length = 0;
    if (!reader.ReadU32(length)) return name + " block length is missing";
    if (length < 4) return name + " block length " + std::to_string(length) + " is below 4";
    const size_t codeLength = length - 4;
    const uint8_t* code = nullptr;
    if (!reader.Take(codeLength, code)) {
        return name + " block of " + std::to_string(length) + " bytes runs past the end of the file (" +
               std::to_string(reader.GetSize() - start) + " bytes left)";
    }
    if (planeSize > MaxDecodedRunLength(codeLength, valueSize))
        return name + " block is too short for its plane of " + std::to_string(planeSize) + " bytes";
    plane.assign(planeSize, 0);
    if (!DecodeRunLength(code, codeLength, plane.data(), planeSize, valueSize))
        return name + " block does not decode into exactly " + std::to_string(planeSize) + " bytes";
    return std::string();
}
