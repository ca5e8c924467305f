/*
 * Turns the game flow's requests into calls on the main role, with the map, the game data, the
 * clock and the camera drawn in where a request needs them. Nothing is stored between calls: each
 * method looks the hero up again, so a hero that was made or deleted meanwhile needs no notice
 * here. Without a hero, commands do nothing and questions get a neutral answer such as false, 0 or
 * -1. Most methods are plain forwards; the knock-away click, the pick-up scan, the cooldowns and
 * the arrival on a map do work of their own.
 */
#include "game/flow/session/services/HeroServices.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "effects/objects/Vy3DObj.h"
#include "engine/graphics/GraphicsManager.h"
#include "game/data/FormulaBridge.h"
#include "game/data/GameDataManager.h"
#include "game/data/ItemData.h"
#include "game/data/SoulData.h"
#include "game/flow/config/GameConfig.h"
#include "game/flow/records/CollectionData.h"
#include "game/flow/session/GameArea.h"
#include "game/map/MapCamera.h"
#include "game/map/MapManager.h"
#include "game/map/ZOLTMap.h"
#include "game/map/ZOLTWalkHelpMap.h"
#include "game/roles/MainRole.h"
#include "game/roles/RoleKinds.h"
#include "game/roles/RoleManager.h"

namespace {

// Null both without a role manager and while that manager has no main role, so callers need just
// one test.
CMainRole* Hero()
{
    CRoleManager* roles = GetRoleManager();
    return roles ? roles->GetMainRole() : nullptr;
}

CZOLTMap* CurrentMap()
{
    const CMapManager* maps = GetMapManager();
    return maps ? maps->GetCurrentMap() : nullptr;
}

} // namespace

bool CHeroServices::HasHero() const { return Hero() != nullptr; }

bool CHeroServices::GetHeroPosition(VyLib::IntPos& position) const
{
    const CMainRole* hero = Hero();
    if (!hero) return false;
    position = VyLib::IntPos(hero->x, hero->y);
    return true;
}

void CHeroServices::HeroStoreSkillStart()
{
    if (CMainRole* hero = Hero()) hero->StoreSkillStart();
}

void CHeroServices::HeroStoreSkillStop(bool reset)
{
    if (CMainRole* hero = Hero()) hero->StoreSkillStop(reset);
}

void CHeroServices::HeroStoreSkillRelease(int32_t targetRole, const VyLib::IntPos& mapPoint)
{
    if (CMainRole* hero = Hero()) hero->StoreSkillRelease(targetRole, mapPoint);
}

HeroEventLists CHeroServices::GetHeroEvents()
{
    // The pointers lead to members of the hero itself, so they hold only as long as this hero
    // lives; a new hero needs a new call and new subscriptions.
    HeroEventLists lists;
    CMainRole* hero = Hero();
    if (!hero) return lists;
    lists.prescription = &hero->OnPrescriptionEvent;
    lists.soul = &hero->OnSoulEvent;
    lists.item = &hero->OnItemEvent;
    lists.levelUp = &hero->OnLevelUpEvent;
    lists.skillLevel = &hero->OnSkillLevelEvent;
    lists.talk = &hero->OnTalkEvent;
    lists.killEnemy = &hero->OnKillEnemyEvent;
    lists.gather = &hero->OnGatherEvent;
    lists.book = &hero->OnBookEvent;
    return lists;
}

