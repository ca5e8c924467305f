// Sword trails: the glowing ribbon a weapon leaves during a swing. Each
// frame a trail samples the world positions of two bones of a mesh (hilt and
// tip), fills the newest stretch with points about minLength apart along a
// spline through the last samples, and draws the strip oldest first with u
// running from 0 (new) to 1 (old); points die at u 1, after fadeTime ms.
// In the last fadeTime ms of its life the trail dims its material's ambient
// colour towards black, then it finishes and its set deletes it.
//
// One manual object per trail, sized for 100 quads at the start and
// rewritten in place every frame; one private material copy per trail
// ("swordTrailMatCounter" + n), given back when the trail goes. Ribbons are
// "swordTrialModelCounter" + n in the main scene "ExampleSMInstance".
// A bone name the skeleton lacks stands at the mesh's origin. A spacing
// (minLength) that is not positive adds one point a frame; a stretch gets 64
// points at most and a ribbon 512; a set runs 32 trails at most and all sets
// 128, and the first cut of a set is logged.
// Main thread only.
#pragma once
#include <OGRE/OgreMaterial.h>
#include <OGRE/OgreSimpleSpline.h>
#include <OGRE/OgreVector.h>

#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace Ogre {
class ManualObject;
class SceneManager;
class SceneNode;
} // namespace Ogre

namespace VyLib {

class CVyMesh;

struct TrailPoint {
    Ogre::Vector3 first;
    Ogre::Vector3 second;
    float uFirst = 0.0f;
    float uSecond = 0.0f;
    float vFirst = 0.0f;
    float vSecond = 1.0f;
};

class CVySwordTrail {
public:
    static constexpr int32_t kRunning = 0;
    static constexpr int32_t kFinished = 1;
    // Quads the ribbon's buffers are sized for at the start.
    static constexpr int kPlaceholderQuads = 100;
    // Points a ribbon holds at most; beyond, the oldest go.
    static constexpr size_t kMostPoints = 512;

    CVySwordTrail(uint32_t startTime, uint32_t lastTime, uint32_t fadeTime, const std::string& material,
                  float minLength, const std::string& firstBone, const std::string& secondBone,
                  const std::shared_ptr<CVyMesh>& mesh);
    ~CVySwordTrail();
    CVySwordTrail(const CVySwordTrail&) = delete;
    CVySwordTrail& operator=(const CVySwordTrail&) = delete;

    void Update(uint32_t now);
    void SetVisible(bool visible);
    // Also sets the last update to that clock's current time.
    void SetClock(bool useGameClock);
    uint32_t GetCurrentTime() const;

    int32_t GetState() const { return m_state; }
    void SetState(int32_t state) { m_state = state; }
    void SetLastUpdate(uint32_t time) { m_lastUpdate = time; }
    const std::list<TrailPoint>& GetPoints() const { return m_points; }
    // Whether the ribbon has ever dropped points for holding too many.
    bool WasCut() const { return m_cut; }
    Ogre::ManualObject* GetRibbon() const { return m_ribbon; }
    const std::string& GetMaterialName() const { return m_material; }
    // The world position of a bone of the followed mesh.
    Ogre::Vector3 BoneWorldPosition(const std::string& bone) const;

private:
    void Draw();

    int32_t m_state = kFinished;
    Ogre::ManualObject* m_ribbon = nullptr;
    Ogre::SceneNode* m_node = nullptr;
    Ogre::SceneManager* m_sceneManager = nullptr;
    std::string m_sceneName;
    std::string m_secondBone;
    std::string m_firstBone;
    float m_minLength;
    uint32_t m_startTime;
    uint32_t m_lastTime;
    uint32_t m_fadeTime;
    std::string m_material;
    Ogre::MaterialPtr m_materialCopy;
    std::shared_ptr<CVyMesh> m_mesh;
    Ogre::Vector3 m_firstPos = Ogre::Vector3::ZERO;
    Ogre::Vector3 m_secondPos = Ogre::Vector3::ZERO;
    float m_colour[4] = {1, 1, 1, 1};
    uint32_t m_lastUpdate = 0;
    bool m_useGameClock = true;
    std::list<TrailPoint> m_points;
    std::deque<Ogre::Vector3> m_firstHistory;
    std::deque<Ogre::Vector3> m_secondHistory;
    Ogre::SimpleSpline m_firstSpline;
    Ogre::SimpleSpline m_secondSpline;
    bool m_cut = false;
};

class CVySwordTrailSet {
public:
    // Trails one set runs at once, and all sets together: starts beyond
    // are refused.
    static constexpr size_t kMostTrails = 32;
    static constexpr size_t kMostLiveTrails = 128;
    // Trails of all sets that exist now.
    static size_t GetLiveTrailCount();

    using Definitions = std::map<int32_t, std::pair<std::string, std::string>>;

    CVySwordTrailSet() = default;
    explicit CVySwordTrailSet(const std::shared_ptr<CVyMesh>& mesh) : m_mesh(mesh) {}
    ~CVySwordTrailSet();
    CVySwordTrailSet(const CVySwordTrailSet&) = delete;
    CVySwordTrailSet& operator=(const CVySwordTrailSet&) = delete;

    void SetMesh(const std::shared_ptr<CVyMesh>& mesh) { m_mesh = mesh; }
    void SetGameClock(bool useGameClock) { m_useGameClock = useGameClock; }
    // What the set's trails come from (an effect file), for the one log line
    // a set writes when its trails outgrow their bounds.
    void SetSource(const std::string& source) { m_source = source; }
    void DefineTrail(int32_t id, const std::string& firstBone, const std::string& secondBone);
    void SetDefinitions(const Definitions& definitions);
    // An id never defined starts a trail on two empty bone names.
    void StartTrail(int32_t id, uint32_t lastTime, uint32_t fadeTime, const std::string& material, float minLength);
    void StartTrailWithBones(uint32_t lastTime, uint32_t fadeTime, const std::string& material, float minLength,
                             const std::string& firstBone, const std::string& secondBone);
    // Updates every trail, then deletes the finished ones.
    void Update(uint32_t now);
    void SetVisible(bool visible);
    void FinishAll();
    void Clear();
    uint32_t GetCurrentTime() const;

    const std::list<std::unique_ptr<CVySwordTrail>>& GetTrails() const { return m_trails; }
    const Definitions& GetDefinitions() const { return m_definitions; }

private:
    void Report(const std::string& what);

    bool m_useGameClock = true;
    bool m_reported = false;
    std::string m_source;
    Definitions m_definitions;
    std::list<std::unique_ptr<CVySwordTrail>> m_trails;
    std::shared_ptr<CVyMesh> m_mesh;
};

} // namespace VyLib
