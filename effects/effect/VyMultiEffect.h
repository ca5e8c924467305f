// One 3-D effect as it plays: a mesh whose animation "effect" carries the
// motion, a private copy of the mesh's material ("matName_mat" + counter),
// an optional key track that fades the colour and scales the mesh, and
// named elements (billboards, particle systems, trails, shatters) hung on
// the mesh's bones. Made from an ".effect" file (Load) or from another
// instance of the same file (Clone, which never reads the file again).
//
// Binding: 0 on the mesh's own scene node (placed with SetPosition), 1 on a
// bone of another 3-D object, 2 on another object's scene node. An owner
// that goes away first only takes its engine nodes with it: the effect
// never reaches the owner again after attaching, so detaching or deleting
// the effect later is safe.
//
// Elements are layered in the order of the file: a later one draws over an
// earlier one where they overlap. The engine draws transparent things far
// to near and breaks ties of depth by where their materials lie in memory,
// which changes with all that ran before; so every frame each element after
// the first is set a tenth of a unit per place in the file nearer the main
// scene's camera, straight along its view, which moves no pixel.
//
// An instance without a mesh (empty path, unreadable file) plays, updates,
// stops and shows without touching one. Times are milliseconds on the game
// clock or the real clock of the graphics facade (useGameClock).
// Instances are shared through std::shared_ptr. Main thread only.
#pragma once
#include <OGRE/OgreQuaternion.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "effects/effect/EffectFile.h"

namespace Ogre {
class Entity;
class SceneNode;
} // namespace Ogre

namespace VyLib {

class CVy3DObj;
class CVyMesh;
class CVy3DEffectObj;

class CVyMultiEffect {
public:
    CVyMultiEffect();
    ~CVyMultiEffect();
    CVyMultiEffect(const CVyMultiEffect&) = delete;
    CVyMultiEffect& operator=(const CVyMultiEffect&) = delete;

    // False (an empty instance) when the file cannot be read or parsed; an
    // empty path gives true and an empty instance.
    bool Load(const std::string& path);
    // What Load does once the file is read: the content of an empty
    // instance from a file's records; path names it in log lines.
    void Build(const std::string& path, const EffectFileData& data);
    // The same content in a new instance owned by the caller: not playing,
    // visible, hanging nowhere.
    CVyMultiEffect* Clone() const;

    void Play(bool loop, float speed, bool gameClock);
    void Update(uint32_t now);
    void Stop(int32_t blendMs);
    bool IsFinished() const;
    bool IsFinishedWithEmitters() const;
    uint32_t GetCurrentTime() const;
    void SetGameClock(bool gameClock) { m_useGameClock = gameClock; }
    bool UsesGameClock() const { return m_useGameClock; }
    void Init(bool visible);
    int32_t GetBindType() const { return m_bindType; }

    void AttachToOwnNode();
    void AttachToBone(const std::string& bone, CVy3DObj* object);
    void AttachToNode(CVy3DObj* object);
    void Detach();
    // Hangs the effect's own node on the object's node: the effect follows it.
    void AttachTo(CVy3DObj* object);
    // Takes the effect's own node off a carrier AttachTo hung it on (or the
    // nothing a deleted carrier left it on) and puts it back under the
    // scene's root, so the effect shows again wherever it is placed next.
    void ReturnToSceneRoot();

    void SetPosition(int32_t x, int32_t y, float z);
    void SetScale(float s);
    void Rotate(float ax, float ay, float az, float angle, bool local);
    void ResetTurn(bool local);
    Ogre::Quaternion GetOrientation() const;
    void SetOrientation(const Ogre::Quaternion& q);
    float GetLength() const;
    float GetAnimationTime() const;
    void SetAnimationTime(float seconds);
    void SetSpeed(float speed);
    void ApplyMaterial();

    // Read back by the cache, the elements and the tests.
    bool IsLooping() const { return m_loop; }
    bool IsPlaying() const { return m_playing; }
    bool IsVisible() const { return m_visible; }
    float GetSpeed() const { return m_speed; }
    // The X component of the file's rotation axis ("RotateX"): an effect
    // with a positive one is laid out to be turned in world space.
    float GetRotateX() const { return m_rotateX; }
    uint32_t GetTimeLength() const { return m_timeLength; }
    uint32_t GetEmitterLength() const { return m_emitterLength; }
    uint32_t GetLoopBase() const { return m_loopBase; }
    const std::string& GetName() const { return m_name; }
    const std::string& GetPath() const { return m_path; }
    const std::string& GetMaterialCopyName() const { return m_materialCopy; }
    const std::shared_ptr<CVyMesh>& GetMesh() const { return m_mesh; }
    CVy3DObj* GetBoundObject() const { return m_boundObject; }
    // The key-track values shown last (the defaults before any).
    const AlphaKey& GetShownValues() const { return m_shown; }
    const std::map<std::string, std::unique_ptr<CVy3DEffectObj>>& GetElements() const { return m_elements; }
    CVy3DEffectObj* FindElement(const std::string& name) const;

private:
    void TakeMesh();
    // The mesh of m_meshFile with its rotation and a copy of m_materialName;
    // its own node becomes the target and the entity leaves it until bound.
    void BuildMesh();
    void ApplyRotation();
    void ApplyValues(const AlphaKey& values, bool ambientToo);
    void HangOnBone(CVy3DEffectObj& element);
    void AddElement(std::unique_ptr<CVy3DEffectObj> element);
    // Sets the elements hung on bones nearer the camera by their place in
    // the file (see above).
    void LayerElements();

    std::string m_name;
    std::string m_path;
    std::map<std::string, std::unique_ptr<CVy3DEffectObj>> m_elements;
    // The same elements in the order of the file.
    std::vector<CVy3DEffectObj*> m_fileOrder;
    std::shared_ptr<CVyMesh> m_mesh;
    Ogre::Entity* m_boneTarget = nullptr;
    Ogre::SceneNode* m_nodeTarget = nullptr;
    std::string m_boneName;
    int32_t m_bindType = 0;
    std::string m_actionName;
    uint32_t m_timeLength = 0;
    CVy3DObj* m_boundObject = nullptr;
    uint32_t m_startTime = 0;
    std::string m_meshFile;
    uint32_t m_emitterLength = 0;
    std::map<uint32_t, AlphaKey> m_alphaKeys;
    uint32_t m_loopBase = 0;
    float m_speed = 1.0f;
    bool m_loop = false;
    bool m_playing = false;
    bool m_visible = true;
    std::string m_materialName;
    bool m_useGameClock = true;
    uint32_t m_createdAt = 0;
    float m_rotateX = 0.0f, m_rotateY = 0.0f, m_rotateZ = 0.0f, m_rotateAngle = 0.0f;

    std::string m_materialCopy;
    AlphaKey m_shown;
};

} // namespace VyLib
