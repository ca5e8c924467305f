// The sample game's pictures, drawn here in code: the title screen's image
// set with its backgrounds and the loading picture, the public interface
// image set, the digit images, an animated sprite, the image set of the
// opening key-frame animation (whose XML is a readable source under
// data/sample/pack/Image), the game-over pictures and the running game's
// hover marks.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/datagen/HudGen.h"
#include "tools/datagen/DataGenContext.h"
#include "tools/datagen/PictureFileWriter.h"
#include "tools/datagen/PictureText.h"
#include "tools/datagen/ImageSetSheet.h"
#include "tools/datagen/ScreenEffectGen.h"

namespace {

// A button face: a filled, framed bar with a marker at its left end, left
// of any label, whose look tells the state apart: an empty square normally,
// filled when hovered, filled with a dark middle when pressed.
Picture Button(uint32_t face, int state)
{
    Picture p(160, 40, 0xff000000 | face);
    p.FrameRect(0, 0, 160, 40, 0xffffffff);
    if (state == 0) {
        p.FrameRect(12, 14, 24, 26, 0xffffffff);
    } else {
        p.FillRect(12, 14, 24, 26, 0xffffffff);
        if (state == 2) p.FillRect(15, 17, 21, 23, 0xff000000 | face);
    }
    return p;
}

// A vertical blend from top to bottom colour, row by row.
void FillGradient(Picture& p, uint32_t top, uint32_t bottom)
{
    for (int32_t y = 0; y < p.height; ++y) {
        uint32_t argb = 0xff000000;
        for (int shift = 0; shift < 24; shift += 8) {
            const int32_t a = static_cast<int32_t>((top >> shift) & 0xff), b = static_cast<int32_t>((bottom >> shift) & 0xff);
            argb |= static_cast<uint32_t>(a + (b - a) * y / std::max(1, p.height - 1)) << shift;
        }
        p.FillRect(0, y, p.width, y + 1, argb);
    }
}

void AddPictureSprite(DataGenContext& context, const std::string& name, const Picture& picture)
{
    SpriteSource sprite;
    sprite.frameTime = 100;
    SpriteFrameSource frame;
    frame.picture = picture;
    sprite.frames.push_back(frame);
    context.AddPackEntry(name, WriteSpriteFile(sprite));
}

// The title's two backgrounds (an autumn dusk with a hill and a tree; the
// same darker behind the difficulty choice and the shared windows) and the
// loading picture, each a one-frame sprite.
void GenerateFrontEndPictures(DataGenContext& context)
{
    Picture title(1024, 768);
    FillGradient(title, 0x40204a, 0xe07830);
    title.FillCircle(780, 300, 70, 0xfff0d070);
    title.FillCircle(512, 1400, 800, 0xff4a2a18);
    title.FillRect(250, 360, 270, 640, 0xff2a1408);
    for (int i = 0; i < 9; ++i) title.FillCircle(200 + (i % 3) * 50, 300 + (i / 3) * 40, 48, 0xffc04818 + (i % 3) * 0x1800);
    title.FillRect(312, 120, 712, 200, 0xc0301810);
    title.FrameRect(312, 120, 712, 200, 0xfff0c060);
    DrawLabel(title, "ZOLT", 512, 160, 56, 0xf0c060);
    AddPictureSprite(context, "Image\\Title\\Title0.Sprite", title);
    Picture dark = title;
    for (uint32_t& pixel : dark.pixels)
        pixel = (pixel & 0xff000000) | ((pixel >> 1) & 0x7f7f7f);
    AddPictureSprite(context, "Image\\Title\\Title1.Sprite", dark);
    Picture loading(1024, 680);
    FillGradient(loading, 0x102030, 0x305060);
    loading.FillCircle(512, 300, 120, 0xffd0a040);
    loading.FillCircle(560, 270, 110, 0xff203040);
    DrawLabel(loading, "Loading...", 512, 560, 32, 0xd0e0f0);
    AddPictureSprite(context, "Image\\Loading\\Loading1.Sprite", loading);
}

void GenerateTitleSet(DataGenContext& context)
{
    std::vector<NamedPicture> images;

    static const struct {
        const char* stem;
        uint32_t face;
        const char* label;
    } kButtons[] = {
        {"StartGameBtn", 0x3060a0, "New game"}, {"LoadGameBtn", 0x30a060, "Load game"},
        {"OptionSettingBtn", 0xa06030, "Options"}, {"CollectionBtn", 0x8040a0, "Collection"},
        {"EndGameBtn", 0xa03030, "Exit"},          {"EasyBtn", 0x40a0a0, "Easy"},
        {"NormalBtn", 0x6080c0, "Normal"},         {"HardBtn", 0xc08040, "Hard"},
        {"ExpertBtn", 0xc04080, "Expert"},
    };
    static const char* const kStates[] = {"", "Hover", "Down"};
    for (const auto& button : kButtons)
        for (int state = 0; state < 3; ++state) {
            Picture face = Button(button.face, state);
            DrawLabel(face, button.label, 88, 21, 18, 0xffffff);
            images.push_back({std::string(button.stem) + kStates[state], face});
        }

    // The difficulty heading: an amber plaque.
    Picture select(200, 40, 0xffa05020);
    select.FrameRect(0, 0, 200, 40, 0xfff0c060);
    DrawLabel(select, "Difficulty", 100, 20, 20, 0xfff0d0);
    images.push_back({"SelectLevel", select});
    AddImageSet(context, "Image\\Title", images, 1024);

    GenerateFrontEndPictures(context);
}

void GeneratePublicSet(DataGenContext& context)
{
    std::vector<NamedPicture> images;
    images.push_back({"BlackBoard", Picture(16, 16, 0xff000000)});

    // The loading bar, as long as the loading screen's bar (interface
    // positions 600 and 601): the screen clips it at the progress.
    Picture bar(680, 16, 0xff203020);
    bar.FillRect(2, 2, 678, 14, 0xff40c040);
    images.push_back({"NewLoadingBar", bar});

    // The tooltip's nine-piece frame, PublicSimpleBoard0 to 8 in reading
    // order: a dark, nearly opaque face with a light one-pixel border on the
    // outer side of each corner and edge piece.
    for (int piece = 0; piece < 9; ++piece) {
        const int column = piece % 3, row = piece / 3;
        Picture p(4, 4, 0xe8101018);
        if (row == 0) p.FillRect(0, 0, 4, 1, 0xffd0d0d0);
        if (row == 2) p.FillRect(0, 3, 4, 4, 0xffd0d0d0);
        if (column == 0) p.FillRect(0, 0, 1, 4, 0xffd0d0d0);
        if (column == 2) p.FillRect(3, 0, 4, 4, 0xffd0d0d0);
        images.push_back({"PublicSimpleBoard" + std::to_string(piece), p});
    }

    // Quarters of four pure colours with an opaque left half and a
    // half-transparent right half: pictures whose every pixel a drawing
    // test can predict.
    Picture quarters(64, 64, 0);
    quarters.FillRect(0, 0, 32, 32, 0xffff0000);
    quarters.FillRect(32, 0, 64, 32, 0x8000ff00);
    quarters.FillRect(0, 32, 32, 64, 0xff0000ff);
    quarters.FillRect(32, 32, 64, 64, 0x80ffffff);
    images.push_back({"ColourQuarters", quarters, 4, 6});

    images.push_back({"WhiteSquare", Picture(32, 32, 0xffffffff)});

    // The scroll bar's parts: arrows pointing up and down, a lighter face
    // for the hover state, and the thumb.
    for (int hover = 0; hover < 2; ++hover) {
        const uint32_t face = hover ? 0xff6080c0 : 0xff405070;
        Picture up(16, 16, face), down(16, 16, face);
        up.FrameRect(0, 0, 16, 16, 0xffd0d0d0);
        down.FrameRect(0, 0, 16, 16, 0xffd0d0d0);
        for (int row = 0; row < 5; ++row) {
            up.FillRect(8 - row, 5 + row, 8 + row, 6 + row, 0xffffffff);
            down.FillRect(8 - row, 10 - row, 8 + row, 11 - row, 0xffffffff);
        }
        images.push_back({hover ? "PubScrollUpBtnHover" : "PubScrollUpBtn", up});
        images.push_back({hover ? "PubScrollDownBtnHover" : "PubScrollDownBtn", down});
    }
    Picture thumb(12, 24, 0xffa0b0c8);
    thumb.FrameRect(0, 0, 12, 24, 0xffffffff);
    images.push_back({"PubScrollBar", thumb});

    // The sample screen's button: green, lighter when hovered, darker when down.
    images.push_back({"SampleBtn", Button(0x308040, 0)});
    images.push_back({"SampleBtnHover", Button(0x40b050, 1)});
    images.push_back({"SampleBtnDown", Button(0x205020, 2)});
    // The nine-piece boards of message, list and edit boxes, the list box's
    // selection bar, the edit caret and the message box's two buttons.
    for (int piece = 0; piece < 9; ++piece) {
        const int column = piece % 3, row = piece / 3;
        Picture board(6, 6, 0xf0e8dcc0), back(4, 4, 0xfff8f4e8);
        if (row == 0) board.FillRect(0, 0, 6, 2, 0xff805030), back.FillRect(0, 0, 4, 1, 0xff604020);
        if (row == 2) board.FillRect(0, 4, 6, 6, 0xff805030), back.FillRect(0, 3, 4, 4, 0xff604020);
        if (column == 0) board.FillRect(0, 0, 2, 6, 0xff805030), back.FillRect(0, 0, 1, 4, 0xff604020);
        if (column == 2) board.FillRect(4, 0, 6, 6, 0xff805030), back.FillRect(3, 0, 4, 4, 0xff604020);
        images.push_back({"PublicBoard" + std::to_string(piece), board});
        images.push_back({"BackBoard" + std::to_string(piece), back});
    }
    images.push_back({"PublicBtn", Picture(16, 16, 0xffe0b060)});
    images.push_back({"EditBoxCursor", Picture(2, 16, 0xff000000)});
    images.push_back({"OKBtn", Button(0x408030, 0)});
    images.push_back({"OKBtnHover", Button(0x50a040, 1)});
    images.push_back({"OKBtnDown", Button(0x305020, 2)});
    images.push_back({"CancelBtn", Button(0x903020, 0)});
    images.push_back({"CancelBtnHover", Button(0xb04030, 1)});
    images.push_back({"CancelBtnDown", Button(0x602010, 2)});
    // The options window's board with its two mute boxes, here with the
    // images of the whole run: the title checks that it is there, and the
    // system menu shows the window during a game, after the title's set has
    // gone.
    Picture board(640, 420, 0xff382418);
    board.FrameRect(0, 0, 640, 420, 0xfff0c060);
    board.FrameRect(3, 3, 637, 417, 0xff805030);
    // The two mute boxes: empty squares that the mute mark fills.
    for (int32_t y : {340, 376}) board.FrameRect(150, y, 170, y + 20, 0xfff0e0c0);
    images.push_back({"OptionBackBoard", board});
    // The options window's parts that its buttons find when it is made at
    // start-up: the mute mark, the volume bar and its knob, and a small
    // toggle button face with its hover and down looks.
    Picture mark(20, 20, 0);
    mark.FillRect(3, 3, 17, 17, 0xffe04020);
    images.push_back({"OptionSelected", mark});
    Picture volume(200, 12, 0xff40c0f0);
    volume.FrameRect(0, 0, 200, 12, 0xffffffff);
    images.push_back({"VolumeBar", volume});
    Picture knob(8, 24, 0xfff0f0f0);
    knob.FrameRect(0, 0, 8, 24, 0xff202020);
    images.push_back({"VolumeBtn", knob});
    static const char* const kToggleStates[] = {"", "Hover", "Down"};
    static const uint32_t kToggleFaces[3] = {0xffc0a070, 0xffe0c090, 0xff907050};
    for (int state = 0; state < 3; ++state) {
        Picture toggle(72, 24, kToggleFaces[state]);
        toggle.FrameRect(0, 0, 72, 24, 0xff402010);
        images.push_back({std::string("OptionToggleBtn") + kToggleStates[state], toggle});
    }
    // The chosen value of a group: the brightest face in a gold frame (the
    // window shows it in the buttons' disabled state).
    Picture selected(72, 24, 0xfff8e0a8);
    selected.FrameRect(0, 0, 72, 24, 0xfff0c060);
    selected.FrameRect(1, 1, 71, 23, 0xfff0c060);
    images.push_back({"OptionToggleBtnSelected", selected});
    // The layout editor's pictures: the blue frame of its components and
    // their handles (a two-pixel border round a clear middle), the green
    // frame of its menu items (round a light face), the green frame of its
    // panels (round a clear middle, drawn over the white board "whitebg"),
    // and the panels' OK and Cancel buttons. The pieces a frame stretches
    // are 16 pixels long that way, so that the engine's filtering blends
    // only their ends with their neighbours on the sheet.
    auto framePiece = [](int piece, int border, uint32_t edge, uint32_t middle) {
        const int column = piece % 3, row = piece / 3;
        return Picture(column == 1 ? 16 : border, row == 1 ? 16 : border, piece == 4 ? middle : edge);
    };
    for (int piece = 0; piece < 9; ++piece) {
        images.push_back({"bulerect" + std::to_string(piece), framePiece(piece, 2, 0xff2060ff, 0)});
        images.push_back({"greenrecta" + std::to_string(piece), framePiece(piece, 2, 0xff209040, 0xf8f0fff0)});
        images.push_back({"greenrect" + std::to_string(piece), framePiece(piece, 3, 0xff209040, 0)});
    }
    images.push_back({"whitebg", Picture(32, 32, 0xffffffff)});
    static const char* const kEditorButtons[2][3] = {{"OK_button", "OK_button_ho", "OK_button_down"},
                                                     {"Cancel_Button", "Cancel_button_ho", "Cancel_button_down"}};
    static const uint32_t kEditorButtonFaces[3] = {0xffd8e4d8, 0xffe8f8e8, 0xffa8c0a8};
    for (int kind = 0; kind < 2; ++kind) {
        for (int state = 0; state < 3; ++state) {
            Picture face(73, 19, kEditorButtonFaces[state]);
            face.FrameRect(0, 0, 73, 19, 0xff209040);
            DrawLabel(face, kind == 0 ? "OK" : "Cancel", 36, 9, 13, 0x103010);
            images.push_back({kEditorButtons[kind][state], face});
        }
    }
    // The map editor's pictures: the sort arrows of its two lists (up for
    // ascending), their add and delete buttons, and the input dialog's OK
    // and Cancel buttons.
    Picture upper(12, 8, 0), lower(12, 8, 0);
    for (int row = 0; row < 6; ++row) {
        upper.FillRect(6 - row, 1 + row, 6 + row, 2 + row, 0xff303030);
        lower.FillRect(6 - row, 6 - row, 6 + row, 7 - row, 0xff303030);
    }
    images.push_back({"MinorUpperArrow", upper});
    images.push_back({"MinorDownArrow", lower});
    Picture add(20, 20, 0xff40a040), remove(20, 20, 0xffc04030);
    add.FrameRect(0, 0, 20, 20, 0xffffffff);
    add.FillRect(4, 9, 16, 11, 0xffffffff);
    add.FillRect(9, 4, 11, 16, 0xffffffff);
    remove.FrameRect(0, 0, 20, 20, 0xffffffff);
    remove.FillRect(4, 9, 16, 11, 0xffffffff);
    images.push_back({"AddAttackBtn", add});
    images.push_back({"DelBtn", remove});
    static const char* const kDialogStates[3] = {"", "Hover", "Down"};
    for (int kind = 0; kind < 2; ++kind) {
        for (int state = 0; state < 3; ++state) {
            Picture face(73, 19, kEditorButtonFaces[state]);
            face.FrameRect(0, 0, 73, 19, 0xff805030);
            DrawLabel(face, kind == 0 ? "OK" : "Cancel", 36, 9, 13, 0x302010);
            images.push_back({std::string(kind == 0 ? "PublicOKBtn" : "PublicCancelBtn") + kDialogStates[state], face});
        }
    }
    AddImageSet(context, "Image\\PublicGUI", images, 1024);
}

// Four frames of a growing ring on a transparent square, each frame placed
// by its own offset so that the ring stays centred in a 48 by 48 box whose
// top-left corner is the draw position (the game centres the box on the
// click marker's point).
void GenerateSignSprite(DataGenContext& context)
{
    SpriteSource sprite;
    sprite.frameTime = 100;
    static const uint32_t kColours[] = {0xffff4040, 0xffffc040, 0xff40ff40, 0xff4080ff};
    for (int i = 0; i < 4; ++i) {
        const int32_t size = 24 + i * 8;
        SpriteFrameSource frame;
        frame.picture = Picture(size, size, 0);
        frame.picture.FillCircle(size / 2, size / 2, size / 2 - 1, kColours[i]);
        frame.picture.FillCircle(size / 2, size / 2, size / 4, 0);
        frame.offsetX = 24 - size / 2;
        frame.offsetY = 24 - size / 2;
        sprite.frames.push_back(frame);
    }
    context.AddPackEntry("Effect\\sign.Sprite", WriteSpriteFile(sprite));
}

// The running game's hover marks: the hovered enemy's health bar (a dark
// frame and its red filling) and the ring under a hovered role.
void GenerateInGameHudSet(DataGenContext& context)
{
    std::vector<NamedPicture> images;
    Picture frame(204, 14, 0xff201010);
    frame.FrameRect(0, 0, 204, 14, 0xffe0d0a0);
    images.push_back({"EnemyHealthBar", frame});
    images.push_back({"EnemyBloodBar", Picture(196, 8, 0xffd02020)});
    Picture ring(64, 32, 0);
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 64; ++x) {
            const float dx = (x + 0.5f - 32.0f) / 32.0f, dy = (y + 0.5f - 16.0f) / 16.0f;
            const float r = dx * dx + dy * dy;
            if (r <= 1.0f && r >= 0.6f) ring.pixels[y * 64 + x] = 0xfff0e040;
        }
    images.push_back({"SelectRoleCircle", ring});
    // The technical tips over a foe whose opening a hero of insight reads:
    // a cyan diamond when his technical skill reaches it, a grey one crossed
    // in red when it does not.
    for (const bool reaches : {true, false}) {
        Picture tip(24, 24, 0);
        for (int32_t y = 0; y < 24; ++y)
            for (int32_t x = 0; x < 24; ++x) {
                const int32_t d = std::abs(x * 2 + 1 - 24) + std::abs(y * 2 + 1 - 24);
                if (d <= 22) tip.Set(x, y, d >= 18 ? 0xffffffffu : (reaches ? 0xff20e0ffu : 0xff808080u));
                if (!reaches && d <= 16 && (std::abs(x - y) <= 1 || std::abs(x + y - 23) <= 1))
                    tip.Set(x, y, 0xffe02020u);
            }
        images.push_back({reaches ? "TechnicalTips" : "TechnicalTipsX", tip});
    }
    // The rage time bar: a dark, gold-framed trough and the red-to-orange
    // bar that empties from the right inside it.
    Picture trough(420, 28, 0xff281008);
    trough.FrameRect(0, 0, 420, 28, 0xffe0c060);
    trough.FrameRect(1, 1, 419, 27, 0xff806020);
    images.push_back({"RageTimeBarBack", trough});
    Picture bar(408, 16, 0);
    for (int32_t x = 0; x < 408; ++x) {
        const uint32_t green = static_cast<uint32_t>(0x30 + x * 0x80 / 408);
        for (int32_t y = 0; y < 16; ++y) bar.Set(x, y, 0xffff0020u | green << 8 | (y < 4 ? 0x606060u : 0u));
    }
    images.push_back({"RageTimeBar", bar});
    AddHudPictures(images);
    AddImageSet(context, "Image\\InGameHud", images, 512);
}

