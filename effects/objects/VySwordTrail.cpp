/*
 * Draws ribbons behind two bones of an animated mesh, as a strip of textured quads rewritten while
 * the trail grows. A trail samples both bones, smooths their paths with splines, adds points along
 * them and ages these until they drop off the old end; in its last stretch of time it stops
 * growing and fades. A set starts trails on its mesh, updates them and destroys the finished ones.
 * Update must be given times from the clock chosen with SetClock, since ages are differences on
 * that clock.
 */
#include "effects/objects/VySwordTrail.h"

#include <OGRE/OgreBone.h>
#include <OGRE/OgreEntity.h>
#include <OGRE/OgreManualObject.h>
#include <OGRE/OgreMaterial.h>
#include <OGRE/OgreMaterialManager.h>
#include <OGRE/OgrePass.h>
#include <OGRE/OgreSceneManager.h>
#include <OGRE/OgreSceneNode.h>
#include <OGRE/OgreSkeletonInstance.h>
#include <OGRE/OgreTechnique.h>

#include <algorithm>

#include "effects/objects/MaterialTint.h"
#include "effects/objects/VyMesh.h"
#include "engine/files/LogSystem.h"

namespace VyLib {
namespace {

// Both counters only go up, so that names do not repeat; OGRE refuses a second object or material
// of the same name.
int32_t g_ribbonCounter = 0;
int32_t g_materialCounter = 0;
size_t g_liveTrails = 0;

// The whole strip is rewritten every frame, so what a data file gives must
// not flood it: points added for one stretch (a bone that jumps far in one
// frame, or a spacing of next to nothing) and points held by one ribbon (a
// fade that hardly ever lets a point die).
constexpr int kMostPointsPerStretch = 64;

} // namespace

CVySwordTrail::CVySwordTrail(uint32_t startTime, uint32_t lastTime, uint32_t fadeTime, const std::string& material,
                             float minLength, const std::string& firstBone, const std::string& secondBone,
                             const std::shared_ptr<CVyMesh>& mesh)
    : m_secondBone(secondBone),
      m_firstBone(firstBone),
      m_minLength(minLength),
      m_startTime(startTime),
      m_lastTime(lastTime),
      m_fadeTime(fadeTime),
      m_material(material),
      m_mesh(mesh)
{
    // Raised before the early return below, because the destructor lowers it in either case.
    ++g_liveTrails;
    m_sceneManager = mesh && mesh->GetSceneManager() ? mesh->GetSceneManager() : CVy3DObj::FindMainScene();
    if (!m_sceneManager) return;
    // Kept beside the pointer so that the destructor can ask whether this scene still exists
    // before using it.
    m_sceneName = m_sceneManager->getName();

    m_ribbon = m_sceneManager->createManualObject("swordTrialModelCounter" + std::to_string(g_ribbonCounter++));
    m_ribbon->setDynamic(true);
    m_ribbon->setCastShadows(false);
    m_node = m_sceneManager->getRootSceneNode()->createChildSceneNode();
    m_node->attachObject(m_ribbon);

    m_firstPos = BoneWorldPosition(m_firstBone);
    m_secondPos = BoneWorldPosition(m_secondBone);
    // Three equal samples let the first Update run without a special case: the distance is 0, so
    // it adds a single point.
    m_firstHistory.assign(3, m_firstPos);
    m_secondHistory.assign(3, m_secondPos);

    // The section has to exist before its material can be set or Draw can rewrite it. Each
    // placeholder triangle has only two distinct corners, so it has no area and does not show.
    m_ribbon->estimateVertexCount(kPlaceholderQuads * 6);
    m_ribbon->begin(material, Ogre::RenderOperation::OT_TRIANGLE_LIST);
    for (int q = 0; q < kPlaceholderQuads; ++q)
        for (const Ogre::Vector3* p : {&m_firstPos, &m_secondPos, &m_secondPos, &m_firstPos, &m_secondPos, &m_firstPos}) {
            m_ribbon->position(*p);
            m_ribbon->textureCoord(0, 0);
        }
    m_ribbon->end();

    // The fade changes the ambient colour of the pass, which on a shared material would dim other
    // ribbons too.
    Ogre::MaterialPtr copy =
        m_ribbon->getSections()[0]->getMaterial()->clone("swordTrailMatCounter" + std::to_string(g_materialCounter++));
    m_ribbon->setMaterial(0, copy);
    m_materialCopy = copy;
    m_material = copy->getName();
    if (Ogre::Pass* pass = FirstPass(copy)) {
        const Ogre::ColourValue ambient = pass->getAmbient();
        m_colour[0] = ambient.r;
        m_colour[1] = ambient.g;
        m_colour[2] = ambient.b;
        m_colour[3] = ambient.a;
    }
}

CVySwordTrail::~CVySwordTrail()
{
    --g_liveTrails;
    // The material copy outlives the scene, so it goes even when the scene
    // (and the ribbon with it) went first at the end of a game.
    if (m_materialCopy && Ogre::MaterialManager::getSingletonPtr())
        Ogre::MaterialManager::getSingleton().remove(m_materialCopy);
    if (!CVy3DObj::IsSceneAlive(m_sceneManager, m_sceneName)) return;
    if (m_ribbon) m_sceneManager->destroyManualObject(m_ribbon);
    if (m_node) m_sceneManager->destroySceneNode(m_node);
}

Ogre::Vector3 CVySwordTrail::BoneWorldPosition(const std::string& bone) const
{
    Ogre::Entity* entity = m_mesh ? m_mesh->GetEntity() : nullptr;
    Ogre::SceneNode* node = m_mesh ? m_mesh->GetSceneNode() : nullptr;
    if (!entity || !node) return Ogre::Vector3::ZERO;
    Ogre::Vector3 p = Ogre::Vector3::ZERO;
    if (entity->hasSkeleton() && entity->getSkeleton()->hasBone(bone))
        p = entity->getSkeleton()->getBone(bone)->_getDerivedPosition();
    // From skeleton space to the world: scale, turn, then move. A bone at (0, 0, 10) under an
    // unturned node of scale 2 at (100, 50, 0) comes out at (100, 50, 20). A bone the skeleton
    // lacks gives the node's own position.
    p *= node->_getDerivedScale().x;
    return node->_getDerivedOrientation() * p + node->_getDerivedPosition();
}

uint32_t CVySwordTrail::GetCurrentTime() const { return CVy3DObj::ClockTime(m_useGameClock); }

void CVySwordTrail::SetClock(bool useGameClock)
{
    m_useGameClock = useGameClock;
    // Starts the age measurement on the new clock; a difference between two clocks would make the
    // next step meaningless.
    m_lastUpdate = GetCurrentTime();
}

void CVySwordTrail::SetVisible(bool visible)
{
    if (m_ribbon) m_ribbon->setVisible(visible);
}

void CVySwordTrail::Update(uint32_t now)
{
    if (!m_ribbon) return;
    // With start 1000, last time 500 and fade time 200, the trail grows up to 1300, fades until
    // 1500 and is finished after that.
    const uint32_t end = m_startTime + m_lastTime;
    if (end < now) {
        m_state = kFinished;
        return;
    }
    // The points no longer move or age here; only the colour sinks. At 1400 in the example above,
    // f is 0.5 and the ambient colour half its starting value.
    if (m_fadeTime > 0 && end - m_fadeTime < now) {
        const float f = float(now - (end - m_fadeTime)) / float(m_fadeTime);
        if (Ogre::Pass* pass = FirstPass(m_ribbon->getSections()[0]->getMaterial()))
            pass->setAmbient(m_colour[0] * (1 - f), m_colour[1] * (1 - f), m_colour[2] * (1 - f));
        return;
    }

    // A trail without fade time lets every point die at its next update.
    const float step = m_fadeTime > 0 ? float(now - m_lastUpdate) / float(m_fadeTime) : 1.0f;
    m_lastUpdate = now;
    // u is the age as a share of the fade time: 20 ms of 200 add 0.1. Older points have the larger
    // u, so dead ones are found at the front.
    for (TrailPoint& p : m_points) {
        p.uFirst += step;
        p.uSecond += step;
        p.vFirst = 0;
        p.vSecond = 1;
    }
    while (!m_points.empty() && m_points.front().uFirst >= 1.0f) m_points.pop_front();

    m_secondPos = BoneWorldPosition(m_secondBone);
    m_firstPos = BoneWorldPosition(m_firstBone);
    if (m_firstHistory.size() < 3) {
        m_firstHistory.push_back(m_firstPos);
        m_secondHistory.push_back(m_secondPos);
        return;
    }

    m_firstSpline.clear();
    m_secondSpline.clear();
    // The bone that moved farther between the last two stored samples sets the number of points:
    // 35 units at a spacing of 10 give n = 3.
    const float d = std::max(m_firstHistory[1].distance(m_firstHistory[2]),
                             m_secondHistory[1].distance(m_secondHistory[2]));
    // Without a positive spacing nothing is filled in: one point a frame, at
    // the last sample, as for bones that stand still.
    const float ratio = m_minLength > 0 ? d / m_minLength : 0.0f;
    // The negated test also sends a NaN ratio to the limit, as the cast to int could not take it.
    const int n = !(ratio < float(kMostPointsPerStretch)) ? kMostPointsPerStretch : static_cast<int>(ratio);
    if (n >= 1) {
        // Segment 1 of the four samples lies between the second and third; the outer two shape the
        // curve at its ends. The ribbon therefore runs one sample behind the bones.
        for (const Ogre::Vector3& p : m_firstHistory) m_firstSpline.addPoint(p);
        m_firstSpline.addPoint(m_firstPos);
        for (const Ogre::Vector3& p : m_secondHistory) m_secondSpline.addPoint(p);
        m_secondSpline.addPoint(m_secondPos);
        for (int k = 1; k <= n; ++k) {
            TrailPoint point;
            if (k == n) {
                point.first = m_firstSpline.interpolate(1, 1.0f);
                point.second = m_secondSpline.interpolate(1, 1.0f);
            } else {
                const float t = float(k) / float(n);
                point.first = m_firstSpline.interpolate(1, t);
                point.second = m_secondSpline.interpolate(1, t);
                // Ages fall evenly from the previous end to the new one: with step 0.3 and n = 3,
                // the first two points get 0.2 and 0.1.
                point.uFirst = point.uSecond = step - step * t;
            }
            m_points.push_back(point);
        }
    } else {
        TrailPoint point;
        point.first = m_firstHistory.back();
        point.second = m_secondHistory.back();
        m_points.push_back(point);
    }
    // The third sample becomes the second, so the next stretch starts where this one ended.
    m_firstHistory.push_back(m_firstPos);
    m_secondHistory.push_back(m_secondPos);
    while (m_firstHistory.size() > 3) m_firstHistory.pop_front();
    while (m_secondHistory.size() > 3) m_secondHistory.pop_front();
    while (m_points.size() > kMostPoints) {
        m_points.pop_front();
        m_cut = true;
    }

    Draw();
}

void CVySwordTrail::Draw()
{
    if (m_points.empty()) return;
    m_ribbon->beginUpdate(0);
    auto q = m_points.begin();
    // Neighbouring points p and q span two triangles, so 5 points make 4 quads and 24 vertices.
    // The texture runs along the ribbon by age and across it from 0 at the first bone to 1 at the
    // second.
    for (auto p = q++; q != m_points.end(); p = q++) {
        m_ribbon->position(p->first);
        m_ribbon->textureCoord(p->uFirst, 0);
        m_ribbon->position(p->second);
        m_ribbon->textureCoord(p->uSecond, 1);
        m_ribbon->position(q->second);
        m_ribbon->textureCoord(q->uSecond, 1);
        m_ribbon->position(p->first);
        m_ribbon->textureCoord(p->uFirst, 0);
        m_ribbon->position(q->second);
        m_ribbon->textureCoord(q->uSecond, 1);
        m_ribbon->position(q->first);
        m_ribbon->textureCoord(q->uFirst, 0);
    }
    m_ribbon->end();
}

CVySwordTrailSet::~CVySwordTrailSet() { Clear(); }

void CVySwordTrailSet::DefineTrail(int32_t id, const std::string& firstBone, const std::string& secondBone)
{
    m_definitions[id] = {firstBone, secondBone};
}

void CVySwordTrailSet::SetDefinitions(const Definitions& definitions) { m_definitions = definitions; }

void CVySwordTrailSet::StartTrail(int32_t id, uint32_t lastTime, uint32_t fadeTime, const std::string& material,
                                  float minLength)
{
    if (!m_mesh) return;
    const auto& bones = m_definitions[id];
    StartTrailWithBones(lastTime, fadeTime, material, minLength, bones.first, bones.second);
}

void CVySwordTrailSet::StartTrailWithBones(uint32_t lastTime, uint32_t fadeTime, const std::string& material,
                                           float minLength, const std::string& firstBone,
                                           const std::string& secondBone)
{
    if (!m_mesh) return;
    // One limit holds for this set, the next for the trails of all sets together. Both turn the
    // new trail away and leave the running ones alone.
    if (m_trails.size() >= kMostTrails) {
        Report("more than " + std::to_string(kMostTrails) + " trails at once; later ones do not start");
        return;
    }
    if (g_liveTrails >= kMostLiveTrails) {
        Report(std::to_string(kMostLiveTrails) + " trails run already; later ones do not start");
        return;
    }
    auto trail = std::make_unique<CVySwordTrail>(GetCurrentTime(), lastTime, fadeTime, material, minLength,
                                                 firstBone, secondBone, m_mesh);
    trail->SetClock(m_useGameClock);
    trail->SetState(CVySwordTrail::kRunning);
    m_trails.push_back(std::move(trail));
}

void CVySwordTrailSet::Update(uint32_t now)
{
    if (!m_mesh) return;
    for (auto& trail : m_trails) {
        trail->Update(now);
        if (trail->WasCut())
            Report("a ribbon of more than " + std::to_string(CVySwordTrail::kMostPoints) +
                   " points; its oldest points go early");
    }
    // Removed after the loop, since this destroys the trail and with it the ribbon and the
    // material copy.
    m_trails.remove_if([](const std::unique_ptr<CVySwordTrail>& t) { return t->GetState() == CVySwordTrail::kFinished; });
}

void CVySwordTrailSet::SetVisible(bool visible)
{
    for (auto& trail : m_trails) trail->SetVisible(visible);
}

void CVySwordTrailSet::FinishAll()
{
    // Only marks the trails; a later Update removes them, while Clear destroys them at once.
    for (auto& trail : m_trails) trail->SetState(CVySwordTrail::kFinished);
}

void CVySwordTrailSet::Clear() { m_trails.clear(); }

size_t CVySwordTrailSet::GetLiveTrailCount() { return g_liveTrails; }

uint32_t CVySwordTrailSet::GetCurrentTime() const { return CVy3DObj::ClockTime(m_useGameClock); }

void CVySwordTrailSet::Report(const std::string& what)
{
    // One message per set, whatever its cause; a cut ribbon would otherwise fill the log frame
    // after frame.
    if (m_reported) return;
    m_reported = true;
    LogLine("Sword trails of %s on mesh %s: %s", m_source.empty() ? "a role" : m_source.c_str(),
            m_mesh ? m_mesh->GetFileName().c_str() : "", what.c_str());
}

} // namespace VyLib
