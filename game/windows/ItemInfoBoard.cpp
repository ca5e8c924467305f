#include "game/windows/ItemInfoBoard.h"

#include <algorithm>
#include <string>

#include "engine/graphics/GraphicsManager.h"
#include "engine/text/SafeFormat.h"
#include "game/data/CombatModifier.h"
#include "game/data/FormulaBridge.h"
#include "game/data/GameDataManager.h"
#include "game/flow/config/GameConfig.h"
#include "gui/ImageFrame.h"
#include "gui/RichTextBoard.h"

namespace {

constexpr const char* kFrameName = "PublicSimpleBoard";
constexpr int32_t kNineFrame = 1;

const CGameDataManager* Data() { return CGameDataManager::GetSingletonPtr(); }

// An equipment effect row as the modifier it stands for; false for rows
// that describe nothing.
bool RowModifier(const ItemEffectRow& row, CombatModifier& modifier)
{
    const CGameDataManager* data = Data();
    switch (row.type) {
    case 0: case 1: case 4: case 5: case 99:
        modifier = CombatModifier{row.type, row.param1, row.value, 0, 0};
        return true;
    case 2:
        modifier = CombatModifier{2, row.param1, row.value, 0, 0};
        return data && data->FindSkillData(row.param1, 1);
    case 3:
        modifier = CombatModifier{9, row.param1, row.value, 0, 0};
        return data && data->FindDefaultModData(row.param1, row.value);
    default:
        return false;
    }
}

bool HasLevelMaximum(const SkillData& skill)
{
    if (skill.skillCase == 200 || skill.skillCase == 201) return false;
    if (skill.skillCase == 10) return skill.skillParams[4] == -1;
    return skill.skillCol9 == -1;
}

} // namespace

CItemInfoBoard::CItemInfoBoard() : m_description(std::make_unique<CRichTextBoard>())
{
    m_description->SetLineHeight(kLineHeight);
    m_description->SetFonts("BaseSmallTextType", "BaseSmallTextType");
    m_description->SetTextColor(kDescriptionColour);
}

CItemInfoBoard::~CItemInfoBoard() = default;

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

VyLib::IntPos CItemInfoBoard::Anchor(int32_t x, int32_t y, int32_t w, int32_t h, int32_t anchor)
{
    const int32_t row = anchor >= 0 && anchor <= 8 ? anchor % 3 : 0;
    const int32_t column = anchor >= 0 && anchor <= 8 ? anchor / 3 : 0;
    if (row == 1) y -= h / 2;
    if (row == 2) y -= (h + 1) / 2 + h / 2;
    if (column == 1) x -= w / 2;
    if (column == 2) x -= w;
    return VyLib::IntPos(x, y);
}

int32_t CItemInfoBoard::ModifierLines(const CombatModifier& modifier)
{
    if (modifier.type == 9) {
        const CGameDataManager* data = Data();
        const DefaultModData* set = data ? data->FindDefaultModData(modifier.param1, modifier.param2) : nullptr;
        if (!set) return 1;
        int32_t lines = 0;
        for (const CombatModifier& m : set->modifiers) lines += ModifierLines(m);
        return std::max(lines, 1);
    }
    return modifier.type == 17 || modifier.type == 21 ? 2 : 1;
}

template <class... A>
void CItemInfoBoard::Emit(int32_t style, int32_t stringId, int32_t x, int32_t y, const A&... args)
{
    CGraphicsManager* gm = GetGraphicsManager();
    if (!gm) return;
    const FormatArg packed[sizeof...(A) + 1] = {MakeFormatArg(args)..., FormatArg{}};
    const CGraphicsManager::StyledDraw draw{style, stringId, m_colour, true};
    char text[CGraphicsManager::kStyledTextSize];
    gm->FormatStyled(draw, packed, sizeof...(A), text, sizeof text);
    m_lines.push_back(Line{style, stringId, x, y, text});
    gm->DrawStyled(draw, x, y, packed, sizeof...(A));
}

void CItemInfoBoard::Describe(const CombatModifier& modifier, int32_t style, int32_t x, int32_t& y)
{
    if (modifier.type == 9 && ModifierLines(modifier) > 1) {
        if (const DefaultModData* set = Data()->FindDefaultModData(modifier.param1, modifier.param2))
            for (const CombatModifier& m : set->modifiers) Describe(m, style, x, y);
        return;
    }
    Emit(style, 0, x, y, DescribeCombatModifier(&modifier));
    y += kLineHeight * ModifierLines(modifier);
}