// The rage flash: a wide flare of fire with a white-hot core that swells
// and fades over its frames, centred on mid-height where the game draws its
// top edge. The three backgrounds a rage selection would show: dark panels
// in red, orange and violet.
void GenerateRageSprites(DataGenContext& context)
{
    constexpr int32_t kWidth = 640, kHeight = 160;
    SpriteSource flash;
    flash.frameTime = 100;
    flash.offsetY = -kHeight / 2;
    const float scales[] = {0.55f, 0.8f, 1.0f, 1.0f, 0.9f, 0.7f};
    for (const float scale : scales) {
        SpriteFrameSource frame;
        frame.picture = Picture(kWidth, kHeight, 0);
        const float rx = kWidth / 2.0f * scale, ry = kHeight / 2.0f * scale;
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x) {
                const float dx = (x + 0.5f - kWidth / 2.0f) / rx, dy = (y + 0.5f - kHeight / 2.0f) / ry;
                const float r = dx * dx + dy * dy;
                if (r <= 0.12f)
                    frame.picture.Set(x, y, 0xffffffff);
                else if (r <= 0.4f)
                    frame.picture.Set(x, y, 0xffffd040);
                else if (r <= 1.0f)
                    frame.picture.Set(x, y, 0xffff5018);
            }
        flash.frames.push_back(frame);
    }
    context.AddPackEntry("Effect\\rageflash.Sprite", WriteSpriteFile(flash));

    const uint32_t tints[] = {0xff601010, 0xff603010, 0xff401050};
    for (int i = 0; i < 3; ++i) {
        SpriteSource background;
        SpriteFrameSource frame;
        frame.picture = Picture(256, 128, tints[i]);
        frame.picture.FrameRect(0, 0, 256, 128, 0xffe0c060);
        background.frames.push_back(frame);
        context.AddPackEntry("Effect\\rageBackground" + std::to_string(i) + ".sprite", WriteSpriteFile(background));
    }
}

