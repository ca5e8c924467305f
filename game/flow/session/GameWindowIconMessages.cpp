// The game window's notices of what the hero gained, queued as icon
// messages: a learnt prescription, a gained equipment skill, a stack of
// items received at once.
#include <string>

#include "engine/graphics/GraphicsManager.h"
#include "engine/text/SafeFormat.h"
#include "game/data/GameDataManager.h"
#include "game/flow/config/GameConfig.h"
#include "game/flow/session/GameArea.h"
#include "game/flow/session/GameWindow.h"
#include "game/roles/MainRole.h"

namespace {

// These ids index the graphics manager's string table, and Format uses the strings found there as
// patterns. The captions come from the game configuration's texts instead, through RecordText.
constexpr int32_t kPrescriptionText = 22, kEquipSkillText = 60;
constexpr int32_t kStackText = 61, kStackItemText = 62, kStackSeparator = 63;
constexpr int32_t kPrescriptionSound = 3096, kEquipSkillSound = 3095;

// The string table's format filled with the arguments (checked, bounded).
template <class... A>
std::string Format(int32_t stringId, const A&... args)
{
    // Without a graphics manager there is no string table, so the result is an empty string and
    // the caller's message is still queued.
    CGraphicsManager* graphics = GetGraphicsManager();
    if (!graphics) return std::string();
    // The extra empty argument keeps the array from having length zero when Format is called with
    // an id alone, as for kStackText. The count passed on is sizeof...(A), which leaves it out.
    const FormatArg packed[sizeof...(A) + 1] = {MakeFormatArg(args)..., FormatArg{}};
    // The 512 bytes bound one formatted piece, not a whole message: OnItemsStacked appends its
    // pieces to a std::string.
    char out[512];
    FormatChecked(out, sizeof out, graphics->GetString(stringId).c_str(), packed, sizeof...(A));
    return out;
}

// A negative id or a missing configuration gives an empty caption.
std::string RecordText(int32_t textId)
{
    const CGameConfig* config = GetGameConfig();
    return config && textId >= 0 ? config->GetText(textId) : std::string();
}

} // namespace

// The lists belong to the game area and m_area is dereferenced unchecked, so the area must exist
// before this runs.
void CGameWindow::ConnectIconMessageHandlers()
{
    AddEventHandler(m_area->prescriptionHandlers, this, &CGameWindow::OnPrescriptionLearned);
    AddEventHandler(m_area->equipSkillHandlers, this, &CGameWindow::OnEquipSkillGained);
    AddEventHandler(m_area->stackedItemHandlers, this, &CGameWindow::OnItemsStacked);
}

void CGameWindow::OnPrescriptionLearned(VyEventArg* arg)
{
    const CGameDataManager* data = CGameDataManager::GetSingletonPtr();
    // The event's two parameters together select the recipe; when the pair finds none, no notice
    // is queued.
    const PrescriptionData* recipe = arg && data ? data->FindPrescription(arg->param, arg->param2) : nullptr;
    if (!recipe) return;
    // The recipe is shown by what it makes.
    const ItemComponentData* component = data->FindItemComponentData(arg->param);
    // The product is reached in two steps, from param to the component record and from its
    // productCode to the item. If either fails, the notice still names the recipe, with icon -1
    // and an empty caption.
    const ItemData* product = component ? data->FindItemBase(component->productCode) : nullptr;
    IconMessage message;
    message.text = Format(kPrescriptionText, recipe->name);
    message.entries.push_back(IconMessage::Entry{product ? product->iconId : -1, -1,
                                                 product ? RecordText(product->textId) : std::string()});
    message.soundId = kPrescriptionSound;
    PushIconMessage(std::move(message));
}

void CGameWindow::OnEquipSkillGained(VyEventArg* arg)
{
    const CGameDataManager* data = CGameDataManager::GetSingletonPtr();
    const EquipSkillData* skill = arg && data ? data->FindEquipSkillData(arg->param, arg->param2) : nullptr;
    if (!skill) return;
    IconMessage message;
    message.text = Format(kEquipSkillText, skill->name);
    // The book's icon and its description.
    const int32_t icon = skill->eqCol8 > 0 ? skill->eqCol8 : -1;
    // An eqCol8 of zero or less has become -1, the entry's value for no icon, so the caption is
    // still passed on.
    message.entries.push_back(IconMessage::Entry{icon, -1, RecordText(skill->eqCol10)});
    message.soundId = kEquipSkillSound;
    PushIconMessage(std::move(message));
}

void CGameWindow::OnItemsStacked(VyEventArg* arg)
{
    // The list carries only the hero's gather events.
    const auto* gathered = static_cast<const HeroGatherEventArg*>(arg);
    const CGameDataManager* data = CGameDataManager::GetSingletonPtr();
    if (!gathered || !data || gathered->items.empty()) return;
    IconMessage message;
    message.text = Format(kStackText);
    bool first = true;
    for (const auto& [code, count] : gathered->items) {
        const ItemData* item = data->FindItemBase(code);
        // An unknown code is skipped before the separator and before first is cleared, so
        // separators stand only between named items: known, unknown, known gives two names and one
        // separator.
        if (!item) continue;
        if (!first) message.text += Format(kStackSeparator);
        first = false;
        message.text += Format(kStackItemText, item->name);
        // Only the entries stop at twelve, the text does not: 15 known items give 15 names and 12
        // entries.
        if (message.entries.size() < 12)
            message.entries.push_back(IconMessage::Entry{item->iconId, count, RecordText(item->textId)});
    }
    PushIconMessage(std::move(message));
}
