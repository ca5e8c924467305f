// Writes well-formed sounds and movies into the folder given: the starting
// corpus of the Ogg media fuzzer.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tools/datagen/OggMediaWriter.h"

int main(int argc, char** argv)
{
    if (argc != 2) return 2;
    const std::string folder = argv[1];
    // The temporary stream is destroyed at the end of the statement, so each file is flushed and
    // closed before the next one is encoded.
    auto write = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
    };
    const std::vector<int16_t> tone = MediaWriter::Tone(8000, 0.3, 440, 880, 0.5);
    write("mono.ogg", MediaWriter::EncodeVorbis(tone, 1, 8000));
    std::vector<int16_t> six;
    // Six samples per tone sample, interleaved, each channel quieter than the one before: 6000
    // becomes 6000, 3000, 2000, 1500, 1200, 1000.
    for (int16_t s : tone)
        for (int c = 0; c < 6; ++c) six.push_back(static_cast<int16_t>(s / (c + 1)));
    write("six.ogg", MediaWriter::EncodeVorbis(six, 6, 8000));
    MediaWriter::MovieOptions options;
    options.width = 32;
    options.height = 24;
    options.frames = 6;
    options.sound = MediaWriter::Tone(8000, 0.4, 330, 330, 0.3);
    options.soundRate = 8000;
    const auto draw = [](int frame, int width, int height, std::vector<uint8_t>& rgb) {
        for (int i = 0; i < width * height; ++i) {
            // The cast keeps the low 8 bits, so the ramp wraps: pixel 40 of frame 1 gives 280 + 40
            // = 320, stored as 64. The buffer must already hold width * height * 3 bytes.
            rgb[static_cast<size_t>(i * 3)] = static_cast<uint8_t>(i * 7 + frame * 40);
            rgb[static_cast<size_t>(i * 3 + 1)] = static_cast<uint8_t>(i * 3);
            rgb[static_cast<size_t>(i * 3 + 2)] = static_cast<uint8_t>(frame * 30);
        }
    };
    write("movie.ogv", MediaWriter::EncodeTheoraMovie(options, draw));
    // Only the sound goes; size, frame count and pictures stay those of the first movie.
    options.sound.clear();
    write("silent.ogv", MediaWriter::EncodeTheoraMovie(options, draw));
    return 0;
}
