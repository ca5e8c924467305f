// The sample game's HUD: its pictures (added to the "Image\InGameHud" set)
// and its sprites. A dark status panel with a red HP bar, a blue MP bar, a
// purple MOR column filling upwards and a gold gauge; hot-key backs; the
// rage and store-skill buttons and the "+" point buttons; the partner's HP
// bar; the cooldown shade, the experience strip, the rage fire and the combo
// milestone badges. Positions are the interface positions 200-234, 76 and
// 77 of the sample's table.
#include <string>
#include <vector>

#include "tools/datagen/DataGenContext.h"
#include "tools/datagen/ImageSetSheet.h"
#include "tools/datagen/PictureFileWriter.h"
#include "tools/datagen/PictureText.h"
#include "tools/datagen/TradeGen.h"

namespace {

Picture Bar(int32_t w, int32_t h, uint32_t top, uint32_t bottom)
{
    Picture p(w, h, bottom);
    p.FillRect(0, 0, w, h / 2, top);
    return p;
}

Picture Face(int32_t w, int32_t h, uint32_t fill, const std::string& label, int32_t size, uint32_t frame)
{
    Picture p(w, h, fill);
    p.FrameRect(0, 0, w, h, frame);
    DrawLabel(p, label, w / 2, h / 2, size, 0xffffff);
    return p;
}

void AddSprite(DataGenContext& context, const std::string& name, int32_t frameTime, std::vector<Picture> frames,
               int32_t offsetX = 0, int32_t offsetY = 0)
{
    SpriteSource sprite;
    sprite.frameTime = frameTime;
    sprite.offsetX = offsetX;
    sprite.offsetY = offsetY;
    for (Picture& picture : frames) {
        SpriteFrameSource frame;
        frame.picture = std::move(picture);
        sprite.frames.push_back(std::move(frame));
    }
    context.AddPackEntry(name, WriteSpriteFile(sprite));
}

} // namespace

void AddHudPictures(std::vector<NamedPicture>& images)
{
    // The panel: bar troughs where the bars go.
    Picture panel(360, 124, 0xe0182028);
    panel.FrameRect(0, 0, 360, 124, 0xffc0a060);
    panel.FillRect(72, 8, 280, 22, 0xff301010);
    panel.FillRect(72, 26, 280, 40, 0xff101830);
    panel.FillRect(72, 44, 280, 52, 0xff282010);
    panel.FillRect(52, 8, 64, 88, 0xff201028);
    panel.FillRect(72, 100, 280, 106, 0xff202020);
    images.push_back({"MainRoleStatus", panel});
    Picture bottom(300, 48, 0xd0182028);
    bottom.FrameRect(0, 0, 300, 48, 0xffc0a060);
    images.push_back({"BottomHotKeys", bottom, 0, -48});
    Picture back(28, 28, 0xff303840);
    back.FrameRect(0, 0, 28, 28, 0xff707880);
    images.push_back({"HotKeyBack", back});
    Picture lock(16, 16, 0xa0000000);
    lock.FillRect(4, 7, 12, 14, 0xffd0b040);
    lock.FrameRect(5, 2, 11, 8, 0xffd0b040);
    images.push_back({"PublicLockIcon", lock});

    // Each bar as large as its place: the HUD clips it to the share shown.
    images.push_back({"NewHPBar", Bar(208, 14, 0xffff6060, 0xffd01818)});
    images.push_back({"NewMPBar", Bar(208, 14, 0xff6090ff, 0xff1840d0)});
    images.push_back({"NewMORBar", Bar(12, 80, 0xffc060ff, 0xff8020c0)});
    images.push_back({"NewExpBar", Bar(208, 8, 0xff807040, 0xff605020)});
    images.push_back({"StoreSkillBar", Bar(208, 8, 0xffffc040, 0xffe08000)});

    images.push_back({"RageBtn", Face(64, 40, 0xff505050, "Rage", 14, 0xff909090)});
    images.push_back({"RageBtnActive", Face(64, 40, 0xffc02010, "Rage", 14, 0xffffd040)});
    images.push_back({"RageBtnHover", Face(64, 40, 0xffe04020, "Rage", 14, 0xffffe080)});
    images.push_back({"RageBtnDown", Face(64, 40, 0xff801008, "Rage", 14, 0xffffd040)});
    images.push_back({"StoreSkillBtn", Face(64, 32, 0xffe08000, "Charge", 12, 0xffffe080)});
    images.push_back({"StoreSkillBtnHover", Face(64, 32, 0xffffa020, "Charge", 12, 0xffffe080)});
    images.push_back({"StoreSkillBtnDown", Face(64, 32, 0xff604020, "Charge", 12, 0xffa08060)});
    images.push_back({"AddSkillPointBtn", Face(30, 30, 0xff20a040, "+", 20, 0xffe0ffe0)});
    images.push_back({"AddSkillPointBtnHover", Face(30, 30, 0xff40d060, "+", 20, 0xffffffff)});
    images.push_back({"AddSkillPointBtnDown", Face(30, 30, 0xff106020, "+", 20, 0xffe0ffe0)});

    Picture partnerBack(104, 12, 0xff201010);
    partnerBack.FrameRect(0, 0, 104, 12, 0xffc0a060);
    images.push_back({"PartnerHPBarBack", partnerBack});
    images.push_back({"PartnerHPBar", Bar(100, 8, 0xffff8060, 0xffd03010)});
}