bool CHeroServices::HeroKnockAwayClick(int32_t role, int32_t screenX, int32_t screenY)
{
    constexpr int32_t kReach = 200;
    CMainRole* hero = Hero();
    const CRoleManager* roles = GetRoleManager();
    // The cast gives null for a role that is not a combat role, and the click is then left for
    // other handling, as it is for an unknown id.
    auto* target = hero && roles ? dynamic_cast<CCombatRole*>(roles->FindRole(role)) : nullptr;
    const CZOLTMap* map = CurrentMap();
    if (!target || !map) return false;
    const VyLib::IntPos a = hero->GetPosition();
    const VyLib::IntPos b = target->GetPosition();
    // Each axis is tested alone, so the reach is a square and not a circle: offsets of 199 and 199
    // pass, while 200 on either axis fails.
    if (std::abs(a.x - b.x) >= kReach || std::abs(a.y - b.y) >= kReach) return false;
    if (!target->HitTestKnockAway(screenX, screenY)) return false;
    // The hit test above works on the screen point, but the skill wants map coordinates, hence the
    // conversion by the current map; without a map the method has already returned false.
    const float power = static_cast<float>(FormulaAngleTechnicalPower(180.0, hero, target));
    hero->UseSkill(CMainRole::kKnockAwaySkill, role, map->ScreenXToMapX(screenX), map->ScreenYToMapY(screenY),
                   power, true);
    return true;
}

void CHeroServices::HeroBindButtonSkill(bool right)
{
    if (CMainRole* hero = Hero()) hero->SetBindSkill(right ? hero->GetRightSkill() : hero->GetLeftSkill());
}

bool CHeroServices::HeroAttackToward(int32_t screenX, int32_t screenY)
{
    CMainRole* hero = Hero();
    return hero && hero->AttackToward(screenX, screenY);
}

void CHeroServices::HeroTargetRole(int32_t role)
{
    CMainRole* hero = Hero();
    // The technical attack has first call on the click. Only when it is refused does the hero
    // queue a combo and then go for the role in the ordinary way.
    if (!hero || hero->TechnicalAttack(role)) return;
    hero->QueueCombo();
    hero->AttackRole(role);
}

bool CHeroServices::HeroHoldAttack(int32_t screenX, int32_t screenY)
{
    CMainRole* hero = Hero();
    return hero && hero->HoldAttack(screenX, screenY);
}

bool CHeroServices::HeroUseSkill(int32_t skill, int32_t target, const VyLib::IntPos& mapPoint)
{
    CMainRole* hero = Hero();
    return hero && hero->UseSkillKey(skill, target, mapPoint);
}

void CHeroServices::HeroToggleCharge()
{
    if (CMainRole* hero = Hero()) hero->SetChargeEnabled(!hero->GetReadyFlag());
}

void CHeroServices::HeroTryStartRage()
{
    CMainRole* hero = Hero();
    // The game area hears of the rage only after the hero has accepted it; a refused start leaves
    // the area untouched.
    if (!hero || !hero->TryStartRage()) return;
    if (CGameArea* area = GetGameArea()) area->OnRage(true);
}

void CHeroServices::SetHeroTechnicalHook(std::function<void(int32_t)> hook)
{
    CMainRole::SetTechnicalHook(std::move(hook));
}

int32_t CHeroServices::HeroSkillLevel(int32_t skill) const
{
    const CMainRole* hero = Hero();
    return hero ? hero->GetSkillLevel(skill) : 0;
}

void CHeroServices::HeroSkillCooldown(int32_t skill, int32_t& remaining, int32_t& total) const
{
    // Both results are cleared first, so the early return below leaves them defined.
    remaining = total = 0;
    const CMainRole* hero = Hero();
    const CGraphicsManager* graphics = GetGraphicsManager();
    if (!hero || !graphics) return;
    const std::pair<uint32_t, int32_t> cooldown = hero->GetSkillCooldown(skill);
    const uint32_t now = static_cast<uint32_t>(graphics->GetGameTime());
    total = cooldown.second;
    // The pair holds the end time and the whole length. With an end of 5000 and a game time of
    // 3200, 1800 ms remain. The comparison must come before the subtraction, since the values are
    // unsigned and a past end would wrap to a huge number. The total is given even when nothing
    // remains.
    if (cooldown.first != 0 && cooldown.first > now) remaining = static_cast<int32_t>(cooldown.first - now);
}

