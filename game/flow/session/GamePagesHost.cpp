/*
 * Serves the game's pages with the minimap's data, the partners' state and profiles, and the
 * hero's souls, equipment and bag. Every call starts from the global managers, finds the current
 * map, the hero or a partner by role id, and passes the work on to it. No role pointer is kept
 * between calls, so pages hold ids, and an id whose role has gone makes the call fail quietly with
 * false, -1 or an empty result.
 */
#include "game/flow/session/GamePagesHost.h"

#include <algorithm>

#include "engine/graphics/GraphicsManager.h"
#include "game/data/GameDataManager.h"
#include "game/flow/config/GameConfig.h"
#include "game/map/MapManager.h"
#include "game/map/ZOLTMap.h"
#include "game/roles/MainRole.h"
#include "game/roles/RoleKinds.h"
#include "game/roles/RoleManager.h"

namespace {

// Limits the state groups in one profile, and with them the icons added to it.
constexpr size_t kMostBuffIcons = 16;

CZOLTMap* CurrentMap()
{
    CMapManager* maps = GetMapManager();
    return maps ? maps->GetCurrentMap() : nullptr;
}

// The attributes come in separately from the partner so that the same code can show real or
// previewed ones. Level, experience and current HP and MP are read from the partner in both cases;
// the maxima, base and combat values come from a.
void FillProfile(const CPartnerRole& partner, const RoleData& a, PartnerProfile& p)
{
    p.code = partner.GetCode();
    p.level = partner.GetLevel();
    p.exp = partner.GetEXP();
    p.nextExp = a.nextLevelExp;
    const int32_t base[5] = {a.str, a.vit, a.con, a.speed, a.inner};
    std::copy(std::begin(base), std::end(base), p.base);
    p.hp = partner.GetHP();
    p.maxHp = a.maxHP;
    p.mp = partner.GetMP();
    p.maxMp = a.maxMP;
    const int32_t combat[4] = {a.attack, a.defend, a.agility, a.innerAttack};
    std::copy(std::begin(combat), std::end(combat), p.combat);
    // Only the partner's equip slots 5 and 6 are carried over, to indexes 0 and 1.
    p.equip[0] = partner.GetEquip(5);
    p.equip[1] = partner.GetEquip(6);
}

} // namespace

// Const methods call this too, so it has to stay static.
CMainRole* CGamePagesHost::Hero()
{
    CRoleManager* roles = GetRoleManager();
    return roles ? roles->GetMainRole() : nullptr;
}

CPartnerRole* CGamePagesHost::Partner(int32_t roleId)
{
    CRoleManager* roles = GetRoleManager();
    CActionRole* role = roles && roleId != -1 ? roles->FindRole(roleId) : nullptr;
    // The kind test is what makes the static_cast valid: the id of any other kind of role gives
    // null. Callers need no check of their own for -1, which is never looked up.
    return role && role->GetRoleKind() == kRolePartner ? static_cast<CPartnerRole*>(role) : nullptr;
}

// ---- minimap -----------------------------------------------------------

bool CGamePagesHost::GetCurrentMap(MiniMapInfo& out) const
{
    const CZOLTMap* map = CurrentMap();
    if (!map) return false;
    // The key is the map's own address, not a copy, so it must not be followed once that map is
    // gone.
    out.key = map;
    out.width = map->GetPixelWidth();
    out.height = map->GetPixelHeight();
    out.locked = map->IsLocked();
    CGameConfig* config = GetGameConfig();
    const MapInfo* info = config ? config->GetMapInfo(map->GetId()) : nullptr;
    // A map without a configuration record still counts as a current map: the names are emptied
    // and the call succeeds.
    out.displayName = info ? info->displayName : std::string();
    out.mapName = info ? info->mapName : std::string();
    return true;
}

VyLib::IntPos CGamePagesHost::GetViewCentre() const
{
    const CZOLTMap* map = CurrentMap();
    return map ? map->GetMapPoint() : VyLib::IntPos();
}

VyLib::IntPos CGamePagesHost::MapToScreen(const VyLib::IntPos& p) const
{
    const CZOLTMap* map = CurrentMap();
    // Without a map there is nothing to convert by, and the point comes back unchanged;
    // ScreenToMap does the same.
    return map ? VyLib::IntPos(map->MapXToScreenX(p.x), map->MapYToScreenY(p.y)) : p;
}

VyLib::IntPos CGamePagesHost::ScreenToMap(const VyLib::IntPos& p) const
{
    const CZOLTMap* map = CurrentMap();
    return map ? VyLib::IntPos(map->ScreenXToMapX(p.x), map->ScreenYToMapY(p.y)) : p;
}

