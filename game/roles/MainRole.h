// CMainRole: the hero, the one role of role kind 0 that the player steers.
//
// The game area turns each click into one command: walk to the map point
// under a screen point (a click closer than 40 pixels is lengthened to a
// 40-pixel step), walk up to an item lying on the map (and pick it up
// there), walk up to a map object (and use it within its reach), walk up to
// a role and act on it (an enemy is struck with the bound skill, a
// non-player character is talked to), or strike at once (toward a point,
// the running combo held on, a technical attack on a role's flank). At
// most one walking command runs: each starts by clearing the last, and any
// skill the hero performs ends it. The per-frame update carries the
// command out once its target is reached; until then a path is asked for
// again at most every 100 ms, so a moving target is chased.
//
// The pressed mouse button binds its skill before the click's command. A
// combo skill names a chain of attacks in its attack set: a click made
// while one attack of the chain runs queues the next, which starts as soon
// as the running one lets it; the chain starts again after its last attack
// or when an attack ends without a queued click.
//
// The hero reports to the running game through nine event lists and one
// hook (technical attacks), set by the game flow.
//
// The hero owns his belongings (MainRoleBag.cpp: bag, equipment, money,
// experience, souls, prescriptions), his side of skills (MainRoleSkills.cpp:
// levels and points, skill sets, books, the charged skill, death) and his
// partners (MainRolePartners.cpp). Every change of his belongings completes
// or leaves them as they were.
//
// Owned by the role manager. Main thread only.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/math/IntGeometry.h"
#include "game/roles/CombatRole.h"
#include "game/roles/MainRoleRecords.h"
#include "gui/EventHandler.h"

class CMapCamera;
class CPartnerRole;
namespace VyLib {
class CVyMultiEffect;
class CVyMultiMesh;
class CVySwordTrailSet;
} // namespace VyLib
struct EquipSkillData;
struct ItemData;

// What the hero's soul event tells besides {soul code, count, new total}:
// the role the soul came from (null for a script's gift).
struct HeroSoulEventArg : VyEventArg {
    const CActionRole* source = nullptr;
};
// One flush of gathered items: (base code, count) pairs and their total.
struct HeroGatherEventArg : VyEventArg {
    std::vector<std::pair<int32_t, int32_t>> items;
};

class CMainRole : public CCombatRole {
public:
    static constexpr int32_t kShortStep = 40;
    static constexpr int32_t kItemReach = 80;
    static constexpr int32_t kReorderInterval = 100;
    static constexpr int32_t kPickUpSound = 3087;
    static constexpr const char* kPickUpEffect = "../Effect/c6-wupingfaguang.effect";

    CMainRole();
    ~CMainRole() override;

    void Update(int32_t now) override;

    // ==== The model (MainRoleModel.cpp): four part meshes over one
    // skeleton, each showing the equipment worn there or its default part:
    // part 0 the weapon in use (equipment slot 0 or 1, as `activeWeapon`
    // says), 1 the body (slot 3), 2 the legs (slot 4), 3 the head (slot 2).
    // A part changes as the piece is put on or taken off (ChangeEquip,
    // SwitchWeapon), also while the game stands still. The same parts
    // make the preview model of the equipment window, drawn flat.
    static constexpr int32_t kMeshPartCount = 4;
    static const char* const kDefaultPartMeshes[kMeshPartCount];
    // Always true: a part that does not load leaves the model without it.
    bool Load(const std::string& modelName) override;
    // The item's part mesh (the default one for an item the game data does
    // not hold) on the part of both models, with the item's bind effect.
    void SetPartMesh(int32_t part, int32_t itemId);
    int32_t GetPartItem(int32_t part) const;
    static int32_t EquipSlotToPart(int32_t slot);
    // The part mesh shown on a part; empty for none.
    const std::string& GetPartMeshName(int32_t part) const;
    VyLib::CVyMultiMesh* GetMesh() const { return m_mesh.get(); }
    VyLib::CVyMultiMesh* GetPreviewMesh() const { return m_previewMesh.get(); }
    // The bind effect on a part; null when none.
    VyLib::CVyMultiEffect* GetPartBindEffect(int32_t part) const;
    VyLib::CVySwordTrailSet* GetPartAttachments(int32_t index) const;
    void DrawPreviewModel(int32_t x, int32_t y);
    void ResetPreviewRotation();
    void RotatePreviewModel(float ax, float ay, float az, float angle);
    // On the real clock: the preview turns in the equipment window while
    // the game stands still.
    void UpdatePreviewModel();
    // A named trail runs on the weapon part (index 0) or the body part (1);
    // without a name the weapon's own effect (a bare hand's "duandao").
    void ShowEffect(int32_t trailIndex, uint32_t totalTime, uint32_t fadeTime, const std::string& material,
                    float minLength, int32_t partIndex) override;

