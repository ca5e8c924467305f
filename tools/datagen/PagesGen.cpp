// The sample game's minimap, partner pages and soul pages. The minimap's
// icons are told apart by colour and shape at a glance: the hero's side a
// green diamond with a white rim, neutral people a yellow dot, enemies a
// red cross-mark square, the ways out a blue ring. The partner (code 6000,
// the ranger) has a head, a name plate and a portrait; the pages' backs
// carry their labels so that the numbers drawn on them read as what they
// are. Placed by the interface positions 141-146, 250-259, 550-563 and
// 800-815 of UIPosition.txt.
#include "tools/datagen/PagesGen.h"

#include <string>

#include "tools/datagen/ImageSetSheet.h"
#include "tools/datagen/PictureFileWriter.h"
#include "tools/datagen/PictureText.h"

namespace {

// kGold and kBoard are ARGB values for Picture's drawing, while kInk is plain RRGGBB because it is
// passed only to DrawLabel.
constexpr uint32_t kGold = 0xfff0c060, kBoard = 0xff181410, kInk = 0xf0e0b0;

// Scales each colour channel by a percentage, rounding down, and returns an opaque ARGB colour
// whatever the top byte of rgb holds. For example 0xa02020 at 65 percent becomes 0xff681414.
uint32_t Shade(uint32_t rgb, int32_t percent)
{
    uint32_t out = 0xff000000;
    for (int shift = 0; shift < 24; shift += 8) {
        const int32_t c = static_cast<int32_t>((rgb >> shift) & 0xff) * percent / 100;
        // The cap keeps a bright channel from carrying into the next one: the blue 0xc0 of
        // "BindingBtn" at 135 percent is 259, which would otherwise set the lowest bit of green.
        out |= static_cast<uint32_t>(c > 255 ? 255 : c) << shift;
    }
    return out;
}

// Normal, hover and down faces of a labelled button.
void AddButton(std::vector<NamedPicture>& images, const std::string& stem, int32_t w, int32_t h, uint32_t rgb,
               const std::string& label, int32_t textSize)
{
    // The suffixes form the image names, so a stem "X" yields "X", "XHover" and "XDown"; the order
    // must match kPercent, since state indexes both.
    static const char* const kSuffix[3] = {"", "Hover", "Down"};
    static const int32_t kPercent[3] = {100, 135, 65};
    for (int state = 0; state < 3; ++state) {
        Picture p(w, h, Shade(rgb, kPercent[state]));
        // The pressed face swaps its light rim for a black one, so it differs by more than its
        // darker fill.
        p.FrameRect(0, 0, w, h, state == 2 ? 0xff000000 : 0xfff0f0f0);
        DrawLabel(p, label, w / 2, h / 2, textSize, 0xffffff);
        images.push_back({stem + kSuffix[state], p});
    }
}

// Background of a page, with two one-pixel frames. The inner one starts at pixel 2, so pixel 1
// keeps the board colour as a dark line between them.
Picture Board(int32_t w, int32_t h)
{
    Picture p(w, h, kBoard);
    p.FrameRect(0, 0, w, h, kGold);
    p.FrameRect(2, 2, w - 2, h - 2, 0xff805030);
    return p;
}

void Label(Picture& p, const std::string& text, int32_t x, int32_t y, int32_t size = 12)
{
    DrawLabel(p, text, x, y, size, kInk);
}

// A dark square for an icon. The rim lies inside the given size, so a slot of 36 has 34 clear
// pixels each way.
void Slot(Picture& p, int32_t x, int32_t y, int32_t size, uint32_t rim)
{
    p.FillRect(x, y, x + size, y + size, 0xff0c0a08);
    p.FrameRect(x, y, x + size, y + size, rim);
}

void AddMiniMap(std::vector<NamedPicture>& images)
{
    Picture bar(200, 24, 0xe0203028);
    bar.FrameRect(0, 0, 200, 24, kGold);
    images.push_back({"MiniMapSiteDescBar", bar});
    // The frame: nine pieces, 6 px corners and edges around a clear middle.
    const int32_t sizes[3] = {6, 4, 6};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            // Corners come out 6 by 6 and edges 4 by 6 or 6 by 4. The middle piece is fully clear
            // but is still added as number 4, which keeps the names running from 0 to 8 in reading
            // order.
            Picture piece(sizes[col], sizes[row], row == 1 && col == 1 ? 0 : 0xff805030);
            if (!(row == 1 && col == 1)) piece.FrameRect(0, 0, sizes[col], sizes[row], kGold);
            images.push_back({"MinimapFrame" + std::to_string(row * 3 + col), piece});
        }
    AddButton(images, "MiniMapHideBtn", 22, 22, 0xa02020, "x", 14);
    AddButton(images, "MinimapZoomInBtn", 22, 22, 0x2060a0, "+", 16);
    AddButton(images, "MinimapZoomOutBtn", 22, 22, 0x2060a0, "-", 16);

