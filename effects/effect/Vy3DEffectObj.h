// The elements of a 3-D effect, each owned by its effect instance and
// driven by it once per frame on the instance's clock:
//   kind 0 CVyBillboard     one quad (a billboard set of one) with keyframes
//                           of colour, size and atlas cell, private material
//   kind 1 CVyParticle      a particle system from a template, emitters
//                           switched by keyframes, optionally pulled to its
//                           centre by a "CenterForce" affector
//   kind 2 CVyTrailEffect   weapon trails between two bones of the effect's
//                           mesh, started at key times
//   kind 4 CVySubFragEffect shatters of the effect's mesh, started at key
//                           times through the effect manager
// Engine objects are named by the effect manager's 64-bit counter and live
// in the scene "ExampleSMInstance"; without that scene (no engine) an
// element keeps its keys and timing and shows nothing.
// Main thread only.
#pragma once
#include <OGRE/OgreCommon.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "effects/effect/EffectFile.h"
#include "effects/effect/EffectKeyTracks.h"

namespace Ogre {
class Billboard;
class BillboardSet;
class MovableObject;
class ParticleAffector;
class ParticleSystem;
class SceneManager;
} // namespace Ogre

namespace VyLib {

class CVyMultiEffect;
class CVySwordTrailSet;

class CVy3DEffectObj {
public:
    CVy3DEffectObj(const std::string& name, const std::string& boneName, CVyMultiEffect* owner)
        : m_name(name), m_boneName(boneName), m_owner(owner)
    {
    }
    virtual ~CVy3DEffectObj() = default;
    CVy3DEffectObj(const CVy3DEffectObj&) = delete;
    CVy3DEffectObj& operator=(const CVy3DEffectObj&) = delete;

    virtual std::unique_ptr<CVy3DEffectObj> Clone(CVyMultiEffect* owner) const = 0;
    virtual bool Bind(CVyMultiEffect* owner) = 0;
    virtual void Update(uint32_t now) = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual void Start(uint32_t startTime, bool loop, float speed) = 0;
    virtual bool IsFinished() const = 0;
    virtual uint32_t GetLength() const = 0;
    virtual int32_t GetKind() const = 0;
    virtual void Stop() {}
    virtual void SetSpeed(float) {}
    // The engine object hung on the effect mesh's bone (billboards and
    // particle systems); null for the others or without an engine.
    virtual Ogre::MovableObject* GetBoneObject() const { return nullptr; }

    // Starts at the current time of the chosen clock.
    void Play(bool loop, float speed, bool gameClock);

    const std::string& GetName() const { return m_name; }
    const std::string& GetBoneName() const { return m_boneName; }
    CVyMultiEffect* GetOwner() const { return m_owner; }

protected:
    std::string m_name;
    std::string m_boneName;
    CVyMultiEffect* m_owner = nullptr;
};

class CVyBillboard : public CVy3DEffectObj {
public:
    CVyBillboard(const std::string& name, const std::string& boneName, CVyMultiEffect* owner);
    ~CVyBillboard() override;

    void SetParams(const BillboardParams& params);
    void SetKeys(const std::map<uint32_t, BillboardKey>& keys) { m_keys = keys; }

    std::unique_ptr<CVy3DEffectObj> Clone(CVyMultiEffect* owner) const override;
    bool Bind(CVyMultiEffect* owner) override;
    void Update(uint32_t now) override;
    void SetVisible(bool visible) override;
    void Start(uint32_t startTime, bool loop, float speed) override;
    bool IsFinished() const override { return !m_playing; }
    uint32_t GetLength() const override { return m_keys.empty() ? 0 : m_keys.rbegin()->first; }
    int32_t GetKind() const override { return 0; }
    Ogre::MovableObject* GetBoneObject() const override;

    const BillboardKey& GetShown() const { return m_shown; }
    uint32_t GetStartTime() const { return m_startTime; }
    const std::string& GetMaterialCopyName() const { return m_materialCopy; }
    Ogre::BillboardSet* GetBillboardSet() const { return m_billboardSet; }

    // The atlas cell the billboard shows (texture coordinates 0..1).
    Ogre::FloatRect GetCellShown() const;

private:
    void Apply(const BillboardKey& key);
    void ShowCell(int32_t index);