bool CHeroServices::DescribeSkill(int32_t skill, int32_t level, ShortcutObject& object) const
{
    const CGameDataManager* data = CGameDataManager::GetSingletonPtr();
    const SkillData* record = data ? data->FindSkillData(skill, level) : nullptr;
    constexpr int32_t kUnboundType = 3;
    // On false the object keeps what the caller had in it; the same holds for the other Describe
    // methods.
    if (!record || record->type == kUnboundType) return false;
    object.icon = record->iconId;
    object.name = record->name;
    return true;
}

bool CHeroServices::DescribeItem(int32_t itemCode, ShortcutObject& object) const
{
    const CGameDataManager* data = CGameDataManager::GetSingletonPtr();
    const ItemData* record = data ? data->FindItemBase(itemCode) : nullptr;
    if (!record) return false;
    object.icon = record->iconId;
    object.name = record->name;
    return true;
}

bool CHeroServices::DescribeSoul(int32_t soulCode, ShortcutObject& object) const
{
    const CGameDataManager* data = CGameDataManager::GetSingletonPtr();
    const SoulData* record = data ? data->FindSoulData(soulCode) : nullptr;
    if (!record) return false;
    // A soul's picture is the icon its record names in column 3.
    object.icon = record->soulCol3;
    object.name = record->name;
    return true;
}

int32_t CHeroServices::HeroItemCount(int32_t itemCode) const
{
    const CMainRole* hero = Hero();
    return hero ? hero->GetRoleHasItemCount(itemCode) : 0;
}

void CHeroServices::HeroItemCooldown(int32_t itemCode, int32_t& remaining, int32_t& total) const
{
    remaining = total = 0;
    const CMainRole* hero = Hero();
    if (!hero) return;
    const std::pair<int32_t, int32_t> cooldown = hero->GetItemCooldown(itemCode);
    const CGraphicsManager* graphics = GetGraphicsManager();
    const int64_t now = graphics ? graphics->GetGameTime() : 0;
    // The same reckoning as for skills, but in 64-bit signed numbers: an end of 9000 at time 7500
    // leaves 1500, and an end already past gives 0.
    remaining = cooldown.first > now ? static_cast<int32_t>(cooldown.first - now) : 0;
    total = cooldown.second;
}

bool CHeroServices::HeroUseItem(int32_t itemCode, bool onPartner)
{
    CMainRole* hero = Hero();
    if (!hero) return false;
    return onPartner ? hero->UseItemOnPartner(itemCode, hero->GetCurrentPartner()) : hero->UseItemByCode(itemCode);
}

bool CHeroServices::HeroHasActivePartner() const
{
    const CMainRole* hero = Hero();
    return hero && hero->CountPartners() > 0;
}

int32_t CHeroServices::HeroFindBagSlot(int32_t itemCode) const
{
    const CMainRole* hero = Hero();
    return hero ? hero->FindBagSlot(itemCode) : -1;
}

bool CHeroServices::HeroEquipFromBag(int32_t bagSlot)
{
    CMainRole* hero = Hero();
    return hero && hero->EquipFromBag(bagSlot, -1);
}

int32_t CHeroServices::HeroBagSlotItem(int32_t bagSlot, int32_t& itemCode) const
{
    // Set before any lookup, so an empty slot or a missing hero reports code -1 along with the
    // result 0.
    itemCode = -1;
    const CMainRole* hero = Hero();
    const ItemData* item = hero ? hero->GetBagItem(bagSlot) : nullptr;
    if (!item) return 0;
    itemCode = hero->GetBagItemCode(bagSlot);
    // Equipment is tested first, so an item that is both equipment and usable counts as 2.
    if (item->IsEquipment()) return 2;
    return item->IsUsable() ? 1 : 0;
}

bool CHeroServices::DescribeBagItem(int32_t bagSlot, ShortcutObject& object) const
{
    const CMainRole* hero = Hero();
    const ItemData* item = hero ? hero->GetBagItem(bagSlot) : nullptr;
    if (!item) return false;
    object.icon = item->iconId;
    object.name = item->name;
    return true;
}