    Picture hero(13, 13, 0);
    for (int32_t y = 0; y < 13; ++y)
        for (int32_t x = 0; x < 13; ++x) {
            // Steps across plus steps down from the centre (6, 6); equal sums form a diamond. The
            // tip (6, 0) has d = 6 and is white, (6, 2) has d = 4 and is green, and the corner (0,
            // 0) has d = 12 and stays clear.
            const int32_t d = (x > 6 ? x - 6 : 6 - x) + (y > 6 ? y - 6 : 6 - y);
            if (d <= 6) hero.Set(x, y, d >= 5 ? 0xffffffff : 0xff20e040);
        }
    images.push_back({"MinimapRoleIconMain", hero});
    Picture npc(9, 9, 0);
    // The dark disc goes first; the yellow one, a pixel smaller in radius, then leaves it showing
    // as an outline.
    npc.FillCircle(4, 4, 4, 0xff202020);
    npc.FillCircle(4, 4, 3, 0xfff0e020);
    images.push_back({"MinimapRoleIconNPC", npc});
    Picture enemy(9, 9, 0xff200000);
    enemy.FillRect(1, 1, 8, 8, 0xffe02020);
    // Both diagonals run from 2 to 6 and cross at (4, 4), which leaves a red margin between the
    // cross and the dark border.
    for (int32_t i = 2; i < 7; ++i) {
        enemy.Set(i, i, 0xff400000);
        enemy.Set(8 - i, i, 0xff400000);
    }
    images.push_back({"MinimapRoleIconEnemy", enemy});
    Picture way(15, 15, 0);
    way.FillCircle(7, 7, 7, 0xff60c0ff);
    // Drawing replaces pixels instead of blending them, so filling with 0 cuts a clear hole and
    // leaves the ring. It has to come after the blue disc.
    way.FillCircle(7, 7, 4, 0);
    images.push_back({"MinimapCnn", way});
}

void AddPartnerPages(std::vector<NamedPicture>& images)
{
    AddButton(images, "PartnerFightBtn", 120, 36, 0x208040, "Fight", 16);
    AddButton(images, "PartnerWithdrawBtn", 120, 36, 0x905020, "Withdraw", 16);
    images.push_back({"NullFrame", Picture(60, 60, 0x01000000)});
    Picture sel(60, 60, 0);
    sel.FrameRect(0, 0, 60, 60, 0xfff0f0a0);
    images.push_back({"SelPartnerFrame", sel});
    Picture dead(60, 60, 0);
    dead.FrameRect(0, 0, 60, 60, 0xff802020);
    images.push_back({"DeadPartnerFrame", dead});
    Picture current(60, 60, 0);
    // A frame is one pixel thick, so three nested ones make a border of three pixels, which sets
    // the current partner apart from the selected one.
    current.FrameRect(0, 0, 60, 60, 0xff40ff60);
    current.FrameRect(1, 1, 59, 59, 0xff40ff60);
    current.FrameRect(2, 2, 58, 58, 0xff40ff60);
    images.push_back({"CurPartnerFrame", current});
    Picture fallen(60, 16, 0xc0600000);
    DrawLabel(fallen, "Fallen", 30, 8, 11, 0xffffff);
    images.push_back({"PartnerDead", fallen});
    Picture out(60, 16, 0xc0106020);
    DrawLabel(out, "Out", 30, 8, 11, 0xffffff);
    images.push_back({"PartnerFight", out});

    // The ranger's head: a green hood over a face.
    Picture head(64, 64, 0xff203020);
    // The face is drawn over the hood and 4 pixels lower, so 12 rows of green show above it (14 to
    // 26) but only 4 below it (54 to 58).
    head.FillCircle(32, 36, 22, 0xff30a050);
    head.FillCircle(32, 40, 14, 0xfff0c8a0);
    head.FrameRect(0, 0, 64, 64, kGold);
    images.push_back({"HeadImage6000", head});
    Picture name(120, 24, 0);
    DrawLabel(name, "Ranger", 60, 12, 18, 0xf0e0b0);
    images.push_back({"RoleName6000", name});

    Picture profile = Board(390, 280);
    // Both charm slots are 44 wide, so their labels are placed at the slot's left plus 22: 42 and
    // 102.
    Slot(profile, 20, 110, 44, kGold);
    Slot(profile, 80, 110, 44, kGold);
    Label(profile, "Charm", 42, 166, 10);
    Label(profile, "Charm", 102, 166, 10);
    const char* const base[5] = {"Str", "Vit", "Con", "Spd", "Inn"};
    // The basic and the combat values share the start at 120 and the step of 22, so "Str" and
    // "Atk" stand on one line; the fifth basic row is at 208.
    for (int i = 0; i < 5; ++i) Label(profile, base[i], 165, 120 + i * 22);
    const char* const combat[4] = {"Atk", "Def", "Agi", "InAtk"};
    for (int i = 0; i < 4; ++i) Label(profile, combat[i], 285, 120 + i * 22);
    Label(profile, "HP", 32, 226);
    Label(profile, "MP", 32, 248);
    images.push_back({"PartnerProfileBack", profile});
}