std::vector<MiniMapConnection> CGamePagesHost::GetConnections() const
{
    std::vector<MiniMapConnection> out;
    CMapManager* maps = GetMapManager();
    const CZOLTMap* map = CurrentMap();
    CGameConfig* config = GetGameConfig();
    if (!maps || !map) return out;
    for (int32_t id : map->GetConnections()) {
        const MapConnection* connection = maps->GetConnection(id);
        // Connections with no record or no trigger area are left out, so the result can be shorter
        // than the map's own list.
        if (!connection || !connection->HasTrigger()) continue;
        MiniMapConnection entry;
        entry.trigger = connection->trigger;
        const int32_t picked = maps->PickDestination(*connection);
        const MapConnection* destination = picked == -1 ? nullptr : maps->GetConnection(picked);
        // A connection is listed even when it is closed. If the pick is 12 and connection 12
        // belongs to map 3, the entry is open and bears map 3's display name; a pick of -1, or an
        // id without a record, leaves it closed and unnamed.
        entry.open = destination != nullptr;
        const MapInfo* info = destination && config ? config->GetMapInfo(destination->ownerMap) : nullptr;
        if (info) entry.destination = info->displayName;
        out.push_back(entry);
    }
    return out;
}

std::vector<MiniMapRole> CGamePagesHost::GetVisibleRoles() const
{
    std::vector<MiniMapRole> out;
    const CRoleManager* roles = GetRoleManager();
    if (!roles) return out;
    for (const auto& entry : roles->GetRoles()) {
        const CActionRole* role = entry.second;
        if (!role || !role->visible) continue;
        float r, g, b, a;
        // All four parts of the colour have to be fetched, but only the alpha goes into the entry.
        role->GetRenderColour(r, g, b, a);
        out.push_back({role->GetSide(), role->GetPosition(), a});
    }
    return out;
}

// ---- partners ----------------------------------------------------------

int32_t CGamePagesHost::GetPartnerState(int32_t code) const
{
    const CMainRole* hero = Hero();
    return hero ? hero->GetPartnerState(code) : -1;
}

int32_t CGamePagesHost::GetFieldPartnerCode() const
{
    const CMainRole* hero = Hero();
    return hero ? hero->GetPartnerCode() : -1;
}

int32_t CGamePagesHost::GetFieldPartnerRole() const
{
    const CMainRole* hero = Hero();
    const CPartnerRole* partner = hero ? hero->GetCurrentPartner() : nullptr;
    return partner ? partner->GetId() : -1;
}

bool CGamePagesHost::CanCallPartner(int32_t code) const
{
    const CMainRole* hero = Hero();
    return hero && hero->CanCallPartner(code);
}

bool CGamePagesHost::CallPartner(int32_t code)
{
    CMainRole* hero = Hero();
    return hero && hero->CallPartner(code);
}

void CGamePagesHost::WithdrawPartner()
{
    if (CMainRole* hero = Hero()) hero->WithdrawPartner();
}

std::pair<int32_t, int32_t> CGamePagesHost::GetPartnerCooldown(int32_t code) const
{
    const CMainRole* hero = Hero();
    // The pair (0, -1) is the answer without a hero.
    return hero ? hero->GetPartnerCooldown(code) : std::make_pair(0, -1);
}

int32_t CGamePagesHost::GetGameTime() const
{
    const CGraphicsManager* graphics = GetGraphicsManager();
    return graphics ? graphics->GetGameTime() : 0;
}

// Makes a real role in the role manager and hands back its id, which GetProfile and the equip
// calls accept. The role stays there until removed, so the page has to pass the id to RemoveRole
// when done.
int32_t CGamePagesHost::SpawnPartnerForShow(int32_t code)
{
    CMainRole* hero = Hero();
    CPartnerRole* partner = hero ? hero->SpawnPartner(code) : nullptr;
    if (!partner) return -1;
    // Shown in the window only: it neither stands on the map nor thinks.
    partner->SetAIPaused(true);
    partner->SetVisible(false);
    return partner->GetId();
}

void CGamePagesHost::RemoveRole(int32_t roleId)
{
    // The kind of role is not checked here, unlike in the partner calls, so the id must be one the
    // page means to remove.
    if (CRoleManager* roles = GetRoleManager()) roles->RemoveRole(roleId);
}

