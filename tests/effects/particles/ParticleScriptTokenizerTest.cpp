/*
 * Checks how script text is cut into words and which kind each word gets. Whole texts run through
 * Tokenize and are compared as lists, while single words and numbers go straight to Classify and
 * Number. The compiler decides by these kinds, so a word that changes its kind here changes which
 * scripts compile.
 */
#include "effects/particles/ParticleScriptTokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Tokens = std::vector<std::pair<std::string, int32_t>>;

// Uses a fresh tokenizer for each text and reduces the tokens to pairs of text and kind, so that
// whole lists compare with one ==.
Tokens TokenizeText(const char* text)
{
    ParticleScriptTokenizer tokenizer;
    tokenizer.Tokenize(text);
    Tokens out;
    for (const ParticleScriptToken& token : tokenizer.Tokens()) out.emplace_back(token.text, token.kind);
    return out;
}

// The name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
struct SplitCase {
    const char* name;
    const char* text;
    Tokens tokens;
};

class TokenizerSplitTest : public ::testing::TestWithParam<SplitCase> {};

} // namespace

TEST_P(TokenizerSplitTest, SplitsAndClassifies)
{
    EXPECT_EQ(GetParam().tokens, TokenizeText(GetParam().text));
}

// Words come out in upper case, while quoted text keeps its case, its quotes and its delimiters.
// An equals sign does not end a word: LIFETIME=5 stays whole and takes its kind from the keyword
// in it. A double slash ends a word, as in 10// ten, but a single one is a token of its own. Bytes
// above 127 must pass through unchanged and not be taken for spaces or delimiters.
INSTANTIATE_TEST_SUITE_P(
    Texts, TokenizerSplitTest,
    ::testing::Values(
        SplitCase{"EqualsIsNoDelimiter", "Lifetime = 5 Lifetime=5",
                  {{"LIFETIME", kTokenNumericProperty}, {"=", kTokenEquals}, {"5", kTokenNumber},
                   {"LIFETIME=5", kTokenNumericProperty}}},
        SplitCase{"EqualsWordIsAnEqualsToken", "=5", {{"=5", kTokenEquals}}},
        SplitCase{"Delimiters", "Random(1,-2){}",
                  {{"RANDOM", kTokenRandom}, {"(", kTokenOpenParen}, {"1", kTokenNumber}, {",", kTokenComma},
                   {"-2", kTokenNumber}, {")", kTokenCloseParen}, {"{", kTokenOpenBrace}, {"}", kTokenCloseBrace}}},
        SplitCase{"QuotedStringKeepsEverything", "a\"b, {c} // d\"e",
                  {{"A", kTokenOther}, {"\"b, {c} // d\"", kTokenString}, {"E", kTokenOther}}},
        SplitCase{"CommentEndsAWordAndRunsToTheLineEnd", "10// ten\r\nx // y",
                  {{"10", kTokenNumber}, {"X", kTokenOther}}},
        SplitCase{"SingleSlashIsADelimiter", "a/b", {{"A", kTokenOther}, {"/", kTokenOther}, {"B", kTokenOther}}},
        SplitCase{"OpenQuoteAtTheEndIsTheLastToken", "x \"abc", {{"X", kTokenOther}, {"\"abc", kTokenString}}},
        SplitCase{"AllWhitespaceKinds", "\ta\vb\fc\r", {{"A", kTokenOther}, {"B", kTokenOther}, {"C", kTokenOther}}},
        SplitCase{"HighBytesAreWordBytes", "\xb0\xa1x", {{"\xb0\xa1X", kTokenOther}}},
        SplitCase{"OnlyAComment", "// nothing", {}}),
    [](const ::testing::TestParamInfo<SplitCase>& info) { return info.param.name; });

TEST(ParticleScriptTokenizerTest, ClassifiesWordsByTheFirstContainedKeyword)
{
    // A keyword may stand anywhere in the word, so MyParticleSystem is a system word, and where
    // two are contained the order of the checks decides: FadeColor is a fade, TextureSize a
    // texture. The short words "so" and "at" must match whole, or "at" would also be found in
    // Rotate and EmitRate. A leading minus makes a number, a leading point or plus does not.
    const std::vector<std::pair<std::string, int32_t>> cases = {
        {"particlesystem", kTokenSystem},     {"MyParticleSystem", kTokenSystem},
        {"EventSequence", kTokenSequence},    {"random", kTokenRandom},
        {"XYZ", kTokenVector3},               {"xy", kTokenVector2},
        {"RGBA", kTokenColour},               {"fade", kTokenFade},
        {"initial", kTokenInitial},           {"final", kTokenFinal},
        {"Texture", kTokenTexture},           {"so", kTokenSo},
        {"soso", kTokenOther},                {"at", kTokenAt},
        {"cat", kTokenOther},                 {"D3DBLEND_SRCCOLOR", kTokenBlendName},
        {"SourceBlendMode", kTokenBlendProperty}, {"DestBlendMode", kTokenBlendProperty},
        {"EmitRate", kTokenNumericProperty},  {"NumParticles", kTokenNumericProperty},
        {"Loops", kTokenNumericProperty},     {"PlaySpeed", kTokenNumericProperty},
        {"TexNum", kTokenNumericProperty},    {"SpawnDir", kTokenVectorProperty},
        {"Gravity", kTokenVectorProperty},    {"EmitRadius", kTokenVectorProperty},
        {"Position", kTokenPosition},         {"ShowTime", kTokenShowTime},
        {"EventTimer", kTokenEventTimerWord}, {"Rotate", kTokenEventTimerWord},
        {"SizeX", kTokenEventShapeWord},      {"TilingU", kTokenEventShapeWord},
        {"VelocityZ", kTokenEventShapeWord},  {"RedColor", kTokenEventColourWord},
        {"FadeColor", kTokenFade},            {"TextureSize", kTokenTexture},
        {".5", kTokenOther},                  {"+1", kTokenOther},
    };
    for (const auto& c : cases) {
        std::string text = c.first;
        EXPECT_EQ(c.second, ParticleScriptTokenizer::Classify(text)) << c.first;
    }
}

TEST(ParticleScriptTokenizerTest, NumbersReadTheirLeadingDecimalValue)
{
    // Reading stops at the first character that does not belong to the number, so 7abc is 7 and
    // 0.25s is 0.25. Exponents count, and a lone minus gives 0 instead of an error.
    const std::vector<std::pair<std::string, float>> cases = {
        {"1.5", 1.5f}, {"-2", -2.0f}, {"3e2", 300.0f}, {"-", 0.0f}, {"7abc", 7.0f}, {"0.25s", 0.25f}};
    for (const auto& c : cases) {
        // Built by hand with the number kind, so the text reaches Number without passing the
        // tokenizer.
        ParticleScriptToken token{c.first, kTokenNumber};
        EXPECT_FLOAT_EQ(c.second, token.Number()) << c.first;
    }
}