    // Walks to the map point under the screen point (flag 0: around what
    // stands in the way). The camera tells on which axes the view is held at
    // the map's edge; without one the view is taken as free.
    void MoveToPoint(int32_t screenX, int32_t screenY, int32_t flag, const CMapCamera* camera = nullptr);
    // The destination of a plain walk; (-1, -1) when none.
    VyLib::IntPos GetMoveTarget() const { return m_movePoint; }
    // Walks up to the dropped item (its id and where it lies).
    void ApproachRole(int32_t itemId, const VyLib::IntPos& itemPosition);
    int32_t GetApproachedItem() const { return m_pickupCode; }
    // Walks up to the current map's map object and activates it once it is
    // within the object's reach.
    void MoveToMapObject(int32_t objectId);
    int32_t GetApproachedMapObject() const { return m_mapObjectId; }
    // Picks up the item lying on the current map: the hero gains it, the
    // pick-up sparkle shows where it lay, it leaves the ground, and its name
    // rises over the hero with the pick-up sound. False when the hero does
    // not take it (it stays on the ground).
    bool PickUpDropItem(int32_t itemId);
    // The hero receives an existing item instance into his bag and fires
    // `OnItemEvent` {base code, id, 1}; false (nothing changes) when the id
    // is no item or the bag refuses it (MainRoleBag.cpp).
    bool GainItem(int32_t itemId);
    // Walks up to the role and acts on it: an enemy is struck, a
    // non-player character talked to, others approached. The same role
    // again keeps the running command. False for a role that is not found.
    bool AttackRole(int32_t roleId);
    // The reward of a kill: the enemy (a role id) fell to the killer (a role
    // id, -1 when none): experience, skill points, money (the partner's
    // bonus when it made the kill), `OnKillEnemyEvent` with {enemy code,
    // enemy id, killer id}, and the enemy's souls by chance. Nothing when
    // the enemy is not found (MainRoleBag.cpp).
    void OnKillEnemy(int32_t enemyId, int32_t killerId);
    EventHandlerList<VyEventArg> OnKillEnemyEvent;
    // The current game's hero, when there is one, takes the kill's reward.
    static void RewardHeroForKill(int32_t enemyId, int32_t killerId);
    // The role the hero walks to (to strike or to talk); -1 when none.
    int32_t GetAttackTargetId() const { return m_attackTargetId; }
    // Ends the command and stands still at once.
    void ForceStop(bool cancelAttack);
    // Ends the walking command (the hero walks on until told otherwise).
    void ClearCommand();

    // The hero's death is his own: he drops nothing (MainRoleSkills.cpp).
    void OnDeath(int32_t killerId) override;

    // ==== Belongings (MainRoleBag.cpp): the bag, the held-item index,
    // equipment, money, experience and level-ups, ability points, souls,
    // prescriptions and the items stacked for one flush. Anything that
    // changes them either completes or leaves them as they were.
    static constexpr int32_t kBagStartSize = 200;
    static constexpr int32_t kBagGrowth = 100;
    // The bag grows to at most kMostBagSlots slots; past that an item that
    // finds no slot is refused.
    static constexpr int32_t kMostBagSlots = 5000;
    static constexpr int32_t kStackLimit = 9999;
    // What waits for the next flush of stacked items: at most a full stack
    // of one code, and at most this many items in all.
    static constexpr int32_t kMostPendingOfACode = kStackLimit;
    static constexpr int32_t kMostPendingItems = 4 * kStackLimit;
    static constexpr int32_t kEquipSlotCount = 7;
    static constexpr int32_t kBaseAttributeCount = 5;

    EventHandlerList<VyEventArg> OnLevelUpEvent;        // {role code, new level}
    EventHandlerList<VyEventArg> OnSkillLevelEvent;     // {skill code, new level}
    EventHandlerList<VyEventArg> OnItemEvent;           // {base code, id or -1, +n gained / -1 lost}
    EventHandlerList<VyEventArg> OnPrescriptionEvent;   // {code, 1}
    EventHandlerList<VyEventArg> OnSoulEvent;           // HeroSoulEventArg {code, count, total}
    EventHandlerList<VyEventArg> OnGatherEvent;         // HeroGatherEventArg
    EventHandlerList<VyEventArg> OnBookEvent;           // {book code, level}