bool CGamePagesHost::GetProfile(int32_t roleId, int32_t previewItem, PartnerProfile& profile) const
{
    CPartnerRole* partner = Partner(roleId);
    if (!partner) return false;
    // Item 0 counts as a preview; only a negative value asks for the partner's present attributes.
    if (previewItem >= 0) {
        RoleData preview;
        partner->PreviewEquip(previewItem, preview);
        FillProfile(*partner, preview, profile);
    } else {
        FillProfile(*partner, partner->GetAttributes(), profile);
    }
    // One icon per state group, the one that ends last.
    const CGameDataManager* data = CGameDataManager::GetSingletonPtr();
    // Each entry pairs a state sprite with the latest time seen for it. Entry n here belongs to
    // profile.buffs[n], which holds only if the caller passes a profile whose buffs are empty.
    std::vector<std::pair<int32_t, uint32_t>> groups;
    for (const auto& timed : partner->GetTimedModifiers()) {
        const CombatModifier* modifier = timed.second.get();
        // Only modifiers of type 9 can give an icon, and of those only the ones whose data row
        // names a sprite of 0 or more.
        if (!modifier || modifier->type != 9 || !data) continue;
        const DefaultModData* row = data->FindDefaultModData(modifier->param1, modifier->param2);
        if (!row || row->stateSprite < 0) continue;
        auto known = std::find_if(groups.begin(), groups.end(),
                                  [&](const std::pair<int32_t, uint32_t>& g) { return g.first == row->stateSprite; });
        const size_t at = static_cast<size_t>(known - groups.begin());
        if (known == groups.end()) {
            // Once 16 groups are known a new sprite is skipped, even if it would last longer,
            // while groups already listed still take later names.
            if (groups.size() >= kMostBuffIcons) continue;
            groups.push_back({row->stateSprite, timed.first});
            profile.buffs.push_back({row->stateSprite, row->name});
        } else if (timed.first >= known->second) {
            known->second = timed.first;
            profile.buffs[at].name = row->name;
        }
    }
    return true;
}

const ItemData* CGamePagesHost::GetBagItem(int32_t bagSlot) const
{
    const CMainRole* hero = Hero();
    return hero ? hero->GetBagItem(bagSlot) : nullptr;
}

// The three-argument form equips a partner, the two-argument form below the hero. Leaving out the
// role id therefore still compiles, but acts on the hero.
bool CGamePagesHost::EquipFromBag(int32_t roleId, int32_t bagSlot, int32_t slot)
{
    CPartnerRole* partner = Partner(roleId);
    return partner && partner->EquipFromMainBag(bagSlot, slot);
}

bool CGamePagesHost::UseItemOnPartner(int32_t roleId, int32_t itemCode)
{
    CMainRole* hero = Hero();
    CPartnerRole* partner = Partner(roleId);
    // The hero carries out the use, so both hero and partner must exist.
    return hero && partner && hero->UseItemOnPartner(itemCode, partner);
}

bool CGamePagesHost::SetPartnerEquip(int32_t roleId, int32_t slot, int32_t itemId)
{
    CPartnerRole* partner = Partner(roleId);
    return partner && partner->SetEquip(slot, itemId);
}

// ---- souls -------------------------------------------------------------

std::map<int32_t, int32_t> CGamePagesHost::GetSouls() const
{
    const CMainRole* hero = Hero();
    // The caller gets its own copy of the map; later changes to the hero's souls do not show in
    // it, so ask again after each change.
    return hero ? hero->GetOwnedRecordSet() : std::map<int32_t, int32_t>();
}

bool CGamePagesHost::RemoveOneSoul(int32_t soul)
{
    CMainRole* hero = Hero();
    return hero && hero->RemoveOneSoul(soul);
}

bool CGamePagesHost::ChangeSoulCount(int32_t soul, int32_t count)
{
    CMainRole* hero = Hero();
    return hero && hero->ChangeSoulCount(soul, count);
}

bool CGamePagesHost::UseConsumable(int32_t soul)
{
    CMainRole* hero = Hero();
    return hero && hero->UseConsumable(soul);
}

int32_t CGamePagesHost::GetEquip(int32_t slot) const
{
    const CMainRole* hero = Hero();
    return hero ? hero->GetEquip(slot) : -1;
}

bool CGamePagesHost::ChangeEquip(int32_t slot, int32_t itemId)
{
    CMainRole* hero = Hero();
    return hero && hero->ChangeEquip(slot, itemId);
}

bool CGamePagesHost::EquipFromBag(int32_t bagSlot, int32_t slot)
{
    CMainRole* hero = Hero();
    return hero && hero->EquipFromBag(bagSlot, slot);
}

int32_t CGamePagesHost::RemoveBagItem(int32_t bagSlot)
{
    CMainRole* hero = Hero();
    // The result is a number, not a success flag: -1 without a hero would count as true in a plain
    // test, so compare it with -1.
    return hero ? hero->RemoveBagItem(bagSlot) : -1;
}

bool CGamePagesHost::PutItemInBag(int32_t bagSlot, int32_t itemId)
{
    CMainRole* hero = Hero();
    return hero && hero->PutItemInBag(bagSlot, itemId);
}

bool CGamePagesHost::GainItem(int32_t itemId)
{
    CMainRole* hero = Hero();
    // Takes no bag slot, unlike PutItemInBag, where the caller chooses it.
    return hero && hero->GainItem(itemId);
}
