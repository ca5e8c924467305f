// DescribeCombatModifier: a modifier's display text, put together from the
// string table's pieces and numbers; the pieces carry their own spacing.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/graphics/GraphicsManager.h"
#include "game/data/CombatModifier.h"
#include "game/data/GameDataManager.h"
#include "game/flow/config/GameConfig.h"

namespace {

// A builder that appends to one string and returns itself, so the order of calls in a chain is the
// order of the words on screen.
class Text {
public:
    Text& T(int32_t id)
    {
        // Without a graphics manager the piece is left out, while numbers and names added by the
        // other methods still appear.
        if (CGraphicsManager* graphics = GetGraphicsManager()) m_text += graphics->GetString(id);
        return *this;
    }
    Text& Add(const std::string& piece)
    {
        m_text += piece;
        return *this;
    }
    Text& Num(int64_t value)
    {
        m_text += std::to_string(value);
        return *this;
    }
    // With its sign, also "+" for 0 and above.
    Text& Signed(int64_t value)
    {
        if (value >= 0) m_text += '+';
        return Num(value);
    }
    // A whole number of hundredths or thousandths as a decimal, trailing
    // zeros dropped ("1.5", "2").
    Text& Decimal(int64_t value, int32_t divisor, bool sign)
    {
        char buffer[48];
        std::snprintf(buffer, sizeof buffer, sign ? "%+.3f" : "%.3f", static_cast<double>(value) / divisor);
        std::string s = buffer;
        while (!s.empty() && s.back() == '0') s.pop_back();
        // The three fixed decimals guarantee a point in the text, so the zero stripping stops
        // there and leaves the whole part alone: 10000 by 1000 gives "10.000", then "10.", then
        // "10".
        if (!s.empty() && s.back() == '.') s.pop_back();
        m_text += s;
        return *this;
    }
    // A chance below 100 per cent is written out.
    Text& Chance(int32_t percent)
    {
        if (percent < 100) Num(percent).T(36).T(606);
        return *this;
    }
    // Both map a kind to string 300 + kind and differ only in the piece for -1: 620 here, 603 in
    // TargetOf.
    Text& Target(int32_t kind) { return T(kind == -1 ? 620 : 300 + kind); }
    Text& TargetOf(int32_t kind) { return T(kind == -1 ? 603 : 300 + kind); }
    const std::string& str() const { return m_text; }

private:
    std::string m_text;
};

// A default set may describe itself through its one modifier, which may be
// a set again: the depth is bounded like its application.
int32_t g_depth = 0;

// Null stands both for a missing data manager and for an unknown set, so the callers need a single
// test.
const DefaultModData* FindSet(int32_t code, int32_t level)
{
    const CGameDataManager* data = CGameDataManager::GetSingletonPtr();
    return data ? data->FindDefaultModData(code, level) : nullptr;
}

// What a dispel or an immunity (types 7 and 8) acts on.
void Subject(Text& t, const CombatModifier& m)
{
    // Two spellings of "not one particular type": -1 alone, or type 9 with no set code. Here the
    // sign of param3 picks the extra piece: 615 above zero, 616 below, none at 0.
    if (m.param1 == -1 || (m.param1 == 9 && m.param2 == -1)) {
        t.T(614);
        if (m.param3 >= 1)
            t.T(615);
        else if (m.param3 != 0)
            t.T(616);
        return;
    }
    switch (m.param1) {
    case 11: t.T(617); break;
    case 12: t.T(618); break;
    case 9: {
        const CGameDataManager* data = CGameDataManager::GetSingletonPtr();
        // An unknown set code adds no name; the caller's pieces still follow.
        if (const std::string* name = data ? data->FindDefaultModName(m.param2) : nullptr) t.Add(*name);
        break;
    }
    default: t.T(611); break;
    }
}

// The change of a periodic modifier (type 6 after its T610, and type 25).
void PeriodicText(Text& t, const CombatModifier& m)
{
    // Keys 0 to 5 are per-cent changes and use strings 540 to 545. Keys 6 to 11 are plain amounts
    // of the same six things: 534 + 6 is 540 again and 534 + 11 is 545.
    if (m.param1 >= 0 && m.param1 <= 5)
        t.T(540 + m.param1).Signed(m.param2).T(36);
    else
        t.T(534 + m.param1).Signed(m.param2);
}

// Types 14 and 15: a skill parameter or use value; `seconds` tells which
// indexes are times in ms.
void SkillPairText(Text& t, const CombatModifier& m, int32_t base, bool seconds)
{
    t.Target(m.param4).T(base + m.param1);
    // param2 picks the form: 0 a signed change, 1 a per-cent factor, 2 a plain value without a
    // sign. With `seconds`, a change of 1500 reads "+1.5".
    switch (m.param2) {
    case 0:
        if (seconds)
            t.Decimal(m.param3, 1000, true).T(660);
        else
            t.Signed(m.param3);
        break;
    // A factor is shown as its distance from 100: 120 reads "+20" and 80 reads "-20". The
    // subtraction runs in 64 bits, so even the lowest parameter cannot overflow.
    case 1: t.Signed(int64_t(m.param3) - 100).T(36); break;
    case 2:
        if (seconds)
            t.Decimal(m.param3, 1000, false).T(660);
        else
            t.Num(m.param3);
        break;
    default: break;
    }
}

// Describes a damage factor that ramps with a gauge. The sign of param2 only chooses words; the
// threshold itself is printed without it.
void RampText(Text& t, const CombatModifier& m)
{
    const int32_t gauge = (m.param1 == 0 || m.param1 == 2) ? 540 : 541;
    const bool percent = m.param1 == 0 || m.param1 == 1;
    const int32_t a = m.param2 < 0 ? 623 : 624;
    const int32_t b = m.param2 < 0 ? 630 : 629;
    // The direction word is flipped when the factor falls from param3 to param4. With param2 30,
    // param3 100 and param4 50, b is 629 and c becomes 630, so the text ends with piece 632 and
    // the smaller value, 50.
    const int32_t c = m.param4 < m.param3 ? (b == 629 ? 630 : 629) : b;
    t.T(gauge).T(a).Num(std::llabs(int64_t(m.param2)));
    if (percent) t.T(36);
    t.T(625).T(626).T(300).T(627).T(628).T(gauge).T(b).T(631).T(c).T(626);
    if (c == 629)
        t.T(633).Num(std::max(m.param3, m.param4)).T(36);
    else
        t.T(632).Num(std::min(m.param3, m.param4)).T(36);
}

// Kinds 0 and 2 share a name, as do 1 and 3; within each pair the first is in per cent and the
// second a plain amount. An unknown kind leaves the name out but still prints the range.
void BonusText(Text& t, const CombatModifier& m)
{
    int32_t what = -1;
    switch (m.param1) {
    case 0: case 2: what = 643; break;
    case 1: case 3: what = 644; break;
    case 4: what = 645; break;
    case 5: what = 646; break;
    default: break;
    }
    const bool percent = m.param1 == 0 || m.param1 == 1;
    // One negative end gives both ends a sign, so -5 to 10 shows "-5" and "+10", while 5 to 10
    // shows bare numbers.
    const bool sign = m.param2 < 0 || m.param3 < 0;
    t.T(647);
    if (what != -1) t.T(what);
    t.Chance(m.param4);
    sign ? t.Signed(m.param2) : t.Num(m.param2);
    if (percent) t.T(36);
    // Equal ends are a fixed bonus and print as one number.
    if (m.param3 != m.param2) {
        t.T(34);
        sign ? t.Signed(m.param3) : t.Num(m.param3);
        if (percent) t.T(36);
    }
}

// Picks the wording by type. Most string ids are a base plus a parameter, so the string table has
// to keep those runs in parameter order. An unknown type adds nothing.
void Describe(Text& t, const CombatModifier& m)
{
    switch (m.type) {
    case 0: t.T(550 + m.param1).Signed(m.param2); break;
    case 1:
        // Keys 10 and 11 are held in hundredths and carry their direction in a word (655 or 658)
        // instead of a sign: -150 gives piece 658 and "1.5".
        if (m.param1 == 10 || m.param1 == 11)
            t.T(657).T(m.param2 >= 0 ? 655 : 658).Decimal(std::llabs(int64_t(m.param2)), 100, false).T(638).T(
                530 + m.param1);
        else
            t.T(560 + m.param1).Signed(m.param2);
        break;
    case 2: {
        const CGameDataManager* data = CGameDataManager::GetSingletonPtr();
        if (const SkillData* skill = data ? data->FindSkillData(m.param1, m.param2) : nullptr)
            t.Add(skill->name).T(600).Num(m.param2);
        break;
    }
    case 3: t.T(603).Chance(m.param4).T(608).Num(m.param2).T(34).Num(m.param3).T(530 + m.param1); break;
    case 4: t.T(550 + m.param1).Signed(m.param2).T(36); break;
    case 5: t.T(560 + m.param1).Signed(m.param2).T(36); break;
    case 6:
        if (m.param4 > 0) t.T(610);
        PeriodicText(t, m);
        break;
    case 7:
        Subject(t, m);
        t.T(609).T(612);
        break;
    case 8:
        Subject(t, m);
        t.T(609).Chance(m.param4).T(613);
        break;
    case 9: {
        const DefaultModData* set = FindSet(m.param1, m.param2);
        if (!set) break;
        // A set with a flag, or with no or several modifiers, takes its text from the game config
        // under that flag. Only an unflagged set with exactly one modifier is described through
        // it.
        if (set->modFlag != 0 || set->modifiers.size() != 1) {
            if (const CGameConfig* config = GetGameConfig()) t.Add(config->GetText(set->modFlag));
        } else if (g_depth < 8) {
            // Raised only around the nested call, so it counts nesting and not sets described. A
            // set whose one modifier names itself goes eight levels down and then adds nothing.
            ++g_depth;
            Describe(t, set->modifiers.front());
            --g_depth;
        }
        break;
    }
    case 10: {
        if (m.param4 >= 0 && m.param4 <= 2) t.T(603 + m.param4);
        t.Chance(m.param3);
        if (const DefaultModData* set = FindSet(m.param1, m.param2)) t.T(608).Add(set->name).T(609);
        break;
    }
    case 11: t.T(617); break;
    case 12: t.T(618); break;
    case 13:
        t.T(619);
        if (m.param4 != -1) t.T(300 + m.param4);
        switch (m.param1) {
        case 0: t.T(530).Signed(m.param2); break;
        case 1: t.T(531).Signed(m.param2); break;
        case 2: t.T(530).Signed(int64_t(m.param2) - 100).T(36); break;
        case 3: t.T(531).Signed(int64_t(m.param2) - 100).T(36); break;
        default: break;
        }
        break;
    // Parameters 10 and 12 are the times among the type-14 indexes; for type 15 below they are 1
    // and 5.
    case 14: SkillPairText(t, m, 430, m.param1 == 10 || m.param1 == 12); break;
    case 15: SkillPairText(t, m, 410, m.param1 == 1 || m.param1 == 5); break;
    case 16:
        switch (m.param1) {
        case 0: t.T(621).Signed(m.param2); break;
        case 1: t.T(622).Signed(int64_t(m.param2) - 100).T(36); break;
        case 2: t.T(622).Signed(m.param2); break;
        default: break;
        }
        break;
    case 17: RampText(t, m); break;
    case 18: BonusText(t, m); break;
    case 19: {
        // 641 stays for table 0 without a class and for a param1 other than 0 and 1.
        int32_t what = 641;
        if (m.param1 == 0 && m.param4 != -1) what = 80 + m.param4;
        if (m.param1 == 1) what = m.param4 == -1 ? 648 : 470 + m.param4;
        t.T(what).T(649).Signed(m.param2).T(36);
        break;
    }
    case 20:
        // Kinds 2 and 3 state a per-cent amount and kinds 0 and 1 a plain one, with a different
        // word order; other kinds give no text.
        if (m.param1 == 2 || m.param1 == 3) {
            t.Chance(m.param3).T(639).T(619).TargetOf(m.param4).T(627).T(653).Num(m.param2).T(36);
        } else if (m.param1 == 0 || m.param1 == 1) {
            if (m.param4 == -1)
                t.T(602);
            else
                t.T(652).T(300 + m.param4).T(625);
            t.Chance(m.param3).T(639).Num(m.param2).T(638).T(627);
        }
        break;
    case 21:
        // 0 and 100 are the neutral values, so a modifier holding both has no text. Either half is
        // also left out when it alone is neutral.
        if (m.param1 != 0 || m.param2 != 100) {
            t.T(619).T(627);
            if (m.param2 != 100) t.Signed(int64_t(m.param2) - 100).T(36).T(626).T(635).T(634).T(627);
            if (m.param1 != 0) {
                t.Num(std::llabs(int64_t(m.param1))).T(36).T(636).T(541);
                if (m.param1 > 0) t.T(627);
            }
        }
        break;
    case 22:
        if (m.param1 != -1) t.T(300 + m.param1);
        t.Chance(m.param3).Num(m.param2).T(637);
        break;
    case 23:
        t.T(640).T(m.param1 == -1 ? 641 : 80 + m.param1).T(642).T(643).Signed(int64_t(m.param2) - 100).T(36);
        break;
    case 24:
        if (m.param2 >= 1 && m.param2 <= 3) t.TargetOf(m.param1).Chance(m.param3).T(460 + m.param2);
        break;
    case 25:
        t.TargetOf(m.param4).T(625);
        PeriodicText(t, m);
        break;
    case 26:
        t.T(651).T(654).T(655);
        // Up to four amounts, plain then per cent for each gauge; those at zero or below are
        // skipped.
        if (m.param1 > 0) t.Num(m.param1).T(540);
        if (m.param2 > 0) t.Num(m.param2).T(36).T(540);
        if (m.param3 > 0) t.Num(m.param3).T(541);
        if (m.param4 > 0) t.Num(m.param4).T(36).T(541);
        break;
    case 29: t.T(662); break;
    case 99: t.T(559); break;
    default: break;
    }
}

} // namespace

std::string DescribeCombatModifier(const CombatModifier* modifier)
{
    if (!modifier) return std::string();
    Text text;
    Describe(text, *modifier);
    return text.str();
}
