// The skill pages' pictures, laid out for interface positions 372-378 and
// 430-474 (UIPosition.txt): a parchment tree of 480 by 460 with a tier
// line behind each column of 40 by 40 slots, a small green "+" beside a
// slot, a gold bar under it; a dark row of 460 by 130 for the skill sets
// with a "Sword" and a "Palm" tab. Readable at a glance: the unknown skill
// is a grey "?" plate, unlike any icon.
#include "tools/datagen/SkillWindowGen.h"

#include <string>

#include "tools/datagen/PictureText.h"

namespace {

Picture Plate(int32_t w, int32_t h, uint32_t fill, uint32_t frame, const std::string& label, int32_t size,
              uint32_t rgb)
{
    Picture p(w, h, fill);
    p.FrameRect(0, 0, w, h, frame);
    if (!label.empty()) DrawLabel(p, label, w / 2, h / 2, size, rgb);
    return p;
}

Picture TreeBack()
{
    Picture p(480, 460, 0xffe8dcb8);
    p.FrameRect(0, 0, 480, 460, 0xff805030);
    p.FrameRect(3, 3, 477, 457, 0xffb08050);
    DrawLabel(p, "Skill tree", 240, 30, 22, 0x5a3214);
    // A tier line behind each column of slots, and a plate under the points.
    for (int32_t tier = 0; tier < 4; ++tier) p.FillRect(58 + tier * 110, 60, 62 + tier * 110, 410, 0xffd0b890);
    p.FillRect(16, 414, 220, 446, 0xffe8d4a8);
    p.FrameRect(16, 414, 220, 446, 0xffb08050);
    return p;
}

Picture SetBack()
{
    Picture p(460, 130, 0xff202838);
    p.FrameRect(0, 0, 460, 130, 0xfff0c060);
    DrawLabel(p, "Skill sets", 270, 14, 14, 0xf0e0b0);
    for (int32_t cell = 0; cell < 6; ++cell) p.FrameRect(79 + cell * 60, 29, 141 + cell * 60, 91, 0xff506080);
    return p;
}

} // namespace

void AddSkillWindowPictures(std::vector<NamedPicture>& images)
{
    images.push_back({"SkillTreeWindowBack", TreeBack()});
    images.push_back({"SmallAddPointBtn", Plate(16, 16, 0xff20a040, 0xffe0ffe0, "+", 14, 0xffffff)});
    images.push_back({"SmallAddPointBtnHover", Plate(16, 16, 0xff40d060, 0xffffffff, "+", 14, 0xffffff)});
    images.push_back({"SmallAddPointBtnDown", Plate(16, 16, 0xff106020, 0xff000000, "+", 14, 0xe0ffe0)});
    // Drawn from its far corner (position 472), reaching back over the slot's width.
    images.push_back({"SkillExpBarBack", Plate(40, 10, 0xff302010, 0xff805030, "", 0, 0), -36, -4});
    images.push_back({"SkillExpBar", Plate(37, 5, 0xfff0c040, 0xfff0c040, "", 0, 0)});
    Picture frame(48, 48, 0);
    frame.FrameRect(0, 0, 48, 48, 0xfff0d040);
    frame.FrameRect(1, 1, 47, 47, 0xfff0d040);
    frame.FrameRect(2, 2, 46, 46, 0xffc08020);
    images.push_back({"TrueSkillFrame", frame});
    images.push_back({"PublicUnknownIcon", Plate(32, 32, 0xff505050, 0xff909090, "?", 22, 0xd0d0d0)});

    images.push_back({"SkillSetWindowBack", SetBack()});
    images.push_back({"SwordSkill", Plate(44, 34, 0xff405070, 0xffa0b0d0, "Sword", 11, 0xe0e8ff)});
    images.push_back({"SwordSkillDown", Plate(44, 34, 0xff6080c0, 0xfff0d060, "Sword", 11, 0xffffff)});
    images.push_back({"PalmSkill", Plate(44, 34, 0xff704040, 0xffd0a0a0, "Palm", 11, 0xffe8e0)});
    images.push_back({"PalmSkillDown", Plate(44, 34, 0xffc06060, 0xfff0d060, "Palm", 11, 0xffffff)});
    images.push_back({"SkillSetExpBar", Plate(52, 6, 0xff40c0f0, 0xff40c0f0, "", 0, 0)});
}
