// A shatter: the current look of a 3-D object broken into flat fragments of
// its own triangles that fly apart (an initial burst, then force fields in
// their time windows) and fade out; finished once the end time has passed.
// Built once from the object's vertex and index buffers (read by vertex
// meaning, 16- or 32-bit indices); all fragments share one material copy
// ("fragMatNameCounter" + n); fragments are manual objects
// "fragMaunalMeshCounter" + n in the main scene. Runs on the game clock;
// speedFactor scales the time windows and the end (not the fade window).
// The target is read at construction only and is neither changed nor hidden.
// A sub-mesh with fewer triangles than fragments asked for makes none (they
// would all be empty).
// Main thread only.
#pragma once
#include <OGRE/OgreMaterial.h>
#include <OGRE/OgreVector.h>

#include <cstdint>
#include <string>
#include <vector>

#include "effects/objects/FragParam.h"

namespace Ogre {
class ManualObject;
class SceneManager;
class SceneNode;
} // namespace Ogre

namespace VyLib {
class CVy3DObj;
}

class CShatterEffect {
public:
    struct Fragment {
        Ogre::ManualObject* mesh = nullptr;
        Ogre::SceneNode* innerNode = nullptr;
        Ogre::SceneNode* outerNode = nullptr;
        Ogre::Vector3 velocity = Ogre::Vector3::ZERO;
        float angleSpeed = 0.0f;
        size_t triangles = 0;
    };

    // Fragments one shatter makes at most, over all sub-meshes: each is an
    // engine object of its own, made while the frame waits.
    static constexpr int32_t kMostFragments = 256;

    // Makes at most mostFragments (and never more than kMostFragments)
    // fragments: beyond, a sub-mesh is cut into fewer, larger fragments, and
    // the cut is logged with the mesh and the set's source.
    CShatterEffect(VyLib::CVy3DObj* target, const FragParam& params, float speedFactor,
                   int32_t mostFragments = kMostFragments);
    ~CShatterEffect();
    CShatterEffect(const CShatterEffect&) = delete;
    CShatterEffect& operator=(const CShatterEffect&) = delete;

    void Update();
    bool IsFinished() const { return m_finished; }
    void SetDiffuse(float r, float g, float b, float a);
    void SetTint(float r, float g, float b, int32_t mode);

    // One list of fragments per sub-mesh of the target's mesh.
    const std::vector<std::vector<Fragment>>& GetFragments() const { return m_fragments; }
    const std::string& GetMaterialName() const { return m_materialName; }
    int32_t GetFragmentCount() const { return m_fragmentCount; }
    Ogre::SceneNode* GetParentNode() const { return m_parentNode; }
    float GetAlpha() const { return m_diffuse[0]; }

private:
    void Build(VyLib::CVy3DObj* target, int32_t mostFragments);

    FragParam m_params;
    uint32_t m_startTime = 0;
    std::vector<std::vector<Fragment>> m_fragments;
    std::string m_materialName;
    Ogre::MaterialPtr m_material;
    Ogre::SceneManager* m_sceneManager = nullptr;
    std::string m_sceneName;
    Ogre::SceneNode* m_parentNode = nullptr;
    uint32_t m_lastUpdate = 0;
    bool m_finished = false;
    float m_diffuse[4] = {0, 0, 0, 0};   // alpha, r, g, b
    float m_tint[3] = {0, 0, 0};
    int32_t m_tintMode = 0;
    bool m_firstStep = true;
    float m_speedFactor = 1.0f;
    int32_t m_fragmentCount = 0;
};
