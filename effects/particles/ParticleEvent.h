// The events of a particle sequence's timeline: each sets one property of a
// particle when the particle's event clock reaches the event's time, or
// fades it toward the next fade event of the same class.
//
// Apply: a plain event sets the field to a value picked from its range and
// stops the field's rate; an event with a next fade event then sets the
// rate so that the field reaches a value picked from that event's range at
// that event's time (the divisor is 1 when both times are equal). A fade
// event without a next fade event leaves the rate as it was. The event
// timer sets the particle's event clock and nothing else.
#pragma once
#include <OGRE/OgreColourValue.h>
#include <OGRE/OgreVector.h>

#include <cstdint>
#include <memory>
#include <string>

#include "effects/particles/Particle.h"
#include "effects/particles/ValueRange.h"

class ParticleTokenCursor;

class CParticleEvent {
public:
    virtual ~CParticleEvent() = default;
    virtual void OnSequenceStart() {}
    virtual void OnSequenceStop() {}
    virtual void Apply(CParticle& particle) = 0;
    virtual bool IsFadeAllowed() const { return true; }
    // Reads "word = value" at the cursor, which stands on the event word.
    virtual void Parse(ParticleTokenCursor& cursor) = 0;

    CParticleEvent* nextFadeEvent = nullptr;
    int32_t classCode = 17;
    ValueRange<float> timeRange;
    float actualTime = 0.0f;
    bool fade = false;

protected:
    explicit CParticleEvent(int32_t code) : classCode(code) {}
    // Checks that the word holds the keyword (else the message), steps over
    // it and over "=".
    static void ParseWordAndEquals(ParticleTokenCursor& cursor, const char* keyword, const char* message);
};

// The event word's class, by the first keyword the upper-cased word
// contains; null when none.
std::unique_ptr<CParticleEvent> CreateParticleEvent(const std::string& word);

// The value forms of a script; each reads at the cursor, leaves the cursor
// on the token after the value, or throws its message.
ValueRange<float> ReadNumberRange(ParticleTokenCursor& cursor);
ValueRange<Ogre::Vector2> ReadVector2Range(ParticleTokenCursor& cursor);
ValueRange<Ogre::Vector3> ReadVector3Range(ParticleTokenCursor& cursor);
ValueRange<Ogre::ColourValue> ReadColourRange(ParticleTokenCursor& cursor);
int32_t ReadBlendMode(ParticleTokenCursor& cursor);

// An event of value type T setting one particle field and its rate (Traits:
// kCode, kKeyword, kMessage, Read, Field, Rate).
template <class T, class Traits>
class CParticleEventOf : public CParticleEvent {
public:
    CParticleEventOf() : CParticleEvent(Traits::kCode) {}

    void Apply(CParticle& particle) override
    {
        T& field = Traits::Field(particle);
        T& rate = Traits::Rate(particle);
        if (!fade) {
            field = value.Pick();
            rate = Particles::ZeroValue<T>();
        }
        if (nextFadeEvent) {
            const auto* next = static_cast<const CParticleEventOf*>(nextFadeEvent);
            const T target = next->value.Pick();
            float span = next->actualTime - actualTime;
            if (span == 0.0f) span = 1.0f;
            rate = (target - field) / span;
        }
    }

    void Parse(ParticleTokenCursor& cursor) override
    {
        ParseWordAndEquals(cursor, Traits::kKeyword, Traits::kMessage);
        value = Traits::Read(cursor);
    }

    ValueRange<T> value;
};

