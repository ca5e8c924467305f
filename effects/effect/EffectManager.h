// The one place where the game obtains 3-D effects. Effects played again
// and again come out of a cache of instances keyed by file path (a file is
// parsed once; later requests clone or recycle); a few are made fresh and
// uncached. The manager also runs shatter effects, with parameter sets read
// once from "..\Data\fragData.xml".
//
// Callers keep the returned handle as long as they want the effect and drop
// it to give the instance back; cached instances are updated by the
// manager's step (once per frame from the application's tick), uncached
// ones by their holders. Idle cached instances expire three minutes after
// they were made. The real clock drives the cache; instances run on the
// game or the real clock as asked.
//
// One instance (GetEffectManager), made by the application object at
// start-up and deleted at exit. Main thread only.
#pragma once
#include <cstdint>
#include <list>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "effects/effect/EffectCache.h"
#include "effects/effect/VyMultiEffect.h"
#include "effects/objects/FragParam.h"
#include "effects/objects/ShatterEffect.h"
#include "engine/app/AppFrameManager.h"

using CEffectCache = CEffectCacheT<VyLib::CVyMultiEffect>;
using EffectHandle = std::shared_ptr<VyLib::CVyMultiEffect>;

class CEffectManager : public CAppFrameManager {
public:
    static constexpr const char* kFragDataFile = "..\\Data\\fragData.xml";
    // Fragments of all running shatters together: an effect whose keys start
    // many shatters at once gets no more than this. A refused shatter is
    // logged once for each source.
    static constexpr int32_t kMostLiveFragments = 4 * CShatterEffect::kMostFragments;

    CEffectManager();
    ~CEffectManager() override;
    CEffectManager(const CEffectManager&) = delete;
    CEffectManager& operator=(const CEffectManager&) = delete;

    // A new uncached instance hung on the target's node (or bone), looping.
    EffectHandle CreateEffect(VyLib::CVy3DObj* target, const std::string& path, float speed);
    EffectHandle CreateEffectOnBone(VyLib::CVy3DObj* target, const std::string& path, float speed,
                                    const std::string& bone);
    // A cached instance on the game clock; played once when `play` is true.
    EffectHandle ShowEffect(const std::string& path, bool play, float speed);
    // A cached instance on the real clock, played once.
    EffectHandle ShowRealTimeEffect(const std::string& path, float speed);
    bool PreloadEffect(const std::string& path);
    bool ReleasePreloadedEffect(const std::string& path);

    void Update() override;
    void Clear();

    void LoadFragData(const std::string& path);
    void ShatterWithParam(VyLib::CVy3DObj* target, const FragParam& params, float speed);
    void ShatterMesh(VyLib::CVy3DObj* target, int32_t setNumber);
    void SetMaxAutoEffects(int32_t limit) { m_autoEffectLimit = limit; }
    int32_t GetMaxAutoEffects() const { return m_autoEffectLimit; }
    uint64_t& GetNameCounter() { return m_nameCounter; }

    CEffectCache& GetCache() { return m_cache; }
    const std::vector<FragParam>& GetFragParams() const { return m_fragParams; }
    size_t GetShatterCount() const { return m_shatters.size(); }
    int32_t GetLiveFragmentCount() const;

private:
    void EnsureFragData();

    int32_t m_autoEffectLimit = 30;
    std::list<std::unique_ptr<CShatterEffect>> m_shatters;
    std::vector<FragParam> m_fragParams;
    CEffectCache m_cache;
    bool m_fragDataLoaded = false;
    std::set<std::string> m_refusedShatterSources;
    uint64_t m_nameCounter = 0;
};

// The effect manager; null outside its life.
CEffectManager* GetEffectManager();

// The next engine name number of effect elements: the manager's counter,
// or a process-wide one while no manager exists.
uint64_t TakeEffectObjectNumber();
