/*
 * Looks up the belongings pages by row, works out which bag item and which book skill the pointer
 * or a drag is on, and pushes both to the receiving page that is open. Row gives null for a row
 * that is missing or of another window type, so each page is tested before use.
 */
#include "game/windows/belongings/BelongingsWiring.h"

#include "game/data/ItemData.h"
#include "game/roles/MainRole.h"
#include "game/roles/RoleKinds.h"
#include "game/roles/RoleManager.h"
#include "game/windows/MainMenuSubWindow.h"
#include "game/windows/belongings/GameEquipSkillWindow.h"
#include "game/windows/belongings/GameEquipWindow.h"
#include "game/windows/belongings/GameItemWindow.h"
#include "game/windows/partners/PartnerProfileWindow.h"

namespace {

template <class T>
T* Row(const CMainMenuSubWindow& frame, int32_t row)
{
    return dynamic_cast<T*>(frame.GetRowWindow(row));
}

bool Visible(const CVyWindow* window) { return window && window->IsVisible(); }

} // namespace

void WireBelongingsPages(const CMainMenuSubWindow& frame)
{
    const CRoleManager* roles = GetRoleManager();
    CMainRole* hero = roles ? roles->GetMainRole() : nullptr;
    auto* items = Row<CGameItemWindow>(frame, CMainMenuSubWindow::kItemRow);
    auto* equip = Row<CGameEquipWindow>(frame, CMainMenuSubWindow::kEquipRow);
    const auto* book = Row<CGameEquipSkillWindow>(frame, CMainMenuSubWindow::kEquipSkillRow);

    int32_t item = -1;
    if (hero && Visible(items)) {
        const int32_t slot = items->GetHoverOrDragSlot();
        const ItemData* data = hero->GetBagItem(slot);
        // Only equipment may be compared; for other items the value stays -1, which clears what
        // the receiving page held.
        if (data && data->IsEquipment()) item = hero->GetBagItemCode(slot);
    }
    int32_t skill = -1;
    if (hero && Visible(book)) {
        skill = book->GetHoverOrDragSkill();
        // An unlearned skill, or one already in a slot, counts as nothing pointed at.
        if (skill != -1 && (hero->GetEquipSkillLevel(skill) <= 0 || hero->IsEquipSkill(skill))) skill = -1;
    }
    auto* profile = Row<CPartnerProfileWindow>(frame, CMainMenuSubWindow::kPartnerProfileRow);
    // Tested before the profile, so the profile gets nothing while either of these pages is
    // visible.
    if (Visible(equip) || Visible(frame.GetRowWindow(CMainMenuSubWindow::kSoulBindingRow))) {
        if (equip) {
            equip->SetComparedItem(item);
            equip->SetComparedEquipSkill(skill);
        }
        if (items) items->SetTargetHero(hero);
    } else if (Visible(profile)) {
        profile->SetPreviewItem(item);
        // Partner -1 means none is shown; the cast below then passes null on.
        CActionRole* shown = roles && profile->GetPartner() != -1 ? roles->FindRole(profile->GetPartner()) : nullptr;
        if (items) items->SetTargetPartner(dynamic_cast<CPartnerRole*>(shown));
    } else if (items) {
        items->SetTargetHero(nullptr);
    }
}
