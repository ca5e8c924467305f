// The movie player against plain libtheora (and libvorbis) on a 640x480
// Ogg Theora movie of 90 pictures at 30 per second, in pairs: each
// iteration decodes the movie once with the bare libraries and plays it
// once through the player, in turns (plain first on even iterations, ours
// first on odd ones), so both meet the same machine. The reported time is
// the player's, per movie; "vs_plain" is the player's rate over plain's
// on the processor time of all threads, the median of the pairs (and
// "vs_plain_worst" the worst pair), "wall_vs_plain" the same on the wall
// clock.
//
// The player's run: the clip's worker decodes ahead and converts each
// picture to RGBA straight from the decoder's planes into its ring, the
// main thread shows every picture in turn (hands the ring's picture to the
// sink) until the clip reports its end; with a sound track the worker
// decodes the whole track to 16-bit samples too. Plain's run: packets in,
// pictures (and floating-point sound) out, nothing else.
//
// Left out of the pair, and named so ("IntoMemory"): the picture stays in
// memory, the ring's, and goes to no texture. BM_MovieTextureUpload
// measures what a texture adds (the upload of a 640x480 RGBA picture from
// memory into the dynamic texture, as the movie logic makes it: OpenGL under
// the X server) and the pairs print it beside them as
// "texture_upload_ms_left_out".
//
// "one_core:1" pins the process to one processor for the pair (the goal:
// the player at least 0.9 of plain there, where the conversion cannot hide
// on another core); "one_core:0" lets the worker decode beside the main
// thread on every processor the process may use.
//
// The player's own work per picture follows: the conversion from the
// decoder's planes into a ring picture in each form (the scalar reference,
// SSE2, AVX2; heap allocations counted: goal none), as the player pays it
// (rows fresh from the decoder, a destination written two pictures ago),
// paired with a memcpy of the same 1.2 MB RGBA picture into a destination
// as cold ("vs_plain": the copy's time over the conversion's, the goal near
// 1 for the best form: the picture costs the writing of its bytes).
#include <benchmark/benchmark.h>
#include <ogg/ogg.h>
#include <sched.h>
#include <time.h>
#include <theora/theoradec.h>
#include <vorbis/codec.h>

#include <OGRE/OgreHardwarePixelBuffer.h>
#include <OGRE/OgreLogManager.h>
#include <OGRE/OgreRenderWindow.h>
#include <OGRE/OgreRoot.h>
#include <OGRE/OgreTextureManager.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Source/Video/PictureConversion.h"
#include "Source/Video/TheoraDecoder.h"
#include "Source/Video/TheoraVideoClip.h"
#include "bench/DisplayConnection.h"
#include "bench/PairedTiming.h"
#include "tests/support/AllocationCounter.h"
#include "tools/datagen/OggMediaWriter.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWidth = 640, kHeight = 480, kFps = 30, kFrames = 90;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Processor time of all the process's threads so far.
double ProcessCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

std::string EncodeMovie(bool withSound)
{
    MediaWriter::MovieOptions options;
    options.width = kWidth;
    options.height = kHeight;
    options.fps = kFps;
    options.frames = kFrames;
    options.quality = 40;
    if (withSound)
        options.sound = MediaWriter::Tone(options.soundRate, static_cast<double>(kFrames) / kFps, 220, 880, 0.3);
    return MediaWriter::EncodeTheoraMovie(options, [](int f, int w, int h, std::vector<uint8_t>& rgb) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint8_t* p = &rgb[static_cast<size_t>((y * w + x) * 3)];
                p[0] = static_cast<uint8_t>((x + f * 4) ^ y);
                p[1] = static_cast<uint8_t>((y * 2 + f * 3));
                p[2] = static_cast<uint8_t>((x / 3) + (y / 5) + f);
            }
    });
}

const std::string& Movie()
{
    static const std::string movie = EncodeMovie(false);
    return movie;
}

// The writer's sound track: mono, 22050 samples a second.
const std::string& MovieWithSound()
{
    static const std::string movie = EncodeMovie(true);
    return movie;
}