int32_t CHeroServices::HeroTakeItemForDrop(int32_t source, int32_t slot)
{
    CMainRole* hero = Hero();
    if (!hero) return -1;
    if (source == 1) return hero->RemoveBagItem(slot);
    if (source != 2) return -1;
    const int32_t item = hero->GetEquip(slot);
    // The item is read before the slot is emptied, as it could not be learned afterwards. It is
    // returned only if the slot was filled and the hero accepted the change, so a refusal never
    // yields an item to drop.
    return item != -1 && hero->ChangeEquip(slot, -1) ? item : -1;
}

void CHeroServices::CollectHeroItems(std::unordered_set<int32_t>& held) const
{
    if (const CMainRole* hero = Hero()) hero->CollectHeldItems(held);
}

int32_t CHeroServices::HeroSoulCount(int32_t soulCode) const
{
    const CMainRole* hero = Hero();
    if (!hero) return 0;
    const auto& souls = hero->GetOwnedRecordSet();
    const auto found = souls.find(soulCode);
    // A lookup with find adds no entry for a soul the hero does not own; such a code simply counts
    // 0.
    return found == souls.end() ? 0 : found->second;
}

bool CHeroServices::HeroUseSoul(int32_t soulCode)
{
    CMainRole* hero = Hero();
    return hero && hero->UseConsumable(soulCode);
}

void CHeroServices::HeroMoveToPoint(int32_t screenX, int32_t screenY)
{
    const CGameArea* area = GetGameArea();
    // The camera comes from the game area and is passed as null when there is no area.
    if (CMainRole* hero = Hero()) hero->MoveToPoint(screenX, screenY, 0, area ? area->GetCamera() : nullptr);
}

VyLib::IntPos CHeroServices::GetHeroMoveTarget() const
{
    const CMainRole* hero = Hero();
    return hero ? hero->GetMoveTarget() : VyLib::IntPos(-1, -1);
}

bool CHeroServices::HeroCanStandAt(const VyLib::IntPos& mapPoint) const
{
    CMapManager* maps = GetMapManager();
    const CZOLTWalkHelpMap* help = maps ? maps->GetCurrentWalkHelp() : nullptr;
    const CMainRole* hero = Hero();
    return help && hero && help->CanStandAt(*hero, mapPoint);
}

void CHeroServices::HeroApproachDropItem(int32_t dropItem)
{
    const CZOLTMap* map = CurrentMap();
    CMainRole* hero = Hero();
    VyLib::IntPos position;
    // The walk starts only when the map still knows the drop item; otherwise the position would be
    // meaningless.
    if (map && hero && map->GetDropItemPosition(dropItem, position)) hero->ApproachRole(dropItem, position);
}

void CHeroServices::HeroMoveToMapObject(int32_t mapObject)
{
    if (CMainRole* hero = Hero()) hero->MoveToMapObject(mapObject);
}

void CHeroServices::PickUpScan()
{
    constexpr int32_t kMargin = 20;
    const CZOLTMap* map = CurrentMap();
    CMainRole* hero = Hero();
    const CGameDataManager* data = CGameDataManager::GetSingletonPtr();
    if (!map || !hero || !data || !hero->IsMoving()) return;
    const VyLib::IntRect& own = *hero->GetRect();
    // The hero's rectangle grows by the margin on all four sides: one from 100 to 140 across
    // becomes 80 to 160. An item is judged by its position alone, not by the size of its picture.
    const VyLib::IntRect near(own.left - kMargin, own.top - kMargin, own.right + kMargin, own.bottom + kMargin);
    std::vector<int32_t> found;
    for (const auto& entry : map->GetDropItems())
        if (near.ContainsStrict(entry.second.position.x, entry.second.position.y) && data->FindItem(entry.first))
            found.push_back(entry.first);
    // Picking up waits until the scan is over, so that a pick-up which changes the map's drop
    // items cannot disturb the loop walking through them. Items unknown to the game data were left
    // out above.
    for (const int32_t id : found) hero->PickUpDropItem(id);
}

