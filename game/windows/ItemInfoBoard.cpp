/*
 * Draws the information boards for items, skills, equipment skills, recipes and souls, and the
 * short tag of a single effect row. Each board is made in two passes: the lines are counted, Begin
 * turns the count into a height, places the board and draws its frame, then the lines are emitted
 * and End puts the description at the bottom. The two passes must agree, so ModifierLines pairs
 * with Describe and EntryLines with DescribeEntry, while SkillBody does both jobs itself. Emit
 * draws a line in the shared m_colour and records it in m_lines, which the next board or tag
 * clears.
 */
#include "game/windows/ItemInfoBoard.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/graphics/GraphicsManager.h"
#include "engine/graphics/ImageRecord.h"
#include "engine/text/SafeFormat.h"
#include "game/data/CombatModifier.h"
#include "game/data/FormulaBridge.h"
#include "game/data/GameDataManager.h"
#include "game/flow/config/GameConfig.h"
#include "gui/ImageFrame.h"
#include "gui/RichTextBoard.h"

namespace {

// The common start of nine image names; Load appends the digits 0 to 8.
constexpr const char* kFrameName = "PublicSimpleBoard";
constexpr int32_t kNineFrame = 1;
constexpr int32_t kEntryStyle = 122;
constexpr int32_t kStarPosition = 121;
// A light blue over a dark shadow: the tags stand on the compose dialog's
// dark plates, where a deep blue could hardly be read.
constexpr uint32_t kTagShadow = 0x99000000, kTagColour = 0xFFBCD0FF;
// Tags this long are lifted so that two lines of them fit the slot.
constexpr size_t kLongTag = 25;

// Can be null, so callers check it before a lookup.
const CGameDataManager* Data() { return CGameDataManager::GetSingletonPtr(); }

std::string String(int32_t id)
{
    CGraphicsManager* graphics = GetGraphicsManager();
    return graphics ? graphics->GetString(id) : std::string();
}

// A line put together from string-table pieces and numbers; the pieces
// carry their own spacing.
class Text {
public:
    Text& T(int32_t id) { return Add(String(id)); }
    Text& Add(const std::string& piece)
    {
        m_text += piece;
        return *this;
    }
    Text& Num(int64_t value) { return Add(std::to_string(value)); }
    Text& Signed(int64_t value)
    {
        // Zero counts as positive here and reads "+0"; negative numbers bring their own sign.
        if (value >= 0) m_text += '+';
        return Num(value);
    }
    // Milliseconds as seconds, trailing zeros dropped ("1.5", "3").
    Text& Seconds(int64_t ms)
    {
        char buffer[48];
        // Three decimals guarantee a point in the text, where the stripping of zeros stops: 10000
        // gives "10.000", then "10.", then "10", and not "1".
        std::snprintf(buffer, sizeof buffer, "%.3f", static_cast<double>(ms) / 1000.0);
        std::string s = buffer;
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
        return Add(s);
    }
    // An (add, percent) pair as it changes a value: the add with its sign,
    // then the change of the per cent.
    Text& Pair(int32_t add, int32_t percent)
    {
        // A percent of 100 means no change. (5, 100) gives "+5", (0, 120) gives "+20" and string
        // 36, (5, 80) gives "+5-20" and string 36. The pair (0, 100) still writes "+0", so the
        // line is never left without a number.
        if (add != 0 || percent == 100) Signed(add);
        if (percent != 100) Signed(int64_t(percent) - 100).T(36);
        return *this;
    }
    const std::string& str() const { return m_text; }

private:
    std::string m_text;
};

// An equipment effect row as the modifier it stands for; false for rows
// that describe nothing.
bool RowModifier(const ItemEffectRow& row, CombatModifier& modifier)
{
    // The modifier is filled in before the lookup that may fail, so callers may use it only when
    // the result is true. Types 2 and 3 need their skill or modifier set to exist in the game
    // data; without the data they describe nothing.
    const CGameDataManager* data = Data();
    switch (row.type) {
    case 0: case 1: case 4: case 5: case 99:
        modifier = CombatModifier{row.type, row.param1, row.value, 0, 0};
        return true;
    case 2:
        modifier = CombatModifier{2, row.param1, row.value, 0, 0};
        return data && data->FindSkillData(row.param1, 1);
    case 3:
        // Row type 3 names a set of modifiers, which as a modifier has type 9; param1 and value
        // together are the key of the set.
        modifier = CombatModifier{9, row.param1, row.value, 0, 0};
        return data && data->FindDefaultModData(row.param1, row.value);
    default:
        return false;
    }
}

// A zero value normally means an empty row. For type 3 the value is part of the set's key and not
// an amount, so zero does not hide the row; type 99 is exempt as well.
bool RowShown(const ItemEffectRow& row) { return row.value != 0 || row.type == 3 || row.type == 99; }

// The experience a combo skill (case 10) needs for its next level: its
// uses per level; -1 when it grows no further.
int32_t ComboTarget(const SkillData& skill) { return skill.skillParams[2]; }

bool HasLevelMaximum(const SkillData& skill)
{
    // These two cases never report a maximum, whatever their columns hold. The others mark the
    // last level with -1, combo skills in their own parameter.
    if (skill.skillCase == 200 || skill.skillCase == 201) return false;
    if (skill.skillCase == 10) return ComboTarget(skill) == -1;
    return skill.skillCol9 == -1;
}

bool IsAttackCase(int32_t skillCase)
{
    return skillCase == 0 || skillCase == 1 || skillCase == 6 || skillCase == 7 || skillCase == 201;
}

// The modifier of an effect entry of kinds 2-5.
CombatModifier EntryModifier(const SkillEntry& entry)
{
    // Slot 0 is the kind and slot 1 its argument; for these kinds the five slots after them hold
    // the modifier's fields in order.
    const int32_t* v = entry.values;
    return CombatModifier{v[2], v[3], v[4], v[5], v[6]};
}

// The duration a kind-2 or kind-3 entry lasts, as its line tells it.
int32_t EntryDuration(const SkillEntry& entry)
{
    const CombatModifier modifier = EntryModifier(entry);
    const CGameDataManager* data = Data();
    const DefaultModData* set =
        modifier.type == 9 && data ? data->FindDefaultModData(modifier.param1, modifier.param2) : nullptr;
    // Kind 2 carries its duration in slot 1 and kind 3 counts as 1. For a modifier set, kind 3 or
    // a negative duration takes the set's own instead: slot 1 at -1 and a set lasting 5000 give
    // 5000. A set that cannot be found gives -2, which DurationText words with string 801, as it
    // does any value below 1.
    const int32_t own = entry.values[0] == 2 ? entry.values[1] : 1;
    if (modifier.type == 9 && (entry.values[0] == 3 || own < 0)) return set ? set->duration : -2;
    return own;
}

// A string of the table used as the format of the values (checked).
template <class... A>
std::string Formatted(int32_t stringId, const A&... args)
{
    // The extra empty element keeps the array from having size zero when there are no values; the
    // count passed on leaves it out.
    const FormatArg packed[sizeof...(A) + 1] = {MakeFormatArg(args)..., FormatArg{}};
    char out[CGraphicsManager::kStyledTextSize];
    FormatChecked(out, sizeof out, String(stringId).c_str(), packed, sizeof...(A));
    return out;
}

void DurationText(Text& t, int32_t duration)
{
    // Values above 20 are milliseconds and are shown as seconds, so 3000 reads as 3.0. Values from
    // 1 to 20 go in unscaled with a string of their own, and anything lower has a fixed text.
    if (duration > 20)
        t.Add(Formatted(803, duration / 1000.0));
    else if (duration >= 1)
        t.Add(Formatted(802, duration));
    else
        t.T(801);
}

// The head of a kind 2-5 entry: what starts or holds the modifier.
void EntryHead(Text& t, const SkillEntry& entry)
{
    switch (entry.values[0]) {
    case 2: case 3: DurationText(t, EntryDuration(entry)); break;
    case 4: t.T(804); break;
    // Kind 5 picks its wording by slot 1, from a run of strings that starts at 810.
    case 5: t.T(810 + entry.values[1]); break;
    default: break;
    }
}

// The one-line text of the entry kinds that never take more.
std::string EntryText(const SkillEntry& entry)
{
    const int32_t* v = entry.values;
    const CGameDataManager* data = Data();
    Text t;
    switch (v[0]) {
    case 0: {
        t.T(v[2] == 1 ? 604 : 603);
        // The chance is written only below 100; a certain effect goes without it.
        if (v[1] < 100) t.Num(v[1]).T(36).T(606);
        const DefaultModData* set = data ? data->FindDefaultModData(v[4], v[5]) : nullptr;
        if (set) t.T(608).Add(set->name).T(609);
        // A negative duration defers to the set's own, and a result of zero or less writes
        // nothing. With 1500 in slot 3 the line ends in "1.5" and string 660.
        const int32_t duration = v[3] < 0 ? (set ? set->duration : 0) : v[3];
        if (duration > 0) t.Seconds(duration).T(660);
        break;
    }
    case 1:
        if (v[2] == 1) t.T(604).T(625);
        t.T(840 + v[1]).Pair(v[3], v[4]);
        break;
    case 6: case 7: {
        // Looked up at level 1 just for its name. If the skill is missing the name stays empty,
        // but the rest of the line is still written.
        const SkillData* skill = data ? data->FindSkillData(v[1], 1) : nullptr;
        t.Add(skill ? skill->name : std::string()).T((v[0] == 6 ? 410 : 430) + v[2]).Pair(v[3], v[4]);
        break;
    }
    case 8: case 9: {
        // A filtered pair reads as the skill-parameter modifier it matches:
        // a per-cent change, or a flat one (added, or replacing at 0 %).
        const int32_t form = v[6] == 0 ? 2 : v[6] == 100 ? 0 : 1;
        const CombatModifier modifier{v[0] == 8 ? 15 : 14, v[4], form, form == 1 ? v[6] : v[5], v[1]};
        t.Add(DescribeCombatModifier(&modifier));
        break;
    }
    default: break;
    }
    return t.str();
}

} // namespace