void GenerateOpeningSet(DataGenContext& context)
{
    std::vector<NamedPicture> images;
    Picture star(40, 40, 0);
    star.FillCircle(20, 20, 18, 0xfff0e060);
    images.push_back({"Star", star});
    Picture banner(200, 40, 0xff402060);
    banner.FrameRect(0, 0, 200, 40, 0xfff0e060);
    images.push_back({"Banner", banner});
    AddImageSet(context, "Image\\Opening", images, 256);
}

// Seven-segment digits: segments a (top), b (top right), c (bottom right),
// d (bottom), e (bottom left), f (top left), g (middle) as bits 0 to 6. A
// one is a centred stem with a flag and a foot, so that alone in a number
// field it reads as a digit, not as a text cursor.
Picture Digit(int digit, int32_t width, int32_t height, int32_t stroke, uint32_t colour)
{
    static const uint8_t kSegments[10] = {0x3f, 0x06, 0x5b, 0x4f, 0x66, 0x6d, 0x7d, 0x07, 0x7f, 0x6f};
    const uint8_t on = kSegments[digit];
    const int32_t middle = (height - stroke) / 2;
    Picture p(width, height, 0);
    if (digit == 1) {
        const int32_t stem = (width - stroke) / 2;
        p.FillRect(stem, 0, stem + stroke, height, colour);
        p.FillRect(std::max(0, stem - stroke), 0, stem, stroke, colour);
        p.FillRect(std::max(0, stem - stroke), height - stroke, std::min(width, stem + 2 * stroke), height, colour);
        return p;
    }
    if (on & 0x01) p.FillRect(0, 0, width, stroke, colour);
    if (on & 0x02) p.FillRect(width - stroke, 0, width, middle + stroke, colour);
    if (on & 0x04) p.FillRect(width - stroke, middle, width, height, colour);
    if (on & 0x08) p.FillRect(0, height - stroke, width, height, colour);
    if (on & 0x10) p.FillRect(0, middle, stroke, height, colour);
    if (on & 0x20) p.FillRect(0, 0, stroke, middle + stroke, colour);
    if (on & 0x40) p.FillRect(0, middle, width, middle + stroke, colour);
    return p;
}

