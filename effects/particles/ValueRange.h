// A value a particle script may give as a range: a minimum and a maximum of
// a float, a 2- or 3-component vector or a colour. A plain number gives a
// range whose ends are equal.
//
// Pick draws component by component: equal ends give that end and draw no
// random number; otherwise min + r / 32767 * |max - min| with r the game's
// C-library random number (0..32767). The result thus lies from min to
// min + |max - min|, also when max is below min.
#pragma once
#include <OGRE/OgreColourValue.h>
#include <OGRE/OgreVector.h>

#include <cmath>

#include "platform/Random.h"

namespace Particles {

inline float PickComponent(float min, float max)
{
    if (min == max) return min;
    return min + static_cast<float>(Sys::Rand()) * (1.0f / 32767.0f) * std::fabs(max - min);
}

inline float PickBetween(float min, float max) { return PickComponent(min, max); }

inline Ogre::Vector2 PickBetween(const Ogre::Vector2& min, const Ogre::Vector2& max)
{
    const float x = PickComponent(min.x, max.x);
    const float y = PickComponent(min.y, max.y);
    return Ogre::Vector2(x, y);
}

inline Ogre::Vector3 PickBetween(const Ogre::Vector3& min, const Ogre::Vector3& max)
{
    const float x = PickComponent(min.x, max.x);
    const float y = PickComponent(min.y, max.y);
    const float z = PickComponent(min.z, max.z);
    return Ogre::Vector3(x, y, z);
}

inline Ogre::ColourValue PickBetween(const Ogre::ColourValue& min, const Ogre::ColourValue& max)
{
    const float r = PickComponent(min.r, max.r);
    const float g = PickComponent(min.g, max.g);
    const float b = PickComponent(min.b, max.b);
    const float a = PickComponent(min.a, max.a);
    return Ogre::ColourValue(r, g, b, a);
}

// Zero of each value type.
template <class T>
T ZeroValue();
template <>
inline float ZeroValue<float>() { return 0.0f; }
template <>
inline Ogre::Vector2 ZeroValue<Ogre::Vector2>() { return Ogre::Vector2(0.0f, 0.0f); }
template <>
inline Ogre::Vector3 ZeroValue<Ogre::Vector3>() { return Ogre::Vector3(0.0f, 0.0f, 0.0f); }
template <>
inline Ogre::ColourValue ZeroValue<Ogre::ColourValue>() { return Ogre::ColourValue(0.0f, 0.0f, 0.0f, 0.0f); }

} // namespace Particles

template <class T>
struct ValueRange {
    T min = Particles::ZeroValue<T>();
    T max = Particles::ZeroValue<T>();

    ValueRange() = default;
    ValueRange(const T& low, const T& high) : min(low), max(high) {}
    explicit ValueRange(const T& value) : min(value), max(value) {}

    T Pick() const { return Particles::PickBetween(min, max); }
};