// One description board lives as long as the object and is refilled by Begin for each board shown.
// The line height and fonts set here decide the text height that Begin adds to the board.
CItemInfoBoard::CItemInfoBoard() : m_description(std::make_unique<CRichTextBoard>())
{
    m_description->SetLineHeight(kLineHeight);
    m_description->SetFonts("BaseSmallTextType", "BaseSmallTextType");
    m_description->SetTextColor(kDescriptionColour);
}

CItemInfoBoard::~CItemInfoBoard() = default;

// The frame needs its nine images; if one is missing there is no frame, and boards are drawn as
// bare text. Until this has succeeded, Begin skips the frame as well.
bool CItemInfoBoard::Load()
{
    const CGraphicsManager* gm = GetGraphicsManager();
    for (int i = 0; i < 9; ++i)
        if (!gm || !gm->FindImage(kFrameName + std::to_string(i))) {
            m_frame.reset();
            return false;
        }
    m_frame = std::make_unique<CImageFrame>(kFrameName, kNineFrame);
    return true;
}

// Turns an anchor from 0 to 8 into the top left corner: the remainder by 3 picks top, middle or
// bottom, the quotient left, centre or right. For the point (400, 300) and a board of 250 by 101,
// anchor 4 gives (275, 250) and anchor 8 gives (150, 199). Other values act as 0, which puts the
// top left corner on the point.
VyLib::IntPos CItemInfoBoard::Anchor(int32_t x, int32_t y, int32_t w, int32_t h, int32_t anchor)
{
    const int32_t row = anchor >= 0 && anchor <= 8 ? anchor % 3 : 0;
    const int32_t column = anchor >= 0 && anchor <= 8 ? anchor / 3 : 0;
    if (row == 1) y -= h / 2;
    // The two halves add up to the full height for odd heights too: 51 and 50 for 101.
    if (row == 2) y -= (h + 1) / 2 + h / 2;
    if (column == 1) x -= w / 2;
    if (column == 2) x -= w;
    return VyLib::IntPos(x, y);
}