    // The bag. Slots outside the bag read as empty.
    bool IsBagSlotEmpty(int32_t slot) const;
    int32_t GetBagItemCode(int32_t slot) const;
    const ItemData* GetBagItem(int32_t slot) const;
    int32_t GetBagItemCount(int32_t slot) const;
    int32_t GetSlotMaxStack(int32_t slot) const;
    bool IsPlainSlot(int32_t slot) const;
    int32_t GetBagSize() const { return static_cast<int32_t>(m_bag.size()); }
    const std::vector<BagEntry>& GetBag() const { return m_bag; }
    int32_t GetItemRefreshCount() const { return m_bagRevision; }
    int32_t FindBagSlot(int32_t itemId) const;
    int32_t GetRoleHasItemCount(int32_t baseCode) const;
    // How many items of the base code one slot holds: 0 unknown, 1
    // equipment, else 9999.
    int32_t MaxStack(int32_t baseCode) const;
    bool CanPutInSlot(int32_t slot, int32_t baseCode) const;
    bool CanPutInSlotOf(int32_t slot, int32_t targetSlot) const;
    bool PlaceInBag(int32_t baseCode, int32_t itemId, int32_t slot, int32_t count);
    // True when one item of the base code finds a slot.
    bool BagHasRoomFor(int32_t baseCode) const;
    bool RemoveFromBag(int32_t baseCode, int32_t itemId, int32_t count);
    bool TakeFromSlot(int32_t slot, int32_t count);
    bool MoveSlotItems(int32_t slot, int32_t targetSlot, int32_t count);
    bool SwapBagSlots(int32_t a, int32_t b);
    void SortBag(const std::function<bool(const BagEntry&, const BagEntry&)>& before);
    void SetAutoInsert(bool on) { m_autoInsert = on; }
    bool AddToBag(int32_t baseCode, int32_t itemId);
    bool AddItem(int32_t baseCode);
    int32_t LoseItem(int32_t baseCode);
    int32_t RemoveBagItem(int32_t slot);
    bool PutItemInBag(int32_t slot, int32_t itemId);
    const std::map<int32_t, std::vector<int32_t>>& GetItemIndex() const { return m_itemIndex; }
    // Both wait within the bounds above: a push beyond them adds what still
    // fits; an item instance that does not fit stays where it was.
    void PushStackItem(int32_t baseCode, int32_t count);
    void PushStackCalculatedItem(int32_t itemId);
    void AddStackItem(bool showSummary);
    // Items of a code pushed and waiting; all items waiting.
    int32_t GetPendingStackCount(int32_t baseCode) const;
    int32_t GetPendingItemCount() const;

    // Equipment: slots 0-6; 0 and 1 are the weapons, of which `activeWeapon` counts.
    int32_t GetEquip(int32_t slot) const;
    bool ChangeEquip(int32_t slot, int32_t itemId);
    bool SwitchWeapon(int32_t weaponSlot);
    int32_t GetActiveWeapon() const { return m_activeWeapon; }
    bool EquipFromBag(int32_t bagSlot, int32_t targetSlot);
    bool PackEquip(int32_t slot);
    int32_t PreviewEquipAttributes(int32_t itemId, RoleData& record);

    // Money: a gain passes the money bonus rolls; the name-title script hears of it.
    int32_t GetMoney() const { return m_money; }
    int32_t ChangeMoney(int32_t delta);
    int32_t ChangeMoneyByPercent(int32_t percent);
    // The sum of the random bonuses of a kind (0 money %, 1 experience %, 2
    // money, 3 experience, 4 ability points, 5 skill points) that rolled.
    int32_t RollBonus(int32_t kind) const;

    // Experience and level-ups.
    int32_t GetEXP() const { return m_exp; }
    int32_t GetLevelUpEXP() const { return GetAttributes().nextLevelExp; }
    // Levels up while the experience reaches the level-up EXP (-1: no
    // further level); a level the role table lacks falls back to the row
    // below it, which ends the climb. One gain brings at most
    // kMostLevelsAtOnce levels: a role without rows would otherwise climb
    // without end.
    static constexpr int32_t kMostLevelsAtOnce = 1000;
    int32_t AddExp(int32_t amount);
    void LevelUp();
    int32_t GetAbilityPoint() const { return m_abilityPoints; }
    int32_t AddAbilityPoint(int32_t amount);
    bool AddPoint(int32_t amount, int32_t attribute);
    bool ResetAbilityPoint(int32_t attribute);
    int32_t GetAttributePoint(int32_t attribute) const;
    // The name-title script's conditions; only 97 (every save slot holds a
    // game, as the save manager last read the slots) is known.
    static constexpr int32_t kEverySlotSavedCondition = 97;
    bool CheckNameTitleCondition(int32_t condition) const;

