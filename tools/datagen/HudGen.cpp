// The sample game's HUD: its pictures (added to the "Image\InGameHud" set)
// and its sprites. A dark status panel with a red HP bar, a blue MP bar, a
// purple MOR column filling upwards and a gold gauge; hot-key backs; the
// rage and store-skill buttons and the "+" point buttons; the partner's HP
// bar and the partners' faces; the recipe star; the cooldown shade, the
// experience strip, the rage fire and the combo milestone badges. Positions are the interface positions 200-234, 76 and
// 77 of the sample's table.
#include <cstdlib>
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

// A partner's face for the HUD's partner head ("HeadImage" + role code):
// its robe, hair and skin colours, so that each partner is told at a glance.
struct PartnerFace {
    int32_t roleCode;
    uint32_t robe, hair, skin;
    const char* initial;
};
const PartnerFace kPartnerFaces[] = {
    {201, 0xff2e8b57, 0xff4a2a16, 0xfff2cca4, "H"},   // the healer: green robe, brown hair
};

Picture Portrait(const PartnerFace& face)
{
    constexpr int32_t size = 48;
    Picture p(size, size, 0xff1c2430);
    for (int32_t y = 0; y < size; ++y)   // a light from above
        p.FillRect(0, y, size, y + 1, 0xff000000 | ((0x1c + y / 2) << 16) | ((0x24 + y / 2) << 8) | (0x30 + y));
    p.FillCircle(24, 52, 22, face.robe);           // shoulders
    p.FillRect(20, 30, 28, 38, face.skin);         // neck
    p.FillCircle(24, 22, 12, face.skin);           // head
    p.FillCircle(24, 14, 11, face.hair);           // hair over the brow
    p.FillRect(13, 14, 35, 17, face.hair);
    p.FillCircle(24, 25, 10, face.skin);           // the face below the hair
    p.FillRect(19, 22, 22, 25, 0xff202020);        // eyes
    p.FillRect(26, 22, 29, 25, 0xff202020);
    p.FillRect(22, 30, 27, 31, 0xffa04040);        // mouth
    DrawLabel(p, face.initial, 41, 40, 10, 0xffffff);
    p.FrameRect(0, 0, size, size, 0xffc0a060);
    return p;
}

// A small gold star: the levels of a recipe on the information board.
Picture Star()
{
    Picture p(12, 12, 0);
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 12; ++x) {
            const int32_t dx = std::abs(2 * x - 11), dy = std::abs(2 * y - 11);
            // A diamond crossed by a plus: four points and a round heart.
            if (dx + dy <= 9 || (dx <= 2 && dy <= 11) || (dy <= 2 && dx <= 11))
                p.Set(x, y, dx + dy <= 4 ? 0xfffff0a0 : 0xffe0a020);
        }
    return p;
}

} // namespace

void AddHudPictures(std::vector<NamedPicture>& images)
{
    for (const PartnerFace& face : kPartnerFaces)
        images.push_back({"HeadImage" + std::to_string(face.roleCode), Portrait(face)});
    images.push_back({"TmpStarIcon", Star()});

    // The panel: bar troughs where the bars go.
    Picture panel(360, 124, 0xe0182028);
    panel.FrameRect(0, 0, 360, 124, 0xffc0a060);
    panel.FillRect(72, 8, 280, 22, 0xff301010);
    panel.FillRect(72, 26, 280, 40, 0xff101830);
    panel.FillRect(72, 44, 280, 52, 0xff282010);
    panel.FillRect(52, 8, 64, 88, 0xff201028);
    panel.FillRect(72, 100, 280, 106, 0xff202020);
    images.push_back({"MainRoleStatus", panel});
    Picture bottom(300, 44, 0xd0182028);
    bottom.FrameRect(0, 0, 300, 44, 0xffc0a060);
    images.push_back({"BottomHotKeys", bottom, 0, -44});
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
// shield with a letter, souls a glowing wisp, the skill tree's passives
// (111-113) each a picture of its own.
void GenerateIcons(DataGenContext& context)
{
    std::vector<NamedPicture> icons;
    auto add = [&](int32_t id, Picture p) { icons.push_back({"image" + std::to_string(id), std::move(p)}); };
    // Equipment: sword, armour, ring, boots, charm, knife.
    static const char* const kEquipLetters[] = {"S", "A", "R", "B", "C", "K"};
    for (int32_t i = 0; i < 6; ++i) add(11 + i, Face(32, 32, 0xff607080, kEquipLetters[i], 18, 0xffd0d8e0));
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
    // Story items: the elder's letter, and the wolves' grey pelt.
    add(41, Face(32, 32, 0xffe0d0a0, "Q", 18, 0xff806030));
    Picture pelt(32, 32, 0xff202020);
    pelt.FillRect(6, 8, 26, 26, 0xff909498);
    pelt.FillRect(2, 12, 30, 20, 0xff909498);
    pelt.FillRect(12, 14, 20, 20, 0xffd8d8d0);
    add(42, pelt);
    // Equipment skills: a blue shield with the book's letter.
    static const char* const kBookLetters[] = {"K", "H"};
    for (int32_t i = 0; i < 2; ++i) {
        Picture shield(32, 32, 0xff102040);
        shield.FillCircle(16, 16, 14, 0xff3070d0);
        DrawLabel(shield, kBookLetters[i], 16, 16, 16, 0xffffff);
        add(51 + i, shield);
    }
    // Souls: a glowing wisp, pale blue for the wolf's, violet for the bandit's.
    for (int32_t i = 0; i < 2; ++i) {
        Picture wisp(32, 32, 0xff101020);
        wisp.FillCircle(16, 18, 12, i == 0 ? 0xff80d0ff : 0xffc080ff);
        wisp.FillCircle(16, 18, 6, 0xffffffff);
        wisp.FillRect(14, 2, 18, 8, i == 0 ? 0xff80d0ff : 0xffc080ff);
        add(61 + i, wisp);
    }
    for (int32_t i = 0; i < 10; ++i) {
        Picture ring(32, 32, 0xff302050);
        ring.FillCircle(16, 16, 14, 0xfff0c040);
        ring.FillCircle(16, 16, 10, 0xff302050);
        DrawLabel(ring, std::to_string(i + 1), 16, 16, 14, 0xffffff);
        add(101 + i, ring);
    }
    // The skill tree's passives: a steel shield, a green boot, a violet eye.
    Picture shield(32, 32, 0xff202830);
    shield.FillRect(7, 4, 25, 18, 0xffa0b0c0);
    shield.FillCircle(16, 18, 9, 0xffa0b0c0);
    shield.FillRect(14, 6, 18, 24, 0xff506070);
    add(111, shield);
    Picture boot(32, 32, 0xff1c2818);
    boot.FillRect(10, 4, 19, 22, 0xff40c050);
    boot.FillRect(10, 18, 28, 27, 0xff40c050);
    add(112, boot);
    Picture eye(32, 32, 0xff241830);
    eye.FillCircle(16, 16, 12, 0xffd0a0ff);
    eye.FillCircle(16, 16, 6, 0xff6020a0);
    add(113, eye);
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