// Plain decoding: the streams told apart by their first packets, then every
// packet; pictures out of libtheora, samples out of libvorbis. The pictures
// decoded; the sample frames in `samples`.
int PlainDecode(const std::string& movie, int64_t& samples)
{
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* buffer = ogg_sync_buffer(&sync, static_cast<long>(movie.size()));
    std::memcpy(buffer, movie.data(), movie.size());
    ogg_sync_wrote(&sync, static_cast<long>(movie.size()));

    th_info info;
    th_comment comment;
    th_setup_info* setup = nullptr;
    th_info_init(&info);
    th_comment_init(&comment);
    th_dec_ctx* decoder = nullptr;
    ogg_stream_state video, audio;
    bool hasVideo = false, hasAudio = false;

    vorbis_info vinfo;
    vorbis_comment vcomment;
    vorbis_info_init(&vinfo);
    vorbis_comment_init(&vcomment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    int vorbisHeaders = 0;

    int frames = 0;
    samples = 0;
    ogg_page page;
    ogg_packet packet;
    while (ogg_sync_pageout(&sync, &page) == 1) {
        if (ogg_page_bos(&page)) {
            ogg_stream_state test;
            ogg_stream_init(&test, ogg_page_serialno(&page));
            ogg_stream_pagein(&test, &page);
            if (ogg_stream_packetout(&test, &packet) == 1) {
                if (!hasVideo && th_decode_headerin(&info, &comment, &setup, &packet) > 0) {
                    video = test;
                    hasVideo = true;
                    continue;
                }
                if (!hasAudio && vorbis_synthesis_headerin(&vinfo, &vcomment, &packet) == 0) {
                    audio = test;
                    hasAudio = true;
                    vorbisHeaders = 1;
                    continue;
                }
            }
            ogg_stream_clear(&test);
            continue;
        }
        if (hasVideo && ogg_stream_pagein(&video, &page) == 0) {
            while (ogg_stream_packetout(&video, &packet) == 1) {
                if (!decoder) {
                    if (th_decode_headerin(&info, &comment, &setup, &packet) > 0) continue;
                    decoder = th_decode_alloc(&info, setup);
                }
                ogg_int64_t granule = 0;
                if (th_decode_packetin(decoder, &packet, &granule) == 0) {
                    th_ycbcr_buffer planes;
                    th_decode_ycbcr_out(decoder, planes);
                    benchmark::DoNotOptimize(planes[0].data);
                    ++frames;
                }
            }
        } else if (hasAudio && ogg_stream_pagein(&audio, &page) == 0) {
            while (ogg_stream_packetout(&audio, &packet) == 1) {
                if (vorbisHeaders < 3) {
                    vorbis_synthesis_headerin(&vinfo, &vcomment, &packet);
                    if (++vorbisHeaders == 3) {
                        vorbis_synthesis_init(&dsp, &vinfo);
                        vorbis_block_init(&dsp, &block);
                    }
                    continue;
                }
                if (vorbis_synthesis(&block, &packet) == 0) vorbis_synthesis_blockin(&dsp, &block);
                float** pcm = nullptr;
                for (int n; (n = vorbis_synthesis_pcmout(&dsp, &pcm)) > 0;) {
                    benchmark::DoNotOptimize(pcm[0][0]);
                    samples += n;
                    vorbis_synthesis_read(&dsp, n);
                }
            }
        }
    }
    if (decoder) th_decode_free(decoder);
    th_setup_free(setup);
    th_comment_clear(&comment);
    th_info_clear(&info);
    if (hasVideo) ogg_stream_clear(&video);
    if (hasAudio) ogg_stream_clear(&audio);
    if (vorbisHeaders == 3) {
        vorbis_block_clear(&block);
        vorbis_dsp_clear(&dsp);
    }
    vorbis_comment_clear(&vcomment);
    vorbis_info_clear(&vinfo);
    ogg_sync_clear(&sync);
    return frames;
}

uint32_t g_clock = 0;
uint32_t MovieClock() { return g_clock; }

// Takes each shown picture where the clip converted it, as a texture's
// upload does, and uploads nothing.
struct MemoryTexture : Video::CVideoFrameSink {
    const uint8_t* shown = nullptr;
    void ShowFrame(const uint8_t* rgba, int, int, int) override
    {
        shown = rgba;
        benchmark::DoNotOptimize(shown);
    }
};

// Plays the movie through the clip, every picture in turn: the clock moves
// one frame and the player shows it; then to the clip's end with its sound
// decoded whole. The pictures shown.
int PlayEveryPicture(const std::string& movie, MemoryTexture& texture)
{
    auto decoder = std::make_unique<Video::COggTheoraDecoder>();
    if (!decoder->OpenMemory(movie.data(), movie.size())) return 0;
    g_clock = 0;
    Video::CTheoraVideoClip clip(std::move(decoder), MovieClock);
    clip.SetFrameSink(&texture);
    clip.SetPlayMode(true);
    const double frameMs = 1000.0 / kFps;
    int shown = 0;
    for (int k = 0; k < kFrames; ++k) {
        g_clock = static_cast<uint32_t>(k * frameMs + 1);
        while (clip.GetShownFrame() < k && !clip.IsDone()) {
            clip.BlitFrameCheck();
            // Asleep until the worker has it, as a player's main thread
            // sleeps between frames: no processor taken from the worker.
            if (clip.GetShownFrame() < k) clip.WaitForDecoded(k, 100);
        }
        shown += clip.GetShownFrame() == k;
    }
    g_clock = static_cast<uint32_t>(kFrames * frameMs + 1000);
    while (!clip.IsDone() || !clip.IsSoundDecoded()) {
        clip.BlitFrameCheck();
        std::this_thread::yield();
    }
    return shown;
}

// The calling thread, and the threads it starts later (the clip's worker),
// on one processor: the last one the process may use.
class PinnedToOneCore {
public:
    PinnedToOneCore()
    {
        CPU_ZERO(&m_saved);
        if (sched_getaffinity(0, sizeof m_saved, &m_saved) != 0) return;
        int last = -1;
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &m_saved)) last = cpu;
        if (last < 0) return;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(last, &one);
        m_pinned = sched_setaffinity(0, sizeof one, &one) == 0;
    }
    ~PinnedToOneCore()
    {
        if (m_pinned) sched_setaffinity(0, sizeof m_saved, &m_saved);
    }
    PinnedToOneCore(const PinnedToOneCore&) = delete;
    PinnedToOneCore& operator=(const PinnedToOneCore&) = delete;
    bool IsPinned() const { return m_pinned; }

