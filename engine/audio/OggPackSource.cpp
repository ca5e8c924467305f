/*
 * Connects the Vorbis decoder to the pack file system. OpenPackVorbis hands the decoder a handle
 * disguised as a pointer together with four callbacks, and each callback turns the pointer back
 * into the handle. After that the decoder owns the handle, and ReadVorbisPcm draws samples from
 * it.
 */
#include "engine/audio/OggPackSource.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

#include "engine/files/PackFileSystem.h"

namespace VyLib {

namespace {

size_t ReadCallback(void* buffer, size_t size, size_t count, void* source)
{
    CPackFileSystem* fs = GetPackFileSystem();
    if (!fs || size == 0) return 0;
    // Read takes a 32-bit count, so a larger request is cut; the decoder accepts fewer items than
    // it asked for, as with fread.
    const size_t wanted = std::min<size_t>(size * count, std::numeric_limits<int32_t>::max());
    const int32_t got = fs->Read(PackHandleOf(source), buffer, static_cast<int32_t>(wanted));
    // A failed read ends the stream; the decoder never sees a negative count.
    return got > 0 ? static_cast<size_t>(got) / size : 0;
}

int SeekCallback(void* source, ogg_int64_t offset, int origin)
{
    CPackFileSystem* fs = GetPackFileSystem();
    if (!fs) return 0;
    // An offset that does not fit 32 bits is refused, since the cast would seek to some other
    // place.
    if (offset < std::numeric_limits<int32_t>::min() || offset > std::numeric_limits<int32_t>::max()) return -1;
    return fs->Seek(PackHandleOf(source), static_cast<int32_t>(offset), origin) ? 0 : -1;
}

int CloseCallback(void* source)
{
    CPackFileSystem* fs = GetPackFileSystem();
    if (!fs) return 0;
    fs->Close(PackHandleOf(source));
    return 0;
}

// The decoder asks for the position only right after seeking to the end,
// where position and size agree.
long TellCallback(void* source)
{
    CPackFileSystem* fs = GetPackFileSystem();
    if (!fs) return 0;
    return fs->GetSize(PackHandleOf(source));
}

} // namespace

ov_callbacks PackFileCallbacks() { return ov_callbacks{ReadCallback, SeekCallback, CloseCallback, TellCallback}; }

void* PackHandleSource(int32_t handle) { return reinterpret_cast<void*>(static_cast<intptr_t>(handle) + 1); }

int32_t PackHandleOf(void* source) { return static_cast<int32_t>(reinterpret_cast<intptr_t>(source) - 1); }

bool OpenPackVorbis(int32_t handle, OggVorbis_File& file)
{
    // When opening fails the decoder does not call the close callback, so the handle is closed by
    // hand.
    if (ov_open_callbacks(PackHandleSource(handle), &file, nullptr, 0, PackFileCallbacks()) != 0) {
        if (CPackFileSystem* fs = GetPackFileSystem()) fs->Close(handle);
        return false;
    }
    return true;
}

size_t ReadVorbisPcm(OggVorbis_File& file, char* out, size_t bytes)
{
    size_t filled = 0;
    while (filled < bytes) {
        int section = 0;
        const int want = static_cast<int>(std::min<size_t>(bytes - filled, 32768));
        // One call yields at most one decoded packet, often less than asked, hence the loop. The
        // arguments 0, 2, 1 select little-endian, two-byte, signed samples.
        const long got = ov_read(&file, out + filled, want, 0, 2, 1, &section);
        if (got <= 0) break;
        filled += static_cast<size_t>(got);
    }
    return filled;
}

void ReorderSixChannels(int16_t* samples, size_t frames)
{
    for (size_t f = 0; f < frames; ++f) {
        int16_t* s = samples + f * 6;
        // Traced by original index, 0 1 2 3 4 5 becomes 0 2 1 3 4 5, then 0 2 1 5 4 3, then 0 2 1
        // 5 3 4.
        std::swap(s[1], s[2]);
        std::swap(s[3], s[5]);
        std::swap(s[4], s[5]);
    }
}

} // namespace VyLib