    Ogre::BillboardSet* m_billboardSet = nullptr;
    Ogre::Billboard* m_billboard = nullptr;
    Ogre::SceneManager* m_sceneManager = nullptr;
    std::map<uint32_t, BillboardKey> m_keys;
    BillboardParams m_params;
    bool m_loop = false;
    uint32_t m_startTime = 0;
    float m_speed = 1.0f;
    bool m_playing = false;
    std::string m_materialCopy;
    BillboardKey m_shown;
};

class CVyParticle : public CVy3DEffectObj {
public:
    CVyParticle(const std::string& name, const std::string& boneName, CVyMultiEffect* owner,
                const std::string& templateName);
    ~CVyParticle() override;

    void SetEmitting(bool emitting) { m_emitting = emitting; }
    void SetKeys(const std::map<uint32_t, ParticleKey>& keys) { m_keys = keys; }
    void AddCenterForce();
    void SetCenterForceStrength(float strength);
    bool HasCenterForce() const { return m_hasCenterForce; }
    float GetCenterForceStrength() const { return m_centerForceStrength; }
    // The longest emitter duration in ms (0 without an engine).
    uint32_t GetEmitterLength() const;

    std::unique_ptr<CVy3DEffectObj> Clone(CVyMultiEffect* owner) const override;
    bool Bind(CVyMultiEffect* owner) override;
    void Update(uint32_t now) override;
    void SetVisible(bool visible) override;
    void Start(uint32_t startTime, bool loop, float speed) override;
    bool IsFinished() const override { return !m_playing; }
    uint32_t GetLength() const override { return m_keys.empty() ? 0 : m_keys.rbegin()->first; }
    int32_t GetKind() const override { return 1; }
    Ogre::MovableObject* GetBoneObject() const override;

    bool IsEmitting() const { return m_shownEmitting; }
    Ogre::ParticleSystem* GetParticleSystem() const { return m_particleSystem; }

private:
    void SetEmitters(bool on);

    Ogre::ParticleSystem* m_particleSystem = nullptr;
    Ogre::SceneManager* m_sceneManager = nullptr;
    std::string m_templateName;
    std::map<uint32_t, ParticleKey> m_keys;
    bool m_emitting = true;
    bool m_loop = false;
    uint32_t m_startTime = 0;
    float m_speed = 1.0f;
    bool m_playing = false;
    Ogre::ParticleAffector* m_centerForce = nullptr;
    bool m_hasCenterForce = false;
    float m_centerForceStrength = 0.0f;
    bool m_shownEmitting = true;
};

class CVyTrailEffect : public CVy3DEffectObj {
public:
    CVyTrailEffect(const std::string& name, const std::string& boneName, CVyMultiEffect* owner);
    ~CVyTrailEffect() override;

    void SetKeys(const std::vector<TrailKey>& keys);

    std::unique_ptr<CVy3DEffectObj> Clone(CVyMultiEffect* owner) const override;
    bool Bind(CVyMultiEffect* owner) override;
    void Update(uint32_t now) override;
    void SetVisible(bool visible) override;
    void Start(uint32_t startTime, bool loop, float speed) override;
    bool IsFinished() const override { return true; }
    uint32_t GetLength() const override { return 0; }
    int32_t GetKind() const override { return 2; }

    CVySwordTrailSet& GetTrailSet() const { return *m_trailSet; }

private:
    std::unique_ptr<CVySwordTrailSet> m_trailSet;
    std::vector<TrailKey> m_keys;
    std::vector<uint32_t> m_times;
    TimedKeyRun m_run;
};

class CVySubFragEffect : public CVy3DEffectObj {
public:
    CVySubFragEffect(const std::string& name, const std::string& boneName, CVyMultiEffect* owner);

    void SetKeys(const std::vector<SubFragKey>& keys);

    std::unique_ptr<CVy3DEffectObj> Clone(CVyMultiEffect* owner) const override;
    bool Bind(CVyMultiEffect* owner) override;
    void Update(uint32_t now) override;
    void SetVisible(bool) override {}
    void Start(uint32_t startTime, bool loop, float speed) override;
    bool IsFinished() const override { return true; }
    uint32_t GetLength() const override { return 0; }
    int32_t GetKind() const override { return 4; }

private:
    std::vector<SubFragKey> m_keys;
    std::vector<uint32_t> m_times;
    TimedKeyRun m_run;
};

} // namespace VyLib