// The digit images of counters and levels: each family is a prefix followed
// by the digit's character, "SmallCyanNum7" and so on.
void GenerateNumberSet(DataGenContext& context)
{
    static const struct {
        const char* prefix;
        int32_t width, height, stroke;
        uint32_t colour;
    } kFamilies[] = {
        {"TinyLightBlueNum", 6, 9, 1, 0xff80c8ff},
        // The skill tree's levels, beside the icons on its parchment.
        {"TinyDarkBlueNum", 10, 15, 3, 0xff2050c0},
        {"SmallCyanNum", 8, 13, 2, 0xff40f0f0},
        // The score screen's white digits, tinted by their text styles.
        {"ScoreSmallNum", 10, 16, 2, 0xffffffff},
        {"ScoreNum", 16, 24, 3, 0xffffffff},
        {"ScoreBigNum", 24, 36, 5, 0xffffffff},
    };
    std::vector<NamedPicture> images;
    for (const auto& family : kFamilies)
        for (int digit = 0; digit < 10; ++digit)
            images.push_back({family.prefix + std::to_string(digit),
                              Digit(digit, family.width, family.height, family.stroke, family.colour)});
    // The score texts' other characters: "/" for counts, ":" for times,
    // "." and "%" for rates, "-" for negative numbers.
    for (const auto& family : kFamilies) {
        const std::string prefix = family.prefix;
        if (prefix.rfind("Score", 0) != 0) continue;
        const int32_t w = family.width, h = family.height, t = family.stroke;
        const uint32_t c = family.colour;
        Picture slash(w, h, 0), colon(t * 2, h, 0), dot(t * 2, h, 0), percent(w + t, h, 0), minus(w, h, 0);
        for (int32_t y = 0; y < h; ++y) {
            const int32_t x = (w - t) * (h - 1 - y) / std::max(1, h - 1);
            slash.FillRect(x, y, x + t, y + 1, c);
            const int32_t px = w * (h - 1 - y) / std::max(1, h - 1);
            percent.FillRect(px, y, px + t, y + 1, c);
        }
        colon.FillRect(0, h / 4, t * 2, h / 4 + t * 2, c);
        colon.FillRect(0, h * 3 / 4 - t, t * 2, h * 3 / 4 + t, c);
        dot.FillRect(0, h - t * 2, t * 2, h, c);
        percent.FillRect(0, 0, t * 2, t * 2, c);
        percent.FillRect(w + t - t * 2, h - t * 2, w + t, h, c);
        minus.FillRect(0, (h - t) / 2, w, (h + t) / 2, c);
        images.push_back({prefix + "/", slash});
        images.push_back({prefix + ":", colon});
        images.push_back({prefix + ".", dot});
        images.push_back({prefix + "%", percent});
        images.push_back({prefix + "-", minus});
    }
    // The level sign drawn left of the hero's level: an "L" as tall as the
    // small digits.
    Picture level(8, 13, 0);
    level.FillRect(0, 0, 2, 13, 0xff40f0f0);
    level.FillRect(0, 11, 8, 13, 0xff40f0f0);
    images.push_back({"SmallCyanLevelL", level});
    AddScreenEffectImages(images);
    AddImageSet(context, "Image\\Numbers", images, 256);
}