// Must return just the number of lines by which Describe moves down. A set without a name of its
// own is the sum of its members, found by recursion, so the data must not let a set contain
// itself.
int32_t CItemInfoBoard::ModifierLines(const CombatModifier& modifier)
{
    if (modifier.type == 9) {
        const CGameDataManager* data = Data();
        const DefaultModData* set = data ? data->FindDefaultModData(modifier.param1, modifier.param2) : nullptr;
        // A set with a name of its own reads as that one name.
        if (!set || set->modFlag != 0) return 1;
        int32_t lines = 0;
        for (const CombatModifier& m : set->modifiers) lines += ModifierLines(m);
        // An empty set still takes one line, since Describe then writes the set itself as a single
        // text.
        return std::max(lines, 1);
    }
    return modifier.type == 17 || modifier.type == 21 ? 2 : 1;
}

// The counting side of DescribeEntry. A kind 2 entry with an unnamed set of three one-line
// modifiers takes four lines, its head and the three below; with a single one-line modifier it
// takes one.
int32_t CItemInfoBoard::EntryLines(const SkillEntry& entry)
{
    const int32_t kind = entry.values[0];
    if (kind < 2 || kind > 5) return 1;
    const int32_t lines = ModifierLines(EntryModifier(entry));
    // A one-line modifier shares the line of its head.
    return lines > 1 ? 1 + lines : 1;
}

// Each line goes through here. The text is formatted once for the record in m_lines and drawn from
// the same packed values, so the record matches the screen. Without a graphics manager nothing is
// recorded either.
template <class... A>
void CItemInfoBoard::Emit(int32_t style, int32_t stringId, int32_t x, int32_t y, const A&... args)
{
    CGraphicsManager* gm = GetGraphicsManager();
    if (!gm) return;
    const FormatArg packed[sizeof...(A) + 1] = {MakeFormatArg(args)..., FormatArg{}};
    const CGraphicsManager::StyledDraw draw{style, stringId, m_colour, true};
    char text[CGraphicsManager::kStyledTextSize];
    gm->FormatStyled(draw, packed, sizeof...(A), text, sizeof text);
    m_lines.push_back(Line{style, stringId, x, y, text, m_colour});
    gm->DrawStyled(draw, x, y, packed, sizeof...(A));
}

