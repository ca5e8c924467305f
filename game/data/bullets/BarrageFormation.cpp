/*
 * Turns a barrage's numbers into points in space. BuildLineup reads spacings and directions
 * through ParseFormationNumbers and sets each bullet off from the shot offset; EmissionAim takes a
 * bullet's start point and works out the point it flies at. Nothing is kept between calls, though
 * the random emission draws on the shared generator. The lineups rely on normalisedCopy leaving a
 * zero vector alone: a missing direction stacks the bullets on the shot offset instead of dividing
 * by zero.
 */
#include "game/data/bullets/BarrageFormation.h"

#include <OGRE/OgreQuaternion.h>

#include <cmath>
#include <cstdlib>

#include "engine/math/GameMath.h"
#include "platform/Random.h"

std::vector<float> ParseFormationNumbers(const std::string& param, size_t count)
{
    std::vector<float> numbers(count, 0.0f);
    const char* p = param.c_str();
    // A field without a number keeps its 0 but still uses up its place: "5,,7" gives 5, 0, 7.
    for (size_t i = 0; i < count && *p; ++i) {
        char* end = nullptr;
        const double value = std::strtod(p, &end);
        // The bound lies below the largest float, about 3.4e38, so the narrowing cannot overflow.
        if (end != p && std::isfinite(value) && std::fabs(value) <= 3.0e38) numbers[i] = static_cast<float>(value);
        const char* comma = std::strchr(end != p ? end : p, ',');
        if (!comma) break;
        p = comma + 1;
    }
    return numbers;
}

bool BuildLineup(const BarrageData& barrage, int32_t count, std::vector<Ogre::Vector3>& out)
{
    out.clear();
    const Ogre::Vector3 shot(static_cast<float>(barrage.shotPosX), static_cast<float>(barrage.shotPosY),
                             barrage.shotHeight);
    // A count of zero or less leaves the lineup empty and still succeeds.
    if (count <= 1) {
        if (count == 1) out.push_back(shot);
        return true;
    }
    out.reserve(static_cast<size_t>(count));
    switch (barrage.Lineup()) {
    case kLineCluster: {
        const float s = ParseFormationNumbers(barrage.param, 1)[0];
        // A zero shot offset has no perpendicular: both spacings vanish.
        const Ogre::Vector3 u = shot.perpendicular().normalisedCopy();
        const Ogre::Vector3 w = shot.crossProduct(u).normalisedCopy();
        // i % 3 steps along u, (i / 3) % 3 along w, and i / 9 picks the layer: bullet 9 opens the
        // second layer at -2s on both axes, while bullets 4 and 13 both land on the shot offset.
        for (int32_t i = 0; i < count; ++i) {
            const float k = static_cast<float>(i / 9 + 1);
            out.push_back(shot + u * static_cast<float>(i % 3 - 1) * k * s +
                          w * static_cast<float>((i / 3) % 3 - 1) * k * s);
        }
        return true;
    }
    case kLineRow: {
        const std::vector<float> n = ParseFormationNumbers(barrage.param, 4);
        const Ogre::Vector3 d = Ogre::Vector3(n[1], n[2], n[3]).normalisedCopy() * n[0];
        out.push_back(shot);
        out.push_back(shot + d);
        // Each bullet continues from the one two places back, so i = 2, 3, 4 stand at shot - d,
        // shot + 2d, shot - 2d.
        for (int32_t i = 2; i < count; ++i) out.push_back(out[static_cast<size_t>(i - 2)] + (i % 2 ? d : -d));
        return true;
    }
    case kLineArrow: {
        const std::vector<float> n = ParseFormationNumbers(barrage.param, 7);
        const Ogre::Vector3 da = Ogre::Vector3(n[1], n[2], n[3]).normalisedCopy() * n[0];
        const Ogre::Vector3 db = Ogre::Vector3(n[4], n[5], n[6]).normalisedCopy() * n[0];
        out.push_back(shot);
        out.push_back(shot + da);
        // Odd bullets extend the da wing, even ones the db wing, from the tip at index 0.
        for (int32_t i = 2; i < count; ++i) out.push_back(out[static_cast<size_t>(i - 2)] + (i % 2 ? da : db));
        return true;
    }
    case kLineCircle: {
        const std::vector<float> n = ParseFormationNumbers(barrage.param, 4);
        const Ogre::Vector3 axis(n[1], n[2], n[3]);
        const Ogre::Vector3 p = axis.perpendicular().normalisedCopy() * n[0];
        for (int32_t k = 0; k < count; ++k) {
            // The axis goes in as it stands, not normalised.
            const Ogre::Quaternion turn(Ogre::Radian(kTwoPi * static_cast<float>(k) / static_cast<float>(count)), axis);
            out.push_back(shot + turn * p);
        }
        return true;
    }
    default:
        return false;
    }
}

Ogre::Vector3 EmissionAim(int32_t emission, const Ogre::Vector3& start, const Ogre::Vector3& shot,
                          const Ogre::Vector3& target)
{
    switch (emission) {
    case kEmitParallel:
        // Shifts the target by the bullet's own offset, so all flight paths keep the direction and
        // length of target - shot.
        return start + target - shot;
    case kEmitBurst:
        return shot + (start - shot).normalisedCopy() * (target - shot).length();
    case kEmitRadiate: {
        Ogre::Vector3 v = start - shot;
        // Flattened before normalising, so a raised start does not shorten the ground part of the
        // aim.
        v.z = 0.0f;
        v = v.normalisedCopy() * (target - shot).length();
        return Ogre::Vector3(shot.x + v.x, shot.y + v.y, target.z);
    }
    case kEmitRandom: {
        // In 64 bits: the product outgrows an int once the generator's range
        // is wider than the original platform's.
        const int64_t turns = (static_cast<int64_t>(Sys::Rand()) * 319) % 271;
        const float angle = static_cast<float>(turns) * 1.9f;
        const float r = static_cast<float>(RandomInt(71, 3071));
        return Ogre::Vector3(shot.x + std::sin(angle) * r, shot.y + std::cos(angle) * r, target.z);
    }
    default:
        return target;
    }
}
