/*
 * Splits a particle script into classified tokens and lets a reader step through them. Tokenize
 * runs a small state machine over the bytes and collects a pending word or string, which Append
 * classifies and stores at each boundary. Classify decides by the first character where it can and
 * by the keyword table otherwise, so the table's order is part of the grammar. A cursor then walks
 * the finished list and throws a ParticleScriptError when it runs out.
 */
#include "effects/particles/ParticleScriptTokenizer.h"

#include <cstdlib>
#include <cstring>

namespace {

bool IsSpace(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// A slash counts as punctuation only when no second slash follows. Looking at p[1] reads at worst
// the closing zero byte, because p stands on a nonzero character.
bool IsDelimiter(const char* p)
{
    const char c = *p;
    return c == '(' || c == ')' || c == ',' || c == '{' || c == '}' || (c == '/' && p[1] != '/');
}

bool IsCommentStart(const char* p) { return p[0] == '/' && p[1] == '/'; }

// Matching is by containment, so order and the whole flag both matter. XYZ stands before XY, which
// it contains; without the flag, SO would claim SOURCEBLENDMODE and AT would claim EMITRATE.
struct Keyword {
    const char* text;
    int32_t kind;
    bool whole;   // only the word of exactly these letters
};

// Tested in this order; the first keyword contained in the word decides.
const Keyword kKeywords[] = {
    {"PARTICLESYSTEM", kTokenSystem, false},
    {"EVENTSEQUENCE", kTokenSequence, false},
    {"RANDOM", kTokenRandom, false},
    {"XYZ", kTokenVector3, false},
    {"XY", kTokenVector2, false},
    {"RGBA", kTokenColour, false},
    {"FADE", kTokenFade, false},
    {"INITIAL", kTokenInitial, false},
    {"FINAL", kTokenFinal, false},
    {"TEXTURE", kTokenTexture, false},
    {"SO", kTokenSo, true},
    {"AT", kTokenAt, true},
    {"D3DBLEND_", kTokenBlendName, false},
    {"SOURCEBLENDMODE", kTokenBlendProperty, false},
    {"DESTBLENDMODE", kTokenBlendProperty, false},
    {"LIFETIME", kTokenNumericProperty, false},
    {"EMITRATE", kTokenNumericProperty, false},
    {"NUMPARTICLES", kTokenNumericProperty, false},
    {"LOOPS", kTokenNumericProperty, false},
    {"PLAYSPEED", kTokenNumericProperty, false},
    {"TEXNUM", kTokenNumericProperty, false},
    {"SPAWNDIR", kTokenVectorProperty, false},
    {"GRAVITY", kTokenVectorProperty, false},
    {"EMITRADIUS", kTokenVectorProperty, false},
    {"POSITION", kTokenPosition, false},
    {"SHOWTIME", kTokenShowTime, false},
    {"EVENTTIMER", kTokenEventTimerWord, false},
    {"ROTATE", kTokenEventTimerWord, false},
    {"SIZE", kTokenEventShapeWord, false},
    {"TILING", kTokenEventShapeWord, false},
    {"VELOCITY", kTokenEventShapeWord, false},
    {"COLOR", kTokenEventColourWord, false},
};

} // namespace

// Text with no leading number gives 0, and trailing letters are ignored: "2abc" reads as 2.
float ParticleScriptToken::Number() const { return static_cast<float>(std::atof(text.c_str())); }

int32_t ParticleScriptTokenizer::Classify(std::string& text)
{
    if (text.empty()) return kTokenOther;
    const char first = text[0];
    // The first character alone makes a number, so ".5" and "+5" do not count as one and end up as
    // kTokenOther.
    if ((first >= '0' && first <= '9') || first == '-') return kTokenNumber;
    switch (first) {
    case '=': return kTokenEquals;
    case ',': return kTokenComma;
    case '(': return kTokenOpenParen;
    case ')': return kTokenCloseParen;
    case '{': return kTokenOpenBrace;
    case '}': return kTokenCloseBrace;
    case '"': return kTokenString;
    default: break;
    }
    // Punctuation and quoted strings have returned by now, so a string keeps its letter case. Only
    // ASCII letters change, whatever the locale.
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    for (const Keyword& keyword : kKeywords) {
        if (keyword.whole ? text == keyword.text : text.find(keyword.text) != std::string::npos) return keyword.kind;
    }
    return kTokenOther;
}

void ParticleScriptTokenizer::Append(std::string text)
{
    // Dropping empty text lets Tokenize flush its pending word at every boundary without first
    // asking whether there is one.
    if (text.empty()) return;
    ParticleScriptToken token;
    // Classify has to run before the move, since it may rewrite the text in place.
    token.kind = Classify(text);
    token.text = std::move(text);
    m_tokens.push_back(std::move(token));
}

void ParticleScriptTokenizer::Tokenize(const char* text)
{
    if (!text) return;
    enum class State { Between, Word, Quoted, Comment };
    State state = State::Between;
    std::string current;
    const char* p = text;
    while (*p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        // The comment test comes before the delimiter test, so "//" never yields a slash token.
        // For example, Size(3)//x gives SIZE, "(", "3" and ")".
        switch (state) {
        case State::Between:
        case State::Word:
            if (IsSpace(c)) {
                Append(std::move(current));
                current.clear();
                state = State::Between;
                ++p;
            } else if (IsCommentStart(p)) {
                Append(std::move(current));
                current.clear();
                state = State::Comment;
                p += 2;
            } else if (c == '"') {
                Append(std::move(current));
                current.assign(1, '"');
                state = State::Quoted;
                ++p;
            } else if (IsDelimiter(p)) {
                Append(std::move(current));
                current.clear();
                Append(std::string(1, static_cast<char>(c)));
                state = State::Between;
                ++p;
            } else {
                current.push_back(static_cast<char>(c));
                state = State::Word;
                ++p;
            }
            break;
        case State::Quoted:
            // Inside quotes, spaces, delimiters, slashes and line breaks are all ordinary
            // characters; only the next quote ends the token.
            current.push_back(static_cast<char>(c));
            ++p;
            if (c == '"') {
                Append(std::move(current));
                current.clear();
                state = State::Between;
            }
            break;
        case State::Comment:
            ++p;
            if (c == '\n') state = State::Between;
            break;
        }
    }
    // The end of the text closes a pending word, and also a string whose closing quote never came.
    if (state == State::Word || state == State::Quoted) Append(std::move(current));
}

const ParticleScriptToken& ParticleTokenCursor::Current() const
{
    if (m_index >= m_tokens.size()) throw ParticleScriptError{"Unexpected end-of-file."};
    return m_tokens[m_index];
}

void ParticleTokenCursor::Next()
{
    if (m_index >= m_tokens.size()) throw ParticleScriptError{"Unexpected end-of-file."};
    // Stepping off the last token succeeds and leaves the index equal to the list's size.
    ++m_index;
}