void CItemInfoBoard::Describe(const CombatModifier& modifier, int32_t style, int32_t x, int32_t& y)
{
    if (modifier.type == 9 && ModifierLines(modifier) > 1) {
        // Data() needs no check: a type 9 modifier counts more than one line only if ModifierLines
        // has just found its set.
        if (const DefaultModData* set = Data()->FindDefaultModData(modifier.param1, modifier.param2))
            for (const CombatModifier& m : set->modifiers) Describe(m, style, x, y);
        return;
    }
    // A two-line modifier is emitted as one text, and y then moves down by both lines.
    Emit(style, 0, x, y, DescribeCombatModifier(&modifier));
    y += kLineHeight * ModifierLines(modifier);
}

void CItemInfoBoard::DescribeEntry(const SkillEntry& entry, int32_t x, int32_t& y)
{
    const int32_t kind = entry.values[0];
    if (kind < 2 || kind > 5) {
        Emit(kEntryStyle, 0, x, y, EntryText(entry));
        y += kLineHeight;
        return;
    }
    const CombatModifier modifier = EntryModifier(entry);
    Text head;
    EntryHead(head, entry);
    if (ModifierLines(modifier) == 1) {
        // Head and modifier share one line, as EntryLines counted them.
        Emit(kEntryStyle, 0, x, y, head.Add(DescribeCombatModifier(&modifier)).str());
        y += kLineHeight;
        return;
    }
    Emit(kEntryStyle, 0, x, y, head.str());
    y += kLineHeight;
    // The members go below their head, indented by 18; Describe moves y past them for the next
    // entry.
    Describe(modifier, kEntryStyle, x + 18, y);
}

// Starts a board and returns its top left corner, from which the caller places its lines. The
// caller's height must already include them; the description's height is added here. A negative
// textId means there is no description.
VyLib::IntPos CItemInfoBoard::Begin(int32_t width, int32_t height, int32_t textId, int32_t textRight, int32_t x,
                                    int32_t y, int32_t anchor)
{
    m_lines.clear();
    const CGameConfig* config = GetGameConfig();
    const std::string text = config && textId >= 0 ? config->GetText(textId) : std::string();
    m_hasText = !text.empty();
    m_textRight = textRight;
    // This rectangle serves for measuring: it fixes the width the text is laid out in, 238 for a
    // textRight of 250. End sets the final place with the same width, so the measured height still
    // holds.
    m_description->SetRect(VyLib::IntRect(x + 12, 0, x + textRight, height));
    m_description->SetText(text);
    if (m_hasText) height += m_description->GetTextHeight();
    // The anchor needs the final height, so the description has to be measured first.
    const VyLib::IntPos at = Anchor(x, y, width, height, anchor);
    m_rect = VyLib::IntRect(at.x, at.y, at.x + width, at.y + height);
    if (m_frame) m_frame->Draw(m_rect, kFrameColour, 100, 4);
    return at;
}

// Draws the description last, 12 above the lower edge. With the bottom at 400 and a text 48 high,
// it runs from 340 to 388. It relies on m_rect, m_textRight and m_hasText from the preceding
// Begin.
void CItemInfoBoard::End()
{
    if (!m_hasText) return;
    const int32_t h = m_description->GetTextHeight();
    m_description->SetRect(
        VyLib::IntRect(m_rect.left + 12, m_rect.bottom - h - 12, m_rect.left + m_textRight, m_rect.bottom - 12));
    m_description->Draw();
}

void CItemInfoBoard::PriceLine(int32_t style, int32_t price, int32_t x, int32_t y, float priceFactor, bool selling,
                               bool canSell)
{
    // A factor near zero means the goods have no price to show, and an item that cannot be sold
    // gets the same line when selling. Otherwise the product is cut to a whole number: a price of
    // 15 at factor 0.5 shows 7.
    if (priceFactor < 0.01f || (selling && !canSell))
        Emit(style, selling ? 67 : 66, x, y);
    else
        Emit(style, selling ? 65 : 64, x, y, static_cast<int32_t>(static_cast<float>(price) * priceFactor));
}

