// CHeroServices: the hero (and its party) as the running game commands and
// asks it. Part of CGameServices.
#pragma once
#include <cstdint>

#include "engine/math/IntGeometry.h"
#include "gui/EventHandler.h"

class CMapCamera;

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
    // Engages a foe (a role id); false when there is no hero or the role is
    // no living foe.
    virtual bool HeroEngageRole(int32_t role);
    // The hero's event of a kill's reward ({enemy code, enemy id, killer
    // id}); null without a hero.
    virtual EventHandlerList<VyEventArg>* HeroKillEnemyEvents();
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
    virtual void AddHeroMonsterRecord() {}

    // The hero stops; with the party: and its partner (a cut scene starts).
    virtual void HeroForceStop();
    virtual void StopParty();
    // The hero's character view runs with the real time; whether the hero
    // has a partner whose state value is above 0.
    virtual void UpdateHeroView(uint32_t realTime) { (void)realTime; }
    virtual bool HeroHasActivePartner() const { return false; }

    // A map change: the hero's 3-D view back at its rest pose when a map
    // opens, the party on the new map, the camera on the hero, the hero's
    // model at its role parameters' scale times the factor.
    virtual void ResetHeroView();
    virtual void ReattachParty() {}
    virtual void CameraFollowHero(CMapCamera* camera, bool snap);
    virtual void SetHeroScale(float factor);
    // The hero stands at a connection's arrival point; the current map notes
    // the connection under him; the camera jumps there, then follows him.
    virtual void PlaceHeroAt(CMapCamera* camera, const VyLib::IntPos& arrival);
};