// Per class: its code, keyword, parse message, value form, field and rate.
namespace ParticleEventTraits {
struct Size {
    static constexpr int32_t kCode = 0;
    static constexpr const char* kKeyword = "SIZE";
    static constexpr const char* kMessage = "Expecting Size!";
    static ValueRange<Ogre::Vector2> Read(ParticleTokenCursor& cursor) { return ReadVector2Range(cursor); }
    static Ogre::Vector2& Field(CParticle& p) { return p.size; }
    static Ogre::Vector2& Rate(CParticle& p) { return p.sizeRate; }
};
struct SizeX {
    static constexpr int32_t kCode = 1;
    static constexpr const char* kKeyword = "SIZEX";
    static constexpr const char* kMessage = "Expecting SizeX!";
    static ValueRange<float> Read(ParticleTokenCursor& cursor) { return ReadNumberRange(cursor); }
    static float& Field(CParticle& p) { return p.size.x; }
    static float& Rate(CParticle& p) { return p.sizeRate.x; }
};
struct SizeY {
    static constexpr int32_t kCode = 2;
    static constexpr const char* kKeyword = "SIZEY";
    static constexpr const char* kMessage = "Expecting SizeY!";
    static ValueRange<float> Read(ParticleTokenCursor& cursor) { return ReadNumberRange(cursor); }
    static float& Field(CParticle& p) { return p.size.y; }
    static float& Rate(CParticle& p) { return p.sizeRate.y; }
};
struct Tiling {
    static constexpr int32_t kCode = 3;
    static constexpr const char* kKeyword = "TILING";
    static constexpr const char* kMessage = "Expecting Tiling!";
    static ValueRange<Ogre::Vector2> Read(ParticleTokenCursor& cursor) { return ReadVector2Range(cursor); }
    static Ogre::Vector2& Field(CParticle& p) { return p.tiling; }
    static Ogre::Vector2& Rate(CParticle& p) { return p.tilingRate; }
};
struct TilingU {
    static constexpr int32_t kCode = 4;
    static constexpr const char* kKeyword = "TILINGU";
    static constexpr const char* kMessage = "Expecting TilingU!";
    static ValueRange<float> Read(ParticleTokenCursor& cursor) { return ReadNumberRange(cursor); }
    static float& Field(CParticle& p) { return p.tiling.x; }
    static float& Rate(CParticle& p) { return p.tilingRate.x; }
};
struct TilingV {
    static constexpr int32_t kCode = 5;
    static constexpr const char* kKeyword = "TILINGV";
    static constexpr const char* kMessage = "Expecting TilingV!";
    static ValueRange<float> Read(ParticleTokenCursor& cursor) { return ReadNumberRange(cursor); }
    static float& Field(CParticle& p) { return p.tiling.y; }
    static float& Rate(CParticle& p) { return p.tilingRate.y; }
};
struct Color {
    static constexpr int32_t kCode = 6;
    static constexpr const char* kKeyword = "COLOR";
    static constexpr const char* kMessage = "Expecting Color!";
    static ValueRange<Ogre::ColourValue> Read(ParticleTokenCursor& cursor) { return ReadColourRange(cursor); }
    static Ogre::ColourValue& Field(CParticle& p) { return p.colour; }
    static Ogre::ColourValue& Rate(CParticle& p) { return p.colourRate; }
};
struct RedColor {
    static constexpr int32_t kCode = 7;
    static constexpr const char* kKeyword = "REDCOLOR";
    static constexpr const char* kMessage = "Expecting RedColor!";
    static ValueRange<float> Read(ParticleTokenCursor& cursor) { return ReadNumberRange(cursor); }
    static float& Field(CParticle& p) { return p.colour.r; }
    static float& Rate(CParticle& p) { return p.colourRate.r; }
};
struct GreenColor {
    static constexpr int32_t kCode = 8;
    static constexpr const char* kKeyword = "GREENCOLOR";
    static constexpr const char* kMessage = "Expecting GreenColor!";
    static ValueRange<float> Read(ParticleTokenCursor& cursor) { return ReadNumberRange(cursor); }
    static float& Field(CParticle& p) { return p.colour.g; }
    static float& Rate(CParticle& p) { return p.colourRate.g; }
};
struct BlueColor {
    static constexpr int32_t kCode = 9;
    static constexpr const char* kKeyword = "BLUECOLOR";
    static constexpr const char* kMessage = "Expecting BlueColor!";
    static ValueRange<float> Read(ParticleTokenCursor& cursor) { return ReadNumberRange(cursor); }
    static float& Field(CParticle& p) { return p.colour.b; }
    static float& Rate(CParticle& p) { return p.colourRate.b; }
};
struct AlphaColor {
    static constexpr int32_t kCode = 10;
    static constexpr const char* kKeyword = "ALPHACOLOR";
    static constexpr const char* kMessage = "Expecting AlphaColor!";
    static ValueRange<float> Read(ParticleTokenCursor& cursor) { return ReadNumberRange(cursor); }
    static float& Field(CParticle& p) { return p.colour.a; }
    static float& Rate(CParticle& p) { return p.colourRate.a; }
};
struct Velocity {
    static constexpr int32_t kCode = 11;
    static constexpr const char* kKeyword = "VELOCITY";
    static constexpr const char* kMessage = "Expecting Velocity!";
    static ValueRange<Ogre::Vector3> Read(ParticleTokenCursor& cursor) { return ReadVector3Range(cursor); }
    static Ogre::Vector3& Field(CParticle& p) { return p.velocity; }
    static Ogre::Vector3& Rate(CParticle& p) { return p.velocityRate; }
};
struct VelocityX {
    static constexpr int32_t kCode = 12;
    static constexpr const char* kKeyword = "VELOCITYX";
    static constexpr const char* kMessage = "Expecting VelocityX!";
    static ValueRange<float> Read(ParticleTokenCursor& cursor) { return ReadNumberRange(cursor); }
    static float& Field(CParticle& p) { return p.velocity.x; }
    static float& Rate(CParticle& p) { return p.velocityRate.x; }
};
struct VelocityY {
    static constexpr int32_t kCode = 13;
    static constexpr const char* kKeyword = "VELOCITYY";
    static constexpr const char* kMessage = "Expecting VelocityY!";
    static ValueRange<float> Read(ParticleTokenCursor& cursor) { return ReadNumberRange(cursor); }
    static float& Field(CParticle& p) { return p.velocity.y; }
    static float& Rate(CParticle& p) { return p.velocityRate.y; }
};
struct VelocityZ {
    static constexpr int32_t kCode = 14;
    static constexpr const char* kKeyword = "VELOCITYZ";
    static constexpr const char* kMessage = "Expecting VelocityZ!";
    static ValueRange<float> Read(ParticleTokenCursor& cursor) { return ReadNumberRange(cursor); }
    static float& Field(CParticle& p) { return p.velocity.z; }
    static float& Rate(CParticle& p) { return p.velocityRate.z; }
};
struct Rotate {
    static constexpr int32_t kCode = 16;
    static constexpr const char* kKeyword = "ROTATE";
    static constexpr const char* kMessage = "Expecting Rotate!";
    static ValueRange<float> Read(ParticleTokenCursor& cursor) { return ReadNumberRange(cursor); }
    static float& Field(CParticle& p) { return p.rotation; }
    static float& Rate(CParticle& p) { return p.rotationRate; }
};
} // namespace ParticleEventTraits

