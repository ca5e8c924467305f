/*
 * Hands out effect instances and drives the running shatters. Looped effects hung on a target are
 * built fresh from their file, while the Show methods acquire theirs from the cache and set the
 * clock before playing. Update steps the cache first and then the shatters, dropping the finished
 * ones. Shatter requests read the parameter file on first use and are turned away once the shared
 * fragment allowance is used up.
 */
#include "effects/effect/EffectManager.h"

#include "effects/objects/ShatterEffect.h"
#include "engine/files/LogSystem.h"
#include "engine/graphics/GraphicsManager.h"

namespace {

CEffectManager* g_effectManager = nullptr;
uint64_t g_looseNameCounter = 0;

} // namespace

CEffectManager* GetEffectManager() { return g_effectManager; }

// Hands out the value before the increment, so the first number from either counter is 0.
uint64_t TakeEffectObjectNumber()
{
    uint64_t& counter = g_effectManager ? g_effectManager->GetNameCounter() : g_looseNameCounter;
    return counter++;
}

CEffectManager::CEffectManager() { g_effectManager = this; }

// Clear runs while the global pointer still names this manager, so code reached from it can still
// find the manager. The pointer is reset only if it is still this one, which keeps a manager made
// later in place.
CEffectManager::~CEffectManager()
{
    Clear();
    m_fragParams.clear();
    if (g_effectManager == this) g_effectManager = nullptr;
}

EffectHandle CEffectManager::CreateEffect(VyLib::CVy3DObj* target, const std::string& path, float speed)
{
    auto effect = std::make_shared<VyLib::CVyMultiEffect>();
    effect->Load(path);
    if (!path.empty()) effect->AttachToNode(target);
    effect->Play(true, speed, true);
    return effect;
}

EffectHandle CEffectManager::CreateEffectOnBone(VyLib::CVy3DObj* target, const std::string& path, float speed,
                                                const std::string& bone)
{
    auto effect = std::make_shared<VyLib::CVyMultiEffect>();
    effect->Load(path);
    if (!path.empty()) effect->AttachToBone(bone, target);
    effect->Play(true, speed, true);
    return effect;
}

EffectHandle CEffectManager::ShowEffect(const std::string& path, bool play, float speed)
{
    EffectHandle effect = m_cache.Acquire(path);
    effect->SetGameClock(true);
    // Building the mesh takes its entity off the node, so an effect of bind type 0 has to be hung
    // there again before its mesh shows.
    if (!path.empty() && effect->GetBindType() == 0) effect->AttachToOwnNode();
    if (play) effect->Play(false, speed, true);
    return effect;
}

EffectHandle CEffectManager::ShowRealTimeEffect(const std::string& path, float speed)
{
    EffectHandle effect = m_cache.Acquire(path);
    effect->SetGameClock(false);
    if (!path.empty() && effect->GetBindType() == 0) effect->AttachToOwnNode();
    effect->Play(false, speed, false);
    return effect;
}

bool CEffectManager::PreloadEffect(const std::string& path) { return m_cache.Preload(path); }

bool CEffectManager::ReleasePreloadedEffect(const std::string& path) { return m_cache.ReleasePreloaded(path); }

void CEffectManager::Update()
{
    CGraphicsManager* gm = GetGraphicsManager();
    if (!gm) return;
    const uint32_t real = gm->GetRealTime();
    m_cache.Step(real, static_cast<uint32_t>(gm->GetGameTime()), real);
    for (auto it = m_shatters.begin(); it != m_shatters.end();) {
        // Tested before the step, so a shatter that ends during its Update stays in the list until
        // the next call.
        if ((*it)->IsFinished()) {
            it = m_shatters.erase(it);
        } else {
            (*it)->Update();
            ++it;
        }
    }
}

void CEffectManager::Clear()
{
    m_shatters.clear();
    m_cache.Clear();
}

void CEffectManager::LoadFragData(const std::string& path) { ReadFragFile(path, m_fragParams); }

void CEffectManager::EnsureFragData()
{
    if (m_fragDataLoaded) return;
    // Set before reading, so a file that cannot be read is not tried again at each shatter.
    m_fragDataLoaded = true;
    LoadFragData(kFragDataFile);
}

void CEffectManager::ShatterWithParam(VyLib::CVy3DObj* target, const FragParam& params, float speed)
{
    EnsureFragData();
    if (!target) return;
    const int32_t left = kMostLiveFragments - GetLiveFragmentCount();
    if (left <= 0) {
        // insert reports true only for a source not yet in the set, which Clear leaves alone. In
        // the message, the maximum minus what is left gives back the live count.
        if (m_refusedShatterSources.insert(params.source).second)
            LogLine("Shatter (%s): %d fragments are flying already; this and later shatters wait for them to end",
                    params.source.c_str(), kMostLiveFragments - left);
        return;
    }
    m_shatters.push_back(std::make_unique<CShatterEffect>(target, params, speed, left));
}

int32_t CEffectManager::GetLiveFragmentCount() const
{
    int32_t count = 0;
    for (const auto& shatter : m_shatters) count += shatter->GetFragmentCount();
    return count;
}

void CEffectManager::ShatterMesh(VyLib::CVy3DObj* target, int32_t setNumber)
{
    EnsureFragData();
    // With no parameter sets loaded every number is refused here.
    if (setNumber < 0 || static_cast<size_t>(setNumber) >= m_fragParams.size()) return;
    ShatterWithParam(target, m_fragParams[static_cast<size_t>(setNumber)], 1.0f);
}
