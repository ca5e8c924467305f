// The sample game's in-game interface pictures: the image set of the
// running game's windows ("Image\InGameGUI", registry key "InGameGUIFile")
// with the main-menu bar and its buttons, the page frame's close button and
// page titles, the system menu's buttons and its confirmation box, the
// mission window and notices (MissionGen.cpp); the
// hero's portrait ("Image\RoleFace\MainRole0", key "RolePortraitFile") and
// the main-menu button's blinking ring ("Effect\MainMenuBtnBlink.Sprite").
// The set loaded at start-up for the save/load window ("Image\SaveLoadUI",
// key "SaveLoadUI_imageData", SaveLoadGen.cpp) takes the question buttons
// and the scroll bar, which the title shows too.
// Flat faces with a drawn label, readable at a glance.
#include <string>
#include <vector>

#include "tools/datagen/BelongingsGen.h"
#include "tools/datagen/DataGenContext.h"
#include "tools/datagen/ImageSetSheet.h"
#include "tools/datagen/MissionGen.h"
#include "tools/datagen/PagesGen.h"
#include "tools/datagen/PictureFileWriter.h"
#include "tools/datagen/PictureText.h"
#include "tools/datagen/SaveLoadGen.h"
#include "tools/datagen/SkillWindowGen.h"
#include "tools/datagen/TradeGen.h"

