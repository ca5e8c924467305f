// The sample game's role-state sprites: one small pulsing badge per state,
// "Image\RoleState\RoleState<n>.Sprite" for n = 0 to 23. Each state has its
// own hue (15 degrees apart) and a mark telling neighbouring hues apart:
// 1 to 4 white dots in a row, by n / 6. And the block sprite a frozen role
// shows, "Effect\BlockEff.Sprite": a steel-blue ring round the role that
// closes in over its 35 frames (a freeze spreads them over its length).
#include <algorithm>
#include <cstdint>
#include <string>

#include "tools/datagen/DataGenContext.h"
#include "tools/datagen/PictureFileWriter.h"

namespace {

constexpr int kRoleStateCount = 24;
constexpr int32_t kSize = 16;

// Full saturation and value; hue in degrees 0-359.
uint32_t Hue(int degrees)
{
    const int sector = degrees / 60;
    const int rise = (degrees % 60) * 255 / 60;
    const int fall = 255 - rise;
    int r = 0, g = 0, b = 0;
    switch (sector) {
    case 0: r = 255, g = rise; break;
    case 1: r = fall, g = 255; break;
    case 2: g = 255, b = rise; break;
    case 3: g = fall, b = 255; break;
    case 4: r = rise, b = 255; break;
    default: r = 255, b = fall; break;
    }
    return 0xff000000u | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b);
}

Picture Badge(int state, int32_t radius)
{
    Picture p(kSize, kSize, 0);
    p.FillCircle(kSize / 2, kSize / 2, radius, Hue(state * 15));
    const int dots = state / 6 + 1;
    const int32_t left = kSize / 2 - (dots * 3 - 1) / 2;
    for (int i = 0; i < dots; ++i) p.FillRect(left + i * 3, 7, left + i * 3 + 2, 9, 0xffffffff);
    return p;
}

} // namespace

void GenerateRoleStateSprites(DataGenContext& context)
{
    for (int state = 0; state < kRoleStateCount; ++state) {
        SpriteSource sprite;
        sprite.frameTime = 150;
        // A role's badge is drawn left of its head point by the badge's
        // width + 5 and above it by its height + 20: this offset brings it
        // centred over the head, just above it.
        sprite.offsetX = kSize / 2 + 5;
        sprite.offsetY = 15;
        for (int32_t radius : {7, 6}) {
            SpriteFrameSource frame;
            frame.picture = Badge(state, radius);
            sprite.frames.push_back(frame);
        }
        context.AddPackEntry("Image\\RoleState\\RoleState" + std::to_string(state) + ".Sprite",
                             WriteSpriteFile(sprite));
    }

    SpriteSource block;
    block.frameTime = 30;
    for (int32_t frame = 0; frame < 35; ++frame) {
        SpriteFrameSource source;
        source.picture = Picture(150, 150, 0);
        const int32_t radius = 70 - frame;
        source.picture.FillCircle(75, 75, radius, 0xe060a0ff);
        source.picture.FillCircle(75, 75, std::max(0, radius - 6), 0x40a0c8ff);
        block.frames.push_back(source);
    }
    context.AddPackEntry("Effect\\BlockEff.Sprite", WriteSpriteFile(block));
}