    // Item use (MainRoleItems.cpp). An item acts by its use kind: 1 HP and
    // MP by the formulas, 2 HP and MP in per cent of their maxima, 4 MOR, 5
    // its buffs for a time, 6 a default set and its buffs, 8 a prescription
    // learned; every other kind leaves it unused. Each base code cools down
    // from its last use. A used item leaves the bag; a refused one stays.
    bool UseItemById(int32_t itemId);
    // The newest held item of the base code.
    bool UseItemByCode(int32_t baseCode);
    bool UseBagItem(int32_t slot);
    // (ready time, cooldown) of the base code: (0, 0) for an unknown code,
    // (0, cooldown) before its first use.
    std::pair<int32_t, int32_t> GetItemCooldown(int32_t baseCode) const;
    // The newest held item of the base code given to the partner role.
    bool UseItemOnPartner(int32_t baseCode, CPartnerRole* partner);
    // The held items of class 8 are tried every frame; a used one leaves the list.
    void UseAutoItems();
    const std::vector<int32_t>& GetAutoUseItems() const { return m_autoUseItems; }

    // Souls and prescriptions.
    const std::map<int32_t, int32_t>& GetOwnedRecordSet() const { return m_souls; }
    bool ChangeSoulCount(int32_t soulCode, int32_t count);
    bool AddSoul(int32_t soulCode, int32_t count);
    void GainSoulFromKill(int32_t soulCode, const CActionRole* enemy);
    bool RemoveOneSoul(int32_t soulCode);
    bool UseConsumable(int32_t soulCode);
    float GetSoulFactor(int32_t soulKind) const;
    float GetDropFactor(int32_t itemClass) const;
    int32_t GetPrescriptionLevel(int32_t code) const;
    // The learning steps taken toward the prescription's next level.
    int32_t GetPrescriptionProgress(int32_t code) const;
    void LearnPrescription(int32_t code);
    int32_t GetPrescriptionTotal() const { return m_prescriptionTotal; }
    const std::map<int32_t, PrescriptionRecord>& GetPrescriptionTable() const { return m_prescriptions; }

    // ==== Skills (MainRoleSkills.cpp): skill levels and points, books, the
    // charged skill, death and revival.
    // The hero's level of a skill (0: not learned); a skill set he does not
    // know yet counts as level 1; bonus levels are added to a learned skill.
    // The skill table (GetSkills) holds the skills he has learned (level 1
    // and up) and those he has only seen (level 0): the skills of his table
    // rows up to his level, learnable in the skill tree.
    int32_t GetSkillLevel(int32_t skillCode) const override;
    // The level's prerequisites: its row exists, its prerequisite skills
    // stand at their levels; a combo skill's chain and linked skill, and a
    // rage skill's attack set, are learned.
    bool CanLearnSkillLevel(int32_t skillCode, int32_t level) const;
    bool CanAddSkillLevel(int32_t skillCode) const;
    void SpendSkillPoints(int32_t levels, int32_t skillCode);
    void AddSkillLevel(int32_t skillCode, int32_t levels);
    void LearnSkill(int32_t skillCode);
    // One level more when the next level's prerequisites hold (a combo skill
    // used its count of times).
    void LevelUpByUse(int32_t skillCode);
    int32_t GetSkillPoint() const { return m_skillPoints; }
    int32_t AddSkillPoint(int32_t amount);
    // Every level above the one its record keeps is given back as a point.
    void ResetSkillPoint();
    int32_t GetSkillExp(int32_t skillCode) const;
    void AddRoleDataSkills(bool allLevels);

    // Skill sets: skills of their own whose record is built from four
    // slots; the step machine performs the slots one after the other.
    static constexpr int32_t kFirstSkillSet = 1000001;
    static constexpr int32_t kSkillSetCount = 3;
    const std::map<int32_t, std::array<int32_t, 4>>& GetSkillSets() const { return m_skillSets; }
    // Puts a known skill (or -1) into a slot 0-3 of a set and rebuilds it.
    bool SetSkillSetSlot(int32_t setCode, int32_t slot, int32_t skillCode);
    void RebuildSkillSet(int32_t setCode);
    int32_t GetSkillSetStep() const { return m_skillSetStep; }
    // While a set performs its slots, the hero takes no command.
    bool IsSkillSetRunning() const { return m_skillSetStep >= 3 && m_skillSetStep <= 7; }
    int32_t GetRunningSkillSet() const { return m_runningSkillSet; }
    // A set's own record; the combat role's for every other skill.
    const SkillData* GetSkill(int32_t skillCode) const override;
    // By the skill's case: a set starts (MainRoleSkills.cpp), a combo goes
    // on along its chain, others are performed (MainRoleCommands.cpp).
    bool PerformSkill(int32_t targetId, int32_t x, int32_t y, const SkillData* skill, float damageFactor,
                      bool chained) override;
    bool PerformSkillSet(int32_t targetId, int32_t x, int32_t y, const SkillData* skill);
    void RunSkillSetStep(int32_t now);

