// CBaseBullet: a bullet, the scene object (kind 4) that flies from its
// launch point through the flight phases of its barrage, hits the first
// objects it overlaps, hands each hit on a foe to the combat rules with the
// attack that launched it (BulletHitHandoff.h) and ends when it has hit
// something or its life time is over. CEffectBullet shows it as a 3-D
// effect, CMeshBullet as a mesh; the virtual operations after the scene
// object's are theirs to fill.
//
// Life: a prototype (bound to its data, never launched) -> a clone ->
// launched -> hit (it stops and may wait for its hit playback) or life
// over -> finished -> deleted by the bullet manager, which creates,
// launches, hit-tests and deletes every bullet (BulletManager.h).
//
// The hit box is the scene object's rectangle: a square of side
// 2 x halfSize x scale around the map position. Camps: 0 non-player
// characters, 1 the hero's side, 2 enemies; a bullet never hurts its own
// camp and stops without harm on a non-player character or on any object
// that is not a role. Game time in milliseconds. Main thread only.
#pragma once
#include <OGRE/OgreVector.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "effects/effect/EffectManager.h"
#include "game/data/BulletDataFiles.h"
#include "game/data/bullets/BulletMotion.h"
#include "game/roles/SceneObj.h"

class CAttack;
struct AttackArea;

class CBaseBullet : public CSceneObj, public BulletBody {
public:
    // What GetTargetClass answers.
    enum TargetClass : int32_t { kFoe = 0, kFriend = 1, kHarmless = 2 };

    CBaseBullet();
    ~CBaseBullet() override;

    // Scene object: the visual follows the map position at the bullet's
    // height; the step flies the bullet while it is launched.
    void Draw(int32_t drawX, int32_t drawY, uint32_t colour) override;
    void Update(int32_t now) override;
    void SetVisible(bool value) override;
    int32_t GetKind() const override { return kSceneObjBullet; }
    bool Load(const std::string& resource) override;
    void Unload() override;

    // A new bullet of the same code, barrage, attack and state, with visuals
    // of its own (a bound effect of the same file when one is bound).
    virtual std::unique_ptr<CBaseBullet> Clone() const = 0;

    // Binds the bullet to its data: loads its mesh or effect by the data's
    // name, scale 1.0, the data's turns. `trajectories` is where its flight
    // phases look their trajectories up.
    void SetBulletCode(int32_t code, const BulletData* data, const TrajectoryTable* trajectories);
    // Display scale s x the data's scale; the hit box follows.
    void SetScale(float s);
    void SetRotationXYZ(float a, float b, float c);
    void SetBarrage(const BarrageData* barrage) { m_barrage = barrage; }
    // Kept when the attack is not empty.
    void SetAttack(const std::shared_ptr<CAttack>& attack, int32_t power, int32_t hurtTime, int32_t areaIndex);
    void SetCamp(int32_t camp) { m_camp = camp; }
    // Hangs the effect (of the file `file`) on the bullet; it shows while
    // the bullet shows.
    void BindEffect(const EffectHandle& effect, const std::string& file);

    // Starts the flight at `start` toward `aim` (map x, map y, height);
    // a life time below 1 is unlimited. A first phase whose trajectory is
    // unknown fails the launch: the bullet ends at the manager's next step.
    void Launch(const Ogre::Vector3& start, const Ogre::Vector3& aim, int32_t now, int32_t lifeTime);
    // Moves the bullet (its rectangle with it) to the point.
    void SetPosition3D(const Ogre::Vector3& p);

    bool IsLaunched() const { return m_launched; }
    bool HasHit() const { return m_launched && m_hitCount > 0; }
    int32_t GetTargetClass(const CSceneObj& object) const;
    // The rectangles overlap (touching edges count) and the object is no friend.
    bool OverlapsTarget(const CSceneObj& object) const;
    // The object stands within the splash radius (ground distance).
    bool IsInSplash(const CSceneObj& object) const;
    // One hit on the object in the manager's step at game time `now`.
    void HitObject(CSceneObj& object, int32_t now);
    bool IsFinished(int32_t now) const;
    void Finish(bool hitThisTick);

    int32_t GetBulletCode() const { return m_bulletCode; }
    const BulletData* GetBulletData() const { return m_bulletData; }
    const BarrageData* GetBarrage() const { return m_barrage; }
    int32_t GetPhaseIndex() const { return m_phaseIndex; }
    const BulletMotion* GetMotion() const { return m_motion ? &*m_motion : nullptr; }
    const Ogre::Vector3& GetStartPoint() const { return m_startPoint; }
    const Ogre::Vector3& GetAimPoint() const { return m_aimPoint; }
    float GetHeight() const { return m_height; }
    float GetScale() const { return m_scale; }
    int32_t GetHalfSize() const { return m_half; }
    uint32_t GetEndTime() const { return m_endTime; }
    const std::shared_ptr<CAttack>& GetAttack() const { return m_attack; }
    int32_t GetPower() const { return m_power; }
    int32_t GetHurtTime() const { return m_hurtTime; }
    int32_t GetAreaIndex() const { return m_areaIndex; }
    int32_t GetHitCount() const { return m_hitCount; }
    int32_t GetCamp() const { return m_camp; }
    const EffectHandle& GetBoundEffect() const { return m_boundEffect; }

    // BulletBody: the motion moves and turns the bullet.
    void MoveTo(const Ogre::Vector3& position) override { SetPosition3D(position); }
    void Turn(const Ogre::Vector3& axis, float angle) override;

protected:
    // The visual's own operations.
    virtual bool LoadVisual(const std::string& name) = 0;
    virtual void UnloadVisual() { ReleaseBoundEffect(); }
    virtual void PlaceVisual(int32_t wx, int32_t wy, float wz) = 0;
    virtual void OnHit(CSceneObj& object) { (void)object; }
    virtual void OnFinish(bool hitThisTick) { (void)hitThisTick; }
    virtual bool CanFinish(int32_t now) const
    {
        (void)now;
        return true;
    }
    virtual void StartPlayback(const Ogre::Vector3& start, const Ogre::Vector3& aim)
    {
        (void)start;
        (void)aim;
    }
    virtual void OnMoved(const Ogre::Vector3& position) { (void)position; }
    virtual void RotateVisual(float x, float y, float z, float angle) = 0;
    virtual void SetDisplayScale(float s) = 0;
    virtual void UpdateVisual(int32_t now) { (void)now; }
    // Hangs a bound effect on the visual; without one it is let go.
    virtual void AttachBoundEffect(const EffectHandle& effect) { (void)effect; }

    // The copy's own part: the same data, barrage, attack and state.
    void CopyInto(CBaseBullet& copy) const;
    // Gives the bound effect back (hidden, off the visual).
    void ReleaseBoundEffect();
    // After a hit that plays: the flight ends where the bullet is.
    void StopFlight();
    // The milliseconds of life the launch gave; 0 for unlimited.
    int32_t GetLifeTime() const { return m_lifeTime; }

private:
    bool StartNextPhase(int32_t now);
    const AttackArea* LaunchingArea() const;
    void PlayTargetSounds(const AttackArea& area, int32_t now);
    // From the bullet toward the object, on the ground of the current map.
    float HitDirection(const CSceneObj& object) const;

    int32_t m_bulletCode = -1;
    int32_t m_phaseIndex = -1;
    const BulletData* m_bulletData = nullptr;
    std::optional<BulletMotion> m_motion;
    const BarrageData* m_barrage = nullptr;
    Ogre::Vector3 m_startPoint = Ogre::Vector3::ZERO;
    Ogre::Vector3 m_aimPoint = Ogre::Vector3::ZERO;
    float m_height = 0.0f;
    float m_scale = 1.0f;
    int32_t m_launchTime = 0;
    int32_t m_lastUpdateTime = 0;
    uint32_t m_endTime = 0;
    int32_t m_lastHitEffectTime = 0;
    std::shared_ptr<CAttack> m_attack;
    int32_t m_power = 100;
    int32_t m_hurtTime = 0;
    int32_t m_areaIndex = 999;
    int32_t m_hitCount = 0;
    int32_t m_camp = -1;
    EffectHandle m_boundEffect;
    int32_t m_lastTargetSoundTime = 0;

    std::string m_boundEffectName;   // the file a copy binds afresh

    // The launch time alone cannot tell: game time 0 is a time like any other.
    bool m_launched = false;
    bool m_hitEffectStarted = false;
    int32_t m_lifeTime = 0;
    int32_t m_half = 0;
    const TrajectoryTable* m_trajectories = nullptr;
};