private:
    cpu_set_t m_saved;
    bool m_pinned = false;
};

double g_textureUploadMs = -1.0;   // per picture, once BM_MovieTextureUpload has run

void PairWithPlain(benchmark::State& state, const std::string& movie, bool oneCore, bool withSound)
{
    std::optional<PinnedToOneCore> pin;
    if (oneCore) {
        pin.emplace();
        if (!pin->IsPinned()) {
            state.SkipWithError("the process cannot be pinned to one processor");
            return;
        }
    }
    MemoryTexture texture;
    // Once each untimed: first-use costs (the decoder's tables, the
    // thread's stack, the page faults of the buffers) are nobody's rate.
    int64_t plainSamples = 0;
    PlainDecode(movie, plainSamples);
    PlayEveryPicture(movie, texture);
    std::vector<double> cpuRatios, wallRatios;
    double plainSeconds = 0.0, oursSeconds = 0.0;
    int64_t iteration = 0, pictures = 0;
    for (auto _ : state) {
        double plain = 0.0, ours = 0.0, plainCpu = 0.0, oursCpu = 0.0;
        int plainPictures = 0, ourPictures = 0;
        for (int turn = 0; turn < 2; ++turn) {
            const double cpuStart = ProcessCpuSeconds();
            const Clock::time_point start = Clock::now();
            if ((turn == 0) == (iteration % 2 == 0)) {
                plainPictures = PlainDecode(movie, plainSamples);
                plain = Seconds(Clock::now() - start);
                plainCpu = ProcessCpuSeconds() - cpuStart;
            } else {
                ourPictures = PlayEveryPicture(movie, texture);
                ours = Seconds(Clock::now() - start);
                oursCpu = ProcessCpuSeconds() - cpuStart;
            }
        }
        if (plainPictures != kFrames || ourPictures != kFrames) {
            state.SkipWithError("a run did not decode or show every picture");
            return;
        }
        state.SetIterationTime(ours);
        plainSeconds += plain;
        oursSeconds += ours;
        if (oursCpu > 0.0) cpuRatios.push_back(plainCpu / oursCpu);
        if (ours > 0.0) wallRatios.push_back(plain / ours);
        pictures += kFrames;
        ++iteration;
    }
    if (withSound && plainSamples == 0) {
        state.SkipWithError("the movie's sound track was not decoded");
        return;
    }
    auto median = [](std::vector<double>& values) {
        std::sort(values.begin(), values.end());
        return values.empty() ? 0.0 : values[values.size() / 2];
    };
    state.SetItemsProcessed(pictures);
    // Over the processor time of all threads (the worker's decoding and the
    // main thread's showing), which a busy neighbour disturbs less than the
    // wall clock; the median of the pairs.
    state.counters["vs_plain"] = median(cpuRatios);
    if (!cpuRatios.empty()) state.counters["vs_plain_worst"] = cpuRatios.front();
    state.counters["wall_vs_plain"] = median(wallRatios);
    state.counters["ms_per_picture"] = oursSeconds * 1000.0 / static_cast<double>(pictures);
    state.counters["plain_ms_per_picture"] = plainSeconds * 1000.0 / static_cast<double>(pictures);
    if (plainSamples > 0) state.counters["sound_frames"] = static_cast<double>(plainSamples);
    if (g_textureUploadMs >= 0.0) state.counters["texture_upload_ms_left_out"] = g_textureUploadMs;
}

