// CParticleEmitter::Compile: a particle script into the emitter.
//
//   ParticleSystem "name" <version> {
//     Position = XYZ(x, y, z)        ShowTime = <number or Random(a, b)>
//     EventSequence "name" {
//       <property> = <value>  ...    (EmitRate, Lifetime, NumParticles,
//                                    Loops, PlaySpeed, TexNum, SpawnDir,
//                                    EmitRadius, Gravity, SourceBlendMode,
//                                    DestBlendMode, Texture)
//       [fade so] at <time> | initial | [fade so] final  <event> = <value>
//     }
//   }
//
// Every syntax error ends the compile with its message.
#include <cstdio>
#include <exception>

#include "effects/particles/ParticleEmitter.h"
#include "effects/particles/ParticleScriptTokenizer.h"
#include "platform/Debugger.h"

namespace {

// Leaves the cursor on the first token of the value, where the Read functions take over.
void ExpectEquals(ParticleTokenCursor& cursor)
{
    if (cursor.Current().kind != kTokenEquals) throw ParticleScriptError{"Expected equals sign!"};
    cursor.Next();
}

// "Unexpected "%s" in ..." cut to 255 bytes, as a 256-byte buffer holds it.
std::string Unexpected(const std::string& token, const char* block)
{
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, "Unexpected \"%s\" in %s Block!", token.c_str(), block);
    return buffer;
}

std::string StripQuotes(const std::string& text)
{
    std::string out;
    for (char c : text)
        if (c != '"') out.push_back(c);
    return out;
}

// The search is case-sensitive and the callers pass keywords in capitals, so the token's text must
// be in capitals too.
bool Contains(const std::string& word, const char* keyword) { return word.find(keyword) != std::string::npos; }

} // namespace

// Parses in a single pass, filling the emitter as it reads. An error anywhere below arrives here
// as an exception, which becomes the message and a false result, so the parse functions need no
// error returns.
bool CParticleEmitter::Compile(const char* text)
{
    m_message = kSuccessMessage;
    Stop();
    Reset();
    // Reset keeps the show time; a new script starts without the old one's.
    m_showTimeRange = ValueRange<float>();
    // Both budgets cover one compile and are shared by all its sequences; CloseSequence draws them
    // down. Renewing them here gives a recompiled emitter its full allowance.
    m_particleBudget = kMaxParticlesPerEmitter;
    m_workBudget = kMaxParticleWork;
    try {
        ParticleScriptTokenizer tokenizer;
        tokenizer.Tokenize(text);
        const std::vector<ParticleScriptToken>& tokens = tokenizer.Tokens();
        if (tokens.size() < 2) throw ParticleScriptError{"This script is too small to be valid."};
        ParticleTokenCursor cursor(tokens);
        if (cursor.Current().kind != kTokenSystem) throw ParticleScriptError{"First word must be ParticleSystem"};
        cursor.Next();
        if (cursor.Current().kind != kTokenString) throw ParticleScriptError{"Must name particle system"};
        m_name = StripQuotes(cursor.Current().text);
        cursor.Next();
        if (cursor.Current().kind != kTokenNumber) throw ParticleScriptError{"Must have version number"};
        // The version number has to be present, but its value is not used.
        cursor.Next();
        if (cursor.Current().kind != kTokenOpenBrace)
            throw ParticleScriptError{"Missing opening brace for ParticleSystem block"};
        cursor.Next();
        // Returns at the brace that closes the system block; text after it is not parsed.
        ParseSystemBlock(cursor);
        // The cursor reads from the tokenizer's tokens, so it must not be used from here on.
        tokenizer.Clear();
        m_position = m_positionRange.Pick();
        // Still inside the try block, so a standard exception thrown while starting also ends as a
        // failed compile.
        Start();
        return true;
    } catch (const ParticleScriptError& error) {
        m_message = error.message;
    } catch (const std::exception&) {
        m_message = "Unhandled exception in CParticleEmitter::Compile.";
    }
    // Drops the sequences read before the error, which ParseSystemBlock had already put into the
    // emitter.
    Reset();
    Sys::WriteDebugOutput(m_message.c_str());
    return false;
}

