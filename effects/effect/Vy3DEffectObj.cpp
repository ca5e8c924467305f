/*
 * Implements four kinds of effect element, which turn their owner's clock into quads, particles,
 * trails and shatters. Construction makes the engine object where there is one, Bind ties the
 * element to its owner, Start records when and how fast it runs, and Update works out what the
 * keys ask for at the given time. Billboards and particle systems hold a state read off their
 * keys, while trails and shatters fire each key as it comes due. Clone makes a separate element
 * and leaves Bind to the caller. Engine pointers may be null throughout.
 */
#include "effects/effect/Vy3DEffectObj.h"

#include <OGRE/OgreBillboard.h>
#include <OGRE/OgreBillboardSet.h>
#include <OGRE/OgreException.h>
#include <OGRE/OgreMaterialManager.h>
#include <OGRE/OgreParticleEmitter.h>
#include <OGRE/OgreParticleSystem.h>
#include <OGRE/OgreSceneManager.h>
#include <OGRE/OgreTechnique.h>

#include <cmath>

#include "effects/effect/CenterForceAffector.h"
#include "effects/effect/EffectManager.h"
#include "effects/effect/VyMultiEffect.h"
#include "effects/objects/Vy3DObj.h"
#include "effects/objects/VyMesh.h"
#include "effects/objects/VySwordTrail.h"
#include "engine/files/LogSystem.h"

