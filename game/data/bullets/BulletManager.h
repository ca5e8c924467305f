// CBulletManager: the bullets of a running game. It owns the trajectory,
// bullet and barrage tables (BulletDataFiles.h), one prototype bullet per
// bullet code (made on first use, loaded, never launched), and every flying
// bullet. Attack areas fire barrages through it: a barrage turns one launch
// into a formation of bullets, placed around the launch point (the lineup),
// each aimed (the emission), with the barrage's life time and flight phases
// (BarrageFormation.h). Once per game step it tests every flying bullet
// against the loaded, visible objects of the role layer (roles and map
// objects; a role that falls is no longer loaded), hands out the hits and
// removes the bullets that are finished.
//
// Flying bullets stand in the scene-object manager's role layer, where its
// step flies them; the manager adds each when it is fired and takes it out
// before deleting it. A map change removes every bullet (RemoveAllBullets);
// the end of a game removes the bullets and the prototypes (Clear).
//
// Made by the game area when absent and kept across games; deleted by the
// application at exit; GetSingletonPtr returns it or null. Game time in
// milliseconds. Main thread only.
#pragma once
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <OGRE/OgreVector.h>

#include "engine/app/Singleton.h"
#include "engine/math/IntGeometry.h"
#include "game/data/BulletDataFiles.h"
#include "game/data/bullets/BaseBullet.h"
#include "game/data/bullets/BulletHitGrid.h"

class CAttack;
class CConfigFile;
class CSceneObj;

class CBulletManager : public Singleton<CBulletManager> {
public:
    // More bullets than this in one launch are refused: a count from a
    // damaged attack file must not fill the map.
    static constexpr int32_t kMostBulletsPerLaunch = 1000;
    // The most bullets in flight at once: a launch (or a bullet made) past
    // that is cut to what is left, and the log says so once until bullets
    // are fewer again.
    static constexpr size_t kMostBulletsAlive = 2000;

    CBulletManager() = default;
    ~CBulletManager();

    // The data load's step: the three bullet data files the registry of the
    // game configuration names, read into fresh tables (the bullets and
    // prototypes of the old ones go first). False, logged, when a file
    // cannot be read: the files before it stay read.
    bool LoadData();
    bool LoadData(const CConfigFile& registry);

    // A new bullet of the code (a copy of its prototype), in flight's list
    // and the scene; null for an unknown code or a type that makes no bullet.
    CBaseBullet* CreateBullet(int32_t bulletCode);
    // The same, owned by the caller and in no list.
    std::unique_ptr<CBaseBullet> CreateUnregisteredBullet(int32_t bulletCode);
    // One launch of an attack area: `count` bullets of `bulletCode` in the
    // formation of `barrageCode`, from the launch point (map pixels) at the
    // launch height toward the attack centre. The attack (may be empty)
    // gives each bullet its clone, the power, hurt time and area index, and
    // the attacker's camp; `bindEffect` (may be empty) an effect each bullet
    // carries. True when the launch was carried out (a count below 1 fires
    // nothing and is one); false for an unknown barrage or bullet, a
    // formation the lineup cannot build or a count above the limit.
    bool FireBarrage(int32_t barrageCode, int32_t bulletCode, int32_t count, const VyLib::IntPos& launch,
                     float launchHeight, const VyLib::IntPos& centre, int32_t now,
                     const std::shared_ptr<CAttack>& attack, int32_t power, int32_t hurtTime, int32_t areaIndex,
                     const std::string& bindEffect);

    // The hits of every flying bullet, then the end of the finished ones.
    void Update(uint32_t gameTime);

    // Into flight's list and the scene.
    void AddBullet(std::unique_ptr<CBaseBullet> bullet);
    // Out of the scene and the list, and deleted.
    void RemoveBullet(CBaseBullet* bullet);
    // Every flying bullet; the prototypes stay.
    void RemoveAllBullets();
    // Every flying bullet and every prototype.
    void Clear();

    const TrajectoryData* FindTrajectoryData(int32_t code) const;
    const BulletData* FindBulletData(int32_t code) const;
    const BarrageData* FindBarrageData(int32_t code) const;
    const BulletTables& GetTables() const { return m_tables; }
    // Replaces the tables (tools and tests); bullets and prototypes go first.
    void SetTables(BulletTables tables);

    const std::list<std::unique_ptr<CBaseBullet>>& GetBullets() const { return m_bullets; }
    size_t GetPrototypeCount() const { return m_prototypes.size(); }

private:
    // The prototype of the code, made when absent; null when none can be.
    const CBaseBullet* Prototype(int32_t bulletCode);
    void DropFromScene(CBaseBullet& bullet);
    // Takes the bullets out of the scene in one walk of its lists and
    // deletes them; a step's finished bullets and a map change's all go so.
    void DropAllFromScene(std::list<std::unique_ptr<CBaseBullet>>& bullets);

    std::list<std::unique_ptr<CBaseBullet>> m_bullets;
    bool m_fullLogged = false;
    // Room for `wanted` more bullets: at most what kMostBulletsAlive leaves.
    size_t Room(size_t wanted, int32_t barrageCode);
    BulletTables m_tables;
    std::map<int32_t, std::unique_ptr<CBaseBullet>> m_prototypes;

    // The step's working storage, kept between steps.
    CBulletHitGrid m_grid;
    std::vector<uint32_t> m_near;
    std::vector<uint32_t> m_direct;
    std::vector<uint32_t> m_splash;
    std::vector<Ogre::Vector3> m_lineup;
    std::list<std::unique_ptr<CBaseBullet>> m_finished;
    std::vector<CSceneObj*> m_leaving;
};