VyLib::IntPos CItemInfoBoard::Begin(int32_t width, int32_t height, int32_t textId, int32_t textRight, int32_t x,
                                    int32_t y, int32_t anchor)
{
    m_lines.clear();
    const CGameConfig* config = GetGameConfig();
    const std::string text = config && textId >= 0 ? config->GetText(textId) : std::string();
    m_hasText = !text.empty();
    m_textRight = textRight;
    m_description->SetRect(VyLib::IntRect(x + 12, 0, x + textRight, height));
    m_description->SetText(text);
    if (m_hasText) height += m_description->GetTextHeight();
    const VyLib::IntPos at = Anchor(x, y, width, height, anchor);
    m_rect = VyLib::IntRect(at.x, at.y, at.x + width, at.y + height);
    if (m_frame) m_frame->Draw(m_rect, kFrameColour, 100, 4);
    return at;
}

void CItemInfoBoard::End()
{
    if (!m_hasText) return;
    const int32_t h = m_description->GetTextHeight();
    m_description->SetRect(
        VyLib::IntRect(m_rect.left + 12, m_rect.bottom - h - 12, m_rect.left + m_textRight, m_rect.bottom - 12));
    m_description->Draw();
}

void CItemInfoBoard::ShowItem(const ItemData* item, int32_t x, int32_t y, int32_t anchor, float priceFactor,
                              bool selling)
{
    const CGameDataManager* data = Data();
    CGraphicsManager* gm = GetGraphicsManager();
    if (!item || !data || !gm) return;
    const bool equipment = item->IsEquipment();
    const SoulSlot* soul = equipment ? item->GetBoundSoulEntry() : nullptr;
    const SoulData* soulData = soul ? data->FindSoulData(item->soulCode) : nullptr;

    int32_t lines = 0;
    CombatModifier modifier;
    if (equipment) {
        for (const ItemEffectRow& row : item->effectRows)
            if ((row.value != 0 || row.type == 3 || row.type == 99) && RowModifier(row, modifier))
                lines += ModifierLines(modifier);
        if (soul) {
            lines += 2;
            for (const CombatModifier& m : soul->modifiers) lines += ModifierLines(m);
        }
    } else if (item->IsUsable()) {
        const int32_t kind = item->itemClass;
        if (kind == 1 || kind == 2 || kind == 4)
            lines = (item->UseValue(0) != 0) + (item->UseValue(1) != 0);
        else if (kind == 5 || kind == 6)
            for (const CombatModifier& m : item->modifiers) lines += ModifierLines(m);
        else if (kind == 7)
            lines = 1 + (item->UseValue(0) != 0) + (item->UseValue(1) != 0) + (item->UseValue(2) != 0) +
                    (item->UseValue(3) != 0);
        else if (kind == 8)
            lines = 1;
    }
    const bool priced = priceFactor > -1.0f;
    // An unrolled shop item shows no effect lines.
    const bool showList = !priced || selling || (priceFactor >= 0.01f && !equipment);
    if (!showList) lines = 0;

    const int32_t height = 60 + (priced ? 6 : 0) + kLineHeight * lines;
    const VyLib::IntPos at = Begin(260, height, item->textId, 250, x, y, anchor);

    const std::string name = soulData ? soulData->name + item->name : item->name;
    const uint32_t colour = static_cast<uint32_t>(
        FormulaItemColor(item->baseCode, item->equipKind, item->CountExtraEffects()));
    // Without an item-colour formula the style keeps its own colour.
    m_colour = colour != 0 ? colour : CGraphicsManager::kStyleColour;
    Emit(100, -1, at.x, at.y, name);
    m_colour = CGraphicsManager::kStyleColour;
    Emit(101, 80 + item->equipKind, at.x, at.y);
    int32_t listY = at.y;
    if (priced) {
        if (priceFactor < 0.01f || (selling && !item->CanBeSold()))
            Emit(106, selling ? 67 : 66, at.x, at.y);
        else
            Emit(106, selling ? 65 : 64, at.x, at.y, static_cast<int32_t>(item->price * priceFactor));
        listY += 6;
    }
    if (showList) {
        int32_t ly = listY;
        if (equipment) {
            for (const ItemEffectRow& row : item->effectRows) {
                if (!(row.value != 0 || row.type == 3 || row.type == 99) || !RowModifier(row, modifier)) continue;
                Describe(modifier, row.odds < 100 ? 103 : 102, at.x, ly);
            }
            if (soul && soulData) {
                Emit(104, -1, at.x, ly + 8, soulData->name);
                int32_t sy = ly + 24;
                for (const CombatModifier& m : soul->modifiers) Describe(m, 105, at.x + 8, sy);
            }
        } else if (item->IsUsable()) {
            const auto value = [&](int32_t stringId, int32_t index) {
                if (item->UseValue(index) == 0) return;
                Emit(102, stringId, at.x, ly, item->UseValue(index));
                ly += kLineHeight;
            };
            switch (item->itemClass) {
            case 1: value(200, 0), value(201, 1); break;
            case 2: value(202, 0), value(203, 1); break;
            case 4: value(204, 0); break;
            case 5:
                for (const CombatModifier& m : item->modifiers) Describe(m, 102, at.x, ly);
                break;
            case 6: {
                const CombatModifier set{9, item->UseValue(0), item->UseValue(1), 0, 0};
                if (data->FindDefaultModData(set.param1, set.param2)) Describe(set, 102, at.x, ly);
                for (const CombatModifier& m : item->modifiers) Describe(m, 102, at.x, ly);
                break;
            }
            case 7:
                Emit(102, 205, at.x, ly);
                ly += kLineHeight;
                value(200, 0), value(202, 1), value(201, 2), value(203, 3);
                break;
            case 8: {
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
    }
    End();
}

void CItemInfoBoard::ShowSkill(const SkillData* skill, int32_t x, int32_t y, int32_t level, int32_t anchor,
                               bool nextLevel)
{
    if (!skill || !GetGraphicsManager()) return;
    const int32_t c = skill->skillCase;
    const bool attack = c == 0 || c == 1 || c == 6 || c == 7 || c == 201;
    const int32_t fifth = skill->skillParams[4];
    int32_t lines = (skill->cooldown > 0) + (skill->MP > 0) + (skill->requireMOR > 0) - (skill->skillCol19 == 0);
    if (attack)
        lines += (skill->skillParams[0] >= 0) + (skill->skillParams[1] >= 0) + (fifth != 0 ? 2 : 1);
    else if (c == 50)
        lines += (skill->skillParams[0] != 0) + (skill->skillParams[1] != 0);
    else if (c == 200)
        lines += 1;
    lines = std::max(lines, 0);

    const VyLib::IntPos at = Begin(250, 70 + kLineHeight * lines, skill->skillCol15, 240, x, y, anchor);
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
        Emit(124, 14, at.x, ly, skill->cooldown / 1000.0);
        ly += kLineHeight;
    }
    if (skill->skillCol19 != 0) {
        Emit(124, 18, at.x, ly, skill->skillCol19);
        ly += kLineHeight;
    }
    const int32_t type = skill->type;
    if (type != 0 && type != 1 && type != 2 && type != 3 && type != 20) return;   // no body, no description
    if ((type == 0 && attack) || (type == 20 && c == 201)) {
        CGraphicsManager* gm = GetGraphicsManager();
        if (fifth != 0) {
            Emit(124, -1, at.x, ly, fifth);
            ly += kLineHeight;
        }
        Emit(122, 15, at.x, ly, gm->GetString(500 + skill->attackType), gm->GetString(511 + skill->skillCol17));
        ly += kLineHeight;
        if (skill->skillParams[0] >= 0) {
            Emit(122, 11, at.x, ly, skill->skillParams[0]);
            ly += kLineHeight;
        }
        if (skill->skillParams[1] >= 0) {
            Emit(122, 12, at.x, ly, skill->skillParams[1]);
            ly += kLineHeight;
        }
    } else if ((type == 1 || type == 2) && c == 50) {
        if (skill->skillParams[0] != 0) Emit(122, 200, at.x, ly, skill->skillParams[0]), ly += kLineHeight;
        if (skill->skillParams[1] != 0) Emit(122, 202, at.x, ly, skill->skillParams[1]), ly += kLineHeight;
    }
    End();
}

void CItemInfoBoard::ShowSoul(int32_t soulCode, int32_t x, int32_t y, int32_t anchor)
{
    const CGameDataManager* data = Data();
    const SoulData* soul = data ? data->FindSoulData(soulCode) : nullptr;
    CGraphicsManager* gm = GetGraphicsManager();
    if (!soul || !gm) return;
    int32_t lines = 0;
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
    for (int32_t i = 0; i < SoulData::kSlotCount; ++i) {
        const SoulSlot& slot = soul->slots[i];
        if (slot.modifiers.empty()) continue;
        Emit(184, -1, at.x, ly, gm->GetString(520 + i), slot.text);
        ly += 2 * kLineHeight;
        for (const CombatModifier& m : slot.modifiers) Describe(m, 187, at.x + 8, ly);
    }
    End();
}