    // Books (equipment skills): two slots, 0 and 1.
    int32_t GetEquipSkill(int32_t slot) const;
    bool IsEquipSkill(int32_t bookCode) const;
    int32_t GetEquipSkillLevel(int32_t bookCode) const;
    int32_t GetBookExp(int32_t bookCode) const;
    // Every learned book by code.
    const std::map<int32_t, BookRecord>& GetBooks() const { return m_books; }
    const EquipSkillData* GetEquipSkillData(int32_t bookCode) const;
    bool ChangeEquipSkill(int32_t slot, int32_t bookCode);
    // The attributes with the book set into the first free slot (else slot 0);
    // the slot, or -1 when the book has no record, is set already or sits
    // in that slot. Nothing of the hero changes.
    int32_t PreviewBookAttributes(int32_t bookCode, RoleData& record);
    bool SetEquipSkillSlot(int32_t bookCode, bool equip, int32_t slot);
    void AddEquipSkill(int32_t bookCode, int32_t levels);
    bool IsEquipSkillActive(const EquipSkillData* book) const;

    // The charged skill: holding a button bound to a combo skill charges
    // its linked power skill; a release at full charge fires it.
    void SetBindSkill(int32_t skillCode);
    int32_t GetBindSkill() const { return m_boundSkill; }
    void StoreSkillStart();
    void StoreSkillRelease(int32_t targetId, const VyLib::IntPos& point);
    void StoreSkillCancel(bool reset);
    // The hero stops charging: with reset the charge is lost (a forced
    // stop, death); without, the hold ended with no release (the game
    // paused, the pointer left the window): a full charge is kept whole for
    // the next release, with its waiting power attack, and a part of one
    // fades as after an early release.
    void StoreSkillStop(bool reset);
    void PowerAttack(int32_t targetId, const VyLib::IntPos& point, const SkillData* skill);
    int32_t GetCurrentCharge() const;
    int32_t GetChargePercent() const;
    int32_t GetChargeFull() const { return m_chargeFull; }
    void SetChargeEnabled(bool on);
    bool GetReadyFlag() const { return m_chargeEnabled; }
    // The charge's frame: the ready notice, a waiting power attack, the fade.
    void UpdateCharge(int32_t now);
    // Told once per full charge: the linked skill's code (the game area's notice).
    static void SetStoreSkillReadyHandler(std::function<void(int32_t)> handler);

    // Death: the map script's dying function may bring the hero back; else
    // the game ends through this handler (the game window's).
    void SetDyingFunction(const std::string& name) { m_dyingFunction = name; }
    const std::string& GetDyingFunction() const { return m_dyingFunction; }
    static void SetGameEndHandler(std::function<void(int32_t)> handler);
    // Points to spend make a main-menu button blink (3 skills, 6 equipment):
    // the handler (the game window's) gets the button.
    static constexpr int32_t kSkillMenuButton = 3, kEquipMenuButton = 6;
    static void SetMenuBlinkHandler(std::function<void(int32_t)> handler);

    // ==== Partners (MainRolePartners.cpp): at most one in the field.
    void AddPartner(int32_t code, int32_t level);
    void RemovePartner(int32_t code);
    int32_t GetPartnerState(int32_t code) const;
    int32_t GetPartnerLevel(int32_t code) const;
    void ChangePartnerLevel(int32_t code, int32_t level);
    void SetPartnerHPMP(int32_t code, int32_t hp, int32_t mp);
    void SetPartnerRecordEquip(int32_t code, int32_t slot, int32_t itemId);
    std::pair<int32_t, int32_t> GetPartnerCooldown(int32_t code) const;
    void ClearPartnerCoolDown(int32_t code);
    bool CanCallPartner(int32_t code) const;
    bool CallPartner(int32_t code);
    void WithdrawPartner();
    void WithdrawFallenPartner(int32_t code);
    bool ForceCallPartner(int32_t code);
    void LockPartner(int32_t code);
    void UnlockPartner(int32_t code);
    void RaisePartner(int32_t code);
    void HidePartner(bool hide);
    bool CatchPartner(int32_t radius);
    CPartnerRole* SpawnPartner(int32_t code);
    int32_t GetPartnerCode() const;
    CRoleDataLuaProxy* GetPartnerData();
    // The partner in the field; null when none (or when the role manager
    // no longer holds it).
    CPartnerRole* GetCurrentPartner() const;
    int32_t GetLockedPartner() const { return m_lockedPartner; }
    int32_t CountPartners() const;
    const std::map<int32_t, PartnerRecord>& GetPartners() const { return m_partners; }
    const PartnerRecord* FindPartnerRecord(int32_t code) const;

    // ==== A saved game (MainRoleSaved.cpp): the belongings, skills and
    // partners as they are, and put back as saved in the order a loaded game
    // needs (skills, skill sets, equipment, bag, books, souls, prescriptions,
    // button skills, step effect, partners); no events fire. The called
    // partner itself comes back with the roles.
    MainRoleSavedState GetSavedState() const;
    void RestoreSavedState(const MainRoleSavedState& state);
    void SetCalledPartner(CPartnerRole* partner);