// Enters with the cursor behind the opening brace and leaves it behind the closing one. The loop
// has no other way out than that brace or an exception.
void CParticleEmitter::ParseSystemBlock(ParticleTokenCursor& cursor)
{
    bool sequenceSeen = false;
    for (;;) {
        const ParticleScriptToken& token = cursor.Current();
        switch (token.kind) {
        case kTokenCloseBrace:
            cursor.Next();
            return;
        case kTokenSequence:
            sequenceSeen = true;
            // Added before it is parsed, because ParseSequenceBlock works on the last element of
            // the list.
            m_sequences.push_back(std::make_unique<CParticleEventSequence>());
            ParseSequenceBlock(cursor);
            break;
        case kTokenPosition:
        case kTokenShowTime: {
            if (sequenceSeen)
                throw ParticleScriptError{
                    "Cannot specify any particle system properties after specifying sequences."};
            // Noted before the cursor moves on, as the value is read only after the equals sign.
            const bool position = token.kind == kTokenPosition;
            cursor.Next();
            ExpectEquals(cursor);
            if (position)
                m_positionRange = ReadVector3Range(cursor);
            else
                m_showTimeRange = ReadNumberRange(cursor);
            break;
        }
        default:
            throw ParticleScriptError{Unexpected(token.text, "Particle System")};
        }
    }
}

// Enters with the cursor on the sequence keyword and leaves it behind the block's closing brace.
void CParticleEmitter::ParseSequenceBlock(ParticleTokenCursor& cursor)
{
    CParticleEventSequence& sequence = *m_sequences.back();
    cursor.Next();
    if (cursor.Current().kind != kTokenString) throw ParticleScriptError{"Must name particle sequence block!"};
    // Set before any property is read, because SetTexture builds the image names from it.
    sequence.name = cursor.Current().text;
    cursor.Next();
    if (cursor.Current().kind != kTokenOpenBrace)
        throw ParticleScriptError{"Expected opening brace for particle sequence block!"};
    cursor.Next();
    // Once an event has been read, properties are refused. A "final" event takes its time from the
    // lifetime as its line is parsed, so a lifetime given later would leave that event at the old
    // time.
    bool eventSeen = false;
    for (;;) {
        const ParticleScriptToken& token = cursor.Current();
        switch (token.kind) {
        case kTokenCloseBrace:
            // The event list is complete only here, so times, order and fade links are settled now
            // and the budgets are charged.
            CloseSequence(sequence);
            cursor.Next();
            return;
        case kTokenNumericProperty:
        case kTokenVectorProperty:
        case kTokenBlendProperty:
        case kTokenTexture:
            if (eventSeen)
                throw ParticleScriptError{"Cannot specify any sequence properties after specifying events."};
            ParseSequenceProperty(cursor, sequence);
            break;
        case kTokenFade:
        case kTokenAt:
        case kTokenInitial:
        case kTokenFinal:
            eventSeen = true;
            ParseEventLine(cursor, sequence);
            break;
        default:
            throw ParticleScriptError{Unexpected(token.text, "Sequence")};
        }
    }
}

void CParticleEmitter::ParseSequenceProperty(ParticleTokenCursor& cursor, CParticleEventSequence& sequence)
{
    const ParticleScriptToken& token = cursor.Current();
    // The word and kind are kept because the cursor moves past the equals sign to the value before
    // they are looked at.
    const std::string word = token.text;
    const int32_t kind = token.kind;
    cursor.Next();
    ExpectEquals(cursor);
    switch (kind) {
    case kTokenNumericProperty: {
        // Emission rate and lifetime keep the whole range, to be picked from while the sequence
        // runs. The other properties need one number and take the upper end, so a range of 50 to
        // 80 for NumParticles gives a pool of 80.
        const ValueRange<float> value = ReadNumberRange(cursor);
        if (Contains(word, "EMITRATE"))
            sequence.emitRateRange = value;
        else if (Contains(word, "LIFETIME"))
            sequence.lifetimeRange = value;
        else if (Contains(word, "NUMPARTICLES"))
            sequence.SetPoolSize(value.max);
        else if (Contains(word, "LOOPS"))
            sequence.SetLoopsFromScript(value.max);
        else if (Contains(word, "PLAYSPEED"))
            sequence.playSpeed = value.max;
        else if (Contains(word, "TEXNUM"))
            sequence.SetFrameCount(value.max);
        else
            throw ParticleScriptError{"Unknown sequence numeric property!"};
        break;
    }
    case kTokenVectorProperty: {
        const ValueRange<Ogre::Vector3> value = ReadVector3Range(cursor);
        if (Contains(word, "SPAWNDIR"))
            sequence.spawnDirRange = value;
        else if (Contains(word, "EMITRADIUS"))
            sequence.emitRadiusRange = value;
        else if (Contains(word, "GRAVITY"))
            sequence.gravityRange = value;
        else
            throw ParticleScriptError{"Unknown sequence vector property!"};
        break;
    }
    case kTokenBlendProperty: {
        const int32_t mode = ReadBlendMode(cursor);
        if (Contains(word, "SOURCEBLENDMODE"))
            sequence.sourceBlendMode = mode;
        else if (Contains(word, "DESTBLENDMODE"))
            sequence.destBlendMode = mode;
        else
            throw ParticleScriptError{"Unknown sequence alpha blending mode property!"};
        break;
    }
    default: {   // the texture
        if (cursor.Current().kind != kTokenString)
            throw ParticleScriptError{"Expected filename after texture sequence property."};
        const std::string file = StripQuotes(cursor.Current().text);
        cursor.Next();
        // The images are loaded at once with the frame count known at this point, so a script has
        // to give TexNum before Texture.
        sequence.SetTexture("Texture\\" + file);
        break;
    }
    }
}