namespace {

// Lighter (hover) or darker (down) than the face colour, per channel.
uint32_t Shade(uint32_t rgb, int32_t percent)
{
    uint32_t out = 0xff000000;
    for (int shift = 0; shift < 24; shift += 8) {
        int32_t c = static_cast<int32_t>((rgb >> shift) & 0xff) * percent / 100;
        out |= static_cast<uint32_t>(c > 255 ? 255 : c) << shift;
    }
    return out;
}

// A flat labelled button face; state 0 normal, 1 hover, 2 down, 3 disabled.
Picture Face(int32_t w, int32_t h, uint32_t rgb, const std::string& label, int32_t textSize, int state)
{
    static const int32_t kPercent[4] = {100, 135, 65, 100};
    const uint32_t face = state == 3 ? 0xff707070 : Shade(rgb, kPercent[state]);
    Picture p(w, h, face);
    p.FrameRect(0, 0, w, h, state == 2 ? 0xff000000 : 0xfff0f0f0);
    if (state == 2) p.FrameRect(1, 1, w - 1, h - 1, 0xfff0d060);
    DrawLabel(p, label, w / 2, h / 2, textSize, state == 3 ? 0xb0b0b0 : 0xffffff);
    return p;
}

void AddButton(std::vector<NamedPicture>& images, const std::string& stem, int32_t w, int32_t h, uint32_t rgb,
               const std::string& label, int32_t textSize, const char* disabledName)
{
    images.push_back({stem, Face(w, h, rgb, label, textSize, 0)});
    images.push_back({stem + "Hover", Face(w, h, rgb, label, textSize, 1)});
    images.push_back({stem + "Down", Face(w, h, rgb, label, textSize, 2)});
    if (disabledName) images.push_back({disabledName, Face(w, h, rgb, label, textSize, 3)});
}

void AddMainMenu(std::vector<NamedPicture>& images)
{
    // The bar under the buttons, drawn with its right-bottom corner at the
    // screen's (the offset places it): as wide as interface position 70's
    // x plus six button steps (71), as tall as 70's y.
    Picture frame(336, 56, 0xe0181410);
    frame.FrameRect(0, 0, 336, 56, 0xffc09040);
    images.push_back({"MainMenuFrame", frame, -336, -56});
    static const struct {
        uint32_t rgb;
        const char* label;
    } kButtons[7] = {{0x606060, "Sys"},  {0xa08020, "Quest"}, {0x2080a0, "Pet"},  {0x6040b0, "Skill"},
                     {0x208060, "Soul"}, {0xa05020, "Item"},  {0x3050a0, "Equip"}};
    for (int i = 0; i < 7; ++i) {
        const std::string n = std::to_string(i);
        images.push_back({"MainBtn" + n, Face(44, 44, kButtons[i].rgb, kButtons[i].label, 11, 0)});
        images.push_back({"MainBtnHover" + n, Face(44, 44, kButtons[i].rgb, kButtons[i].label, 11, 1)});
        images.push_back({"MainBtnDown" + n, Face(44, 44, kButtons[i].rgb, kButtons[i].label, 11, 2)});
    }
}

void AddPageFrame(std::vector<NamedPicture>& images)
{
    AddButton(images, "ShopCloseBtn", 28, 28, 0xa02020, "X", 16, nullptr);
    static const char* const kTitles[7] = {"Equipment", "Items", "Souls", "Skills", "Partners", "Missions", "System"};
    for (int page = 1; page <= 7; ++page) {
        Picture word(400, 36, 0xff302418);
        word.FrameRect(0, 0, 400, 36, 0xfff0c060);
        DrawLabel(word, kTitles[page - 1], 200, 18, 22, 0xf0e0b0);
        images.push_back({"MainMenuStateWord" + std::to_string(page), word});
    }
}

void AddSystemMenu(std::vector<NamedPicture>& images)
{
    images.push_back({"ExitGameSysBtn", Face(200, 40, 0xa03030, "Exit game", 18, 0)});
    images.push_back({"ExitGameSysBtnHover", Face(200, 40, 0xa03030, "Exit game", 18, 1)});
    AddButton(images, "OptionSysBtn", 200, 40, 0xa06030, "Options", 18, "OptionSysBtnDiable");
    AddButton(images, "LoadSysBtn", 200, 40, 0x30a060, "Load", 18, "LoadSysBtnDiable");
    AddButton(images, "SaveSysBtn", 200, 40, 0x3060a0, "Save", 18, "SaveSysBtnDiable");
    AddButton(images, "CollectionSysBtn", 200, 40, 0x8040a0, "Collection", 18, "CollectionSysBtnDiable");

    // The exit question's board is whole: no button of the page it stands
    // over shows through it.
    Picture board(400, 200, 0xffe8dcc0);
    board.FrameRect(0, 0, 400, 200, 0xff805030);
    board.FrameRect(2, 2, 398, 198, 0xff805030);
    images.push_back({"PublicMessageWindowBoard", board});
}

// The question boxes' buttons, which the title's save/load window shows too.
void AddQuestionButtons(std::vector<NamedPicture>& images)
{
    AddButton(images, "GamePublicOKBtn", 100, 32, 0x408030, "Yes", 16, nullptr);
    AddButton(images, "GamePublicCancelBtn", 100, 32, 0x903020, "No", 16, nullptr);
}

// The collection window: tab buttons, arrows, its boards and the three
// pieces of the frame around the name title in use. Placed by interface
// positions 620-640 (UIPosition.txt). The boards are whole: neither the map
// nor the title's picture shows through the names on them.
void AddCollectionWindow(DataGenContext& context)
{
    std::vector<NamedPicture> images;
    AddButton(images, "MonsterPicBtn", 160, 40, 0x2f7a4a, "Monsters", 18, nullptr);
    AddButton(images, "NameTitleBtn", 160, 40, 0x7a5a2f, "Titles", 18, nullptr);
    AddButton(images, "CollectionCloseBtn", 32, 32, 0xa02020, "X", 16, nullptr);
    images.push_back({"CollectionLeftArrow", Face(40, 32, 0x406080, "<", 18, 0)});
    images.push_back({"CollectionRightArrow", Face(40, 32, 0x406080, ">", 18, 0)});
    images.push_back({"CollectionUpArrow", Face(40, 32, 0x406080, "^", 18, 0)});
    images.push_back({"CollectionUpArrowHover", Face(40, 32, 0x406080, "^", 18, 1)});
    images.push_back({"CollectionDownArrow", Face(40, 32, 0x406080, "v", 18, 0)});
    images.push_back({"CollectionDownArrowHover", Face(40, 32, 0x406080, "v", 18, 1)});
    const auto board = [](int32_t w, int32_t h, uint32_t fill) {
        Picture p(w, h, fill);
        p.FrameRect(0, 0, w, h, 0xfff0c060);
        p.FrameRect(3, 3, w - 3, h - 3, 0xff805030);
        return p;
    };
    images.push_back({"MonsterPicListBoard", board(240, 600, 0xff182018)});
    images.push_back({"MonsterPicBackBoard", board(560, 600, 0xff101828)});
    images.push_back({"NameTitleBackBorad", board(820, 600, 0xff201810)});
    for (int piece = 0; piece < 3; ++piece) {
        Picture p(8, 30, 0x60f0c060);
        p.FillRect(0, 0, 8, 2, 0xfff0c060);
        p.FillRect(0, 28, 8, 30, 0xfff0c060);
        if (piece == 0) p.FillRect(0, 0, 2, 30, 0xfff0c060);
        if (piece == 2) p.FillRect(6, 0, 8, 30, 0xfff0c060);
        images.push_back({"NameTitleUsing" + std::to_string(piece), p});
    }
    AddImageSet(context, "Image\\CollectWnd", images, 1024);
}

void AddPortrait(DataGenContext& context)
{
    // The hero in a blue coat against a dusk plate.
    Picture portrait(160, 200, 0xff203048);
    portrait.FrameRect(0, 0, 160, 200, 0xfff0c060);
    portrait.FillCircle(80, 70, 36, 0xfff0c8a0);
    portrait.FillRect(30, 112, 130, 200, 0xff3050a0);
    portrait.FillRect(70, 112, 90, 200, 0xffd0d0d0);
    AddImageSet(context, "Image\\RoleFace\\MainRole0", {{"image1", portrait}}, 160);
}

void AddBlinkSprite(DataGenContext& context)
{
    SpriteSource sprite;
    sprite.frameTime = 250;
    sprite.offsetX = -24;
    sprite.offsetY = -24;
    for (uint32_t colour : {0xfff0e060u, 0x60f0e060u}) {
        SpriteFrameSource frame;
        frame.picture = Picture(48, 48, 0);
        frame.picture.FillCircle(24, 24, 23, colour);
        frame.picture.FillCircle(24, 24, 19, 0);
        sprite.frames.push_back(frame);
    }
    context.AddPackEntry("Effect\\MainMenuBtnBlink.Sprite", WriteSpriteFile(sprite));
}

} // namespace

void GenerateInGameGui(DataGenContext& context)
{
    std::vector<NamedPicture> images;
    AddMainMenu(images);
    AddPageFrame(images);
    AddSystemMenu(images);
    AddMissionPictures(images);
    AddTradePictures(images);
    AddBelongingsPictures(images);
    AddPagePictures(images);
    AddSkillWindowPictures(images);
    AddImageSet(context, "Image\\InGameGUI", images, 1024);
    // The set loaded at start-up for the title and the game alike: the
    // save/load window with the question buttons and scroll bar it shares.
    std::vector<NamedPicture> saveLoad;
    AddSaveLoadPictures(saveLoad);
    AddQuestionButtons(saveLoad);
    AddScrollBarPictures(saveLoad);
    AddImageSet(context, "Image\\SaveLoadUI", saveLoad, 1024);
    AddCollectionWindow(context);
    AddPortrait(context);
    GeneratePartnerPortraits(context);
    AddBlinkSprite(context);
    GenerateComposePictures(context);
}
