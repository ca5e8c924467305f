/*
 * Keeps the emitters by name and takes each from script text to running show. LoadScript reads a
 * file, compiles it and starts the result, while CreateEmitter and StartEmitter do the last two as
 * separate calls; both ways share Compile and StartWithPreRun. Update then advances all emitters
 * by one common step, and RenderGroup draws those whose group matches. The map owns the emitters,
 * so a pointer handed out holds until RemoveEmitter or DeleteAll.
 */
#include "effects/particles/ParticleManager.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/files/LogSystem.h"
#include "engine/files/PackFileSystem.h"
#include "engine/graphics/GraphicsManager.h"

namespace {

CParticleManager* g_particleManager = nullptr;

} // namespace

CParticleManager* GetParticleManager() { return g_particleManager; }
CParticleManager* GetParticleManagerPtr() { return g_particleManager; }

CParticleManager::CParticleManager()
{
    g_particleManager = this;
    DeleteAll();
}

CParticleManager::~CParticleManager()
{
    DeleteAll();
    // An instance made later has taken over the global pointer, and destroying an older one must
    // not clear it.
    if (g_particleManager == this) g_particleManager = nullptr;
}

void CParticleManager::Update()
{
    const CGraphicsManager* graphics = GetGraphicsManager();
    const uint32_t gameTime = graphics ? static_cast<uint32_t>(graphics->GetGameTime()) : 0;
    const float now = static_cast<float>(gameTime) * 0.001f;
    // After a stall of 2 s the emitters advance by 0.05 s and the rest is dropped, because
    // m_lastClock still moves to the present time. The first update is cut likewise, as the clock
    // starts from 0.
    float step = now - m_lastClock;
    if (step > kMaxStep) step = kMaxStep;
    for (auto& entry : m_emitters) entry.second->Update(now, step);
    m_lastClock = now;
}

void CParticleManager::RenderGroup(const VyLib::IntPos& origin, int32_t group)
{
    // Emitters of a group are drawn in the map's name order, so the names decide which lies on
    // top.
    for (auto& entry : m_emitters)
        if (entry.second->group == group) entry.second->RenderAt(origin);
}

VyParticleEmitter* CParticleManager::LoadScript(const std::string& file, const std::string& name, int32_t group)
{
    if (m_brokenScripts.count(file)) return nullptr;
    CPackFileSystem* files = GetPackFileSystem();
    const int32_t handle = files ? files->Open(file, "r") : -1;
    if (handle == -1) {
        m_openFailure = "Cannot open file for input! (" + file + ")";
        throw m_openFailure.c_str();
    }
    const int32_t size = files->GetSize(handle);
    // One byte more than the file and filled with zeros, so the text ends in a terminator; an
    // empty file or a negative size gives an empty string.
    std::vector<char> text(static_cast<size_t>(size > 0 ? size : 0) + 1, '\0');
    if (size > 0) files->Read(handle, text.data(), size);
    files->Close(handle);
    std::string failure;
    if (!Compile(text.data(), name, &failure)) {
        // Compile leaves the text empty when the name is taken. That says nothing about the
        // script, so the file is not marked as broken and can be loaded under another name.
        if (!failure.empty()) {
            LogLine("Particle script %s does not compile: %s", file.c_str(), failure.c_str());
            m_brokenScripts.insert(file);
        }
        return nullptr;
    }
    if (!StartWithPreRun(name, group, file)) return nullptr;
    return FindNamedEntry(name);
}

VyParticleEmitter* CParticleManager::FindNamedEntry(const std::string& name) const
{
    const auto found = m_emitters.find(name);
    return found == m_emitters.end() ? nullptr : found->second.get();
}

bool CParticleManager::CreateEmitter(const char* text, const std::string& name)
{
    return Compile(text, name, nullptr);
}

bool CParticleManager::Compile(const char* text, const std::string& name, std::string* failure)
{
    if (m_emitters.count(name)) return false;
    auto emitter = std::make_unique<VyParticleEmitter>();
    if (!emitter->Compile(text)) {
        if (failure) *failure = emitter->GetMessage();
        return false;
    }
    // Stored only after a successful compile, so a lookup by name cannot meet a half-built
    // emitter.
    m_emitters[name] = std::move(emitter);
    return true;
}

bool CParticleManager::StartEmitter(const std::string& name, int32_t group)
{
    return StartWithPreRun(name, group, "emitter \"" + name + "\"");
}

int64_t CParticleManager::PreRunSteps(const CParticleEmitter& emitter)
{
    // Each millisecond of show time is ten updates of 0.1 s.
    const float milliseconds = emitter.GetShowTime() * 1000.0f;
    // A show time of 0.5 gives 500 ms and 5000 updates; 20 gives 20000 ms, cut to 10000, and
    // 100000 updates.
    return static_cast<int64_t>(TruncateWithin(milliseconds, 0, kMaxPreRunMilliseconds)) * 10;
}

bool CParticleManager::StartWithPreRun(const std::string& name, int32_t group, const std::string& source)
{
    VyParticleEmitter* emitter = FindNamedEntry(name);
    if (!emitter) return false;
    emitter->Play();
    emitter->Start();
    const int64_t wanted = PreRunSteps(*emitter);
    // Starts at 1 so that an emitter without sequences does not divide by zero below. One sequence
    // with 100 slots and 4 events costs 1 + 101 * 5 = 506 per update, which allows 1500000 / 506 =
    // 2964 updates. The pools are measured after Start, since a sequence has none before it.
    int64_t stepWork = 1;
    for (const auto& sequence : emitter->GetSequences()) {
        const int64_t slots = sequence->pool ? sequence->pool->GetCapacity() : 0;
        stepWork += (slots + 1) * (1 + static_cast<int64_t>(sequence->events.size()));
    }
    const int64_t steps = std::min(wanted, kMaxPreRunWork / stepWork);
    if (steps < wanted)
        LogLine("Particle script %s: its pre-run of %lld updates is cut to %lld (the pool is too large for its show "
                "time)",
                source.c_str(), static_cast<long long>(wanted), static_cast<long long>(steps));
    for (int64_t i = 0; i < steps; ++i) emitter->Update(0.0f, kPreRunStep);
    emitter->group = group;
    return true;
}

bool CParticleManager::RemoveEmitter(const std::string& name)
{
    const auto found = m_emitters.find(name);
    if (found == m_emitters.end()) return false;
    for (const auto& sequence : found->second->GetSequences()) sequence->ClearParticles();
    m_emitters.erase(found);
    return true;
}

void CParticleManager::SetEmitterLoops(const std::string& name, int32_t loops)
{
    if (VyParticleEmitter* emitter = FindNamedEntry(name)) emitter->SetLoops(loops);
}

void CParticleManager::SetEmitterEmitEnabled(const std::string& name, bool enabled)
{
    if (VyParticleEmitter* emitter = FindNamedEntry(name)) emitter->SetEmitEnabled(enabled);
}

void CParticleManager::DeleteAll() { m_emitters.clear(); }
