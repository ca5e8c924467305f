// Writers of the sample game's sounds and movies: Ogg Vorbis through
// libvorbisenc and Ogg Theora (with an optional Vorbis track) through
// libtheora's encoder, from samples and pictures made in code. Shared by the
// generator, the tests, the benchmarks and the fuzz seeds.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace MediaWriter {

// Interleaved 16-bit samples -> an Ogg Vorbis file. Throws std::runtime_error.
std::string EncodeVorbis(const std::vector<int16_t>& samples, int channels, int rate, float quality = 0.1f);

// Mono samples of a sine tone (frequency may glide to `endHz`), with a short
// fade at both ends so it does not click.
std::vector<int16_t> Tone(int rate, double seconds, double hz, double endHz, double amplitude);
// Mono white noise, fading out, from a fixed seed.
std::vector<int16_t> Noise(int rate, double seconds, double amplitude, uint32_t seed);
// Mono tones one after another (a short melody).
std::vector<int16_t> Melody(int rate, const std::vector<double>& notesHz, double noteSeconds, double amplitude);

// One picture of a movie: 8-bit R, G, B for every pixel, rows top first.
using DrawFrame = std::function<void(int frame, int width, int height, std::vector<uint8_t>& rgb)>;

struct MovieOptions {
    int width = 64;
    int height = 48;
    int fps = 15;
    int frames = 30;
    int quality = 48;           // theora quality 0..63
    std::vector<int16_t> sound; // mono samples at soundRate; empty: no track
    int soundRate = 22050;
};

// An Ogg Theora movie (4:2:0, BT.601 colours) with its Vorbis track.
std::string EncodeTheoraMovie(const MovieOptions& options, const DrawFrame& draw);

} // namespace MediaWriter
