// Fuzzes the readers of ".ogg" sounds and ".ogv" movies: the movie reader
// over the bytes in memory (every picture decoded and converted, the sound
// decoded), and the sound decoder over a pack-file handle, read to its end,
// seeked back to the start and read again, as a looping stream does.
#include <cstdint>
#include <string>
#include <vector>

#include "Source/Video/TheoraDecoder.h"
#include "engine/audio/OggPackSource.h"
#include "engine/files/PackFileSystem.h"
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CPackFileSystem packFileSystem;
    DecodeMovie(data, size);
    DecodeSound(WriteScratchFile(".ogg", data, size));
    return 0;
}