namespace VyLib {

namespace {

// Process-wide numbering of the billboards' material copies.
uint64_t g_billboardMaterialCounter = 0;

} // namespace

// Reads the clock once and hands the time to the kind's own Start. Later Update calls must pass
// times of the same clock, because they are measured against this start.
void CVy3DEffectObj::Play(bool loop, float speed, bool gameClock)
{
    Start(CVy3DObj::ClockTime(gameClock), loop, speed);
}

// ---- Billboard -------------------------------------------------------------

CVyBillboard::CVyBillboard(const std::string& name, const std::string& boneName, CVyMultiEffect* owner)
    : CVy3DEffectObj(name, boneName, owner), m_sceneManager(CVy3DObj::FindMainScene())
{
    // Stand for an element bound without SetParams: a grid of one cell, white, 100 units in size.
    m_params.cellsPerSide = 1;
    m_params.colour[0] = m_params.colour[1] = m_params.colour[2] = m_params.colour[3] = 1.0f;
    m_params.sizeX = m_params.sizeY = 100.0f;
    // Without the scene the set and its billboard both stay null. They are made together, so a
    // test of the set covers the billboard too.
    if (!m_sceneManager) return;
    m_billboardSet = m_sceneManager->createBillboardSet(std::to_string(TakeEffectObjectNumber()), 1);
    m_billboard = m_billboardSet->createBillboard(Ogre::Vector3::ZERO, Ogre::ColourValue::White);
}

CVyBillboard::~CVyBillboard()
{
    // A scene manager destroys its billboard sets when it goes, so the set is given back only
    // while the scene that made it is still the main one. Otherwise both pointers would lead to
    // freed objects.
    if (m_billboardSet && CVy3DObj::FindMainScene() == m_sceneManager) m_sceneManager->destroyBillboardSet(m_billboardSet);
    if (!m_materialCopy.empty() && Ogre::MaterialManager::getSingletonPtr())
        Ogre::MaterialManager::getSingleton().remove(m_materialCopy, Ogre::ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME);
}

// Stores the values only. Bind carries them to the quad, so they have to be set before it.
void CVyBillboard::SetParams(const BillboardParams& params)
{
    m_params = params;
}

// The constructor gives the copy its own billboard set, but it has no private material until Bind.
// m_playing is not copied, so the copy stands still until Start.
std::unique_ptr<CVy3DEffectObj> CVyBillboard::Clone(CVyMultiEffect* owner) const
{
    auto copy = std::make_unique<CVyBillboard>(m_name, m_boneName, owner);
    copy->m_params = m_params;
    copy->m_keys = m_keys;
    copy->m_loop = m_loop;
    copy->m_startTime = m_startTime;
    copy->m_speed = m_speed;
    return copy;
}

// Brings the quad to the stored parameters and gives it a fresh material copy. It can be called
// again, since the earlier copy is removed on the way. Without an engine only the owner is taken,
// and that counts as success.
bool CVyBillboard::Bind(CVyMultiEffect* owner)
{
    m_owner = owner;
    if (!m_billboardSet) return true;
    const BillboardParams& p = m_params;
    const Ogre::Vector3 up(p.up[0], p.up[1], p.up[2]);
    const Ogre::Vector3 dir(p.dir[0], p.dir[1], p.dir[2]);
    switch (p.billboardType) {
    case 0: m_billboardSet->setBillboardType(Ogre::BBT_POINT); break;
    case 1:
        m_billboardSet->setBillboardType(Ogre::BBT_ORIENTED_COMMON);
        // A zero vector has no direction to normalise, so the set then keeps the up vector it has.
        if (up.squaredLength() > 0) m_billboardSet->setCommonUpVector(up.normalisedCopy());
        break;
    case 2:
        // The engine turns the quad's up along the billboard's own
        // direction, which nothing else sets: left at zero the quad has no
        // size and never shows.
        m_billboardSet->setBillboardType(Ogre::BBT_ORIENTED_SELF);
        if (dir.squaredLength() > 0) m_billboard->mDirection = dir.normalisedCopy();
        break;
    case 3:
        m_billboardSet->setBillboardType(Ogre::BBT_PERPENDICULAR_COMMON);
        if (up.squaredLength() > 0) m_billboardSet->setCommonUpVector(up.normalisedCopy());
        if (dir.squaredLength() > 0) m_billboardSet->setCommonDirection(dir);
        break;
    case 4:
        // Facing its own direction, up along the common up vector (the
        // engine reads no common direction for this type).
        m_billboardSet->setBillboardType(Ogre::BBT_PERPENDICULAR_SELF);
        if (up.squaredLength() > 0) m_billboardSet->setCommonUpVector(up.normalisedCopy());
        if (dir.squaredLength() > 0) m_billboard->mDirection = dir.normalisedCopy();
        break;
    default: break;
    }
    m_billboardSet->setBillboardOrigin(Ogre::BBO_CENTER);
    m_billboardSet->setBillboardRotationType(Ogre::BBR_VERTEX);
    ShowCell(0);
    m_billboardSet->setDefaultDimensions(p.sizeX, p.sizeX);

    // A private copy of the material, so that colour keys of one billboard
    // never show on another.
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    Ogre::MaterialPtr source = materials.getByName(p.materialName, Ogre::ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME);
    if (!source) {
        LogLine("Effect %s: billboard %s has no material \"%s\"", owner ? owner->GetPath().c_str() : "",
                m_name.c_str(), p.materialName.c_str());
        // The engine's unlit default material stands in, so the clone below has something to copy
        // and the quad still shows.
        source = materials.getDefaultMaterial(false);
    }
    // The set holds its own reference to the old copy, so that material lives on until setMaterial
    // replaces it.
    if (!m_materialCopy.empty()) materials.remove(m_materialCopy, Ogre::ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME);
    // The engine refuses a second material of the same name in a group. The counter only goes up,
    // so a rebound or cloned billboard gets a new name.
    m_materialCopy = "matName" + std::to_string(g_billboardMaterialCounter++);
    Ogre::MaterialPtr copy = source->clone(m_materialCopy);
    m_billboardSet->setMaterial(copy);
    const Ogre::ColourValue colour(p.colour[0], p.colour[1], p.colour[2], p.colour[3]);
    m_billboard->setColour(colour);
    copy->setDiffuse(colour);
    ShowCell(p.textureIndex);
    return true;
}

Ogre::FloatRect CVyBillboard::GetCellShown() const
{
    return m_billboard ? m_billboard->getTexcoordRect() : Ogre::FloatRect();
}

// Uses m_billboard untested: callers must have made sure that the billboard set exists, as Bind
// and Apply do.
void CVyBillboard::ShowCell(int32_t index)
{
    // The billboard takes its one cell's rectangle: a table of every cell
    // of a 64 x 64 atlas would be 64 KB for each billboard and copy.
    const CellRect c = AtlasCell(m_params.cellsPerSide, index);
    m_billboard->setTexcoordRect(c.left, c.top, c.right, c.bottom);
}

// Records the run and draws nothing. The first key shows at the next Update.
void CVyBillboard::Start(uint32_t startTime, bool loop, float speed)
{
    m_startTime = startTime;
    m_loop = loop;
    m_speed = speed;
    m_playing = true;
}

void CVyBillboard::Update(uint32_t now)
{
    // Without keys the look set by Bind stays and m_playing is left as it is.
    if (!m_playing || m_keys.empty()) return;
    uint32_t t = ScaledElapsed(now, m_startTime, m_speed);
    // The map is ordered by time, so its last entry is the end of the track.
    const uint32_t last = m_keys.rbegin()->first;
    // False means that the run is over. The last key is then applied once and stays, so the
    // billboard ends exactly on it even if the frame came well after its time.
    if (!WrapKeyedRun(last, m_loop, t, m_startTime)) {
        m_playing = false;
        Apply(m_keys.rbegin()->second);
        return;
    }
    Apply(BillboardTrackAt(m_keys, t));
}

void CVyBillboard::Apply(const BillboardKey& key)
{
    // Kept before the engine check, so GetShown answers without a scene as well.
    m_shown = key;
    if (!m_billboardSet) return;
    const Ogre::ColourValue colour(key.r, key.g, key.b, key.a);
    m_billboard->setColour(colour);
    // After Bind this is the billboard's private copy, so it can be changed in place. Before Bind
    // the set still has a material shared with others, so keys must not be applied until then.
    const Ogre::MaterialPtr& material = m_billboardSet->getMaterial();
    if (material) {
        material->setDiffuse(colour);
        material->setAmbient(key.r, key.g, key.b);
    }
    ShowCell(key.textureIndex);
    // A key's "SizeX" is the height and "SizeY" the width, as the effects
    // were always drawn.
    m_billboardSet->setDefaultDimensions(key.sizeY, key.sizeX);
}

void CVyBillboard::SetVisible(bool visible)
{
    if (m_billboardSet) m_billboardSet->setVisible(visible);
}

Ogre::MovableObject* CVyBillboard::GetBoneObject() const { return m_billboardSet; }

// ---- Particle system -------------------------------------------------------

CVyParticle::CVyParticle(const std::string& name, const std::string& boneName, CVyMultiEffect* owner,
                         const std::string& templateName)
    : CVy3DEffectObj(name, boneName, owner), m_sceneManager(CVy3DObj::FindMainScene()), m_templateName(templateName)
{
    if (!m_sceneManager) return;
    // Has to come before addAffector is called, since the engine finds affector types by their
    // registered name.
    RegisterCenterForceAffector();
    // The engine throws when it does not know the template. The element then lives on without a
    // particle system, keeps its keys and timing, and shows nothing.
    try {
        m_particleSystem =
            m_sceneManager->createParticleSystem(std::to_string(TakeEffectObjectNumber()), templateName);
    } catch (const Ogre::Exception& e) {
        LogLine("Effect %s: particle element %s: %s", owner ? owner->GetPath().c_str() : "", name.c_str(),
                e.getDescription().c_str());
        m_particleSystem = nullptr;
    }
}

CVyParticle::~CVyParticle()
{
    if (m_particleSystem && CVy3DObj::FindMainScene() == m_sceneManager)
        m_sceneManager->destroyParticleSystem(m_particleSystem);
}

// Whether there is a force, and how strong, is kept apart from the affector pointer, so Clone can
// pass both on without an engine. A second call does nothing and keeps the strength set meanwhile.
// The flag must be set before SetCenterForceStrength, which returns early without it.
void CVyParticle::AddCenterForce()
{
    if (m_hasCenterForce) return;
    m_hasCenterForce = true;
    m_centerForceStrength = 100.0f;
    if (m_particleSystem) m_centerForce = m_particleSystem->addAffector(kCenterForceAffectorName);
    SetCenterForceStrength(100.0f);
}

void CVyParticle::SetCenterForceStrength(float strength)
{
    if (!m_hasCenterForce) return;
    m_centerForceStrength = strength;
    // The cast holds because AddCenterForce is the one place that sets this pointer, and it asks
    // for the affector by that type's name.
    if (m_centerForce) static_cast<CCenterForceAffector*>(m_centerForce)->SetStrength(strength);
}

// The engine counts durations in seconds, the effect clock in milliseconds: emitters of 0.5 s and
// 2 s give 2000. An emitter with duration 0, which the engine runs without end, adds nothing.
uint32_t CVyParticle::GetEmitterLength() const
{
    if (!m_particleSystem) return 0;
    uint32_t longest = 0;
    for (unsigned short i = 0; i < m_particleSystem->getNumEmitters(); ++i) {
        longest = std::max(longest, ClampToClock(double(m_particleSystem->getEmitter(i)->getDuration()) * 1000.0));
    }
    return longest;
}

// The particle system is made anew from the template. A centre force was added to the source's
// system and not to the template, so it has to be added again. Particles already in the air and
// the running state do not go along.
std::unique_ptr<CVy3DEffectObj> CVyParticle::Clone(CVyMultiEffect* owner) const
{
    auto copy = std::make_unique<CVyParticle>(m_name, m_boneName, owner, m_templateName);
    copy->m_loop = m_loop;
    copy->m_speed = m_speed;
    copy->m_emitting = m_emitting;
    copy->m_keys = m_keys;
    if (m_hasCenterForce) {
        copy->AddCenterForce();
        copy->SetCenterForceStrength(m_centerForceStrength);
    }
    return copy;
}

bool CVyParticle::Bind(CVyMultiEffect* owner)
{
    m_owner = owner;
    SetEmitters(m_emitting);
    return true;
}

void CVyParticle::SetEmitters(bool on)
{
    // Set before the engine check, so IsEmitting and the comparison in Update also work without a
    // particle system.
    m_shownEmitting = on;
    if (!m_particleSystem) return;
    for (unsigned short i = 0; i < m_particleSystem->getNumEmitters(); ++i)
        m_particleSystem->getEmitter(i)->setEnabled(on);
}

void CVyParticle::Start(uint32_t startTime, bool loop, float speed)
{
    m_startTime = startTime;
    m_loop = loop;
    m_speed = speed;
    m_playing = true;
    // Lets the particles move and age at the pace of the key track. A speed of 0 freezes them.
    if (m_particleSystem) m_particleSystem->setSpeedFactor(speed);
}

void CVyParticle::Update(uint32_t now)
{
    if (!m_playing || m_keys.empty()) return;
    uint32_t t = ScaledElapsed(now, m_startTime, m_speed);
    if (!WrapKeyedRun(m_keys.rbegin()->first, m_loop, t, m_startTime)) {
        m_playing = false;
        // The last key decides what remains: if it switches emission on, the emitters go on after
        // the run has ended.
        SetEmitters(m_keys.rbegin()->second.emitting);
        return;
    }
    const bool on = ParticleTrackAt(m_keys, t);
    // Switched only on a change, because setEnabled also restarts an emitter's duration. Called
    // every frame, it would keep a timed emitter from ever running out.
    if (on != m_shownEmitting) SetEmitters(on);
}

void CVyParticle::SetVisible(bool visible)
{
    if (m_particleSystem) m_particleSystem->setVisible(visible);
}

Ogre::MovableObject* CVyParticle::GetBoneObject() const { return m_particleSystem; }

// ---- Trail -----------------------------------------------------------------

CVyTrailEffect::CVyTrailEffect(const std::string& name, const std::string& boneName, CVyMultiEffect* owner)
    : CVy3DEffectObj(name, boneName, owner), m_trailSet(std::make_unique<CVySwordTrailSet>())
{
    // The owner builds its mesh before its elements, both from a file and as a clone, so the mesh
    // is ready to be passed on here.
    if (!owner) return;
    m_trailSet->SetMesh(owner->GetMesh());
    m_trailSet->SetSource(owner->GetPath());
}

// Defined here and not in the header, where CVySwordTrailSet is only declared and the unique_ptr
// could not delete it.
CVyTrailEffect::~CVyTrailEffect() = default;

// m_times repeats the key times index for index. StepTrailKeys works on the times and its results
// index m_keys, so the two may only change together.
void CVyTrailEffect::SetKeys(const std::vector<TrailKey>& keys)
{
    m_keys = keys;
    m_times.clear();
    for (const TrailKey& k : keys) m_times.push_back(k.time);
}

std::unique_ptr<CVy3DEffectObj> CVyTrailEffect::Clone(CVyMultiEffect* owner) const
{
    auto copy = std::make_unique<CVyTrailEffect>(m_name, m_boneName, owner);
    copy->SetKeys(m_keys);
    // The run state goes along, so a copy of a started trail counts as started too.
    // CVySubFragEffect::Clone leaves it out, and its copy fires nothing until Start.
    copy->m_run = m_run;
    copy->m_trailSet->SetDefinitions(m_trailSet->GetDefinitions());
    return copy;
}

bool CVyTrailEffect::Bind(CVyMultiEffect* owner)
{
    m_owner = owner;
    if (!owner) return true;
    m_trailSet->SetMesh(owner->GetMesh());
    m_trailSet->SetSource(owner->GetPath());
    return true;
}

void CVyTrailEffect::Start(uint32_t startTime, bool loop, float speed)
{
    m_run.Start(startTime, loop, speed);
    // The ribbons age on the effect's own clock.
    if (m_owner) m_trailSet->SetGameClock(m_owner->UsesGameClock());
}

void CVyTrailEffect::Update(uint32_t now)
{
    if (!m_run.started || m_keys.empty()) return;
    const uint32_t timeLength = m_owner ? m_owner->GetTimeLength() : 0;
    // Turns lengths on the key track into clock time: at speed 2 a lastTime of 1000 becomes 500
    // ms. Speed 0 gives 0 instead of a division by zero.
    const double f = m_run.speed != 0.0f ? 1.0 / m_run.speed : 0.0;
    // Several keys can come due in one long frame, and each starts a trail of its own.
    for (size_t i : StepTrailKeys(m_run, m_times, timeLength, now)) {
        const TrailKey& k = m_keys[i];
        m_trailSet->StartTrailWithBones(ClampToClock(f * k.lastTime), ClampToClock(f * k.fadeTime), k.materialName,
                                        k.minLength, k.bone0, k.bone1);
    }
    // Runs on frames without a due key as well, so that trails started earlier go on ageing.
    m_trailSet->Update(now);
}

void CVyTrailEffect::SetVisible(bool visible) { m_trailSet->SetVisible(visible); }

// ---- Shatter ---------------------------------------------------------------

CVySubFragEffect::CVySubFragEffect(const std::string& name, const std::string& boneName, CVyMultiEffect* owner)
    : CVy3DEffectObj(name, boneName, owner)
{
}

void CVySubFragEffect::SetKeys(const std::vector<SubFragKey>& keys)
{
    m_keys = keys;
    m_times.clear();
    for (const SubFragKey& k : keys) m_times.push_back(static_cast<uint32_t>(k.time));
}

std::unique_ptr<CVy3DEffectObj> CVySubFragEffect::Clone(CVyMultiEffect* owner) const
{
    auto copy = std::make_unique<CVySubFragEffect>(m_name, m_boneName, owner);
    copy->SetKeys(m_keys);
    return copy;
}

bool CVySubFragEffect::Bind(CVyMultiEffect* owner)
{
    m_owner = owner;
    return true;
}

void CVySubFragEffect::Start(uint32_t startTime, bool loop, float speed) { m_run.Start(startTime, loop, speed); }

void CVySubFragEffect::Update(uint32_t now)
{
    if (!m_run.started || m_keys.empty()) return;
    const uint32_t timeLength = m_owner ? m_owner->GetTimeLength() : 0;
    for (size_t i : StepShatterKeys(m_run, m_times, timeLength, now)) {
        CEffectManager* manager = GetEffectManager();
        // A key that comes due without a manager or an owner starts nothing.
        if (!manager || !m_owner) continue;
        FragParam params = m_keys[i].ToFragParam();
        // The effect's path is the name under which the manager logs a refused shatter once.
        params.source = m_owner->GetPath();
        // The shatter belongs to the manager from here on, and this element keeps no hold on it.
        // An effect without a mesh passes null, which the manager turns away.
        manager->ShatterWithParam(m_owner->GetMesh().get(), params, m_run.speed);
    }
}

} // namespace VyLib
