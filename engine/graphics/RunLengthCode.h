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

// Reads one block of the picture files at the reader's position: a 32-bit
// length that counts itself, then that many bytes less four of run-length
// code, decoded into plane (resized to planeSize). Returns an empty text on
// success, else what was wrong, starting with name.
std::string ReadRunLengthBlock(CByteReader& reader, size_t planeSize, size_t valueSize, const std::string& name,
                               std::vector<uint8_t>& plane);