// The game-over screen's two pictures, each a one-frame sprite: the lost
// game's dark red picture with a big red emblem, and the finished game's
// dark blue score picture with a big gold emblem and the labels of its
// statistics beside the places where the screen draws their numbers
// (interface positions 900 to 903).
void GenerateGameOverPictures(DataGenContext& context)
{
    Picture lost(1024, 768);
    FillGradient(lost, 0x200808, 0x080000);
    lost.FillCircle(512, 330, 170, 0xffc02020);
    lost.FillCircle(512, 330, 130, 0xff300808);
    lost.FillRect(492, 230, 532, 430, 0xffc02020);
    lost.FillRect(412, 310, 612, 350, 0xffc02020);
    DrawLabel(lost, "GAME OVER", 512, 600, 64, 0xe04040);
    AddPictureSprite(context, "Image\\GameOver\\GameOver.Sprite", lost);

    Picture score(1024, 768);
    FillGradient(score, 0x102040, 0x040810);
    score.FillCircle(512, 140, 100, 0xfff0c040);
    score.FillCircle(512, 140, 70, 0xff102040);
    score.FillCircle(512, 140, 40, 0xfff0c040);
    DrawLabel(score, "THE END", 512, 262, 40, 0xf0d080);
    static const char* const kFirst[5] = {"Score", "Play time", "Level", "Enemies defeated", "Gold"};
    for (int i = 0; i < 5; ++i) {
        const int32_t top = 300 + i * 56;
        score.FrameRect(120, top + 2, 440, top + 52, 0xff304870);
        DrawLabel(score, kFirst[i], 215, top + 27, 20, 0xc0d0f0);
    }
    static const char* const kSecond[16] = {
        "Items found", "Items used", "Equipment", "Compositions", "Skills learned", "Souls", "Partners",
        "Missions", "Treasures", "Shops visited", "Maps", "Saves", "Hit rate", "Block rate", "Critical rate",
        "Kill rate"};
    for (int i = 0; i < 16; ++i) {
        const int32_t left = 500 + (i / 8) * 240, top = 296 + (i % 8) * 38;
        score.FrameRect(left, top + 2, left + 230, top + 36, 0xff283c60);
        DrawLabel(score, kSecond[i], left + 62, top + 19, 14, 0xa0b8e0);
    }
    AddPictureSprite(context, "Image\\GameOver\\GameScore.Sprite", score);
}

} // namespace

void GeneratePictures(DataGenContext& context)
{
    GenerateGameOverPictures(context);
    GenerateTitleSet(context);
    GeneratePublicSet(context);
    GenerateSignSprite(context);
    GenerateOpeningSet(context);
    GenerateNumberSet(context);
    GenerateInGameHudSet(context);
    GenerateRageSprites(context);
}