void CHeroServices::HeroEndRage()
{
    if (CMainRole* hero = Hero()) hero->EndRage();
}

bool CHeroServices::IsHeroRaging() const
{
    const CMainRole* hero = Hero();
    return hero && hero->IsRaging();
}

void CHeroServices::HeroStopIfMoving()
{
    if (CMainRole* hero = Hero()) hero->StopIfMoving();
}

void CHeroServices::GetHeroSkillParams(int32_t skill, int32_t values[5]) const
{
    const CMainRole* hero = Hero();
    const SkillData* record = hero ? hero->GetSkill(skill) : nullptr;
    // All five values are written in every case, so the array must have room for five and needs no
    // clearing beforehand.
    for (int32_t i = 0; i < 5; ++i) values[i] = record ? record->skillParams[i] : 0;
}

void CHeroServices::HeroForceStop()
{
    if (CMainRole* hero = Hero()) hero->ForceStop(true);
}

void CHeroServices::StopParty()
{
    CMainRole* hero = Hero();
    if (!hero) return;
    hero->ForceStop(true);
    if (CPartnerRole* partner = hero->GetCurrentPartner()) partner->ForceStop(true);
}

void CHeroServices::ResetHeroView()
{
    CMainRole* hero = Hero();
    if (!hero) return;
    // The model may be absent; the facing is reset regardless.
    if (VyLib::CVy3DObj* model = hero->GetModel()) model->ResetTurn(true);
    hero->ResetFacing();
}

void CHeroServices::ReattachParty()
{
    const CMainRole* hero = Hero();
    // Only the partner is stopped here; the hero's own movement is left alone, unlike in
    // StopParty.
    if (CPartnerRole* partner = hero ? hero->GetCurrentPartner() : nullptr) partner->ForceStop(true);
}

void CHeroServices::AddHeroMonsterRecord()
{
    const CMainRole* hero = Hero();
    CCollectionData* records = GetCollectionData();
    // A last target of -1 means there is none, and no record is made.
    if (hero && records && hero->GetLastTechnicalTarget() != -1) records->AddMonsterRecord(hero->GetLastTechnicalTarget());
}

void CHeroServices::UpdateHeroView(uint32_t)
{
    // The preview runs on the real clock itself.
    if (CMainRole* hero = Hero()) hero->UpdatePreviewModel();
}

void CHeroServices::CameraFollowHero(CMapCamera* camera, bool snap)
{
    const CMainRole* hero = Hero();
    // The camera is given the hero's id, not a pointer to him.
    if (camera && hero) camera->SetFollowRole(hero->GetId(), snap);
}

void CHeroServices::SetHeroScale(float factor)
{
    const CMainRole* hero = Hero();
    const CGameConfig* config = GetGameConfig();
    const RoleParam* param = hero && config ? config->GetRoleParam(hero->GetCode()) : nullptr;
    // The factor applies to the scale from the role parameters, not to the model's present scale,
    // so repeated calls do not add up: a parameter of 1.5 and a factor of 2 give 3 each time.
    if (param && hero->GetModel()) hero->GetModel()->SetScale(param->scale * factor);
}

void CHeroServices::PlaceHeroAt(CMapCamera* camera, const VyLib::IntPos& arrival)
{
    CMainRole* hero = Hero();
    if (!hero) return;
    // The hero must stand at the arrival point before the steps below, because the connection
    // lookup and the partner's catching up both go by where he is. The stop ends any walk he
    // brought along.
    hero->MoveTo(arrival.x, arrival.y, false);
    hero->ForceStop(true);
    if (CZOLTMap* map = CurrentMap()) map->UpdateConnectionUnderRole();
    hero->CatchPartner(kPartnerCatchDistance);
    // Without a camera the party is still placed; only the view stays as it was.
    if (!camera) return;
    camera->MoveTo(arrival.x, arrival.y, true);
    camera->SetFollowRole(hero->GetId(), true);
}