void CItemInfoBoard::ShowItem(const ItemData* item, int32_t x, int32_t y, int32_t anchor, float priceFactor,
                              bool selling)
{
    const CGameDataManager* data = Data();
    CGraphicsManager* gm = GetGraphicsManager();
    if (!item || !data || !gm) return;
    const bool equipment = item->IsEquipment();
    const int32_t kind = item->equipKind;
    const bool usableLines = kind == 0 || kind == 5 || kind == 13;
    const SoulSlot* soul = equipment ? item->GetBoundSoulEntry() : nullptr;
    const SoulData* soulData = soul ? data->FindSoulData(item->soulCode) : nullptr;
    // Only item class 6 shows this set; its key is the first two use values.
    const CombatModifier useSet{9, item->UseValue(0), item->UseValue(1), 0, 0};
    const bool hasUseSet = data->FindDefaultModData(useSet.param1, useSet.param2) != nullptr;

    // A factor of -1 or lower means the board is shown outside a shop, with no price line.
    const bool priced = priceFactor > -1.0f;
    // A shop's goods are item bases, not rolled yet: of a piece of equipment
    // the board lists only the rows every piece bought carries (odds 100 or
    // more: a purchase never drops them nor trims them away).
    const bool unrolled = priced && !selling && equipment;
    // Used for counting as well as for drawing, so that a row left out of the list takes no space.
    const auto listed = [unrolled](const ItemEffectRow& row) {
        return RowShown(row) && (!unrolled || row.odds >= 100);
    };

    int32_t lines = 0;
    CombatModifier modifier;
    if (equipment) {
        for (const ItemEffectRow& row : item->effectRows)
            if (listed(row) && RowModifier(row, modifier)) lines += ModifierLines(modifier);
        if (soul && soulData) {
            // Two lines for the heading with the soul's name and the gaps around it; the soul's
            // modifiers follow.
            lines += 2;
            for (const CombatModifier& m : soul->modifiers) lines += ModifierLines(m);
        }
    } else if (usableLines && item->IsUsable()) {
        const auto set = [&](int32_t index) { return item->UseValue(index) != 0 ? 1 : 0; };
        // These counts mirror the second switch on the item class below: a change to one needs the
        // same change in the other. Class 6 counts its set and then falls through to the plain
        // modifiers of class 5.
        switch (item->itemClass) {
        case 1: case 2: lines = set(0) + set(1); break;
        case 4: lines = set(0); break;
        case 6:
            if (hasUseSet) lines = ModifierLines(useSet);
            [[fallthrough]];
        case 5:
            for (const CombatModifier& m : item->modifiers) lines += ModifierLines(m);
            break;
        // The fixed heading is always there; use values of zero take no line. Values of 50, 0, 30
        // and 0 make three lines.
        case 7: lines = 1 + set(0) + set(1) + set(2) + set(3); break;
        case 8: lines = 1; break;
        default: break;
        }
    }
    // Sold-out goods (price factor 0) show no list.
    const bool showList = !priced || selling || priceFactor >= 0.01f;
    if (!showList) lines = 0;

    const int32_t height = 60 + (priced ? 6 : 0) + kLineHeight * lines;
    const VyLib::IntPos at = Begin(260, height, item->textId, 250, x, y, anchor);

    const std::string name = soulData ? soulData->name + item->name : item->name;
    const uint32_t colour = static_cast<uint32_t>(
        FormulaItemColor(item->baseCode, item->equipKind, item->CountExtraEffects()));
    // Without an item-colour formula the style keeps its own colour.
    m_colour = colour != 0 ? colour : CGraphicsManager::kStyleColour;
    Emit(100, -1, at.x, at.y, name);
    // The name's colour must not run on into the lines that follow, which share m_colour.
    m_colour = CGraphicsManager::kStyleColour;
    Emit(101, 80 + kind, at.x, at.y);
    int32_t ly = at.y;
    if (priced) {
        PriceLine(106, item->price, at.x, at.y, priceFactor, selling, item->CanBeSold());
        // The same 6 that a priced board gained in height, so the list starts below the price
        // line.
        ly += 6;
    }
    if (showList && equipment) {
        for (const ItemEffectRow& row : item->effectRows) {
            if (!listed(row) || !RowModifier(row, modifier)) continue;
            // Rows that a piece is not certain to carry, with odds below 100, get a style of their
            // own.
            Describe(modifier, row.odds < 100 ? 103 : 102, at.x, ly);
        }
        if (soul && soulData) {
            Emit(104, -1, at.x, ly + 8, soulData->name);
            // The soul's lines run on a separate y; ly can stay behind because nothing follows
            // them in the list.
            int32_t sy = ly + 24;
            for (const CombatModifier& m : soul->modifiers) Describe(m, 105, at.x + 8, sy);
        }
    } else if (showList && usableLines && item->IsUsable()) {
        const auto value = [&](int32_t stringId, int32_t index) {
            // A zero value neither draws nor moves down, just as it was left out of the count.
            if (item->UseValue(index) == 0) return;
            Emit(102, stringId, at.x, ly, item->UseValue(index));
            ly += kLineHeight;
        };
        switch (item->itemClass) {
        case 1: value(200, 0), value(201, 1); break;
        case 2: value(202, 0), value(203, 1); break;
        case 4: value(204, 0); break;
        case 6:
            if (hasUseSet) Describe(useSet, 102, at.x, ly);
            [[fallthrough]];
        case 5:
            for (const CombatModifier& m : item->modifiers) Describe(m, 102, at.x, ly);
            break;
        case 7:
            Emit(102, 205, at.x, ly);
            ly += kLineHeight;
            // The strings do not follow the order of the use values here: value 1 goes with string
            // 202 and value 2 with 201.
            value(200, 0), value(202, 1), value(201, 2), value(203, 3);
            break;
        case 8: {
            // The first use value is a component code, and the line names the first material of
            // that component. If any lookup fails the name is empty, but the counted line is still
            // drawn.
            const ItemComponentData* component = data->FindItemComponentData(item->UseValue(0));
            const ItemData* first = component && !component->materials.empty()
                                        ? data->FindItemBase(component->materials.front().first)
                                        : nullptr;
            Emit(102, 206, at.x, ly, first ? first->name : std::string());
            break;
        }
        default: break;
        }
    }
    End();
}

