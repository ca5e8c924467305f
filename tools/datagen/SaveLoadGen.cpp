// Flat pictures on the interface's dark page edged in gold: the list of
// slots reads in white on it, the hovered row under a gold bar.
#include "tools/datagen/SaveLoadGen.h"

#include <string>

#include "tools/datagen/PictureText.h"

namespace {

constexpr uint32_t kPage = 0xff2c2218;
constexpr uint32_t kGold = 0xffc09040;
constexpr uint32_t kClear = 0x00000000;

} // namespace

void AddSaveLoadPictures(std::vector<NamedPicture>& images)
{
    // 640 by 480. The system menu's five buttons stand in the top of the
    // left column (12..212, 16..256), drawn over the board (a draw layer
    // above it), so the board is whole there: at the title, where no buttons
    // stand, the title's picture does not show through it. The picture frame
    // stands below them, the list of 16 rows (226..606, 48..464) and its
    // scroll bar (612..628) on the right.
    Picture back(640, 480, kPage);
    back.FrameRect(0, 0, 640, 480, kGold);
    back.FrameRect(2, 2, 638, 478, kGold);
    back.FillRect(220, 40, 222, 470, kGold);
    DrawLabel(back, "Slots", 420, 24, 18, 0xf0e0b0);
    images.push_back({"SystemWindowBack", back});

    Picture bar(380, 26, 0x60f0c040);
    bar.FrameRect(0, 0, 380, 26, 0xfff0c040);
    images.push_back({"SaveLoadWindowSelBar", bar});
    // Row 0's frame ("SaveLoadWindowAutoFrame") is the dialog board's
    // highlight of the public set.
    Picture autoSlot(26, 18, 0xff3050a0);
    DrawLabel(autoSlot, "A", 13, 9, 14, 0xffffff);
    images.push_back({"SaveLoadAutoSlot", autoSlot});
    // A red cross on a dark plate.
    Picture damaged(18, 18, 0xff201010);
    for (int32_t i = 1; i < 17; ++i) {
        damaged.FillRect(i - 1, i - 1, i + 1, i + 1, 0xffe02020);
        damaged.FillRect(16 - i, i - 1, 18 - i, i + 1, 0xffe02020);
    }
    images.push_back({"SaveLoadDamagedMark", damaged});
    // 112 by 112 around the 100 by 100 picture at (6, 6); open in the middle.
    Picture shotFrame(112, 112, kClear);
    shotFrame.FillRect(0, 0, 112, 6, kGold);
    shotFrame.FillRect(0, 106, 112, 112, kGold);
    shotFrame.FillRect(0, 0, 6, 112, kGold);
    shotFrame.FillRect(106, 0, 112, 112, kGold);
    images.push_back({"SaveWindowScreenShotFrame", shotFrame});

    // The question box's board: a nine-piece frame (kind 1), dark under
    // white text.
    for (int32_t piece = 0; piece < 9; ++piece) {
        const int32_t col = piece % 3, row = piece / 3;
        const int32_t w = col == 1 ? 32 : 8, h = row == 1 ? 32 : 8;
        Picture p(w, h, 0xff181410);
        if (row == 0) p.FillRect(0, 0, w, 2, kGold);
        if (row == 2) p.FillRect(0, h - 2, w, h, kGold);
        if (col == 0) p.FillRect(0, 0, 2, h, kGold);
        if (col == 2) p.FillRect(w - 2, 0, w, h, kGold);
        images.push_back({"PublicMessageWindowBoard" + std::to_string(piece), p});
    }
}