// OpenGL (OGRE's render system, a window under the X server) with the
// dynamic texture the movie logic plays into.
class GlTexture {
public:
    bool Open(std::string& error)
    {
        if (!std::getenv("DISPLAY") || !BenchSupport::HoldDisplay()) {
            error = "no X display (run through tools/bench.sh)";
            return false;
        }
        try {
            m_logs = std::make_unique<Ogre::LogManager>();
            m_logs->createLog("", true, false, true);
            m_root = std::make_unique<Ogre::Root>("", "", "");
            m_root->loadPlugin(std::string(ZOLT_OGRE_PLUGIN_DIR) + "/RenderSystem_GL");
            Ogre::RenderSystem* gl = m_root->getRenderSystemByName("OpenGL Rendering Subsystem");
            if (!gl) {
                error = "no OpenGL render system";
                return false;
            }
            m_root->setRenderSystem(gl);
            m_root->initialise(false);
            m_root->createRenderWindow("movie bench", kWidth, kHeight, false);
            texture = Ogre::TextureManager::getSingleton().createManual(
                "MovieBench/Frame", Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME, Ogre::TEX_TYPE_2D,
                kWidth, kHeight, 0, Ogre::PF_BYTE_RGBA, Ogre::TU_DYNAMIC_WRITE_ONLY_DISCARDABLE);   // as the movie logic makes it
        } catch (const Ogre::Exception& e) {
            error = e.getDescription();
            return false;
        }
        return true;
    }
    ~GlTexture()
    {
        texture.reset();
        m_root.reset();
        m_logs.reset();
    }

    Ogre::TexturePtr texture;

private:
    std::unique_ptr<Ogre::LogManager> m_logs;
    std::unique_ptr<Ogre::Root> m_root;
};