// Reads the time first and the event after it. The event joins the sequence only when its value
// has been parsed, so an error leaves no unfinished event in the list.
void CParticleEmitter::ParseEventLine(ParticleTokenCursor& cursor, CParticleEventSequence& sequence)
{
    bool fade = false;
    if (cursor.Current().kind == kTokenFade) {
        cursor.Next();
        if (cursor.Current().kind != kTokenSo) throw ParticleScriptError{"Expecting \"so\" after \"fade\"."};
        fade = true;
        cursor.Next();
    }
    // "initial" leaves this at its default, while the other two time words replace it. A fade
    // needs a stretch of time before its event, which is why "fade so" is refused for "initial".
    ValueRange<float> time;
    switch (cursor.Current().kind) {
    case kTokenAt:
        cursor.Next();
        time = ReadNumberRange(cursor);
        break;
    case kTokenInitial:
        if (fade) throw ParticleScriptError{"Cannot use \"fade so\" modifier on \"initial\" times."};
        cursor.Next();
        break;
    case kTokenFinal:
        // The upper end of the lifetime range: with lifetimes from 2 to 3 the event stands at 3
        // for the whole sequence, whatever lifetime a particle picks for itself.
        time = ValueRange<float>(sequence.lifetimeRange.max);
        cursor.Next();
        break;
    default:
        throw ParticleScriptError{"Expected time specifier: \"[fade so] at\", \"initial\", or \"[fade so] final\""};
    }
    const ParticleScriptToken& word = cursor.Current();
    if (!word.IsEventWord()) throw ParticleScriptError{"Expecting particle property after time specifier!"};
    std::unique_ptr<CParticleEvent> event;
    try {
        // The cursor stays on the event's word up to the call of Parse, which gets it from there.
        // Whether the event can fade is asked first, so that error is reported before any error in
        // the value.
        event = CreateParticleEvent(word.text);
        if (!event) throw ParticleScriptError{"Unknown event type, or there was an error creating this event."};
        if (fade && !event->IsFadeAllowed()) throw ParticleScriptError{"Fading is not supported on this event."};
        event->Parse(cursor);
    } catch (const ParticleScriptError&) {
        // A script error goes on with its own message; the handler below gives other exceptions
        // one that points to the event.
        throw;
    } catch (const std::exception&) {
        throw ParticleScriptError{"Unhandled exception creating event!"};
    }
    // Only the range is stored here; PickEventTimes turns it into the actual time when the block
    // closes.
    event->timeRange = time;
    event->fade = fade;
    sequence.events.push_back(std::move(event));
}

void CParticleEmitter::CloseSequence(CParticleEventSequence& sequence)
{
    sequence.PickEventTimes();
    sequence.SortEvents();
    sequence.LinkFadeEvents();
    // Charged by pool size, not by particles alive. A script without NumParticles is charged for
    // the default pool of 100.
    m_particleBudget -= sequence.poolSize;
    if (m_particleBudget < 0) throw ParticleScriptError{"Too many particles in this particle system."};
    // Each slot costs one unit plus one for each event, so 1000 particles with 4 events take 5000.
    // The product is 64 bits wide because a pool of 100000 with many events would overflow 32.
    // Using a budget up exactly is allowed.
    m_workBudget -= static_cast<int64_t>(sequence.poolSize) * (1 + static_cast<int64_t>(sequence.events.size()));
    if (m_workBudget < 0) throw ParticleScriptError{"Too many events for the particles of this particle system."};
}