// Walks the lines of a skill's effect and returns the y below the last one. With draw false it
// only measures, so the same conditions decide both the height and the drawing.
int32_t CItemInfoBoard::SkillBody(const SkillData& skill, int32_t x, int32_t y, bool draw)
{
    const int32_t c = skill.skillCase;
    const int32_t type = skill.type;
    const int32_t fifth = skill.skillParams[4];
    int32_t ly = y;
    // Moves down whether or not it draws; the measuring pass depends on that.
    const auto line = [&](auto&&... emit) {
        if (draw) Emit(emit...);
        ly += kLineHeight;
    };
    if ((type == 0 && IsAttackCase(c)) || (type == 20 && c == 201)) {
        CGraphicsManager* gm = GetGraphicsManager();
        if (fifth != 0) line(124, -1, x, ly, fifth);
        // The two names come from the graphics manager, so this line cannot go through the helper
        // above; the step down after it stays unconditional.
        if (draw && gm)
            Emit(kEntryStyle, 15, x, ly, gm->GetString(500 + skill.attackType),
                 gm->GetString(511 + skill.skillCol17));
        ly += kLineHeight;
        // A negative parameter means there is no such value, while zero is shown.
        if (skill.skillParams[0] >= 0) line(kEntryStyle, 11, x, ly, skill.skillParams[0]);
        if (skill.skillParams[1] >= 0) line(kEntryStyle, 12, x, ly, skill.skillParams[1]);
    } else if (type == 0 && c == 10) {
        const int32_t target = ComboTarget(skill);
        if (target >= 0) {
            // The hero's experience comes from an optional callback; without it the line shows 0
            // of the target.
            const int32_t exp = m_hero.skillExp ? m_hero.skillExp(skill.code) : 0;
            line(127, -1, x, ly, exp, target);
        }
        // Both ends count: parameters 3 and 5 give a range of 3.
        const int32_t range = skill.skillParams[1] - skill.skillParams[0] + 1;
        if (range > 0) line(kEntryStyle, 16, x, ly, range);
        if (fifth != 0) line(124, -1, x, ly, fifth);
    } else if ((type == 1 || type == 2) && c == 50) {
        if (skill.skillParams[0] != 0) line(kEntryStyle, 200, x, ly, skill.skillParams[0]);
        if (skill.skillParams[1] != 0) line(kEntryStyle, 202, x, ly, skill.skillParams[1]);
    }
    for (const SkillEntry& entry : skill.skillEntries) {
        if (draw)
            DescribeEntry(entry, x, ly);
        else
            ly += kLineHeight * EntryLines(entry);
    }
    return ly;
}

