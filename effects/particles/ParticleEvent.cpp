/*
 * Turns the event lines of a particle script into event objects and their value ranges.
 * CreateParticleEvent picks the class from the event word, and the event's Parse then steps over
 * the word and "=" and calls the reader for its value form. The vector and colour readers are
 * built on ReadNumberRange, so each component may be a plain number or a Random pair. The readers
 * share one cursor that only moves forward, and a syntax error leaves as a thrown
 * ParticleScriptError, with the cursor wherever it had got to.
 */
#include "effects/particles/ParticleEvent.h"

#include <cstring>

#include "effects/particles/Particle.h"
#include "effects/particles/ParticleScriptTokenizer.h"

namespace {

// Throws the message unless the current token has the kind; then steps on.
void Expect(ParticleTokenCursor& cursor, int32_t kind, const char* message)
{
    if (cursor.Current().kind != kind) throw ParticleScriptError{message};
    cursor.Next();
}

struct BlendModeName {
    char name[28];
    int32_t value;
};

// The values of Direct3D's blend enumeration, searched in this order.
const BlendModeName kBlendModes[] = {
    {"D3DBLEND_ZERO", 1},         {"D3DBLEND_ONE", 2},          {"D3DBLEND_SRCCOLOR", 3},
    {"D3DBLEND_INVSRCCOLOR", 4},  {"D3DBLEND_SRCALPHA", 5},     {"D3DBLEND_INVSRCALPHA", 6},
    {"D3DBLEND_DESTALPHA", 7},    {"D3DBLEND_INVDESTALPHA", 8}, {"D3DBLEND_DESTCOLOR", 9},
    {"D3DBLEND_INVDESTCOLOR", 10}, {"D3DBLEND_SRCALPHASAT", 11},
};

// Gives every event class a factory of the same signature, so that the table below can hold plain
// function pointers.
template <class T>
std::unique_ptr<CParticleEvent> Make()
{
    return std::make_unique<T>();
}

// The order of the table matters because keywords contain one another: "SIZEX" also contains
// "SIZE", and "REDCOLOR" contains "COLOR". The longer keyword has to stand before the shorter one,
// or the general class would take the word and expect a vector or colour instead of a number.
struct EventClass {
    const char* keyword;
    std::unique_ptr<CParticleEvent> (*make)();
};

// Tested in this order; the first keyword the word contains decides.
const EventClass kEventClasses[] = {
    {"EVENTTIMER", Make<CParticleEvent_EventTimer>}, {"SIZEX", Make<CParticleEvent_SizeX>},
    {"SIZEY", Make<CParticleEvent_SizeY>},           {"SIZE", Make<CParticleEvent_Size>},
    {"REDCOLOR", Make<CParticleEvent_RedColor>},     {"GREENCOLOR", Make<CParticleEvent_GreenColor>},
    {"BLUECOLOR", Make<CParticleEvent_BlueColor>},   {"ALPHACOLOR", Make<CParticleEvent_AlphaColor>},
    {"COLOR", Make<CParticleEvent_Color>},           {"VELOCITYX", Make<CParticleEvent_VelocityX>},
    {"VELOCITYY", Make<CParticleEvent_VelocityY>},   {"VELOCITYZ", Make<CParticleEvent_VelocityZ>},
    {"VELOCITY", Make<CParticleEvent_Velocity>},     {"ROTATE", Make<CParticleEvent_Rotate>},
    {"TILINGU", Make<CParticleEvent_TilingU>},       {"TILINGV", Make<CParticleEvent_TilingV>},
    {"TILING", Make<CParticleEvent_Tiling>},
};

} // namespace

std::unique_ptr<CParticleEvent> CreateParticleEvent(const std::string& word)
{
    for (const EventClass& c : kEventClasses)
        if (word.find(c.keyword) != std::string::npos) return c.make();
    return nullptr;
}

// The keyword need only occur somewhere in the word, the same test CreateParticleEvent uses, so a
// word that chose a class there also passes here.
void CParticleEvent::ParseWordAndEquals(ParticleTokenCursor& cursor, const char* keyword, const char* message)
{
    if (cursor.Current().text.find(keyword) == std::string::npos) throw ParticleScriptError{message};
    cursor.Next();
    Expect(cursor, kTokenEquals, "Expecting = after property.");
}

// Changes the clock alone. The particle's nextEvent index is not moved here, so it does not yet
// match the new time when this returns.
void CParticleEvent_EventTimer::Apply(CParticle& particle) { particle.eventClock = value.Pick(); }

void CParticleEvent_EventTimer::Parse(ParticleTokenCursor& cursor)
{
    ParseWordAndEquals(cursor, "EVENTTIMER", "Expecting EventTimer!");
    value = ReadNumberRange(cursor);
}

