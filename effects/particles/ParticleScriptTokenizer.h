// The tokens of a particle script and the tokenizer that makes them.
//
// A script is a byte string ended by its first zero byte. Tokens are words,
// numbers, quoted strings (kept with their quotes) and the punctuation
// "(", ")", ",", "{", "}"; "//" starts a comment that runs to the end of the
// line. The equals sign is no delimiter: "Lifetime = 5" is three tokens,
// "Lifetime=5" one word. Words are upper-cased and classified by the first
// keyword they contain (see ParticleScriptTokenizer.cpp for the order).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum ParticleTokenKind : int32_t {
    kTokenNumber = 1,
    kTokenEquals = 2,
    kTokenComma = 3,
    kTokenOpenParen = 4,
    kTokenCloseParen = 5,
    kTokenOpenBrace = 6,
    kTokenCloseBrace = 7,
    kTokenString = 8,
    kTokenSystem = 9,
    kTokenSequence = 10,
    kTokenRandom = 11,
    kTokenVector3 = 12,
    kTokenVector2 = 13,
    kTokenColour = 14,
    kTokenTexture = 15,
    kTokenBlendName = 16,
    kTokenPosition = 17,
    kTokenShowTime = 18,
    kTokenBlendProperty = 19,
    kTokenFade = 20,
    kTokenSo = 21,
    kTokenAt = 22,
    kTokenInitial = 23,
    kTokenFinal = 24,
    kTokenEventTimerWord = 25,   // EVENTTIMER, ROTATE
    kTokenEventShapeWord = 26,   // SIZE, TILING, VELOCITY
    kTokenEventColourWord = 27,  // COLOR
    kTokenNumericProperty = 28,
    kTokenVectorProperty = 29,
    kTokenOther = 30,
};

struct ParticleScriptToken {
    std::string text;
    int32_t kind = kTokenOther;

    // The leading decimal number of the text, as the C library's atof reads it.
    float Number() const;
    bool IsEventWord() const
    {
        return kind == kTokenEventTimerWord || kind == kTokenEventShapeWord || kind == kTokenEventColourWord;
    }
};

class ParticleScriptTokenizer {
public:
    // Appends the tokens of the text, each classified.
    void Tokenize(const char* text);
    void Clear() { m_tokens.clear(); }
    const std::vector<ParticleScriptToken>& Tokens() const { return m_tokens; }

    // The kind of a token's text; words are upper-cased in place first.
    static int32_t Classify(std::string& text);

private:
    void Append(std::string text);

    std::vector<ParticleScriptToken> m_tokens;
};

// The script's error: one of the compiler's message texts.
struct ParticleScriptError {
    std::string message;
};

// Walks a token list. Looking at the current token when none is left, and
// stepping on when already past the last token, fail with
// "Unexpected end-of-file.".
class ParticleTokenCursor {
public:
    explicit ParticleTokenCursor(const std::vector<ParticleScriptToken>& tokens) : m_tokens(tokens) {}

    const ParticleScriptToken& Current() const;
    void Next();
    size_t Index() const { return m_index; }

private:
    const std::vector<ParticleScriptToken>& m_tokens;
    size_t m_index = 0;
};
