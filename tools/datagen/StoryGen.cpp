// The sample game's story pictures and movie: the image set of the dialog
// board and the tips ("Image\GamePublicGUI", registry key
// "GamePublicGUIFile", loaded into the default set at start-up), the
// portraits of the hero and the elder ("Image\RoleFace\Role<code>", image
// "image1" for face 0) and the village's story movie "Video\intro.ogv".
//
// The speech box is a strip of the frame kind 6: a left end, two middle
// pieces, a right end and a marker piece between them (4 plain, 5 and 6 a
// tail below the box, 7 and 8 a tail above it), each as tall as the box
// with a clear band at top and bottom in which the tails are drawn.
#include <cmath>
#include <string>
#include <vector>

#include "tools/datagen/DataGenContext.h"
#include "tools/datagen/ImageSetSheet.h"
#include "tools/datagen/OggMediaWriter.h"
#include "tools/datagen/PictureFileWriter.h"

namespace {

// Whole: nothing of the map or of a story's movie shows through a line.
constexpr uint32_t kParchment = 0xfff0e4c8;
constexpr uint32_t kInk = 0xff6a4424;
constexpr int32_t kPieceHeight = 80;
constexpr int32_t kBand = 10;   // clear rows above and below the body

// The body of the speech box across a piece: parchment with a border on
// top and bottom, and on the left or right edge for the ends.
Picture BoxPiece(int32_t width, bool leftEdge, bool rightEdge)
{
    Picture p(width, kPieceHeight, 0);
    p.FillRect(0, kBand, width, kPieceHeight - kBand, kParchment);
    p.FillRect(0, kBand, width, kBand + 2, kInk);
    p.FillRect(0, kPieceHeight - kBand - 2, width, kPieceHeight - kBand, kInk);
    if (leftEdge) p.FillRect(0, kBand, 2, kPieceHeight - kBand, kInk);
    if (rightEdge) p.FillRect(width - 2, kBand, width, kPieceHeight - kBand, kInk);
    return p;
}

// A marker piece with a tail in the band below (down) or above the body,
// its point toward the left or the right of the piece.
Picture TailPiece(bool down, bool pointRight)
{
    const int32_t w = 32;
    Picture p = BoxPiece(w, false, false);
    const int32_t tip = pointRight ? 24 : 8;
    for (int32_t row = 0; row < kBand + 2; ++row) {
        // Row 0 meets the body, the last row is the tip.
        const float t = static_cast<float>(row) / (kBand + 1);
        const int32_t left = static_cast<int32_t>(4 + (tip - 4) * t);
        const int32_t right = static_cast<int32_t>(28 + (tip - 28) * t);
        const int32_t y = down ? kPieceHeight - kBand - 2 + row : kBand + 1 - row;
        for (int32_t x = left; x <= right; ++x) p.Set(x, y, x == left || x == right ? kInk : kParchment);
    }
    return p;
}

// A nine-piece frame (kind 1): corners of c pixels, edges of one line, a
// centre of its own.
void AddNinePieces(std::vector<NamedPicture>& images, const std::string& prefix, int32_t c, uint32_t edge,
                   uint32_t fill, int32_t line)
{
    for (int32_t piece = 0; piece < 9; ++piece) {
        const int32_t col = piece % 3, row = piece / 3;
        const int32_t w = col == 1 ? 8 : c, h = row == 1 ? 8 : c;
        Picture p(w, h, fill);
        if (row == 0) p.FillRect(0, 0, w, line, edge);
        if (row == 2) p.FillRect(0, h - line, w, h, edge);
        if (col == 0) p.FillRect(0, 0, line, h, edge);
        if (col == 2) p.FillRect(w - line, 0, w, h, edge);
        images.push_back({prefix + std::to_string(piece), p});
    }
}

void AddBoardImages(DataGenContext& context)
{
    std::vector<NamedPicture> images;
    images.push_back({"ZOLTDialogPop0", BoxPiece(16, true, false)});
    images.push_back({"ZOLTDialogPop1", BoxPiece(8, false, false)});
    images.push_back({"ZOLTDialogPop2", BoxPiece(8, false, false)});
    images.push_back({"ZOLTDialogPop3", BoxPiece(16, false, true)});
    images.push_back({"ZOLTDialogPop4", BoxPiece(32, false, false)});
    images.push_back({"ZOLTDialogPop5", TailPiece(true, false)});
    images.push_back({"ZOLTDialogPop6", TailPiece(true, true)});
    images.push_back({"ZOLTDialogPop7", TailPiece(false, false)});
    images.push_back({"ZOLTDialogPop8", TailPiece(false, true)});
    AddNinePieces(images, "GameDialogSelectionBoard", 12, kInk, kParchment, 2);
    // The tip frame: a blue line round a clear middle.
    AddNinePieces(images, "BlueFrameBoard", 10, 0xff2a7cff, 0, 3);

    // The speaker's name bar, the continue marker, the highlight of an
    // option under the pointer and the frame of a dialog picture.
    // Opaque: neither the map nor the box's tail shows through the name.
    Picture bar(64, 32, 0xff503018);
    bar.FillRect(0, 0, 64, 2, 0xffe0b050);
    bar.FillRect(0, 30, 64, 32, 0xffe0b050);
    images.push_back({"ZOLTDialogBar", bar});
    Picture next(16, 12, 0);
    for (int32_t row = 0; row < 12; ++row)
        for (int32_t x = row * 8 / 12; x < 16 - row * 8 / 12; ++x) next.Set(x, row, kInk);
    images.push_back({"ZOLTDialogBtn", next});
    images.push_back({"SaveLoadWindowAutoFrame", Picture(32, 16, 0x70f0c040)});
    Picture frame(32, 32, 0);
    frame.FrameRect(0, 0, 32, 32, kInk);
    images.push_back({"DialogPicFrame", frame});
    AddImageSet(context, "Image\\GamePublicGUI", images, 256);
}

void AddPortraits(DataGenContext& context)
{
    // The elder: white beard and hair, a brown robe, against a green plate.
    Picture elder(180, 240, 0xff2c4a30);
    elder.FrameRect(0, 0, 180, 240, 0xffe0c060);
    elder.FillRect(30, 150, 150, 240, 0xff7a4a26);
    elder.FillCircle(90, 86, 46, 0xffeac8a4);
    elder.FillRect(44, 40, 136, 62, 0xffe8e8e8);
    elder.FillCircle(90, 128, 30, 0xfff4f4f4);
    elder.FillCircle(72, 80, 5, 0xff302010);
    elder.FillCircle(108, 80, 5, 0xff302010);
    AddImageSet(context, "Image\\RoleFace\\Role301", {{"image1", elder}}, 180);
    // The hero: a blue coat against a dusk plate, like his status portrait.
    Picture hero(180, 240, 0xff203048);
    hero.FrameRect(0, 0, 180, 240, 0xfff0c060);
    hero.FillCircle(90, 84, 42, 0xfff0c8a0);
    hero.FillRect(34, 134, 146, 240, 0xff3050a0);
    hero.FillRect(80, 134, 100, 240, 0xffd0d0d0);
    hero.FillRect(50, 40, 130, 58, 0xff302018);
    AddImageSet(context, "Image\\RoleFace\\Role0", {{"image1", hero}}, 180);
}

// The story of the village: a golden sun rises over dark hills.
void DrawDawn(int frame, int width, int height, std::vector<uint8_t>& rgb, int frames)
{
    const double t = static_cast<double>(frame) / frames;
    const int sunY = static_cast<int>(height * (0.9 - 0.5 * t));
    const int sunX = width / 2;
    const int hill = height * 3 / 4;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &rgb[static_cast<size_t>((y * width + x) * 3)];
            const double sky = 1.0 - static_cast<double>(y) / height;
            p[0] = static_cast<uint8_t>(40 + 150 * t * (1 - sky));
            p[1] = static_cast<uint8_t>(30 + 60 * t);
            p[2] = static_cast<uint8_t>(90 + 60 * sky);
            const int dx = x - sunX, dy = y - sunY;
            if (dx * dx + dy * dy < 18 * 18) {
                p[0] = 255;
                p[1] = 200;
                p[2] = 60;
            }
            const int ground = hill + static_cast<int>(8 * std::sin(x * 0.08));
            if (y > ground) p[0] = p[1] = p[2] = 20;
        }
}

void AddIntroMovie(DataGenContext& context)
{
    constexpr int kRate = 22050;
    MediaWriter::MovieOptions options;
    options.width = 160;
    options.height = 120;
    options.fps = 15;
    options.frames = 45;
    options.soundRate = kRate;
    options.sound = MediaWriter::Melody(kRate, {262, 330, 392, 523, 392, 330}, 0.5, 0.25);
    const int frames = options.frames;
    context.AddPackEntry("Video\\intro.ogv",
                         MediaWriter::EncodeTheoraMovie(options, [frames](int f, int w, int h, std::vector<uint8_t>& rgb) {
                             DrawDawn(f, w, h, rgb, frames);
                         }));
}

} // namespace

void GenerateStory(DataGenContext& context)
{
    AddBoardImages(context);
    AddPortraits(context);
    AddIntroMovie(context);
}