// The icons of items and skills ("IconImageSet", registry key "IconFile"):
// "image<id>", 32 x 32. Equipment steel-grey with a letter, potions round
// flasks in their colour, materials brown stones, quest items parchment,
// skills a gold ring with the skill's number, equipment skills a blue
// shield with a letter.
void GenerateIcons(DataGenContext& context)
{
    std::vector<NamedPicture> icons;
    auto add = [&](int32_t id, Picture p) { icons.push_back({"image" + std::to_string(id), std::move(p)}); };
    static const char* const kEquipLetters[] = {"S", "A", "R", "B", "C"};
    for (int32_t i = 0; i < 5; ++i) add(11 + i, Face(32, 32, 0xff607080, kEquipLetters[i], 18, 0xffd0d8e0));
    static const uint32_t kPotions[] = {0xffe02020, 0xff2050f0, 0xfff09020};
    for (int32_t i = 0; i < 3; ++i) {
        Picture flask(32, 32, 0xff202020);
        flask.FillRect(13, 3, 19, 12, 0xffc0c0c0);
        flask.FillCircle(16, 20, 10, kPotions[i]);
        add(21 + i, flask);
    }
    for (int32_t i = 0; i < 2; ++i) {
        Picture stone(32, 32, 0xff202020);
        stone.FillCircle(16, 17, 11, i == 0 ? 0xff806040 : 0xfff0f0e0);
        add(31 + i, stone);
    }
    for (int32_t i = 0; i < 2; ++i) add(41 + i, Face(32, 32, 0xffe0d0a0, "Q", 18, 0xff806030));
    // Equipment skills: a blue shield with the book's letter.
    static const char* const kBookLetters[] = {"K", "H"};
    for (int32_t i = 0; i < 2; ++i) {
        Picture shield(32, 32, 0xff102040);
        shield.FillCircle(16, 16, 14, 0xff3070d0);
        DrawLabel(shield, kBookLetters[i], 16, 16, 16, 0xffffff);
        add(51 + i, shield);
    }
    for (int32_t i = 0; i < 10; ++i) {
        Picture ring(32, 32, 0xff302050);
        ring.FillCircle(16, 16, 14, 0xfff0c040);
        ring.FillCircle(16, 16, 10, 0xff302050);
        DrawLabel(ring, std::to_string(i + 1), 16, 16, 14, 0xffffff);
        add(101 + i, ring);
    }
    AddTradeIcons(icons);
    AddImageSet(context, "Image\\Icon", icons, 256);
}

void GenerateHudSprites(DataGenContext& context)
{
    GenerateIcons(context);
    // The cooldown shade: a dark cover that shrinks from the top.
    std::vector<Picture> cooldown;
    for (int32_t i = 0; i < 16; ++i) {
        Picture p(32, 32, 0);
        p.FillRect(0, i * 2, 32, 32, 0xc0000000);
        cooldown.push_back(p);
    }
    AddSprite(context, "Effect\\cooldown.Sprite", 100, cooldown);

    // The experience strip: one frame per twentieth of the way to the next level.
    std::vector<Picture> exp;
    for (int32_t i = 0; i <= 20; ++i) {
        Picture p(208, 6, 0);
        p.FillRect(0, 0, 208 * i / 20, 6, 0xfff0e040);
        exp.push_back(p);
    }
    AddSprite(context, "Effect\\Exp.Sprite", 100, exp);

    std::vector<Picture> fire;
    for (int32_t i = 0; i < 4; ++i) {
        Picture p(64, 40, 0);
        for (int32_t f = 0; f < 5; ++f) p.FillCircle(8 + f * 12, 30 - ((f + i) % 3) * 4, 6, 0xc0ff8020);
        fire.push_back(p);
    }
    AddSprite(context, "Effect\\MORfire.Sprite", 120, fire, 0, -12);

    for (int32_t milestone : {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 300}) {
        std::vector<Picture> badge;
        for (uint32_t colour : {0xffffd040u, 0xffff8020u}) {
            Picture p(120, 48, 0);
            p.FillRect(0, 0, 120, 48, 0xc0301008);
            p.FrameRect(0, 0, 120, 48, colour);
            DrawLabel(p, std::to_string(milestone) + " Hits", 60, 24, 20, colour & 0xffffff);
            badge.push_back(p);
        }
        AddSprite(context, "Effect\\combo" + std::to_string(milestone) + ".sprite", 200, badge);
    }
}
