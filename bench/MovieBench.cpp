// Frames per second of the movie player's path on a 640x480 Ogg Theora
// movie: decoding on the clip's worker, and each shown picture converted to
// BGRA into the locked texture (a memory buffer here), against plain
// libtheora decoding of the same movie (packets in, Y'CbCr out, nothing
// else). The player's run reports its rate as a fraction of plain's (goal:
// at least 0.7); a second run plays the same pictures with a sound track,
// which the worker decodes besides the pictures, as the game's movies have
// one. The picture run counts heap allocations per shown picture of the
// player's own steps, the copy into a ring slot and the conversion out of it
// (goal: none).
#include <benchmark/benchmark.h>
#include <ogg/ogg.h>
#include <theora/theoradec.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <thread>
#include <string>
#include <vector>

#include "Source/Video/TheoraDecoder.h"
#include "Source/Video/TheoraVideoClip.h"
#include "tests/support/AllocationCounter.h"
#include "tools/datagen/OggMediaWriter.h"

namespace {

constexpr int kWidth = 640, kHeight = 480, kFps = 30, kFrames = 90;
double g_plainRate = 0.0;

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

const std::string& MovieWithSound()
{
    static const std::string movie = EncodeMovie(true);
    return movie;
}

// Plain decoding: demux the one stream, headers, then every packet and its picture.
int PlainDecode(const std::string& movie)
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
    ogg_stream_state stream;
    bool streamReady = false;
    th_dec_ctx* decoder = nullptr;
    int frames = 0;
    ogg_page page;
    ogg_packet packet;
    while (ogg_sync_pageout(&sync, &page) == 1) {
        if (!streamReady) {
            ogg_stream_init(&stream, ogg_page_serialno(&page));
            streamReady = true;
        }
        ogg_stream_pagein(&stream, &page);
        while (ogg_stream_packetout(&stream, &packet) == 1) {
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
    }
    if (decoder) th_decode_free(decoder);
    th_setup_free(setup);
    th_comment_clear(&comment);
    th_info_clear(&info);
    if (streamReady) ogg_stream_clear(&stream);
    ogg_sync_clear(&sync);
    return frames;
}

void BM_PlainTheoraDecode_640x480(benchmark::State& state)
{
    const std::string& movie = Movie();
    int64_t frames = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) frames += PlainDecode(movie);
    g_plainRate = static_cast<double>(frames) /
                  std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetItemsProcessed(frames);
}
BENCHMARK(BM_PlainTheoraDecode_640x480)->Unit(benchmark::kMillisecond)->UseRealTime();

uint32_t g_clock = 0;
uint32_t Clock() { return g_clock; }

struct MemoryTexture : Video::CVideoFrameSink {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(static_cast<size_t>(kWidth * kHeight * 4));
    uint8_t* LockFrame(int width, int, int& pitch) override
    {
        pitch = width * 4;
        return pixels.data();
    }
    void UnlockFrame() override {}
};

void PlayEveryPicture(benchmark::State& state, const std::string& movie)
{
    MemoryTexture texture;
    int64_t frames = 0;
    const double frameMs = 1000.0 / kFps;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        auto decoder = std::make_unique<Video::COggTheoraDecoder>();
        decoder->OpenMemory(movie.data(), movie.size());
        g_clock = 0;
        Video::CTheoraVideoClip clip(std::move(decoder), Clock);
        clip.SetFrameSink(&texture);
        clip.SetPlayMode(true);
        // Every picture in turn: the clock moves one frame, the player shows it.
        for (int k = 0; k < kFrames; ++k) {
            g_clock = static_cast<uint32_t>(k * frameMs + 1);
            while (clip.GetShownFrame() < k) {
                clip.BlitFrameCheck();
                if (clip.GetShownFrame() < k) std::this_thread::yield();
            }
        }
        frames += kFrames;
    }
    const double ours = static_cast<double>(frames) /
                        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetItemsProcessed(frames);
    if (g_plainRate > 0.0) state.counters["vs_plain"] = ours / g_plainRate;
}

void BM_MoviePlayerFrames_640x480(benchmark::State& state) { PlayEveryPicture(state, Movie()); }
BENCHMARK(BM_MoviePlayerFrames_640x480)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MoviePlayerFrames_640x480_StereoSound(benchmark::State& state) { PlayEveryPicture(state, MovieWithSound()); }
BENCHMARK(BM_MoviePlayerFrames_640x480_StereoSound)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the player does with each shown picture: the worker copies it out of
// the decoder into a ring slot, the main thread converts the slot into the
// texture.
void BM_PictureCopyAndConversion_640x480(benchmark::State& state)
{
    Video::COggTheoraDecoder decoder;
    decoder.OpenMemory(Movie().data(), Movie().size());
    double time = 0.0;
    decoder.NextFrame(time);
    Video::CYCbCrFrame slot;
    decoder.CopyFrame(slot);   // a slot's planes are allocated on its first picture
    std::vector<uint8_t> rowChroma(static_cast<size_t>(kWidth) * 2);
    std::vector<uint8_t> bgra(static_cast<size_t>(kWidth * kHeight * 4));
    const int64_t before = TestSupport::AllocationCount();
    for (auto _ : state) {
        decoder.CopyFrame(slot);
        slot.Convert(bgra.data(), kWidth * 4, rowChroma.data());
        benchmark::DoNotOptimize(bgra.data());
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(TestSupport::AllocationCount() - before) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PictureCopyAndConversion_640x480);

} // namespace