void CItemInfoBoard::ShowSkill(const SkillData* skill, int32_t x, int32_t y, int32_t level, int32_t anchor,
                               bool nextLevel)
{
    if (!skill || !GetGraphicsManager()) return;
    const int32_t type = skill->type;
    // Only these types describe what the skill does.
    const bool body = type == 0 || type == 1 || type == 2 || type == 3 || type == 20;
    // Each condition adds 0 or 1 and must match one of the four header lines emitted further down.
    const int32_t header = (skill->cooldown > 0) + (skill->MP > 0) + (skill->requireMOR > 0) + (skill->skillCol19 != 0);
    // Measured from y 0, the result is a whole multiple of the line height, so the division is
    // exact.
    const int32_t bodyLines = body ? SkillBody(*skill, 0, 0, false) / kLineHeight : 0;
    // The base height holds the first list line.
    const int32_t lines = std::max(header + bodyLines - 1, 0);

    const VyLib::IntPos at =
        Begin(250, 70 + kLineHeight * lines, body ? skill->skillCol8 : -1, 240, x, y, anchor);
    // A preview of the next level shows a fixed line in place of the level number, and a level of
    // 0 or less gets another.
    if (nextLevel)
        Emit(129, -1, at.x, at.y);
    else if (level > 0) {
        if (HasLevelMaximum(*skill)) {
            Emit(121, 9, at.x, at.y, level);
            Emit(126, -1, at.x, at.y);
        } else {
            Emit(121, -1, at.x, at.y, std::max(level, 1));
        }
    } else {
        Emit(130, -1, at.x, at.y);
    }
    Emit(120, -1, at.x, at.y, skill->name);
    int32_t ly = at.y;
    if (skill->MP > 0) {
        Emit(123, -1, at.x, ly, skill->MP);
        ly += kLineHeight;
    }
    if (skill->requireMOR > 0) {
        Emit(124, 17, at.x, ly, skill->requireMOR);
        ly += kLineHeight;
    }
    if (skill->cooldown > 0) {
        // The cooldown is stored in milliseconds: 1500 is passed on as 1.5.
        Emit(124, 14, at.x, ly, skill->cooldown / 1000.0);
        ly += kLineHeight;
    }
    if (skill->skillCol19 != 0) {
        Emit(124, 18, at.x, ly, skill->skillCol19);
        ly += kLineHeight;
    }
    if (!body) return;   // no effect lines, no description
    SkillBody(*skill, at.x, ly, true);
    End();
}

void CItemInfoBoard::ShowEquipSkill(int32_t code, const EquipSkillData* skill, int32_t level, int32_t points,
                                    int32_t x, int32_t y, int32_t anchor, float priceFactor, bool selling)
{
    if (!skill || !GetGraphicsManager()) return;
    int32_t lines = 0;
    for (const CombatModifier& m : skill->modifiers) lines += ModifierLines(m);
    const VyLib::IntPos at = Begin(250, 70 + kLineHeight * lines, skill->eqCol10, 240, x, y, anchor);
    Emit(250, -1, at.x, at.y, skill->name);
    // The skill's own kind line, by its code.
    Emit(251, 190 + code, at.x, at.y);
    Emit(252, -1, at.x, at.y, level);
    // Three cases share this place: a shop shows the price, a negative eqCol6 shows a fixed line
    // without points, and otherwise the points stand against eqCol6.
    if (priceFactor > -1.0f)
        PriceLine(256, skill->eqCol9, at.x, at.y, priceFactor, selling, skill->eqCol9 > 0);
    else if (skill->eqCol6 < 0)
        Emit(254, -1, at.x, at.y);
    else
        Emit(253, -1, at.x, at.y, points, skill->eqCol6);
    int32_t ly = at.y;
    for (const CombatModifier& m : skill->modifiers) Describe(m, 255, at.x, ly);
    End();
}

void CItemInfoBoard::ShowRecipe(int32_t recipeCode, int32_t recipeLevel, int32_t x, int32_t y, int32_t anchor)
{
    const CGameDataManager* data = Data();
    CGraphicsManager* gm = GetGraphicsManager();
    const PrescriptionData* recipe = data ? data->FindPrescription(recipeCode, recipeLevel) : nullptr;
    if (!recipe || !gm) return;
    const ItemComponentData* component = data->FindItemComponentData(recipeCode);
    const ItemData* product = component ? data->FindItemBase(component->productCode) : nullptr;
    // A recipe without component data still gets a board, with no materials, an empty product name
    // and no description.
    const int32_t lines = component ? static_cast<int32_t>(component->materials.size()) : 0;
    // The recipe reads as what it makes.
    const VyLib::IntPos at =
        Begin(250, 80 + kLineHeight * lines, product ? product->textId : -1, 250, x, y, anchor);
    Emit(160, -1, at.x, at.y, recipe->name);
    // Progress reads 0 when no callback has been set.
    Emit(161, -1, at.x, at.y, m_hero.recipeProgress ? m_hero.recipeProgress(recipeCode) : 0);
    Emit(162, -1, at.x, at.y, product ? product->name : std::string());
    if (const ImageRecord* star = gm->FindImage("TmpStarIcon")) {
        const VyLib::IntPos first = gm->GetUIPosition(kStarPosition);
        // The stars run leftwards from the first: with a star 12 wide and the first at 230, level
        // 3 draws at 230, 218 and 206. The bound of 100 limits the loop for odd levels.
        for (int32_t i = 0; i < recipeLevel && i < 100; ++i)
            gm->DrawImage(star, at.x + first.x - i * star->GetWidth(), at.y + first.y, 0xffffffff);
    }
    if (component) {
        int32_t j = 0;
        for (const auto& [code, count] : component->materials) {
            const ItemData* material = data->FindItemBase(code);
            // Name and count are two styles on the same line. An unknown material leaves its name
            // empty but keeps its line and count.
            Emit(163, -1, at.x, at.y + kLineHeight * j, material ? material->name : std::string());
            Emit(164, -1, at.x, at.y + kLineHeight * j, count);
            ++j;
        }
    }
    End();
}

