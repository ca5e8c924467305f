// Decoding a sound as the game does, against the plain libraries doing the
// same work, paired in one run (PairedTiming.h; vs_plain is our rate over
// plain's, goal at least 0.9):
// - a 60-second Ogg Vorbis music (44.1 kHz stereo) streamed as the audio
//   worker refills it: ours opens it through the pack file system and
//   decodes quarter-second chunks through its callbacks, each handed to an
//   OpenAL buffer; plain opens the same file with ov_fopen and hands chunks
//   of the same size to an OpenAL buffer. Once as a loose file, and once
//   from a deflated archive entry, as the game's music comes (ours then
//   includes extracting the entry whole at open; plain reads the loose file).
// - a two-second sound effect (22.05 kHz stereo) decoded whole into one
//   buffer as a first play does: ours is CVyOggAudio::Open (with its checks
//   of channels, rate and length) and its destruction; plain is ov_fopen,
//   ov_read to the end, a source and a buffer made, filled and deleted.
// Items are sample frames. Plays on OpenAL Soft's null device.
#include <AL/al.h>
#include <AL/alc.h>
#include <benchmark/benchmark.h>
#include <vorbis/vorbisfile.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/PairedTiming.h"
#include "engine/audio/OggAudio.h"
#include "engine/audio/OggStreamAudio.h"
#include "engine/files/PackFileSystem.h"
#include "platform/ZipArchive.h"
#include "tools/datagen/OggMediaWriter.h"

