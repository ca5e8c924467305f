// The records of the 2-D effect manager: a resource of the resource table,
// an element of the effect table (which is also the running element, a copy
// with its run-time fields filled), the two transitions (scene colour and
// wide-screen bars), and the rows of images that show numbers with the
// floating texts over the game.
//
// Times are milliseconds on the element's clock (the game clock unless the
// table says the real one).
#pragma once
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/IntGeometry.h"
#include "engine/math/Mover2D.h"

class CSpriteAnim;
struct ImageRecord;
namespace VyLib {
class CVyMultiEffect;
}

// Positions and sizes beyond this many pixels are held there: a float
// counts whole pixels only so far, and no map or screen comes near it.
constexpr int32_t kEffect2DFarthestPixel = 1 << 24;

// A drawing coordinate as a whole pixel, far-off values held (NaN: 0).
inline int32_t Effect2DPixel(float value)
{
    if (!(value == value)) return 0;
    const float limit = static_cast<float>(kEffect2DFarthestPixel);
    return static_cast<int32_t>(std::clamp(value, -limit, limit));
}

// p + d, held within the farthest pixel on each axis.
inline VyLib::IntPos Effect2DShift(const VyLib::IntPos& p, const VyLib::IntPos& d)
{
    auto axis = [](int64_t v) {
        return static_cast<int32_t>(std::clamp<int64_t>(v, -kEffect2DFarthestPixel, kEffect2DFarthestPixel));
    };
    return VyLib::IntPos(axis(static_cast<int64_t>(p.x) + d.x), axis(static_cast<int64_t>(p.y) + d.y));
}

// Resource kinds: 0 sprite file, 1 3-D effect file, 2 numbered image
// sequence ("base[N": base0 .. base<N-1>), 3 single image name.
struct Effect2DResource {
    std::string name;
    int8_t kind = 0;
};

// Element states.
enum Effect2DState : int8_t {
    kEffectWaiting = 0,   // before its start time
    kEffectRunning = 1,
    kEffectEnding = 2,
    kEffectDone = 3,
};

struct Effect2DElement {
    static constexpr int kParamCount = 8;
    static constexpr int kWorkCount = 5;

    int32_t eventId = -1;
    int32_t kind = 0;
    int32_t resourceId = -1;
    int32_t p[kParamCount] = {};
    VyLib::IntPos start;
    VyLib::IntPos end;
    int32_t duration = 0;
    VyLib::IntPos anchor;
    uint32_t startTime = 0;
    std::shared_ptr<CSpriteAnim> sprite;
    std::shared_ptr<VyLib::CVyMultiEffect> effect;
    // Working values of some kinds: the push angle (kind 8), the turn angle
    // and speed factor (kind 18), scale starts and per-ms steps (numbers).
    float work[kWorkCount] = {};
    double rotation = 0.0;   // degrees; 0 draws unturned
    CMover2D mover;
    bool loop = false;
    int32_t loopTime = 0;
    int8_t state = kEffectWaiting;
    int32_t delay = 0;
    bool gameTime = true;
    float height = 0.0f;   // kinds 5 and 6: lift of the 3-D effect
};

// A transition of one or more channels from an origin to a target over
// [startTime, endTime] of the game clock.
struct Effect2DTransition {
    uint32_t startTime = 0;
    uint32_t endTime = 0;
    uint32_t elapsed = 0;
    bool active = false;
    std::vector<float> target;
    std::vector<float> origin;
    std::vector<float> current;

    explicit Effect2DTransition(size_t channels = 0) : target(channels), origin(channels), current(channels) {}
    // current = origin + (target - origin) x elapsed / (end - start); t is
    // 1 for a transition of no length and is not clamped.
    void Step(uint32_t now);
    uint32_t GetDuration() const { return endTime - startTime; }
};

// One image of a number row.
struct NumberImage {
    const ImageRecord* image = nullptr;
    int32_t xOffset = 0;   // the image's left edge in the row
    uint32_t colour = 0xffffffff;
    float offsetX = 0.0f, offsetY = 0.0f;
    float scaleAnchorX = 0.0f, scaleAnchorY = 0.0f;
    float scaleX = 1.0f, scaleY = 1.0f;
    float clipAnchorX = 0.0f, clipAnchorY = 0.0f;
    float clipX = 1.0f, clipY = 1.0f;

    // What every image goes back to each frame before the animations apply.
    void Reset();
};

struct NumberGroup {
    std::vector<NumberImage> images;
    bool gameTime = true;
    bool mapAnchored = false;
    int32_t attached = 0;   // running animations; the group goes at 0
    int32_t alignment = 0;
    int32_t width = 0;
    int32_t height = 0;
    VyLib::IntPos anchor;
};

struct FloatingText {
    uint32_t startTime = 0;   // real clock
    std::string text;
    VyLib::IntPos position;
    int32_t duration = 0;
    bool mapAnchored = false;
};
