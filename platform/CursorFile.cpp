/*
 * Converts between a cursor picture in memory and its little-endian byte form. Parsing checks the
 * header, then the ranges, then the exact length, and fills the result only when all of them hold;
 * writing emits the same fields in the same order without checking them.
 */
#include "platform/CursorFile.h"

namespace Sys {

namespace {

constexpr size_t kHeaderSize = 14;

uint16_t ReadU16(const std::string& b, size_t at)
{
    // The cast to uint8_t keeps a byte of 0x80 or more from being sign-extended where char is
    // signed. Bytes 34 12 (hex) give 0x1234.
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8));
}

uint32_t ReadU32(const std::string& b, size_t at)
{
    return static_cast<uint32_t>(ReadU16(b, at)) | (static_cast<uint32_t>(ReadU16(b, at + 2)) << 16);
}

void WriteU16(std::string& b, uint32_t v)
{
    b += static_cast<char>(v & 0xff);
    b += static_cast<char>((v >> 8) & 0xff);
}

} // namespace

bool ParseCursorFile(const std::string& bytes, CursorImage& out, std::string& error)
{
    // The length is tested first: the header reads that follow do no bounds check of their own.
    if (bytes.size() < kHeaderSize || bytes.compare(0, 4, "ZCUR") != 0) {
        error = "not a cursor file (no \"ZCUR\" header)";
        return false;
    }
    const uint16_t version = ReadU16(bytes, 4);
    if (version != kCursorFileVersion) {
        error = "unsupported cursor file version " + std::to_string(version);
        return false;
    }
    const int32_t width = ReadU16(bytes, 6);
    const int32_t height = ReadU16(bytes, 8);
    const int32_t hotX = ReadU16(bytes, 10);
    const int32_t hotY = ReadU16(bytes, 12);
    if (width < 1 || height < 1 || width > kCursorFileMaxSide || height > kCursorFileMaxSide) {
        error = "cursor size " + std::to_string(width) + "x" + std::to_string(height) + " out of range";
        return false;
    }
    if (hotX >= width || hotY >= height) {
        error = "hot spot outside the picture";
        return false;
    }
    // The side limit keeps this at 256 * 256 * 4 = 262144 bytes at most, so the product cannot
    // overflow.
    const size_t pixelBytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    if (bytes.size() != kHeaderSize + pixelBytes) {
        error = "cursor file holds " + std::to_string(bytes.size()) + " bytes, expected " +
                std::to_string(kHeaderSize + pixelBytes);
        return false;
    }
    out.width = width;
    out.height = height;
    out.hotX = hotX;
    out.hotY = hotY;
    out.argb.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (size_t i = 0; i < out.argb.size(); ++i) out.argb[i] = ReadU32(bytes, kHeaderSize + i * 4);
    return true;
}

std::string WriteCursorFile(const CursorImage& image)
{
    std::string b = "ZCUR";
    WriteU16(b, kCursorFileVersion);
    WriteU16(b, static_cast<uint32_t>(image.width));
    WriteU16(b, static_cast<uint32_t>(image.height));
    WriteU16(b, static_cast<uint32_t>(image.hotX));
    WriteU16(b, static_cast<uint32_t>(image.hotY));
    for (uint32_t p : image.argb) {
        // Low half first, so that ReadU32 gets the value back: 0xAABBCCDD is stored as DD CC BB
        // AA.
        WriteU16(b, p & 0xffff);
        WriteU16(b, p >> 16);
    }
    return b;
}

} // namespace Sys