void AddSoulPages(std::vector<NamedPicture>& images)
{
    Picture list = Board(250, 180);
    Label(list, "Souls", 125, 15, 14);
    // Forty slots. Steps of 27 and 28 around a size of 26 leave gaps of one and two pixels; the
    // last slot ends at (223, 168), inside the 250 by 180 board.
    for (int32_t row = 0; row < 5; ++row)
        for (int32_t col = 0; col < 8; ++col) Slot(list, 8 + col * 27, 30 + row * 28, 26, 0xff504030);
    images.push_back({"SoulListBack", list});

    Picture bind = Board(300, 290);
    Label(bind, "Bind", 150, 18, 14);
    Slot(bind, 20, 40, 36, kGold);
    Slot(bind, 20, 95, 36, 0xff60c0ff);
    Slot(bind, 190, 65, 36, 0xff40ff60);
    // Each of these labels is placed at its slot's centre, 18 from the left, and 8 below its lower
    // edge: the item slot at 40 gives 40 + 36 + 8 = 84. Moving a slot means moving its label too.
    Label(bind, "Item", 38, 84, 10);
    Label(bind, "Soul", 38, 139, 10);
    Label(bind, "Result", 208, 109, 10);
    Slot(bind, 20, 155, 36, kGold);
    Slot(bind, 20, 200, 36, 0xffc0a0ff);
    Slot(bind, 190, 150, 36, 0xff40ff60);
    Slot(bind, 190, 200, 36, 0xff60c0ff);
    Label(bind, "Stone", 38, 244, 10);
    // The fifth slot starts at 20 + 4 * 55 = 240 and ends at 276, within the width of 300.
    for (int32_t i = 0; i < 5; ++i) Slot(bind, 20 + i * 55, 248, 36, 0xff707880);
    images.push_back({"SoulBindingBack", bind});
    AddButton(images, "BindingBtn", 80, 28, 0x3070c0, "Bind", 14);
    AddButton(images, "DecompoundBtn", 80, 28, 0xa05030, "Free", 14);

    // The soul counts are drawn with the shared "TinyLightBlueNum" digits.
}

} // namespace

// Only appends to the caller's list and writes nothing to the archive; the caller has to put the
// list into an image set.
void AddPagePictures(std::vector<NamedPicture>& images)
{
    AddMiniMap(images);
    AddPartnerPages(images);
    AddSoulPages(images);
}

void GeneratePartnerPortraits(DataGenContext& context)
{
    // The ranger in a green cloak against a forest plate.
    Picture portrait(160, 200, 0xff183020);
    portrait.FrameRect(0, 0, 160, 200, kGold);
    portrait.FillCircle(80, 74, 44, 0xff30a050);
    portrait.FillCircle(80, 78, 30, 0xfff0c8a0);
    // The cloak begins at row 118, the hood's lowest row (74 + 44), so the two greens join without
    // a gap.
    portrait.FillRect(30, 118, 130, 200, 0xff30a050);
    portrait.FillRect(74, 118, 86, 200, 0xff806030);
    AddImageSet(context, "Image\\RoleFace\\MainRole6000", {{"image1", portrait}}, 160);
}

// Takes one sample per block of step by step map pixels, without averaging. The step must not be
// zero, as both sizes are divided by it.
std::string MiniMapSprite(int32_t mapWidth, int32_t mapHeight, int32_t step,
                          const std::function<uint32_t(int32_t, int32_t)>& colourAt)
{
    SpriteSource sprite;
    SpriteFrameSource frame;
    // The division drops an incomplete block at the right or bottom: a width of 1000 with a step
    // of 16 gives 62 pixels, covering 992. A map smaller than one step gives an empty picture.
    frame.picture = Picture(mapWidth / step, mapHeight / step, 0);
    // Each sample is taken at the middle of its block, so pixel 61 at step 16 reads map column
    // 984, still inside a map 1000 wide. The colours carry no alpha, so it is added here to make
    // the pixel opaque.
    for (int32_t y = 0; y < frame.picture.height; ++y)
        for (int32_t x = 0; x < frame.picture.width; ++x)
            frame.picture.Set(x, y, 0xff000000 | colourAt(x * step + step / 2, y * step + step / 2));
    sprite.frames.push_back(std::move(frame));
    return WriteSpriteFile(sprite);
}
