// Flat pictures: the mission window is a dark page edged in gold, split
// into two lists, each with three labelled tabs down its left side and a
// thin scroll bar on its right; the pop notice's box is of the same page.
// Mission texts come in the formula script's colours (grey for a taken
// mission), which read best on the dark page.
#include "tools/datagen/MissionGen.h"

#include <string>

#include "tools/datagen/PictureText.h"

namespace {

constexpr uint32_t kPage = 0xff2c2218;
constexpr uint32_t kGold = 0xffc09040;

// A nine-piece frame (kind 1): corners of c pixels, two-pixel edges. The
// middle pieces are `middle` pixels long: stretched far, a short piece
// blurs into its neighbours on the sheet.
void AddFrame(std::vector<NamedPicture>& images, const std::string& prefix, int32_t c, int32_t middle, uint32_t edge,
              uint32_t fill)
{
    for (int32_t piece = 0; piece < 9; ++piece) {
        const int32_t col = piece % 3, row = piece / 3;
        const int32_t w = col == 1 ? middle : c, h = row == 1 ? middle : c;
        Picture p(w, h, fill);
        if (row == 0) p.FillRect(0, 0, w, 2, edge);
        if (row == 2) p.FillRect(0, h - 2, w, h, edge);
        if (col == 0) p.FillRect(0, 0, 2, h, edge);
        if (col == 2) p.FillRect(w - 2, 0, w, h, edge);
        images.push_back({prefix + std::to_string(piece), p});
    }
}

Picture Tab(const char* label, int state)
{
    static const uint32_t kFaces[3] = {0xffb08850, 0xffd0a868, 0xff805a30};
    Picture p(60, 26, kFaces[state]);
    p.FrameRect(0, 0, 60, 26, state == 2 ? 0xfff0d060 : 0xff4a3018);
    DrawLabel(p, label, 30, 13, 12, 0xffffff);
    return p;
}

Picture Arrow(bool up)
{
    Picture p(16, 16, 0xffb08850);
    p.FrameRect(0, 0, 16, 16, 0xff4a3018);
    for (int32_t row = 0; row < 5; ++row) {
        const int32_t y = up ? 5 + row : 10 - row;
        p.FillRect(8 - row - 1, y, 8 + row + 1, y + 1, 0xff4a3018);
    }
    return p;
}

} // namespace

void AddMissionPictures(std::vector<NamedPicture>& images)
{
    Picture back(600, 460, kPage);
    back.FrameRect(0, 0, 600, 460, kGold);
    back.FrameRect(2, 2, 598, 458, kGold);
    back.FillRect(299, 8, 301, 452, kGold);
    images.push_back({"MissionWindowBack", back});
    static const struct {
        const char* stem;
        const char* label;
    } kTabs[3] = {{"MissionStoryBtn", "Story"}, {"MissionSubBtn", "Side"}, {"MissionAllBtn", "All"}};
    for (const auto& tab : kTabs) {
        images.push_back({tab.stem, Tab(tab.label, 0)});
        images.push_back({std::string(tab.stem) + "Hover", Tab(tab.label, 1)});
        images.push_back({std::string(tab.stem) + "Down", Tab(tab.label, 2)});
    }
    Picture icon(14, 14, 0);
    icon.FillCircle(7, 7, 6, 0xffc03020);
    icon.FillCircle(7, 7, 3, 0xfff0d060);
    images.push_back({"MissionTmpIcon", icon});
    AddFrame(images, "PublicPopBoard", 12, 64, kGold, kPage);
    Picture bar(520, 40, 0xc0201810);
    bar.FillRect(0, 0, 520, 2, 0xfff0c060);
    bar.FillRect(0, 38, 520, 40, 0xfff0c060);
    images.push_back({"PublicMessageBack", bar});
}

void AddScrollBarPictures(std::vector<NamedPicture>& images)
{
    images.push_back({"ZOLTScrollUp", Arrow(true)});
    images.push_back({"ZOLTScrollDown", Arrow(false)});
    Picture pad(16, 24, 0xff805a30);
    pad.FrameRect(0, 0, 16, 24, 0xff4a3018);
    images.push_back({"ZOLTScrollPad", pad});
    AddFrame(images, "ZOLTScrollBack", 4, 32, 0xff4a3018, 0xff5a4630);
}