    // ---- Hit combo and drops (MainRoleCombat.cpp)
    // The attack manager counts each landed hit of the hero here; once the
    // combo's valid time (the formula "ComboValidTime") passes without a
    // new hit, the update tells the name-title script's "FinishHit" the
    // count and the combo starts again.
    void AddHits(int32_t count, uint32_t now);
    void UpdateHitCombo(uint32_t now);
    int32_t GetComboHits() const { return m_comboHits; }
    uint32_t GetLastHitTime() const { return m_lastHitTime; }
    int32_t GetHitComboValidTime() const { return m_hitComboValidTime; }
    // Drops that come straight to the hero (a foe's drop mode not 0) wait
    // here, then are received together. `showSummary` is for the bag's
    // notice of what came.
    void GatherDroppedItem(int32_t itemId) { m_gatheredDrops.push_back(itemId); }
    void AddGatheredItems(bool showSummary);
    const std::vector<int32_t>& GetGatheredDrops() const { return m_gatheredDrops; }
    // Every item instance the hero or his party holds, added to `held`: his
    // equipment, the bag's slots and its index (a stack's instances are
    // named by the index alone: its slot names none), the drops and gathered
    // items on their way to him, and his partners' equipment (the partner in
    // the field's and every partner record's). Each place the game reads an
    // item of his from is read here.
    void CollectHeldItems(std::unordered_set<int32_t>& held) const;

    // The hero's state flag, clear from construction: while it is set the
    // colour flashes of the screen effects pass him by, but for events 30
    // and 31.
    bool GetStateFlag() const { return m_stateFlag; }
    void SetStateFlag(bool set) { m_stateFlag = set; }

    // ---- Skill binding, attacks and combos
    static constexpr int32_t kComboSkillCase = 10;
    // The skill that strikes a knocked-away role clicked near the hero.
    static constexpr int32_t kKnockAwaySkill = 811;
    static constexpr int32_t kTechnicalSkillCase = 5;
    static constexpr int32_t kRageSkillCase = 11;
    static constexpr int32_t kTalkReach = 120;
    static constexpr int32_t kIdleInterval = 10000;
    void SetLeftSkill(int32_t skillCode) { m_leftSkill = skillCode; }
    void SetRightSkill(int32_t skillCode) { m_rightSkill = skillCode; }
    int32_t GetLeftSkill() const { return m_leftSkill; }
    int32_t GetRightSkill() const { return m_rightSkill; }
    // Kept only for a known skill of the technical case (5).
    void SetTechnicalSkill(int32_t skillCode);
    void SetInitiativeTechnicalSkill(int32_t skillCode);
    int32_t GetTechnicalSkill() const { return m_technicalSkill; }
    int32_t GetInitiativeTechnicalSkill() const { return m_initiativeTechnicalSkill; }
    // Kept (and saved) only when the hero knows the skill and it is a rage
    // skill; rage itself is the combat role's.
    void SetRageSkill(int32_t skillCode);
    int32_t GetRageSkill() const { return m_rageSkill; }
    // A button skill the hero no longer knows is dropped; an empty left
    // button takes 80 (90 for a role that shoots), an empty right one 86.
    void ValidateButtonSkills();
    bool IsComboOrNormalSkill(int32_t skillCode) const;
    // Known combo skills of the left (80-84) and right (85-89) button.
    bool IsLeftChargeSkill(int32_t skillCode) const;
    bool IsRightChargeSkill(int32_t skillCode) const;
    // Skills that act by being known (cases 100, 1 and 99).
    static bool IsPassiveSkill(int32_t skillCode);
    // The level a skill point buys last, and the uses past it that bring one more.
    static constexpr int32_t kLastBoughtLevel = 7;
    static constexpr int32_t kUsesPastLastLevel = 99;
    // A skill's key (a hot key, Space): the skill is used at once toward the
    // role (or -1) and the map point. When the hero is held by a hit or his
    // own swing, for no more than kSkillKeyWait ms, and could use it then,
    // the key waits and the skill is used at the first frame he is free (a
    // later key takes its place); else it is refused. True when used or
    // waiting.
    static constexpr int32_t kSkillKeyWait = 600;
    bool UseSkillKey(int32_t skillCode, int32_t targetId, const VyLib::IntPos& point);
    // The skill whose key waits; -1 for none.
    int32_t GetWaitingSkill() const { return m_waitingSkill; }
    // Uses the bound skill at once (a role id or -1, a map point); false
    // outside a playing state or when the skill cannot be used now.
    bool UseBoundSkill(int32_t targetId, const VyLib::IntPos& point);
    // A skill's weapon kind picks the weapon it is used with: 0 and 1 the
    // first, 2 and 3 the second; other kinds keep the one in hand.
    void SwitchWeaponFor(const SkillData& skill);
    // Shift-click: the bound skill toward the map point under the screen
    // point; true when a combo can be held on afterwards.
    bool AttackToward(int32_t screenX, int32_t screenY);
    // Continues the running combo toward the screen point when it lies
    // within the formula script's hold distance.
    bool HoldAttack(int32_t screenX, int32_t screenY);
    // Strikes the enemy with the initiative technical skill when the angle
    // to its facing allows.
    bool TechnicalAttack(int32_t roleId);
    // Notes a click made while an attack runs (the combo goes on).
    void QueueCombo();
    void ClearCombo();
    bool CanHoldCombo() const;
    // The next attack of the bound combo skill's chain.
    bool NextComboAttack(int32_t now, int32_t targetId, const VyLib::IntPos& point);
    int32_t GetComboIndex() const { return m_comboIndex; }
    bool IsComboQueued() const { return m_comboQueued; }
    int32_t GetLastTechnicalTarget() const { return m_lastTechnicalTarget; }
    // A modifier of the hero's (type 29) lets him read his foes' openings:
    // their technical tips show over them.
    bool HasTechnicalInsight() const { return GetModifierStores().technicalInsight; }
    bool WalkDirection(int32_t direction) override;
    // The partner in the field never stands in the hero's way.
    bool FilterStandSpace(bool blocked, const VyLib::IntPos& position, int32_t radius) override;
    // The running game's side of technical attacks: told the technical
    // skill the hero performs (-1 when none runs). Set by the game flow.
    using TechnicalHook = std::function<void(int32_t skillCode)>;
    static void SetTechnicalHook(TechnicalHook hook);
    static void ReportTechnical(int32_t skillCode);

