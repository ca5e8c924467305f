// The owner of the script-driven particle systems: emitters by name (in
// byte-wise name order), loaded from particle scripts, started with their
// pre-run, advanced once per frame from the game clock in steps of at most
// 0.05 s, and drawn by group at a view origin.
//
// One instance (GetParticleManager), owned by the application. Its users
// (the title screen and the map manager) update and draw it themselves
// while the particle option is on. Main thread only.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "effects/particles/ParticleEmitter.h"
#include "engine/app/AppOwnedManager.h"
#include "engine/math/IntGeometry.h"

class CParticleManager : public CAppOwnedManager {
public:
    static constexpr float kMaxStep = 0.05f;
    static constexpr float kPreRunStep = 0.1f;
    // Pre-runs are cut to this many milliseconds of show time (ten updates
    // each), so that a script cannot stall the program.
    static constexpr int32_t kMaxPreRunMilliseconds = 10000;
    // ... and to as many updates as keep the pre-run's work within this many
    // particle slots visited (each slot counted once per event of its
    // sequence as well): a large pool with a long show time would hold the
    // title or a map change for many seconds. A cut is logged.
    static constexpr int64_t kMaxPreRunWork = 1500000;

    CParticleManager();
    ~CParticleManager() override;
    CParticleManager(const CParticleManager&) = delete;
    CParticleManager& operator=(const CParticleManager&) = delete;

    // Every emitter by the game time since the last update, at most kMaxStep.
    void Update();
    void RenderGroup(const VyLib::IntPos& origin, int32_t group);
    // Reads and compiles the file through the pack file system, then starts
    // the emitter; null when it does not compile or the name is taken. A
    // file that failed to compile is logged once and never read again: its
    // users ask for it every frame. Throws the C string "Cannot open file
    // for input!" followed by the file's name when the file does not open.
    VyParticleEmitter* LoadScript(const std::string& file, const std::string& name, int32_t group);
    VyParticleEmitter* FindNamedEntry(const std::string& name) const;
    bool CreateEmitter(const char* text, const std::string& name);
    bool StartEmitter(const std::string& name, int32_t group);
    bool RemoveEmitter(const std::string& name);
    void SetEmitterLoops(const std::string& name, int32_t loops);
    void SetEmitterEmitEnabled(const std::string& name, bool enabled);
    void DeleteAll();

    size_t GetEmitterCount() const { return m_emitters.size(); }
    float GetLastClock() const { return m_lastClock; }
    // The updates an emitter's show time asks its pre-run for, before the
    // work bound.
    static int64_t PreRunSteps(const CParticleEmitter& emitter);

private:
    bool Compile(const char* text, const std::string& name, std::string* failure);
    bool StartWithPreRun(const std::string& name, int32_t group, const std::string& source);

    std::map<std::string, std::unique_ptr<VyParticleEmitter>> m_emitters;
    float m_lastClock = 0.0f;
    std::set<std::string> m_brokenScripts;
    // The text thrown for a file that does not open; it lives until the
    // next failure, past the handler that shows it.
    std::string m_openFailure;
};

CParticleManager* GetParticleManager();
CParticleManager* GetParticleManagerPtr();
