// CHeroServices: the hero (and its party) as the running game commands and
// asks it. Part of CGameServices.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>

#include "engine/math/IntGeometry.h"
#include "gui/EventHandler.h"

class CMapCamera;

// The hero's nine event lists, in the order the running game subscribes to
// them; all null without a hero.
struct HeroEventLists {
    EventHandlerList<VyEventArg>* prescription = nullptr;
    EventHandlerList<VyEventArg>* soul = nullptr;
    EventHandlerList<VyEventArg>* item = nullptr;
    EventHandlerList<VyEventArg>* levelUp = nullptr;
    EventHandlerList<VyEventArg>* skillLevel = nullptr;
    EventHandlerList<VyEventArg>* talk = nullptr;
    EventHandlerList<VyEventArg>* killEnemy = nullptr;
    EventHandlerList<VyEventArg>* gather = nullptr;
    EventHandlerList<VyEventArg>* book = nullptr;
};

// What a shortcut slot shows of its object.
struct ShortcutObject {
    int32_t icon = -1;
    std::string name;
};

class CHeroServices {
public:
    virtual ~CHeroServices() = default;
    virtual bool HasHero() const;
    // The hero's map position; false without a hero.
    virtual bool GetHeroPosition(VyLib::IntPos& position) const;

    // Commands of a click (nothing without a hero). The charged skill:
    // charging starts, stops (reset), or is released at a role (-1: none)
    // and a map point.
    virtual void HeroStoreSkillStart();
    virtual void HeroStoreSkillStop(bool reset);
    virtual void HeroStoreSkillRelease(int32_t targetRole, const VyLib::IntPos& mapPoint);
    // The hero's nine event lists.
    virtual HeroEventLists GetHeroEvents();

    // ---- The hero's strikes on a click, a key or a slot
    // A click at the screen point on the role: when the role lies knocked
    // away within 200 pixels of the hero on both axes and its hit test takes
    // the point, the hero strikes it with the knock-away skill; true then
    // (the click is used up).
    virtual bool HeroKnockAwayClick(int32_t role, int32_t screenX, int32_t screenY);
    // The pressed button's skill becomes the bound skill.
    virtual void HeroBindButtonSkill(bool right);
    // Shift-click: the bound skill toward the point; true when taken.
    virtual bool HeroAttackToward(int32_t screenX, int32_t screenY);
    // A click on a role: a technical attack when its flank allows, else the
    // hero walks up to it (and strikes an enemy, talks to a character).
    virtual void HeroTargetRole(int32_t role);
    // The running combo held on toward the point; true when taken.
    virtual bool HeroHoldAttack(int32_t screenX, int32_t screenY);
    // A skill key: the skill on a role (-1: none) and a map point, at once
    // or as soon as a hit or swing lets the hero go; false when refused or
    // without a hero.
    virtual bool HeroUseSkill(int32_t skill, int32_t target, const VyLib::IntPos& mapPoint);
    virtual void HeroToggleCharge();
    // Rage when the hero may start it; the running game then starts its rage.
    virtual void HeroTryStartRage();
    // The technical skill the hero performs reaches the running game.
    virtual void SetHeroTechnicalHook(std::function<void(int32_t)> hook);