    // {NPC code}: the hero reached a character it walked to. With the
    // eight lists of his belongings above, the running game subscribes to
    // all nine.
    EventHandlerList<VyEventArg> OnTalkEvent;

protected:
    std::shared_ptr<VyLib::CVy3DObj> MakeModel(const std::string& modelName, const RoleParam& param) override;

    // ==== Belongings, skills and partners: the hero's hooks of the combat role.
    void CollectModifiers(bool forced) override;
    void OnAttributesRecalculated() override;
    void OnRevived() override;
    void NotifyAttacked(int32_t attackerId, int32_t damage, int32_t hurtTime) override;

    // The hero keeps skill bonus levels, reward factors and bonuses too.
    void DoApplyModifier(const std::shared_ptr<CombatModifier>& modifier, ModifierMode mode,
                         ModifierResult& result) override
    {
        ApplyCombatModifierToMainRole(modifier, mode, result, *this);
    }

private:
    static void BlinkMenuButton(int32_t button);
    bool PutPart(VyLib::CVyMultiMesh& mesh, int32_t part, const std::string& name, bool flat);
    void AttachPartTrails(int32_t index);
    std::shared_ptr<VyLib::CVyMultiMesh> m_mesh;
    std::shared_ptr<VyLib::CVyMultiMesh> m_previewMesh;
    std::unique_ptr<VyLib::CVySwordTrailSet> m_partAttachments[2];
    std::map<int32_t, std::shared_ptr<VyLib::CVyMultiEffect>> m_partBindEffects;
    std::string m_partMeshNames[kMeshPartCount];
    bool m_stateFlag = false;

    bool IsCommandReached();
    void CompleteCommand();
    void UpdateComboQueue(uint32_t now);
    void UpdateStandBy(uint32_t now);
    void LevelUpComboByUse(const SkillData& combo);
    void UseWaitingSkill(uint32_t now);
    // The level learned, without the levels modifiers lend.
    int32_t OwnSkillLevel(int32_t skillCode) const;
    void TalkTo(CActionRole& npc);
    // The skill whose reach decides that an enemy is reached.
    int32_t ReachSkill() const;

    VyLib::IntPos m_movePoint{-1, -1};
    int32_t m_pickupCode = -1;
    VyLib::IntPos m_pickupPoint{-1, -1};
    int32_t m_mapObjectId = -1;
    int32_t m_lastMoveOrder = 0;
    int32_t m_attackTargetId = -1;

    // Skill binding, combos, hits and the stand-by action.
    int32_t m_previousBoundSkill = -1;
    bool m_comboSwitch = false;
    int32_t m_leftSkill = -1;
    int32_t m_rightSkill = -1;
    int32_t m_technicalSkill = -1;
    int32_t m_initiativeTechnicalSkill = -1;
    int32_t m_rageSkill = -1;
    int32_t m_comboIndex = -1;
    int32_t m_comboTarget = -1;
    VyLib::IntPos m_comboPoint{-1, -1};
    bool m_comboQueued = false;
    int32_t m_lastTechnicalTarget = -1;
    int32_t m_waitingSkill = -1;
    int32_t m_waitingTarget = -1;
    VyLib::IntPos m_waitingPoint{-1, -1};
    uint32_t m_waitingUntil = 0;
    uint32_t m_idleStart = 0;
    int32_t m_idleInterval = kIdleInterval;

