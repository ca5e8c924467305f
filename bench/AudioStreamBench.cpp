// Decoding rate of a 60-second Ogg Vorbis music (44.1 kHz stereo) through
// the audio manager's streaming path (pack-file callbacks, quarter-second
// chunks, each handed to an OpenAL buffer as the refill does) against plain
// ov_read of the same bytes. Items are sample frames; the streaming runs also
// report their rate as a fraction of plain's (goal: at least 0.9). The music
// streams once as a loose file and once from a deflated archive entry, as the
// game's music does, which the pack file system extracts whole at open.
// Plays on OpenAL Soft's null device.
#include <AL/al.h>
#include <AL/alc.h>
#include <benchmark/benchmark.h>
#include <vorbis/vorbisfile.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>

#include "engine/audio/OggStreamAudio.h"
#include "engine/files/PackFileSystem.h"
#include "platform/ZipArchive.h"
#include "tools/datagen/OggMediaWriter.h"

namespace {

constexpr int kRate = 44100;
constexpr double kSeconds = 60.0;
double g_plainRate = 0.0;

// A file of the run's own in /tmp, removed when the program ends.
struct TempFile {
    TempFile(const char* suffix, const std::string& bytes)
        : path("/tmp/zolt_stream_bench_" + std::to_string(getpid()) + suffix)
    {
        std::FILE* out = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    }
    ~TempFile() { std::remove(path.c_str()); }
    std::string path;
};

const std::string& MusicBytes()
{
    static const std::string bytes = [] {
        const std::vector<double> notes = {262, 330, 392, 523, 392, 330, 294, 349, 440, 587, 440, 349};
        std::vector<int16_t> mono;
        while (mono.size() < static_cast<size_t>(kRate * kSeconds)) {
            const auto bar = MediaWriter::Melody(kRate, notes, 0.25, 0.4);
            mono.insert(mono.end(), bar.begin(), bar.end());
        }
        mono.resize(static_cast<size_t>(kRate * kSeconds));
        std::vector<int16_t> stereo;
        stereo.reserve(mono.size() * 2);
        for (size_t i = 0; i < mono.size(); ++i) {
            stereo.push_back(mono[i]);
            stereo.push_back(mono[(i + 300) % mono.size()]);
        }
        return MediaWriter::EncodeVorbis(stereo, 2, kRate, 0.4f);
    }();
    return bytes;
}

const std::string& MusicPath()
{
    static const TempFile file(".ogg", MusicBytes());
    return file.path;
}

// An archive holding the music (deflated, as the data generator packs it)
// under the entry that kArchivedMusic names.
constexpr const char* kArchivedMusic = "../Sound/BenchMusic.ogg";
const std::string& ArchivePath()
{
    static const TempFile file(".pak", [] {
        CZipWriter writer;
        writer.AddEntry("Sound\\BenchMusic.ogg", MusicBytes());
        return writer.ToBytes();
    }());
    return file.path;
}

struct Memory {
    const std::string* bytes;
    size_t at = 0;
};

void BM_PlainOvRead_60sStereo44k(benchmark::State& state)
{
    const std::string& bytes = MusicBytes();
    ov_callbacks callbacks{};
    callbacks.read_func = [](void* out, size_t size, size_t count, void* source) -> size_t {
        auto* m = static_cast<Memory*>(source);
        const size_t n = std::min(size * count, m->bytes->size() - m->at);
        std::memcpy(out, m->bytes->data() + m->at, n);
        m->at += n;
        return n / size;
    };
    int64_t frames = 0;
    char pcm[4096];
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        Memory memory{&bytes};
        OggVorbis_File file;
        ov_open_callbacks(&memory, &file, nullptr, 0, callbacks);
        int section = 0;
        for (long got; (got = ov_read(&file, pcm, sizeof pcm, 0, 2, 1, &section)) > 0;) frames += got / 4;
        ov_clear(&file);
    }
    state.SetItemsProcessed(frames);
    g_plainRate = static_cast<double>(frames) / std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
BENCHMARK(BM_PlainOvRead_60sStereo44k)->Unit(benchmark::kMillisecond)->UseRealTime();

void StreamWholeMusic(benchmark::State& state, bool fromArchive)
{
    setenv("ALSOFT_DRIVERS", "null", 0);
    ALCdevice* device = alcOpenDevice(nullptr);
    ALCcontext* context = device ? alcCreateContext(device, nullptr) : nullptr;
    if (!context) {
        state.SkipWithError("no OpenAL device");
        return;
    }
    alcMakeContextCurrent(context);
    CPackFileSystem packFileSystem;
    if (fromArchive && !packFileSystem.AddArchive(ArchivePath())) {
        state.SkipWithError("the archive does not open");
        return;
    }
    const std::string music = fromArchive ? std::string(kArchivedMusic) : MusicPath();
    int64_t frames = 0;
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        VyLib::CVyOggStreamAudio stream;
        if (!stream.Open(music) || stream.GetChunkSize() == 0) {   // decodes and queues the first second
            state.SkipWithError("the music does not stream");
            break;
        }
        frames += static_cast<int64_t>(VyLib::CVyOggStreamAudio::kBufferCount * stream.GetChunkSize() / 4);
        for (size_t got; (got = stream.ReadChunk()) > 0;) {
            alBufferData(buffer, stream.GetFormat(), stream.GetChunk(), static_cast<ALsizei>(got), kRate);
            frames += static_cast<int64_t>(got / 4);
        }
    }
    const double ours =
        static_cast<double>(frames) / std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    alDeleteBuffers(1, &buffer);
    state.SetItemsProcessed(frames);
    // Rate of the streaming path as a fraction of plain ov_read's (run first).
    if (g_plainRate > 0.0) state.counters["vs_plain"] = ours / g_plainRate;
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    alcCloseDevice(device);
}

void BM_StreamedRefill_60sStereo44k(benchmark::State& state) { StreamWholeMusic(state, false); }
BENCHMARK(BM_StreamedRefill_60sStereo44k)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StreamedRefillFromArchive_60sStereo44k(benchmark::State& state) { StreamWholeMusic(state, true); }
BENCHMARK(BM_StreamedRefillFromArchive_60sStereo44k)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