void CItemInfoBoard::ShowSoul(int32_t soulCode, int32_t x, int32_t y, int32_t anchor)
{
    const CGameDataManager* data = Data();
    const SoulData* soul = data ? data->FindSoulData(soulCode) : nullptr;
    CGraphicsManager* gm = GetGraphicsManager();
    if (!soul || !gm) return;
    const std::string special = SoulKindText(*soul);
    // A special line and two slots with two and one one-line modifiers make 1 + 4 + 3 = 8 lines.
    // Slots without modifiers are skipped both here and when drawing.
    int32_t lines = special.empty() ? 0 : 1;
    for (const SoulSlot& slot : soul->slots) {
        if (slot.modifiers.empty()) continue;
        lines += 2;
        for (const CombatModifier& m : slot.modifiers) lines += ModifierLines(m);
    }
    const VyLib::IntPos at = Begin(250, 70 + kLineHeight * lines, soul->textId, 250, x, y, anchor);
    Emit(182, -1, at.x, at.y, soul->name);
    const CGameConfig* config = GetGameConfig();
    const RoleParam* role = config ? config->GetRoleParam(soul->roleCode) : nullptr;
    Emit(183, -1, at.x, at.y, role ? role->name : std::string());
    Emit(183, 470 + soul->soulType, at.x, at.y + kLineHeight);
    int32_t ly = at.y;
    if (!special.empty()) {
        Emit(185, 0, at.x, ly, special);
        ly += kLineHeight;
    }
    // Goes by index because the slot's number also picks its name, from string 520 on.
    for (int32_t i = 0; i < SoulData::kSlotCount; ++i) {
        const SoulSlot& slot = soul->slots[i];
        if (slot.modifiers.empty()) continue;
        Emit(184, -1, at.x, ly, gm->GetString(520 + i), slot.text);
        // The slot's heading takes the two lines counted for it above.
        ly += 2 * kLineHeight;
        for (const CombatModifier& m : slot.modifiers) Describe(m, 187, at.x + 8, ly);
    }
    End();
}

// An empty result means the soul has no special kind, and ShowSoul then leaves out the line in
// both passes.
std::string CItemInfoBoard::SoulKindText(const SoulData& soul)
{
    const int32_t* v = soul.soulParams;
    Text t;
    t.T(51);
    switch (soul.soulCol6) {
    case 1: t.T(49).Signed(v[0]); break;
    case 2: t.T(50).Signed(v[0]); break;
    case 3:
        // The kinds with several values skip those that are zero; the kinds with a single value
        // write it even then, as "+0".
        for (int32_t i = 0; i < 3; ++i)
            if (v[i] != 0) t.T(540 + i).Signed(v[i]);
        break;
    case 4:
        for (int32_t i = 0; i < 2; ++i)
            if (v[i] != 0) t.T(540 + i).Signed(v[i]).T(36);
        break;
    case 5: t.T(52).Signed(v[0]); break;
    case 6: t.T(53).Signed(v[0]); break;
    case 7:
        t.T(54);
        for (int32_t i = 0; i < 5; ++i)
            if (v[i] != 0) t.T(550 + i).Signed(v[i]);
        break;
    // Drops the opening string 51 already put in t, so that the result is truly empty.
    default: return std::string();   // no special kind
    }
    return t.str();
}

// Draws one row as a free-standing tag, without a frame or Begin and End. A row that describes
// nothing draws nothing but still clears the recorded lines.
void CItemInfoBoard::DrawModifierTag(const ItemEffectRow& row, int32_t x, int32_t y, int32_t style)
{
    m_lines.clear();
    CombatModifier modifier;
    if (!RowModifier(row, modifier)) return;
    const std::string text = DescribeCombatModifier(&modifier);
    // The length is in bytes, not characters: a text of 24 stays in place, one of 25 moves up by
    // 5.
    if (text.size() >= kLongTag) y -= 5;
    // Kept and put back at the end, because later lines are drawn in whatever m_colour holds.
    const uint32_t colour = m_colour;
    m_colour = kTagShadow;
    // The shadow goes first, one unit right and down, so that the text covers it. Both end up in
    // m_lines, the shadow ahead of the text.
    Emit(style, 0, x + 1, y + 1, text);
    m_colour = kTagColour;
    Emit(style, 0, x, y, text);
    m_colour = colour;
}
