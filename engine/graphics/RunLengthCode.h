// The byte-oriented run-length code of the picture files: a stream of
// packets, each a signed control byte c followed by values of 3 bytes
// (colour planes) or 1 byte (alpha planes). c >= 0 is a literal run of c + 1
// values; c < 0 is one value repeated 1 - c times.
//
// The decoders consume the whole source and succeed only when it fills the
// destination exactly: a packet cut short by the end of the source, a run
// that would write past the destination, or a destination left partly
// unwritten makes them return false. They never read or write out of bounds.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Decodes a stream piece by piece, in the order its values come: what a
// reader needs to hand a large plane on in blocks instead of whole.
class CRunLengthCursor {
public:
    CRunLengthCursor() = default;
    CRunLengthCursor(const uint8_t* source, size_t sourceLength, size_t valueSize);
    // Writes the next `bytes` bytes (whole values) to destination; false,
    // with fewer written, when the stream ends first or a packet is cut
    // short. Never reads or writes out of bounds.
    bool Next(uint8_t* destination, size_t bytes);
    // For 3-byte values: the next `pixels` values, each written as a 4-byte
    // pixel of its three bytes in reverse order and the pixel's byte of
    // `alpha` (pixels bytes): a blue, green, red plane and its alpha plane
    // made one picture of red, green, blue, alpha pixels in one pass. False
    // as Next, and for other value sizes.
    bool NextPixels(uint8_t* destination, const uint8_t* alpha, size_t pixels);

private:
    // Reads the next packet's control byte (and a repeated value); false
    // when the stream has ended or the packet is cut short.
    bool StartPacket();

    const uint8_t* m_source = nullptr;
    size_t m_length = 0;
    size_t m_position = 0;
    size_t m_valueSize = 1;
    size_t m_literalBytes = 0;       // of the current literal run, still to copy
    size_t m_repeats = 0;            // of the current repeated value, still to write
    const uint8_t* m_value = nullptr;
};

// The bytes a whole stream decodes into, walking its packets without
// writing; SIZE_MAX when a packet is cut short by the end of the stream.
size_t RunLengthDecodedSize(const uint8_t* source, size_t sourceLength, size_t valueSize);

// valueSize is 3 or 1.
bool DecodeRunLength(const uint8_t* source, size_t sourceLength, uint8_t* destination, size_t destinationLength,
                     size_t valueSize);

inline bool DecodeRunLength3(const uint8_t* source, size_t sourceLength, uint8_t* destination,
                             size_t destinationLength)
{
    return DecodeRunLength(source, sourceLength, destination, destinationLength, 3);
}

inline bool DecodeRunLength1(const uint8_t* source, size_t sourceLength, uint8_t* destination,
                             size_t destinationLength)
{
    return DecodeRunLength(source, sourceLength, destination, destinationLength, 1);
}

// The most bytes a stream of sourceLength bytes can decode into: every
// packet a repeat of the longest run. Readers check a plane's stated size
// against it before allocating, so a short damaged file cannot ask for a
// huge buffer.
size_t MaxDecodedRunLength(size_t sourceLength, size_t valueSize);

class CByteReader;

// Finds one block of the picture files at the reader's position: a 32-bit
// length that counts itself, then that many bytes less four of run-length
// code that decodes into exactly planeSize bytes; the code is left in
// `code` and `codeLength` (the reader moves past it). Returns an empty text
// on success, else what was wrong, starting with name.
std::string FindRunLengthBlock(CByteReader& reader, size_t planeSize, size_t valueSize, const std::string& name,
                               const uint8_t*& code, size_t& codeLength);

// Reads one block as FindRunLengthBlock finds it, decoded into plane
// (resized to planeSize).
std::string ReadRunLengthBlock(CByteReader& reader, size_t planeSize, size_t valueSize, const std::string& name,
                               std::vector<uint8_t>& plane);