class CParticleEvent_Size : public CParticleEventOf<Ogre::Vector2, ParticleEventTraits::Size> {};
class CParticleEvent_SizeX : public CParticleEventOf<float, ParticleEventTraits::SizeX> {};
class CParticleEvent_SizeY : public CParticleEventOf<float, ParticleEventTraits::SizeY> {};
class CParticleEvent_Tiling : public CParticleEventOf<Ogre::Vector2, ParticleEventTraits::Tiling> {};
class CParticleEvent_TilingU : public CParticleEventOf<float, ParticleEventTraits::TilingU> {};
class CParticleEvent_TilingV : public CParticleEventOf<float, ParticleEventTraits::TilingV> {};
class CParticleEvent_Color : public CParticleEventOf<Ogre::ColourValue, ParticleEventTraits::Color> {};
class CParticleEvent_RedColor : public CParticleEventOf<float, ParticleEventTraits::RedColor> {};
class CParticleEvent_GreenColor : public CParticleEventOf<float, ParticleEventTraits::GreenColor> {};
class CParticleEvent_BlueColor : public CParticleEventOf<float, ParticleEventTraits::BlueColor> {};
class CParticleEvent_AlphaColor : public CParticleEventOf<float, ParticleEventTraits::AlphaColor> {};
class CParticleEvent_Velocity : public CParticleEventOf<Ogre::Vector3, ParticleEventTraits::Velocity> {};
class CParticleEvent_VelocityX : public CParticleEventOf<float, ParticleEventTraits::VelocityX> {};
class CParticleEvent_VelocityY : public CParticleEventOf<float, ParticleEventTraits::VelocityY> {};
class CParticleEvent_VelocityZ : public CParticleEventOf<float, ParticleEventTraits::VelocityZ> {};
class CParticleEvent_Rotate : public CParticleEventOf<float, ParticleEventTraits::Rotate> {};

// Sets the particle's event clock: set back, the timeline repeats; set
// forward, the events between are skipped. Cannot fade.
class CParticleEvent_EventTimer : public CParticleEvent {
public:
    CParticleEvent_EventTimer() : CParticleEvent(15) {}
    void Apply(CParticle& particle) override;
    bool IsFadeAllowed() const override { return false; }
    void Parse(ParticleTokenCursor& cursor) override;

    ValueRange<float> value;
};