namespace {

constexpr int kRate = 44100;
constexpr double kSeconds = 60.0;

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

// OpenAL Soft's null device for the run of one benchmark.
class NullDevice {
public:
    NullDevice()
    {
        setenv("ALSOFT_DRIVERS", "null", 0);
        m_device = alcOpenDevice(nullptr);
        m_context = m_device ? alcCreateContext(m_device, nullptr) : nullptr;
        if (m_context) alcMakeContextCurrent(m_context);
    }
    ~NullDevice()
    {
        alcMakeContextCurrent(nullptr);
        if (m_context) alcDestroyContext(m_context);
        if (m_device) alcCloseDevice(m_device);
    }
    bool Ready() const { return m_context != nullptr; }

private:
    ALCdevice* m_device = nullptr;
    ALCcontext* m_context = nullptr;
};

// Plain streaming: ov_fopen, chunks of `chunkBytes` into one OpenAL buffer.
int64_t PlainStream(const std::string& path, size_t chunkBytes, ALuint buffer)
{
    OggVorbis_File file;
    if (ov_fopen(path.c_str(), &file) != 0) return 0;
    const vorbis_info* info = ov_info(&file, -1);
    const ALenum format = info->channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    const long rate = info->rate;
    std::vector<char> chunk(chunkBytes);
    int64_t frames = 0;
    for (;;) {
        size_t filled = 0;
        int section = 0;
        while (filled < chunkBytes) {
            const long got = ov_read(&file, chunk.data() + filled, static_cast<int>(chunkBytes - filled), 0, 2, 1,
                                     &section);
            if (got <= 0) break;
            filled += static_cast<size_t>(got);
        }
        if (filled == 0) break;
        alBufferData(buffer, format, chunk.data(), static_cast<ALsizei>(filled), static_cast<ALsizei>(rate));
        frames += static_cast<int64_t>(filled / 4);
    }
    ov_clear(&file);
    return frames;
}

// Ours: the stream the audio worker refills, read to its end.
int64_t OurStream(const std::string& path, ALuint buffer)
{
    VyLib::CVyOggStreamAudio stream;
    if (!stream.Open(path) || stream.GetChunkSize() == 0) return 0;   // decodes and queues the first second
    int64_t frames = static_cast<int64_t>(VyLib::CVyOggStreamAudio::kBufferCount * stream.GetChunkSize() / 4);
    for (size_t got; (got = stream.ReadChunk()) > 0;) {
        alBufferData(buffer, stream.GetFormat(), stream.GetChunk(), static_cast<ALsizei>(got), kRate);
        frames += static_cast<int64_t>(got / 4);
    }
    return frames;
}

void StreamMusic(benchmark::State& state, bool fromArchive)
{
    NullDevice device;
    if (!device.Ready()) {
        state.SkipWithError("no OpenAL device");
        return;
    }
    CPackFileSystem packFileSystem;
    if (fromArchive && !packFileSystem.AddArchive(ArchivePath())) {
        state.SkipWithError("the archive does not open");
        return;
    }
    const std::string music = fromArchive ? std::string(kArchivedMusic) : MusicPath();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    const int64_t frames = OurStream(music, buffer);
    if (frames == 0) {
        state.SkipWithError("the music does not stream");
        alDeleteBuffers(1, &buffer);
        return;
    }
    // The same quarter-second chunks as the stream's.
    const size_t chunkBytes = static_cast<size_t>(kRate) & ~size_t(3);
    // Each side's every run streams the whole music, or its time is of less.
    const int64_t plainFrames = PlainStream(MusicPath(), chunkBytes, buffer);
    if (plainFrames == 0) {
        state.SkipWithError("the plain libraries do not stream the music");
        alDeleteBuffers(1, &buffer);
        return;
    }
    int64_t shortRuns = 0;
    BenchSupport::TimePaired(
        state, frames, [&] { shortRuns += OurStream(music, buffer) != frames; },
        [&] { shortRuns += PlainStream(MusicPath(), chunkBytes, buffer) != plainFrames; });
    alDeleteBuffers(1, &buffer);
    if (shortRuns != 0) state.SkipWithError("a timed run streamed less than the whole music");
}

void BM_StreamedMusic_60sStereo44k_OursVsPlain(benchmark::State& state) { StreamMusic(state, false); }
BENCHMARK(BM_StreamedMusic_60sStereo44k_OursVsPlain)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_StreamedMusicFromArchive_60sStereo44k_OursVsPlain(benchmark::State& state) { StreamMusic(state, true); }
BENCHMARK(BM_StreamedMusicFromArchive_60sStereo44k_OursVsPlain)->Unit(benchmark::kMillisecond)->UseManualTime();

const std::string& EffectPath()
{
    static const TempFile file("-effect.ogg", [] {
        const auto mono = MediaWriter::Melody(22050, {523, 659, 784, 1047}, 0.5, 0.4);
        std::vector<int16_t> stereo;
        for (size_t i = 0; i < mono.size(); ++i) {
            stereo.push_back(mono[i]);
            stereo.push_back(mono[(i + 150) % mono.size()]);
        }
        return MediaWriter::EncodeVorbis(stereo, 2, 22050, 0.4f);
    }());
    return file.path;
}

// Plain whole decoding: ov_fopen, ov_read to the end, one source and one
// buffer made, filled and deleted, as a sound that plays once.
int64_t PlainWholeSound(const std::string& path)
{
    OggVorbis_File file;
    if (ov_fopen(path.c_str(), &file) != 0) return 0;
    const vorbis_info* info = ov_info(&file, -1);
    const ALenum format = info->channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    const long rate = info->rate;
    std::vector<char> pcm;
    char piece[32768];
    int section = 0;
    for (long got; (got = ov_read(&file, piece, sizeof piece, 0, 2, 1, &section)) > 0;)
        pcm.insert(pcm.end(), piece, piece + got);
    ov_clear(&file);
    ALuint buffer = 0, source = 0;
    alGenBuffers(1, &buffer);
    alGenSources(1, &source);
    alBufferData(buffer, format, pcm.data(), static_cast<ALsizei>(pcm.size()), static_cast<ALsizei>(rate));
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcei(source, AL_BUFFER, 0);
    alDeleteSources(1, &source);
    alDeleteBuffers(1, &buffer);
    return static_cast<int64_t>(pcm.size() / 4);
}

void BM_WholeSound_2sStereo22k_OursVsPlain(benchmark::State& state)
{
    NullDevice device;
    if (!device.Ready()) {
        state.SkipWithError("no OpenAL device");
        return;
    }
    CPackFileSystem packFileSystem;
    int64_t frames = 0;
    {
        VyLib::CVyOggAudio sound;
        sound.Open(EffectPath());
        frames = static_cast<int64_t>(sound.GetDecodedBytes() / 4);
    }
    if (frames == 0 || PlainWholeSound(EffectPath()) != frames) {
        state.SkipWithError(frames == 0 ? "the sound does not decode" : "the plain libraries decode another sound");
        return;
    }
    int64_t shortRuns = 0;
    BenchSupport::TimePaired(
        state, frames,
        [&] {
            VyLib::CVyOggAudio sound;
            sound.Open(EffectPath());
            shortRuns += static_cast<int64_t>(sound.GetDecodedBytes() / 4) != frames;
        },
        [&] { shortRuns += PlainWholeSound(EffectPath()) != frames; });
    if (shortRuns != 0) state.SkipWithError("a timed run decoded less than the whole sound");
}
BENCHMARK(BM_WholeSound_2sStereo22k_OursVsPlain)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace
