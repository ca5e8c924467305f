/*
 * Carries one bullet from its data to its removal. Launch sets the start, aim and clock that
 * StartNextPhase needs, Update then steps the motion and opens later phases, and SetPosition3D
 * keeps map position, hit box and height together. HitObject raises m_hitCount, which both stops
 * the flight in Update and lets IsFinished answer true; Finish then hides the bullet and lets its
 * effect go. Positions are narrowed to integers by saturation, so a runaway flight cannot overflow
 * the box.
 */
#include "game/data/bullets/BaseBullet.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/audio/AudioManager.h"
#include "engine/math/GameMath.h"
#include "game/data/Attack.h"
#include "game/data/AttackSystem.h"
#include "game/data/GameDataRecords.h"
#include "game/data/bullets/BulletHitHandoff.h"
#include "game/map/MapManager.h"
#include "game/map/ZOLTMap.h"
#include "game/roles/CombatRole.h"
#include "platform/Random.h"

namespace {

CZOLTMap* CurrentMap()
{
    CMapManager* maps = GetMapManager();
    return maps ? maps->GetCurrentMap() : nullptr;
}

// Truncated toward zero and held to 32 bits; a flight gone wild (a decay
// above 1 grows without end) lands at the edge, "nan" at 0.
int32_t SaturatedInt(float value)
{
    // A nan is the one value that differs from itself.
    if (!(value == value)) return 0;
    // 2147483520 is the largest float below 2^31; casting anything above it to int32_t would be
    // undefined.
    if (value >= 2147483520.0f) return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

int32_t Saturated(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

bool IsNone(const std::string& name) { return name.empty() || name == "null"; }

} // namespace

CBaseBullet::CBaseBullet() : CSceneObj(-1, true) {}

CBaseBullet::~CBaseBullet() { ReleaseBoundEffect(); }

void CBaseBullet::Draw(int32_t drawX, int32_t drawY, uint32_t)
{
    const CZOLTMap* map = CurrentMap();
    if (!map) return;
    float wx = 0.0f, wy = 0.0f, wz = 0.0f;
    // Gives the ground point under the screen position; the bullet's own height is added on top of
    // it.
    map->ScreenToWorld(drawX, drawY, wx, wy, wz);
    PlaceVisual(SaturatedInt(wx), SaturatedInt(wy), wz + m_height);
}

void CBaseBullet::Update(int32_t now)
{
    if (!m_launched) return;
    // After a hit the motion and phases rest, but the visual is still updated so that a hit
    // playback can run on.
    if (!HasHit()) {
        // A clock that runs backwards counts as no time passed.
        if (m_motion) m_motion->Step(*this, std::max(0, now - m_lastUpdateTime));
        // The result is ignored here: in mid-flight an unknown trajectory leaves the current
        // motion running. At most one phase opens per update, from the point the motion has just
        // reached.
        StartNextPhase(now);
    }
    UpdateVisual(now);
    // Set last, since the step above measures from the old value; HitObject also uses it to tell
    // one update from the next.
    m_lastUpdateTime = now;
}

void CBaseBullet::SetVisible(bool value)
{
    CSceneObj::SetVisible(value);
    if (m_boundEffect) m_boundEffect->Init(value);
}

bool CBaseBullet::Load(const std::string& resource)
{
    name = resource;
    return LoadVisual(resource);
}

void CBaseBullet::Unload() { UnloadVisual(); }

void CBaseBullet::SetBulletCode(int32_t code, const BulletData* data, const TrajectoryTable* trajectories)
{
    // The pointers are stored, not the records, so the data and the trajectory table must outlive
    // the bullet. They are set before SetScale, which reads the data's scale and half size.
    m_bulletData = data;
    m_bulletCode = code;
    m_trajectories = trajectories;
    if (!data) return;
    ChangeResource(data->name);
    SetScale(1.0f);
    SetRotationXYZ(data->RotationRadians(0), data->RotationRadians(1), data->RotationRadians(2));
}

void CBaseBullet::SetScale(float s)
{
    const float dataScale = m_bulletData ? m_bulletData->scale : 1.0f;
    // The data's scale enlarges the picture but not the box: with halfSize 20, data scale 2 and s
    // 1.5 the display scale is 3.0 and m_half is 30.
    SetDisplayScale(s * dataScale);
    const int32_t halfSize = m_bulletData ? m_bulletData->halfSize : 0;
    // A negative size would turn the box inside out: it has none.
    m_half = std::max(0, SaturatedInt(static_cast<float>(halfSize) * s));
    rect = VyLib::IntRect(Saturated(int64_t{x} - m_half), Saturated(int64_t{y} - m_half),
                          Saturated(int64_t{x} + m_half), Saturated(int64_t{y} + m_half));
    // Kept without the data's scale, so CopyInto can pass it through SetScale again without
    // applying that scale twice.
    m_scale = s;
}

void CBaseBullet::SetRotationXYZ(float a, float b, float c)
{
    RotateVisual(1.0f, 0.0f, 0.0f, a);
    RotateVisual(0.0f, 1.0f, 0.0f, b);
    RotateVisual(0.0f, 0.0f, 1.0f, c);
}

void CBaseBullet::SetAttack(const std::shared_ptr<CAttack>& attack, int32_t power, int32_t hurtTime, int32_t areaIndex)
{
    // An empty attack leaves the old one together with its power, hurt time and area, so the four
    // values stay a matching set.
    if (!attack) return;
    m_attack = attack;
    m_power = power;
    m_hurtTime = hurtTime;
    m_areaIndex = areaIndex;
}

void CBaseBullet::BindEffect(const EffectHandle& effect, const std::string& file)
{
    if (!effect) return;
    // The old effect is hidden and taken off the visual before its handle is overwritten.
    ReleaseBoundEffect();
    AttachBoundEffect(effect);
    m_boundEffect = effect;
    m_boundEffectName = file;
    m_boundEffect->Init(visible);
}

void CBaseBullet::ReleaseBoundEffect()
{
    if (!m_boundEffect) return;
    m_boundEffect->Init(false);
    m_boundEffect->ReturnToSceneRoot();
    m_boundEffect.reset();
}

void CBaseBullet::Launch(const Ogre::Vector3& start, const Ogre::Vector3& aim, int32_t now, int32_t lifeTime)
{
    m_aimPoint = aim;
    SetPosition3D(start);
    // The first phase flies from this point and counts its time from m_launchTime, so both are set
    // before StartNextPhase. Neither m_phaseIndex nor m_hitCount is reset on the way: the bullet
    // is expected to come here unflown, with -1 and 0.
    m_startPoint = start;
    // The heading comes from whole map coordinates; height plays no part in it.
    RotateVisual(0.0f, 0.0f, 1.0f,
                 AngleBetweenPoints(VyLib::IntPos(SaturatedInt(aim.x), SaturatedInt(aim.y)),
                                    VyLib::IntPos(SaturatedInt(start.x), SaturatedInt(start.y))));
    m_launchTime = now;
    m_launched = true;
    m_lifeTime = lifeTime < 1 ? 0 : lifeTime;
    if (StartNextPhase(now)) {
        m_lastUpdateTime = now;
        const int64_t end = int64_t{now} + lifeTime;
        // The sum is made in 64 bits because now + lifeTime may pass the int range. Unlimited life
        // becomes the largest uint32_t, which IsFinished cannot reach, as its clock stops at 2^31
        // - 1.
        m_endTime = lifeTime < 1 ? std::numeric_limits<uint32_t>::max()
                                 : static_cast<uint32_t>(std::clamp<int64_t>(end, 0, std::numeric_limits<uint32_t>::max()));
        StartPlayback(start, aim);
        SetVisible(true);
        if (m_boundEffect) {
            m_boundEffect->Play(true, 1.0f, true);
            m_boundEffect->Init(true);
        }
    } else {
        // m_launched stays true, so an end time of 0 makes IsFinished report the bullet as over as
        // soon as CanFinish agrees.
        m_endTime = 0;
        m_motion.reset();
        m_phaseIndex = -1;
    }
}

void CBaseBullet::SetPosition3D(const Ogre::Vector3& p)
{
    // The map position drops the fraction, while OnMoved still receives the exact point.
    x = SaturatedInt(p.x);
    y = SaturatedInt(p.y);
    rect = VyLib::IntRect(Saturated(int64_t{x} - m_half), Saturated(int64_t{y} - m_half),
                          Saturated(int64_t{x} + m_half), Saturated(int64_t{y} + m_half));
    m_height = std::isfinite(p.z) ? p.z : 0.0f;
    OnMoved(p);
}

void CBaseBullet::Turn(const Ogre::Vector3& axis, float angle)
{
    // Keeps a nan or infinity out of the visual's orientation.
    if (std::isfinite(angle) && std::isfinite(axis.x) && std::isfinite(axis.y) && std::isfinite(axis.z))
        RotateVisual(axis.x, axis.y, axis.z, angle);
}

// False means just one thing: the phase that is due names a trajectory the table does not hold. No
// barrage, no phase left or none due yet all count as success.
bool CBaseBullet::StartNextPhase(int32_t now)
{
    if (!m_barrage) return true;
    const std::vector<BulletPhase>& phases = m_barrage->phases;
    const size_t next = static_cast<size_t>(m_phaseIndex + 1);
    if (phases.empty() || next >= phases.size()) return true;
    // Start times count from the launch, not from the previous phase: launched at 1000, a phase
    // with startTime 500 opens at 1500.
    if (int64_t{now} - m_launchTime < phases[next].startTime) return true;
    // Advanced before the lookup, so a phase with an unknown trajectory is not tried again at the
    // next update.
    m_phaseIndex += 1;
    const int32_t code = phases[next].trajectory;
    // Such a phase uses up its turn and leaves the current motion as it is.
    if (code == -1) return true;
    const TrajectoryData* trajectory = nullptr;
    if (m_trajectories) {
        const auto found = m_trajectories->find(code);
        if (found != m_trajectories->end()) trajectory = &found->second;
    }
    if (!trajectory) return false;
    const CZOLTMap* map = CurrentMap();
    const float scale = map ? map->GetScaleValue() : 1.0f;
    // A later phase takes over at the motion's own unrounded position; the first one begins at the
    // launch point.
    if (m_motion) {
        m_motion->SetTrajectory(*this, *trajectory, m_motion->position, m_aimPoint, scale);
    } else {
        m_motion.emplace();
        m_motion->SetTrajectory(*this, *trajectory, m_startPoint, m_aimPoint, scale);
    }
    return true;
}

int32_t CBaseBullet::GetTargetClass(const CSceneObj& object) const
{
    if (object.GetKind() != kSceneObjRole) return kHarmless;
    const auto* role = dynamic_cast<const CActionRole*>(&object);
    if (!role) return kHarmless;
    // Tested before side 0, so a bullet of camp 0 sees that side as friends, not as harmless.
    if (role->GetSide() == m_camp) return kFriend;
    return role->GetSide() == 0 ? kHarmless : kFoe;
}

bool CBaseBullet::OverlapsTarget(const CSceneObj& object) const
{
    const VyLib::IntRect* other = object.GetRect();
    if (!other) return false;
    const bool overlap = rect.left <= other->right && other->left <= rect.right && rect.top <= other->bottom &&
                         other->top <= rect.bottom;
    return overlap && GetTargetClass(object) != kFriend;
}

bool CBaseBullet::IsInSplash(const CSceneObj& object) const
{
    const int64_t radius = m_bulletData ? std::max(0, m_bulletData->splashRadius) : 0;
    const VyLib::IntPos at(object.GetX(), object.GetY());
    const VyLib::IntPos self(x, y);
    int64_t distance = 0;
    if (const CZOLTMap* map = CurrentMap()) {
        distance = map->DistanceSquared(at, self);
    } else {
        const int64_t dx = int64_t{at.x} - self.x, dy = int64_t{at.y} - self.y;
        distance = dx * dx + dy * dy;
    }
    // Squares are compared, which spares a root: without a map, radius 50 takes in an object 30
    // and 40 away, as 2500 <= 2500. The object's position counts, not its rectangle.
    return distance <= radius * radius;
}

const AttackArea* CBaseBullet::LaunchingArea() const
{
    // Through the roles' view of the attack manager, which stands above the bullets.
    const IAttackSystem* attacks = GetAttackSystem();
    if (!attacks || !m_attack || !m_attack->skill) return nullptr;
    const AttackData* data = attacks->FindAttackData(m_attack->skill->skillCol10);
    // A negative index or one past the end means no area, and the hit then goes without area
    // effects and sounds.
    if (!data || m_areaIndex < 0 || static_cast<size_t>(m_areaIndex) >= data->areas.size()) return nullptr;
    return &data->areas[static_cast<size_t>(m_areaIndex)];
}

void CBaseBullet::PlayTargetSounds(const AttackArea& area, int32_t now)
{
    // Several targets hit at the same game time share one round of sounds.
    if (m_lastTargetSoundTime >= now) return;
    if (VyLib::CVyAudioManager* audio = GetAudioManager())
        for (int32_t id : area.targetSounds) audio->PlaySound(id, false, 0, -1.0f, 1);
    m_lastTargetSoundTime = now;
}

float CBaseBullet::HitDirection(const CSceneObj& object) const
{
    const VyLib::IntPos to(object.GetX(), object.GetY());
    if (const CZOLTMap* map = CurrentMap()) return map->DirectionAngle(to, VyLib::IntPos(x, y));
    // y is flipped, so an object at a smaller map y gives a positive angle.
    return std::atan2(static_cast<float>(y - to.y), static_cast<float>(to.x - x));
}

void CBaseBullet::HitObject(CSceneObj& object, int32_t now)
{
    const int32_t targetClass = GetTargetClass(object);
    // A friend leaves no trace: the hit is not counted and the bullet flies on. A harmless object
    // skips the combat rules below but still counts, which ends the flight.
    if (targetClass == kFriend) return;
    if (targetClass == kFoe && m_attack) {
        if (auto* role = dynamic_cast<CCombatRole*>(&object)) {
            const int32_t result = ResolveBulletHit(*role, *m_attack, m_power, m_hurtTime);
            if (const AttackArea* area = LaunchingArea()) {
                // These effects start whatever the result; the ones below need a hit that landed.
                // The random argument is a multiple of 30, 150 at most.
                StartBulletTargetEffects(*area, *role, result, Sys::Rand() % 6 * 30, m_height);
                if (result >= kHitLanded) {
                    StartTargetRoleEffects(*area, *role, HitDirection(*role));
                    PlayTargetSounds(*area, now);
                }
            }
        }
    }
    // Hits between two updates see the same m_lastUpdateTime and so share one hit effect. The flag
    // is needed because both times start at 0 and would match before any effect was shown.
    const bool startedThisUpdate = m_hitEffectStarted && m_lastHitEffectTime == m_lastUpdateTime;
    if (m_bulletData && !IsNone(m_bulletData->hitEffect) && !startedThisUpdate) {
        CEffectManager* effects = GetEffectManager();
        const CZOLTMap* map = CurrentMap();
        if (effects && map) {
            const EffectHandle effect = effects->ShowEffect(m_bulletData->hitEffect, true, 1.0f);
            float wx = 0.0f, wy = 0.0f, wz = 0.0f;
            map->ScreenToWorld(x, y, wx, wy, wz);
            effect->SetPosition(SaturatedInt(wx), SaturatedInt(wy), wz + m_height);
        }
        m_lastHitEffectTime = m_lastUpdateTime;
        m_hitEffectStarted = true;
    }
    // Runs before the count goes up, so during the first hit HasHit() still answers false.
    OnHit(object);
    ++m_hitCount;
}

bool CBaseBullet::IsFinished(int32_t now) const
{
    // A derived bullet can hold the end back here, even after a hit or past its life time.
    if (!CanFinish(now)) return false;
    // A negative time is raised to 0, since the cast would turn it into a huge one and end the
    // bullet at once.
    return m_hitCount > 0 || (m_launched && m_endTime <= static_cast<uint32_t>(std::max(0, now)));
}

void CBaseBullet::Finish(bool hitThisTick)
{
    if (!m_launched) return;
    m_endTime = 0;
    // Called while the bullet still counts as launched, so HasHit() answers truthfully; clearing
    // the flag afterwards makes a second Finish do nothing.
    OnFinish(hitThisTick);
    m_launched = false;
    m_launchTime = 0;
    SetVisible(false);
    ReleaseBoundEffect();
}

void CBaseBullet::StopFlight()
{
    m_motion.reset();
    // Past the last index, so StartNextPhase finds nothing more to open and cannot bring the
    // motion back.
    m_phaseIndex = m_barrage ? static_cast<int32_t>(m_barrage->phases.size()) : 0;
}

void CBaseBullet::CopyInto(CBaseBullet& copy) const
{
    copy.layer = layer;
    // Comes first because it resets the scale to 1.0; the position follows the scale, as the box
    // needs the final m_half.
    copy.SetBulletCode(m_bulletCode, m_bulletData, m_trajectories);
    if (m_scale != 1.0f) copy.SetScale(m_scale);
    copy.m_barrage = m_barrage;
    copy.SetPosition3D(Ogre::Vector3(static_cast<float>(x), static_cast<float>(y), m_height));
    copy.m_phaseIndex = m_phaseIndex;
    // The motion brings its own exact position, so the whole-number x and y set above do not
    // disturb the copy's path.
    copy.m_motion = m_motion;
    copy.m_startPoint = m_startPoint;
    copy.m_aimPoint = m_aimPoint;
    copy.m_launchTime = m_launchTime;
    copy.m_launched = m_launched;
    copy.m_lifeTime = m_lifeTime;
    copy.m_lastUpdateTime = m_lastUpdateTime;
    copy.m_endTime = m_endTime;
    copy.m_lastHitEffectTime = m_lastHitEffectTime;
    copy.m_hitEffectStarted = m_hitEffectStarted;
    copy.m_attack = m_attack;
    copy.m_power = m_power;
    copy.m_hurtTime = m_hurtTime;
    copy.m_areaIndex = m_areaIndex;
    copy.m_hitCount = m_hitCount;
    copy.m_camp = m_camp;
    copy.m_lastTargetSoundTime = m_lastTargetSoundTime;
    // Set before the effect is bound, because BindEffect shows or hides it by this state.
    copy.SetVisible(visible);
    if (m_boundEffect)
        if (CEffectManager* effects = GetEffectManager())
            copy.BindEffect(effects->ShowEffect(m_boundEffectName, false, 1.0f), m_boundEffectName);
}
