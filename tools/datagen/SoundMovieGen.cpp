// The sample game's sounds and movies: every sound of sound/Sounds.txt as an
// Ogg Vorbis entry with the sound list "Data\SoundList.txt", and the two
// intro movies "Video\warning.ogv" and "Video\logo0.ogv" (pictures drawn
// here, each with a Vorbis track).
#include <cmath>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/files/TextTableReader.h"
#include "tools/datagen/DataGenContext.h"
#include "tools/datagen/OggMediaWriter.h"

namespace {

// Samples are made and encoded at this same rate; if the two differed, the sounds would change in
// pitch and length.
constexpr int kRate = 22050;

// Turns one table row into samples. Column 3 names the recipe and the numbers start at column 4; a
// missing number or an unknown recipe throws with the row number, so a bad table stops the run.
std::vector<int16_t> MakeSamples(const std::vector<std::string>& columns, int row)
{
    const std::string& recipe = columns.size() > 3 ? columns[3] : std::string();
    auto number = [&](size_t i) {
        if (i >= columns.size()) throw std::runtime_error("sound/Sounds.txt row " + std::to_string(row) + ": too few numbers");
        return std::stod(columns[i]);
    };
    // The row's number order differs from the argument order: column 6 goes first, then 4 and 5.
    if (recipe == "tone") return MediaWriter::Tone(kRate, number(6), number(4), number(5), 0.5);
    // The row number is passed in as well, so a noise row's place in the table is part of its
    // input.
    if (recipe == "noise") return MediaWriter::Noise(kRate, number(4), 0.4, static_cast<uint32_t>(row));
    if (recipe == "melody") {
        std::vector<double> notes;
        // Column 4 is kept for the call below; the columns from 5 to the row's end are notes, so a
        // melody can have any length.
        for (size_t i = 5; i < columns.size(); ++i) notes.push_back(number(i));
        return MediaWriter::Melody(kRate, notes, number(4), 0.4);
    }
    throw std::runtime_error("sound/Sounds.txt row " + std::to_string(row) + ": unknown recipe " + recipe);
}

// "..\Sound\X.ogg" -> the archive entry "Sound\X.ogg".
std::string EntryOf(const std::string& path)
{
    const std::string prefix = "..\\";
    // compare clamps to the path's length, so a path shorter than the prefix is returned
    // unchanged.
    return path.compare(0, prefix.size(), prefix) == 0 ? path.substr(prefix.size()) : path;
}

// A colour bar test card whose bars slide one pixel a frame, with a white
// square crossing the picture.
void DrawIntro(int frame, int width, int height, std::vector<uint8_t>& rgb, bool warm)
{
    static const uint8_t kBars[6][3] = {{255, 0, 0}, {255, 255, 0}, {0, 255, 0}, {0, 255, 255}, {0, 0, 255}, {255, 0, 255}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // At width 160 and frame 0, x = 27 gives 162 / 160 = 1, the second bar. The modulo
            // wraps the slide: x = 159 in frame 1 gives 6, which is bar 0 again.
            const int bar = ((x + frame) * 6 / width) % 6;
            uint8_t* p = &rgb[static_cast<size_t>((y * width + x) * 3)];
            const uint8_t* c = kBars[warm ? bar : 5 - bar];
            p[0] = c[0];
            p[1] = c[1];
            p[2] = c[2];
        }
    const int size = height / 4;
    // The modulo keeps left below width - size, so the square stays inside the row: at 160 by 120
    // it is 30 wide and left stays below 130.
    const int left = (frame * 3) % std::max(1, width - size);
    for (int y = height / 2 - size / 2; y < height / 2 + size / 2; ++y)
        for (int x = left; x < left + size; ++x) {
            uint8_t* p = &rgb[static_cast<size_t>((y * width + x) * 3)];
            p[0] = p[1] = p[2] = 255;
        }
}

} // namespace

void GenerateSoundsAndMovies(DataGenContext& context)
{
    CTextTableReader reader;
    reader.OpenFromString(context.ReadSource("sound/Sounds.txt"));
    std::ostringstream list;
    list << "// id  file  kind (0 decoded on first use, 1 resident, 2 streamed)\r\n";
    while (reader.ReadRow()) {
        const std::vector<std::string>& columns = reader.GetColumns();
        if (columns.empty()) continue;
        // Checked before columns 1 and 2 are used below.
        if (columns.size() < 4) throw std::runtime_error("sound/Sounds.txt row " + std::to_string(reader.GetRowNumber()) + ": too few columns");
        context.AddPackEntry(EntryOf(columns[2]),
                             MediaWriter::EncodeVorbis(MakeSamples(columns, reader.GetRowNumber()), 1, kRate));
        // The list's order is id, file, kind, while the source has the kind before the file. The
        // path keeps its "..\" here, although the archive entry drops it.
        list << columns[0] << "\t" << columns[2] << "\t" << columns[1] << "\r\n";
    }
    context.AddPackEntry("Data\\SoundList.txt", list.str());

    for (int n = 0; n < 2; ++n) {
        MediaWriter::MovieOptions options;
        options.width = 160;
        options.height = 120;
        options.fps = 15;
        options.frames = 30;
        options.soundRate = kRate;
        // The 2.0 matches the picture's length, 30 frames at 15 a second; change them together.
        options.sound = MediaWriter::Tone(kRate, 2.0, n == 0 ? 330 : 440, n == 0 ? 330 : 880, 0.3);
        const bool warm = n == 0;
        context.AddPackEntry(n == 0 ? "Video\\warning.ogv" : "Video\\logo0.ogv",
                             MediaWriter::EncodeTheoraMovie(options, [warm](int f, int w, int h, std::vector<uint8_t>& rgb) {
                                 DrawIntro(f, w, h, rgb, warm);
                             }));
    }
}