    // ---- What the shortcut slots ask of the hero's belongings; "none"
    // without a hero.
    // The hero's level of the skill (0: unknown).
    virtual int32_t HeroSkillLevel(int32_t skill) const;
    // Remaining and whole cooldown (ms) of the skill.
    virtual void HeroSkillCooldown(int32_t skill, int32_t& remaining, int32_t& total) const;
    // The skill's record at the level; false without one or for a skill of
    // type 3.
    virtual bool DescribeSkill(int32_t skill, int32_t level, ShortcutObject& object) const;
    virtual bool DescribeItem(int32_t itemCode, ShortcutObject& object) const;
    virtual bool DescribeSoul(int32_t soulCode, ShortcutObject& object) const;
    // Usable items count by item code; equipment lies in the bag by item id.
    virtual int32_t HeroItemCount(int32_t itemCode) const;
    // The time (ms) before the item's code may be used again, and its whole cooldown.
    virtual void HeroItemCooldown(int32_t itemCode, int32_t& remaining, int32_t& total) const;
    // The newest held item of the code, used by the hero or given to his partner.
    virtual bool HeroUseItem(int32_t itemCode, bool onPartner);
    // The bag slot holding the item id; -1 when none.
    virtual int32_t HeroFindBagSlot(int32_t itemCode) const;
    virtual bool HeroEquipFromBag(int32_t bagSlot);
    // The item in the bag slot: its code (the item id of equipment), and 1
    // for a usable item, 2 for equipment, 0 for anything else or an empty
    // slot.
    virtual int32_t HeroBagSlotItem(int32_t bagSlot, int32_t& itemCode) const;
    // The icon and name of what lies in the bag slot; false when it is empty.
    virtual bool DescribeBagItem(int32_t bagSlot, ShortcutObject& object) const;
    // A dragged item leaves the hero to be dropped on the map: from a bag
    // slot (source 1) or an equipment slot (source 2, taken off). Its item
    // id, or -1 when refused.
    virtual int32_t HeroTakeItemForDrop(int32_t source, int32_t slot);
    // The item instances the hero or his party holds, added to `held`
    // (CMainRole::CollectHeldItems); none without a hero.
    virtual void CollectHeroItems(std::unordered_set<int32_t>& held) const;
    virtual int32_t HeroSoulCount(int32_t soulCode) const;
    virtual bool HeroUseSoul(int32_t soulCode);
    // Walks to the map point under the screen point, to free ground near it.
    virtual void HeroMoveToPoint(int32_t screenX, int32_t screenY);
    // Where the hero's last walk goes; (-1, -1) when none.
    virtual VyLib::IntPos GetHeroMoveTarget() const;
    // The current map's walk help lets the hero stand at the map point.
    virtual bool HeroCanStandAt(const VyLib::IntPos& mapPoint) const;
    // Walks up to a dropped item of the current map (its key there).
    virtual void HeroApproachDropItem(int32_t dropItem);
    // Walks up to a map object of the current map (its id there) and uses it.
    virtual void HeroMoveToMapObject(int32_t mapObject);
    // While the hero walks, the dropped items within 20 pixels of his
    // rectangle are picked up.
    virtual void PickUpScan();

    // Rage and technicals: the hero ends its rage; its rage flag (false
    // without a hero); it stops when it is moving; the five numbers
    // after the code and case of its skill record (zeros without a hero or
    // a record); the cross-game records note its current monster.
    virtual void HeroEndRage();
    virtual bool IsHeroRaging() const;
    virtual void HeroStopIfMoving();
    virtual void GetHeroSkillParams(int32_t skill, int32_t values[5]) const;
    virtual void AddHeroMonsterRecord();

    // The hero stops; with the party: and its partner (a cut scene starts).
    virtual void HeroForceStop();
    virtual void StopParty();
    // The hero's character view runs with the real time; whether the hero
    // has a partner whose state value is above 0.
    virtual void UpdateHeroView(uint32_t realTime);
    virtual bool HeroHasActivePartner() const;

    // A map change: the hero's 3-D view back at its rest pose when a map
    // opens, the party on the new map (the partner's walk on the old one is
    // over), the camera on the hero, the hero's model at its role
    // parameters' scale times the factor.
    virtual void ResetHeroView();
    virtual void ReattachParty();
    virtual void CameraFollowHero(CMapCamera* camera, bool snap);
    virtual void SetHeroScale(float factor);
    // The hero stands at a connection's arrival point; the current map notes
    // the connection under him; his partner comes within 80 pixels of him;
    // the camera jumps there, then follows him.
    virtual void PlaceHeroAt(CMapCamera* camera, const VyLib::IntPos& arrival);
    static constexpr int32_t kPartnerCatchDistance = 80;
};