    // Hit combo.
    int32_t m_comboHits = 0;
    uint32_t m_lastHitTime = 0;
    int32_t m_hitComboValidTime = 2000;
    std::vector<int32_t> m_gatheredDrops;

    // ==== Belongings, skills and partners.
    bool UseItemEffect(const ItemData& item, int32_t now);
    bool UseHeldItem(int32_t itemId, bool plain);
    bool HoldsInBag(int32_t baseCode, int32_t itemId) const;
    void IndexItem(int32_t baseCode, int32_t itemId);
    void UnindexItem(int32_t baseCode, int32_t itemId);
    int32_t NewestHeldItem(int32_t baseCode) const;
    bool InsertAtFront(const BagEntry& entry);
    void FireItemEvent(int32_t baseCode, int32_t itemId, int32_t count);
    void ApplyEquipModifiers(const ItemData& item);
    void ApplyBookModifiers();
    void AddBookExp(int32_t amount);
    int32_t ComputeChargeFull() const;
    // Whether a power attack may start now; else it waits for the update.
    bool CanStartPowerAttack(uint32_t now) const;
    bool HasPendingPowerAttack() const { return m_pendingTarget != -1 || m_pendingPoint != VyLib::IntPos(-1, -1); }
    // A power attack named at a living foe beyond its reach waits for the
    // foe to come within it (struck now, it would strike nothing).
    bool PowerAttackReaches(int32_t targetId, const SkillData* skill) const;
    // A full charge no longer grows nor fades: it waits whole for a release.
    void KeepFullCharge();
    void UpdatePartner(int32_t now);
    PartnerRecord* PartnerRecordOf(int32_t code);
    // The partner in the field, or null once the role manager no longer holds it.
    CPartnerRole* LivePartner();

    int32_t m_equip[kEquipSlotCount] = {-1, -1, -1, -1, -1, -1, -1};
    int32_t m_activeWeapon = 0;
    int32_t m_equipSkill[2] = {-1, -1};
    int32_t m_attributePoints[kBaseAttributeCount] = {0, 0, 0, 0, 0};
    int32_t m_exp = 0;
    int32_t m_abilityPoints = 0;
    int32_t m_skillPoints = 0;
    int32_t m_money = 0;
    int32_t m_boundSkill = -1;
    int32_t m_chargeStart = 0;
    int32_t m_chargeFull = 0;
    int32_t m_pendingTarget = -1;
    VyLib::IntPos m_pendingPoint{-1, -1};
    bool m_chargeReadyShown = false;
    int32_t m_chargeBank = 0;
    int32_t m_fadeStart = 0;
    int32_t m_fadeSpeed = 0;
    bool m_chargeEnabled = true;
    std::string m_dyingFunction;
    std::map<int32_t, std::array<int32_t, 4>> m_skillSets = {{kFirstSkillSet, {-1, -1, -1, -1}},
                                                             {kFirstSkillSet + 1, {-1, -1, -1, -1}},
                                                             {kFirstSkillSet + 2, {-1, -1, -1, -1}}};
    std::map<int32_t, SkillData> m_skillSetRecords;
    int32_t m_skillSetStep = 0;
    int32_t m_runningSkillSet = -1;
    int32_t m_skillSetTarget = -1;
    VyLib::IntPos m_skillSetPoint{-1, -1};
    int32_t m_skillSetNextTime = 0;
    std::map<int32_t, int32_t> m_skillExp;   // use count of each skill
    std::map<int32_t, BookRecord> m_books;
    std::map<int32_t, std::vector<int32_t>> m_itemIndex;
    std::map<int32_t, int32_t> m_itemCooldowns;
    std::vector<BagEntry> m_bag = std::vector<BagEntry>(kBagStartSize);
    int32_t m_bagRevision = 0;
    std::vector<int32_t> m_autoUseItems;
    std::map<int32_t, int32_t> m_stackedItems;
    std::vector<std::pair<int32_t, int32_t>> m_gatheredItems;
    bool m_autoInsert = true;
    std::map<int32_t, int32_t> m_souls;
    std::map<int32_t, PrescriptionRecord> m_prescriptions;
    int32_t m_prescriptionTotal = 0;
    std::vector<std::shared_ptr<CombatModifier>> m_equipModifiers;
    std::map<int32_t, PartnerRecord> m_partners;
    CPartnerRole* m_currentPartner = nullptr;
    int32_t m_currentPartnerId = -1;
    int32_t m_lockedPartner = -1;
};
