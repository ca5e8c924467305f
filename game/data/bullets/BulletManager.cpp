/*
 * Owns the flying bullets and carries them from launch to deletion. A launch checks its codes and
 * count, sets up one model bullet from the cached prototype, and clones it for each place in the
 * formation. Update then gathers targets in a grid, delivers direct hits before splash hits, and
 * moves finished bullets to a list that is dropped in one go. The scene holds plain pointers to
 * the bullets, so on each path a bullet leaves the scene before it is deleted.
 */
#include "game/data/bullets/BulletManager.h"

#include <OGRE/OgreQuaternion.h>

#include <algorithm>

#include "engine/files/ConfigFile.h"
#include "engine/files/LogSystem.h"
#include "engine/math/GameMath.h"
#include "game/data/Attack.h"
#include "game/data/TableRowReader.h"
#include "game/data/bullets/BarrageFormation.h"
#include "game/data/bullets/EffectBullet.h"
#include "game/data/bullets/MeshBullet.h"
#include "game/flow/config/GameConfig.h"
#include "game/roles/ActionRole.h"
#include "game/roles/RoleManager.h"
#include "game/roles/SceneObjManager.h"

namespace {

constexpr int32_t kRoleLayer = 4;

// The result points into the scene's own container; null means the layer does not exist, and
// Update then works with an empty grid.
const std::list<CSceneObj*>* RoleLayer(const CSceneObjManager& scene)
{
    const auto found = scene.GetLayers().find(kRoleLayer);
    return found == scene.GetLayers().end() ? nullptr : &found->second;
}

// Update adds the splash radius in 64 bits and cuts the sum here: 2147483600 + 100 becomes
// 2147483647 instead of overflowing.
int32_t Clamped(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

} // namespace

CBulletManager::~CBulletManager() { Clear(); }

bool CBulletManager::LoadData()
{
    const CGameConfig* config = GetGameConfig();
    if (!config) {
        LogLine("no game configuration: no bullet data is read");
        return false;
    }
    return LoadData(config->GetResourceFile());
}

bool CBulletManager::LoadData(const CConfigFile& registry)
{
    BulletTables tables;
    CLoadReport report;
    const bool read = tables.Load(registry, report);
    // The new tables go in whether or not the read succeeded, so after a false result the old data
    // and its bullets are gone all the same.
    SetTables(std::move(tables));
    return read;
}

void CBulletManager::SetTables(BulletTables tables)
{
    // Bullets and prototypes point into the tables.
    Clear();
    m_tables = std::move(tables);
}

// The pointer leads into m_tables and holds until SetTables replaces them; the same goes for the
// two lookups below.
const TrajectoryData* CBulletManager::FindTrajectoryData(int32_t code) const
{
    const auto found = m_tables.trajectories.find(code);
    return found == m_tables.trajectories.end() ? nullptr : &found->second;
}

const BulletData* CBulletManager::FindBulletData(int32_t code) const
{
    const auto found = m_tables.bullets.find(code);
    return found == m_tables.bullets.end() ? nullptr : &found->second;
}

const BarrageData* CBulletManager::FindBarrageData(int32_t code) const
{
    const auto found = m_tables.barrages.find(code);
    return found == m_tables.barrages.end() ? nullptr : &found->second;
}

// Looks in the cache first and builds on a miss. A failure is not remembered, so an unknown code
// is looked up again on each call.
const CBaseBullet* CBulletManager::Prototype(int32_t bulletCode)
{
    const auto found = m_prototypes.find(bulletCode);
    if (found != m_prototypes.end()) return found->second.get();
    const BulletData* data = FindBulletData(bulletCode);
    if (!data) return nullptr;
    std::unique_ptr<CBaseBullet> prototype;
    if (data->type == BulletData::kMeshBullet)
        prototype = std::make_unique<CMeshBullet>();
    else if (data->type == BulletData::kEffectBullet)
        prototype = std::make_unique<CEffectBullet>();
    else
        return nullptr;
    prototype->SetBulletCode(bulletCode, data, &m_tables.trajectories);
    // A prototype serves only as a source for clones and is never added to the scene, so it must
    // not show.
    prototype->SetVisible(false);
    return m_prototypes.emplace(bulletCode, std::move(prototype)).first->second.get();
}

std::unique_ptr<CBaseBullet> CBulletManager::CreateUnregisteredBullet(int32_t bulletCode)
{
    const CBaseBullet* prototype = Prototype(bulletCode);
    return prototype ? prototype->Clone() : nullptr;
}

// Grants the smaller of the wish and the space left: with 1990 bullets in flight and 30 wanted it
// returns 10 and logs that 20 are not fired. The log flag is lowered only when space remains
// beyond the wish, so a launch that fits exactly does not re-arm the message.
size_t CBulletManager::Room(size_t wanted, int32_t barrageCode)
{
    const size_t room = m_bullets.size() < kMostBulletsAlive ? kMostBulletsAlive - m_bullets.size() : 0;
    if (room >= wanted) {
        if (room > wanted) m_fullLogged = false;
        return wanted;
    }
    if (!m_fullLogged)
        LogLine("barrage %d: %zu bullets are in flight, at most %zu at once; %zu of the launch are not fired",
                barrageCode, m_bullets.size(), kMostBulletsAlive, wanted - room);
    m_fullLogged = true;
    return room;
}

// The list owns the bullet; the returned pointer is good only until Update finishes the bullet or
// a removal deletes it. The -1 given to Room stands in the log for "no barrage".
CBaseBullet* CBulletManager::CreateBullet(int32_t bulletCode)
{
    if (Room(1, -1) == 0) return nullptr;
    std::unique_ptr<CBaseBullet> bullet = CreateUnregisteredBullet(bulletCode);
    CBaseBullet* made = bullet.get();
    if (made) AddBullet(std::move(bullet));
    return made;
}

bool CBulletManager::FireBarrage(int32_t barrageCode, int32_t bulletCode, int32_t count, const VyLib::IntPos& launch,
                                 float launchHeight, const VyLib::IntPos& centre, int32_t now,
                                 const std::shared_ptr<CAttack>& attack, int32_t power, int32_t hurtTime,
                                 int32_t areaIndex, const std::string& bindEffect)
{
    // This comes before the lookups, so an empty launch succeeds even with an unknown barrage
    // code.
    if (count < 1) return true;
    const BarrageData* barrage = FindBarrageData(barrageCode);
    if (!barrage) return false;
    if (count > kMostBulletsPerLaunch) {
        LogLine("barrage %d: %d bullets in one launch, at most %d are fired; none is", barrageCode, count,
                kMostBulletsPerLaunch);
        return false;
    }
    if (!BuildLineup(*barrage, count, m_lineup)) return false;
    // Everything the bullets share is set once on this model, which is cloned in the loop and dies
    // with the call without entering the scene.
    std::unique_ptr<CBaseBullet> model = CreateUnregisteredBullet(bulletCode);
    if (!model) return false;
    model->SetBarrage(barrage);
    if (attack) {
        model->SetAttack(attack->Clone(), power, hurtTime, areaIndex);
        const CRoleManager* roles = GetRoleManager();
        // The attacker is looked up by id because it may be gone by now; the camp is then left as
        // it was.
        if (const CActionRole* attacker = roles ? roles->FindRole(attack->attackerId) : nullptr)
            model->SetCamp(attacker->GetSide());
    }
    if (!bindEffect.empty())
        if (CEffectManager* effects = GetEffectManager())
            model->BindEffect(effects->ShowEffect(bindEffect, false, 1.0f), bindEffect);

    const float turn = AngleBetweenPoints(centre, launch);
    // The turn is about the height axis, so formation offsets swing round the launch point but
    // keep their heights.
    const Ogre::Quaternion q(Ogre::Radian(turn), Ogre::Vector3::NEGATIVE_UNIT_Z);
    const Ogre::Vector3 shot(static_cast<float>(launch.x), static_cast<float>(launch.y), launchHeight);
    // A targetHeight below -500 means "none given": the aim then lies at the launch height and the
    // shot is level.
    const Ogre::Vector3 target(static_cast<float>(centre.x), static_cast<float>(centre.y),
                               barrage->targetHeight < -500.0f ? shot.z : barrage->targetHeight);
    // When space is short, the first places of the lineup are filled and the rest dropped; the
    // launch still counts as carried out.
    const size_t room = Room(m_lineup.size(), barrageCode);
    for (size_t i = 0; i < room; ++i) {
        const Ogre::Vector3& offset = m_lineup[i];
        std::unique_ptr<CBaseBullet> bullet = model->Clone();
        const Ogre::Vector3 start = q * offset + shot;
        bullet->Launch(start, EmissionAim(barrage->Emission(), start, shot, target), now, barrage->lifeTime);
        AddBullet(std::move(bullet));
    }
    return true;
}

// Without a scene manager the bullet is still kept in the list and tested for hits by Update.
void CBulletManager::AddBullet(std::unique_ptr<CBaseBullet> bullet)
{
    if (!bullet) return;
    if (CSceneObjManager* scene = GetSceneObjManager()) scene->AddObject(bullet.get());
    m_bullets.push_back(std::move(bullet));
}

void CBulletManager::DropFromScene(CBaseBullet& bullet)
{
    if (CSceneObjManager* scene = GetSceneObjManager()) scene->RemoveObject(&bullet);
}

// A pointer that is not in the list does nothing. Update walks this list, so a hit must not remove
// the bullet being processed: the loop's iterator would die with it.
void CBulletManager::RemoveBullet(CBaseBullet* bullet)
{
    const auto found = std::find_if(m_bullets.begin(), m_bullets.end(),
                                    [bullet](const std::unique_ptr<CBaseBullet>& b) { return b.get() == bullet; });
    if (found == m_bullets.end()) return;
    DropFromScene(**found);
    m_bullets.erase(found);
}

void CBulletManager::DropAllFromScene(std::list<std::unique_ptr<CBaseBullet>>& bullets)
{
    if (CSceneObjManager* scene = GetSceneObjManager()) {
        m_leaving.clear();
        for (const auto& bullet : bullets) m_leaving.push_back(bullet.get());
        // std::less orders pointers from unrelated allocations reliably, which a plain < does not
        // promise.
        std::sort(m_leaving.begin(), m_leaving.end(), std::less<CSceneObj*>());
        scene->RemoveObjects(m_leaving);
        m_leaving.clear();
    }
    // Deletion comes last, after the scene has let go of its pointers.
    bullets.clear();
}

void CBulletManager::RemoveAllBullets() { DropAllFromScene(m_bullets); }

void CBulletManager::Clear()
{
    // Out of the scene too while it is there: its lists must not keep
    // pointers to deleted bullets, however briefly.
    RemoveAllBullets();
    m_prototypes.clear();
    // The grid still refers to the last step's objects, which may not outlive this call.
    m_grid.Clear();
}

void CBulletManager::Update(uint32_t gameTime)
{
    const int32_t now = static_cast<int32_t>(gameTime);
    CSceneObjManager* scene = GetSceneObjManager();
    const std::list<CSceneObj*>* layer = scene ? RoleLayer(*scene) : nullptr;
    if (scene) scene->BeginIteration();
    if (layer)
        m_grid.Build(*layer);
    else
        m_grid.Clear();

    // The step has no increment in its header: a finished bullet's node moves to another list, so
    // each branch advances the iterator itself.
    for (auto it = m_bullets.begin(); it != m_bullets.end();) {
        CBaseBullet& bullet = **it;
        bool hitThisStep = false;
        // A bullet that has already hit is not tested again; it only waits below for its end.
        if (!bullet.HasHit() && m_grid.Size() > 0) {
            const VyLib::IntRect& box = *bullet.GetRect();
            const int32_t splash = bullet.GetBulletData() ? std::max(0, bullet.GetBulletData()->splashRadius) : 0;
            // The area covers the bullet's box and its own point, widened by the splash radius:
            // left 100, x 90 and splash 20 give 70, and right 140 gives 160.
            const VyLib::IntRect reach(Clamped(int64_t{std::min(box.left, bullet.x)} - splash),
                                       Clamped(int64_t{std::min(box.top, bullet.y)} - splash),
                                       Clamped(int64_t{std::max(box.right, bullet.x)} + splash),
                                       Clamped(int64_t{std::max(box.bottom, bullet.y)} + splash));
            // The query only narrows the choice; the overlap and splash tests below decide.
            m_grid.Query(reach, m_near);
            m_direct.clear();
            m_splash.clear();
            for (uint32_t index : m_near) {
                const CSceneObj* object = m_grid.Object(index);
                // A fallen role stays on show, but its loaded flag is down.
                if (!object || !object->loaded || !object->visible) continue;
                // The else-if puts an object in one list at most, so a direct hit never takes
                // splash from the same bullet as well.
                if (bullet.OverlapsTarget(*object)) {
                    m_direct.push_back(index);
                    hitThisStep = true;
                } else if (bullet.IsInSplash(*object)) {
                    m_splash.push_back(index);
                }
            }
            // Splash needs a direct hit: a bullet that merely passes near objects harms none of
            // them. Both lists are complete before the first hit is dealt, so hits cannot change
            // who was chosen.
            if (!m_direct.empty()) {
                // A hit may take objects out of the scene: each is looked up again.
                for (uint32_t index : m_direct)
                    if (CSceneObj* object = m_grid.Object(index)) bullet.HitObject(*object, now);
                for (uint32_t index : m_splash)
                    if (CSceneObj* object = m_grid.Object(index)) bullet.HitObject(*object, now);
            }
        }
        if (bullet.IsFinished(now)) {
            bullet.Finish(hitThisStep);
            // Removed one by one, each would cost a walk of the scene's lists.
            m_finished.splice(m_finished.end(), m_bullets, it++);
        } else {
            ++it;
        }
    }
    // This also empties m_finished, so the next step starts with a fresh list.
    DropAllFromScene(m_finished);
    if (scene) scene->EndIteration();
}