ValueRange<float> ReadNumberRange(ParticleTokenCursor& cursor)
{
    const ParticleScriptToken& token = cursor.Current();
    if (token.kind == kTokenNumber) {
        const float value = token.Number();
        cursor.Next();
        return ValueRange<float>(value);
    }
    if (token.kind != kTokenRandom) throw ParticleScriptError{"Expecting either Random(...) or a number value."};
    cursor.Next();
    Expect(cursor, kTokenOpenParen, "Expecting opening paren after Random keyword.");
    if (cursor.Current().kind != kTokenNumber) throw ParticleScriptError{"Expecting first number within Random(...)."};
    // The number is taken before the cursor steps on, since Current then stands for the following
    // token.
    const float low = cursor.Current().Number();
    cursor.Next();
    Expect(cursor, kTokenComma, "Expecting comma within Random(...).");
    if (cursor.Current().kind != kTokenNumber)
        throw ParticleScriptError{"Expecting second number within Random(...)."};
    const float high = cursor.Current().Number();
    cursor.Next();
    Expect(cursor, kTokenCloseParen, "Missing close paren on Random(...).");
    // The bounds go on in the order written; Random(5, 2) is neither swapped nor refused here.
    return ValueRange<float>(low, high);
}

namespace {

// "(" a, b, ... ")" after the constructor word, into per-component ranges.
template <size_t N>
void ReadComponents(ParticleTokenCursor& cursor, int32_t constructor, const char* wordMessage,
                    const char* parenMessage, const char* commaMessage, ValueRange<float> (&out)[N])
{
    // N comes from the caller's array, so the array's size alone fixes how many components the
    // script must give; one too few fails at the comma check, one too many at the closing paren.
    Expect(cursor, constructor, wordMessage);
    Expect(cursor, kTokenOpenParen, parenMessage);
    for (size_t i = 0; i < N; ++i) {
        if (i > 0) Expect(cursor, kTokenComma, commaMessage);
        out[i] = ReadNumberRange(cursor);
    }
    Expect(cursor, kTokenCloseParen, "Expecting ) to close vector.");
}

} // namespace

ValueRange<Ogre::Vector2> ReadVector2Range(ParticleTokenCursor& cursor)
{
    ValueRange<float> c[2];
    ReadComponents(cursor, kTokenVector2, "Expecting XY(...)!", "Expecting ( after XY!",
                   "Vector components must be seperated by a comma.", c);
    // Regroups the ranges from per component to per bound: XY(1, Random(2, 4)) gives the corners
    // (1, 2) and (1, 4).
    return ValueRange<Ogre::Vector2>(Ogre::Vector2(c[0].min, c[1].min), Ogre::Vector2(c[0].max, c[1].max));
}

ValueRange<Ogre::Vector3> ReadVector3Range(ParticleTokenCursor& cursor)
{
    ValueRange<float> c[3];
    ReadComponents(cursor, kTokenVector3, "Expecting XYZ(...)!", "Expecting ( after XYZ!",
                   "Vector components must be seperated by a comma.", c);
    return ValueRange<Ogre::Vector3>(Ogre::Vector3(c[0].min, c[1].min, c[2].min),
                                     Ogre::Vector3(c[0].max, c[1].max, c[2].max));
}

ValueRange<Ogre::ColourValue> ReadColourRange(ParticleTokenCursor& cursor)
{
    ValueRange<float> c[4];
    ReadComponents(cursor, kTokenColour, "Expecting RGBA(...)!", "Expecting ( after RGBA!",
                   "Color components must be seperated by a comma.", c);
    return ValueRange<Ogre::ColourValue>(Ogre::ColourValue(c[0].min, c[1].min, c[2].min, c[3].min),
                                         Ogre::ColourValue(c[0].max, c[1].max, c[2].max, c[3].max));
}

int32_t ReadBlendMode(ParticleTokenCursor& cursor)
{
    const ParticleScriptToken& token = cursor.Current();
    if (token.kind != kTokenBlendName)
        throw ParticleScriptError{"Expecting alpha blend mode (D3DBLEND_ZERO, D3DBLEND_ONE, etc.)."};
    for (const BlendModeName& mode : kBlendModes) {
        // The whole name must match here, unlike the event keywords, so table order does not
        // affect the result. The returned value comes from the table and not from the token, which
        // the cursor has already left.
        if (token.text == mode.name) {
            cursor.Next();
            return mode.value;
        }
    }
    // Reached when the tokenizer marked the word as a blend name but the table has no such entry.
    throw ParticleScriptError{"Invalid alpha blending mode!"};
}
