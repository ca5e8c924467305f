// The belongings windows' pictures. Every label and frame sits where the
// interface positions (UIPosition.txt 14-21, 353-359, 501-514) and the text
// styles (30-44, 51, 52, 257) place the window's own drawing.
#include "tools/datagen/BelongingsGen.h"

#include <string>

#include "tools/datagen/PictureText.h"

namespace {

// The frame colours carry an alpha byte, 0xff for opaque. kLabel has none, since the colours given
// to DrawLabel here are plain RGB.
constexpr uint32_t kGold = 0xfff0c060, kBrown = 0xff805030, kLabel = 0xd8c8a0;

// Scales red, green and blue by percent, rounding down and stopping at 255, and keeps alpha as it
// is. At 135, 0xff3a5a78 becomes 0xff4e79a2: 58 to 78, 90 to 121, 120 to 162. Without the cap a
// bright channel would spill into the next one.
uint32_t Shade(uint32_t argb, int32_t percent)
{
    uint32_t out = argb & 0xff000000;
    for (int shift = 0; shift < 24; shift += 8) {
        const int32_t c = static_cast<int32_t>((argb >> shift) & 0xff) * percent / 100;
        out |= static_cast<uint32_t>(c > 255 ? 255 : c) << shift;
    }
    return out;
}

// The base of each window back: a gold frame on the edge and a brown one 3 pixels further in.
// FrameRect takes the right and bottom edges as coordinates, not a width and height.
Picture Panel(int32_t w, int32_t h, uint32_t fill)
{
    Picture p(w, h, fill);
    p.FrameRect(0, 0, w, h, kGold);
    p.FrameRect(3, 3, w - 3, h - 3, kBrown);
    return p;
}

// A slot: a dark well with a light rim, as large as the cell minus a margin.
void Well(Picture& p, int32_t x, int32_t y, int32_t w, int32_t h)
{
    p.FillRect(x, y, x + w, y + h, 0xff0c0a08);
    p.FrameRect(x, y, x + w, y + h, 0xff8a7a5a);
}

// A face with a label; state 0 normal, 1 hover (lighter), 2 down (darker),
// 3 selected (gold rim).
Picture Face(int32_t w, int32_t h, uint32_t argb, const std::string& label, int32_t size, int state)
{
    // Indexed by state, which must therefore stay within 0 to 3.
    static const int32_t kPercent[4] = {100, 135, 65, 120};
    Picture p(w, h, Shade(argb, kPercent[state]));
    p.FrameRect(0, 0, w, h, state == 3 ? 0xffffe080 : 0xffe0e0e0);
    if (state == 3) p.FrameRect(1, 1, w - 1, h - 1, 0xffffe080);
    DrawLabel(p, label, w / 2, h / 2, size, 0xffffff);
    return p;
}

void LabelLeft(Picture& p, const std::string& text, int32_t x, int32_t y)
{
    // DrawLabel centres; a short label centred 26 pixels in reads as left-set.
    DrawLabel(p, text, x + 26, y + 8, 12, kLabel);
}

void AddInventory(std::vector<NamedPicture>& images)
{
    Picture back = Panel(440, 400, 0xff201a14);
    // Cells are 48 pixels apart and a well fills 42 of them, with a margin of 3 on each side. The
    // last row ends at 50 + 4 * 48 + 3 + 42 = 287, just above the drop zone at 300.
    for (int32_t row = 0; row < 5; ++row)
        for (int32_t column = 0; column < 8; ++column) Well(back, 12 + column * 48 + 3, 50 + row * 48 + 3, 42, 42);
    // The drop zone: a red-brown tray.
    back.FillRect(12, 300, 200, 356, 0xff4a1c14);
    back.FrameRect(12, 300, 200, 356, 0xffd06040);
    // Centred in the tray: (12 + 200) / 2 = 106 and (300 + 356) / 2 = 328. Move the label along if
    // the tray changes.
    DrawLabel(back, "Drop here to throw away", 106, 328, 12, 0xf0c0a0);
    DrawLabel(back, "Gold", 250, 378, 14, 0xf0d080);
    images.push_back({"ItemWindowBack", back});

    const uint32_t kTab = 0xff3a5a78;
    images.push_back({"ItemWindowAllBtn", Face(72, 32, kTab, "All", 14, 0)});
    images.push_back({"ItemWindowAllBtnHover", Face(72, 32, kTab, "All", 14, 1)});
    // Drawn in the selected state, with the gold rim, so it matches the "Sel" pictures of the
    // other tabs; the sort button below uses the darker state 2 instead.
    images.push_back({"ItemWindowAllBtnDown", Face(72, 32, kTab, "All", 14, 3)});
    static const char* const kTabs[4][2] = {
        {"EquipItemBtn", "Equip"}, {"MinorItemBtn", "Minor"}, {"MediItemBtn", "Medi"}, {"MissionItemBtn", "Quest"}};
    for (const auto& tab : kTabs) {
        images.push_back({tab[0], Face(72, 32, kTab, tab[1], 14, 0)});
        images.push_back({std::string(tab[0]) + "Sel", Face(72, 32, kTab, tab[1], 14, 3)});
    }
    const uint32_t kSort = 0xff5a7a3a;
    images.push_back({"ItemWindowSortBtn", Face(100, 32, kSort, "Sort", 14, 0)});
    images.push_back({"ItemWindowSortBtnHover", Face(100, 32, kSort, "Sort", 14, 1)});
    images.push_back({"ItemWindowSortBtnDown", Face(100, 32, kSort, "Sort", 14, 2)});
    // Filled with 0, fully transparent, so only the two-pixel rim shows and the tab stays visible
    // through it. It is 12 pixels wider and 8 taller than a 72 by 32 tab.
    Picture light(84, 40, 0);
    light.FrameRect(0, 0, 84, 40, 0xffffffa0);
    light.FrameRect(1, 1, 83, 39, 0xffffffa0);
    images.push_back({"ItemWindowHoverLight", light});
}

void AddEquipment(std::vector<NamedPicture>& images)
{
    Picture back = Panel(400, 590, 0xff1a1a22);
    // Slot wells: the first column (weapon, head... second weapon), the
    // rings and the two equipment-skill slots; the preview's stage.
    for (int32_t row = 0; row < 5; ++row) Well(back, 16, 40 + row * 48, 40, 40);
    for (int32_t row = 0; row < 2; ++row) Well(back, 336, 40 + row * 48, 40, 40);
    for (int32_t row = 0; row < 2; ++row) {
        Well(back, 336, 160 + row * 48, 40, 40);
        // The blue frame lies one pixel outside the 40 by 40 well, which sets the skill slots
        // apart from the rings without covering the well's own rim.
        back.FrameRect(335, 159 + row * 48, 377, 201 + row * 48, 0xff6090d0);
    }
    // The stage is 256 by 256 pixels and lies between the left wells, which end at x 56, and the
    // right ones, which start at 336.
    back.FillRect(72, 40, 328, 296, 0xff23232e);
    back.FrameRect(72, 40, 328, 296, 0xff4a4a5a);
    DrawLabel(back, "Weapon", 36, 36, 10, kLabel);
    DrawLabel(back, "Rings", 356, 36, 10, kLabel);
    DrawLabel(back, "Skills", 356, 156, 10, kLabel);
    back.FillRect(8, 302, 392, 303, kBrown);
    LabelLeft(back, "EXP", 10, 306);
    LabelLeft(back, "Next", 118, 306);
    LabelLeft(back, "Points", 300, 306);
    static const char* const kBase[5] = {"Str", "Vit", "Con", "Spd", "Inner"};
    // Rows are 22 pixels apart, from y 334 for "Str" to 422 for "Inner".
    for (int32_t k = 0; k < 5; ++k) LabelLeft(back, kBase[k], 16, 334 + 22 * k);
    LabelLeft(back, "Move", 16, 456);
    LabelLeft(back, "AtkSpd", 16, 478);
    LabelLeft(back, "HP+", 16, 510);
    LabelLeft(back, "MP+", 16, 532);
    // Each label has its own y because the spacing is uneven: mostly 22 pixels, but 44 before
    // "Agility" and 32 before "Hit".
    static const struct {
        const char* text;
        int32_t y;
    } kRight[] = {{"HP", 334},  {"MP", 356},      {"Attack", 378}, {"Defence", 400}, {"Agility", 444},
                  {"InnerAt", 466}, {"Hit", 498}, {"Dodge", 520},  {"Critical", 542}, {"Block", 564}};
    for (const auto& label : kRight) LabelLeft(back, label.text, 176, label.y);
    images.push_back({"EquipWindowBack", back});

    const uint32_t kTurn = 0xff405878;
    // Covers states 0 to 2 only; kSuffix has no name for the selected state.
    for (int state = 0; state < 3; ++state) {
        static const char* const kSuffix[3] = {"", "Hover", "Down"};
        images.push_back({std::string("RoleRotateLeftBtn") + kSuffix[state], Face(24, 24, kTurn, "<", 14, state)});
        images.push_back({std::string("RoleRotateRightBtn") + kSuffix[state], Face(24, 24, kTurn, ">", 14, state)});
        images.push_back({std::string("AddPointBtn") + kSuffix[state], Face(18, 18, 0xff3a8a3a, "+", 14, state)});
    }
}

void AddBook(std::vector<NamedPicture>& images)
{
    Picture back = Panel(120, 580, 0xff141c24);
    static const struct {
        const char* title;
        int32_t left, top, right, bottom, columns;
    } kGroups[3] = {{"Passive", 12, 28, 108, 188, 2}, {"Growing", 6, 212, 114, 372, 3}, {"Revival", 12, 396, 108, 556, 2}};
    for (const auto& g : kGroups) {
        DrawLabel(back, g.title, 60, g.top - 12, 11, kLabel);
        // The cell size follows from the group's box: Passive gives 96 / 2 = 48 by 160 / 4 = 40,
        // Growing 108 / 3 = 36 by 40. The wells stay at 34 pixels, so Growing has just 2 pixels
        // between columns, and a well wider than 36 would overlap its neighbour.
        const int32_t w = (g.right - g.left) / g.columns, h = (g.bottom - g.top) / 4;
        for (int32_t row = 0; row < 4; ++row)
            for (int32_t column = 0; column < g.columns; ++column)
                Well(back, g.left + column * w, g.top + row * h, 34, 34);
    }
    images.push_back({"BookWindowBack", back});
}

} // namespace

// Appends to the list and leaves the pictures already in it alone.
void AddBelongingsPictures(std::vector<NamedPicture>& images)
{
    AddInventory(images);
    AddEquipment(images);
    AddBook(images);
}