// What a texture adds to each shown picture: the upload of the RGBA picture
// from memory, as the movie logic's sink makes it.
void BM_MovieTextureUpload_640x480(benchmark::State& state)
{
    GlTexture gl;
    std::string error;
    if (!gl.Open(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    Ogre::HardwarePixelBuffer& buffer = *gl.texture->getBuffer();
    std::vector<uint8_t> rgba(static_cast<size_t>(kWidth * kHeight * 4), 0x80);
    const Ogre::PixelBox picture(kWidth, kHeight, 1, Ogre::PF_BYTE_RGBA, rgba.data());
    // The first upload meets the texture's storage.
    buffer.blitFromMemory(picture);
    const Clock::time_point start = Clock::now();
    for (auto _ : state) {
        buffer.blitFromMemory(picture);
        benchmark::DoNotOptimize(rgba.data());
    }
    g_textureUploadMs = Seconds(Clock::now() - start) * 1000.0 / static_cast<double>(state.iterations());
    state.counters["ms_per_picture"] = g_textureUploadMs;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MovieTextureUpload_640x480)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_MoviePlayerVsPlainTheora_640x480_90Pictures_IntoMemory(benchmark::State& state)
{
    PairWithPlain(state, Movie(), state.range(0) == 1, false);
}
BENCHMARK(BM_MoviePlayerVsPlainTheora_640x480_90Pictures_IntoMemory)
    ->ArgName("one_core")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(41)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_MoviePlayerVsPlainTheoraVorbis_640x480_90Pictures_MonoSound22kHz_IntoMemory(benchmark::State& state)
{
    PairWithPlain(state, MovieWithSound(), state.range(0) == 1, true);
}
BENCHMARK(BM_MoviePlayerVsPlainTheoraVorbis_640x480_90Pictures_MonoSound22kHz_IntoMemory)
    ->ArgName("one_core")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(41)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A picture of the ring's size, on a 64-byte boundary as the clip's are.
class AlignedPicture {
public:
    AlignedPicture() : m_storage(static_cast<size_t>(kWidth * kHeight * 4) + 63)
    {
        const auto at = reinterpret_cast<uintptr_t>(m_storage.data());
        m_pixels = m_storage.data() + (64 - at % 64) % 64;
    }
    uint8_t* Pixels() { return m_pixels; }

private:
    std::vector<uint8_t> m_storage;
    uint8_t* m_pixels = nullptr;
};

// The conversion as the player pays it: each picture of the movie decoded
// in turn (untimed), its rows converted band by band as the decoder hands
// them on, fresh from it, into a ring of two pictures as the clip's (the
// picture written two pictures ago: cold), the conversions' time summed
// per picture; paired with a memcpy of the converted picture into a ring of
// two of its own, as cold: what writing the picture once costs. Both on the
// steady clock, band by band (a processor clock's own cost would be much of
// a band's); "vs_plain" is the copy's time over the conversion's, the median
// of the pictures, "conversion_us" and "copy_us" their medians.
void BM_PictureConversionVsCopy_640x480(benchmark::State& state)
{
    const auto form = static_cast<Video::PictureConverter>(state.range(0));
    const size_t bytes = static_cast<size_t>(kWidth * kHeight * 4);
    AlignedPicture ring[2], copies[2];
    {
        Video::COggTheoraDecoder probe;
        double time = 0.0;
        std::vector<uint8_t> picture(bytes);
        if (!probe.OpenMemory(Movie().data(), Movie().size()) || !probe.NextFrame(time) ||
            probe.GetPicture().width != kWidth) {
            state.SkipWithError("no picture decoded");
            return;
        }
        if (!Video::ConvertPictureWith(form, probe.GetPicture(), picture.data(), kWidth * 4)) {
            state.SkipWithError("this processor lacks the form");
            return;
        }
    }
    auto decoder = std::make_unique<Video::COggTheoraDecoder>();
    decoder->OpenMemory(Movie().data(), Movie().size());
    std::vector<double> conversions, copiesUs, ratios;
    int64_t allocations = 0, turn = 0, shortPictures = 0;
    for (auto _ : state) {
        uint8_t* slot = ring[turn & 1].Pixels();
        double converted = 0.0;
        int rows = 0;
        const auto convert = [&](const Video::YCbCrPicture& planes, int first, int end) {
            const int64_t before = TestSupport::AllocationCount();
            const Clock::time_point start = Clock::now();
            Video::ConvertPictureRowsWith(form, planes, first, end, slot, kWidth * 4);
            converted += Seconds(Clock::now() - start);
            allocations += TestSupport::AllocationCount() - before;
            rows += end - first;
        };
        double time = 0.0;
        if (!decoder->NextFrame(time, convert)) {
            // The movie's end: from its start again.
            decoder = std::make_unique<Video::COggTheoraDecoder>();
            decoder->OpenMemory(Movie().data(), Movie().size());
            if (!decoder->NextFrame(time, convert)) {
                state.SkipWithError("the movie did not decode again");
                return;
            }
        }
        shortPictures += rows < kHeight ? 1 : 0;
        const Clock::time_point start = Clock::now();
        std::memcpy(copies[turn & 1].Pixels(), slot, bytes);
        const double copied = Seconds(Clock::now() - start);
        benchmark::DoNotOptimize(copies[turn & 1].Pixels());
        state.SetIterationTime(converted);
        conversions.push_back(converted * 1e6);
        copiesUs.push_back(copied * 1e6);
        if (converted > 0.0) ratios.push_back(copied / converted);
        ++turn;
    }
    if (shortPictures != 0) {
        state.SkipWithError("a picture's rows were not all converted");
        return;
    }
    auto median = [](std::vector<double>& values) {
        std::sort(values.begin(), values.end());
        return values.empty() ? 0.0 : values[values.size() / 2];
    };
    state.counters["conversion_us"] = median(conversions);
    state.counters["copy_us"] = median(copiesUs);
    state.counters["vs_plain"] = median(ratios);
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
    state.counters["best"] = form == Video::BestPictureConverter();
}
BENCHMARK(BM_PictureConversionVsCopy_640x480)
    ->ArgName("form")
    ->Arg(static_cast<int>(Video::PictureConverter::kReference))
    ->Arg(static_cast<int>(Video::PictureConverter::kSse2))
    ->Arg(static_cast<int>(Video::PictureConverter::kAvx2))
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace
