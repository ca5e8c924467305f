// Fuzzes the readers of ".ogg" sounds and ".ogv" movies: the movie reader
// over the bytes in memory (every picture decoded and converted, the sound
// decoded), the sound decoder over a pack-file handle, read to its end,
// seeked back to the start and read again, as a looping stream does, and
// the two sound classes as the audio manager makes them: a whole sound
// decoded into its buffer, and a stream opened and read chunk by chunk (on
// OpenAL Soft's null device).
#include <AL/alc.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Source/Video/TheoraDecoder.h"
#include "engine/audio/OggAudio.h"
#include "engine/audio/OggPackSource.h"
#include "engine/audio/OggStreamAudio.h"
#include "engine/files/PackFileSystem.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzScratchFile.h"

namespace {

void DecodeMovie(const uint8_t* data, size_t size)
{
    Video::COggTheoraDecoder decoder;
    if (!decoder.OpenMemory(reinterpret_cast<const char*>(data), size)) return;
    std::vector<uint8_t> frame(static_cast<size_t>(decoder.GetWidth()) * static_cast<size_t>(decoder.GetHeight()) * 4);
    double time = 0.0;
    for (int n = 0; n < 64 && decoder.NextFrame(time); ++n) decoder.ConvertFrame(frame.data(), decoder.GetWidth() * 4);
    std::vector<int16_t> pcm(1024 * 8);
    for (int n = 0; n < 64 && decoder.DecodeAudio(pcm.data(), 1024) > 0; ++n) {
    }
}

void DecodeSound(const std::string& path)
{
    CPackFileSystem& fs = *GetPackFileSystem();
    const int32_t handle = fs.Open(path, "rb");
    if (handle < 0) return;
    OggVorbis_File file;
    if (!VyLib::OpenPackVorbis(handle, file)) return;
    std::vector<char> chunk(16384);
    for (int pass = 0; pass < 2; ++pass) {
        for (int n = 0; n < 64 && VyLib::ReadVorbisPcm(file, chunk.data(), chunk.size()) > 0; ++n) {
        }
        const vorbis_info* info = ov_info(&file, -1);
        if (info && info->channels == 6) VyLib::ReorderSixChannels(reinterpret_cast<int16_t*>(chunk.data()), chunk.size() / 12);
        if (ov_raw_seek(&file, 0) != 0) break;
    }
    ov_clear(&file);
}

// The audio classes need a current OpenAL context, made once.
struct NullDevice {
    NullDevice()
    {
        setenv("ALSOFT_DRIVERS", "null", 1);
        device = alcOpenDevice(nullptr);
        context = device ? alcCreateContext(device, nullptr) : nullptr;
        if (context) alcMakeContextCurrent(context);
    }
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
};

void PlaySound(const std::string& path)
{
    static NullDevice device;
    {
        VyLib::CVyOggAudio whole;
        whole.Open(path);
        FuzzCheck(whole.GetDecodedBytes() <= VyLib::CVyOggAudio::kMaxDecodedBytes);
    }
    VyLib::CVyOggStreamAudio stream;
    if (!stream.Open(path)) return;
    for (int n = 0; n < 16 && stream.ReadChunk() > 0; ++n) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CPackFileSystem packFileSystem;
    DecodeMovie(data, size);
    const std::string path = WriteScratchFile(".ogg", data, size);
    DecodeSound(path);
    PlaySound(path);
    return 0;
}
