/*
 * Turns sound ids into playing OpenAL sounds. The list read by LoadSoundList fills the id table;
 * PlaySound asks GetSound for a cached or newly opened instance and starts it. A new instance
 * enters both the cache, which finds it by id, and the active list, which Update walks for fades
 * and expiry and the worker walks for refills. Update must run regularly, because it alone
 * advances the clock that fades and expiry times are measured against.
 */
#include "engine/audio/AudioManager.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <chrono>
#include <cstdlib>
#include <vector>

#include "engine/audio/OggAudio.h"
#include "engine/audio/OggStreamAudio.h"
#include "engine/files/LogSystem.h"
#include "engine/files/TextTableReader.h"
#include "engine/graphics/GraphicsManager.h"
#include "platform/SysTime.h"

VyLib::CVyAudioManager* GetAudioManager() { return VyLib::CVyAudioManager::GetSingletonPtr(); }

namespace VyLib {

uint32_t AudioRealTime()
{
    const CGraphicsManager* graphics = GetGraphicsManager();
    return graphics ? graphics->GetRealTime() : Sys::GetTickCount();
}

void SoundInstance::Play(bool loop, int32_t fadeInMs, float volume)
{
    if (!audio) return;
    // The fade starts at zero here, and Update raises it from then on. The start time comes from
    // the live clock, not from the manager's stored time.
    if (fadeInMs > 0) {
        fadeDuration = fadeInMs;
        fadeState = 1;
        fadeStart = AudioRealTime();
        audio->SetFade(0.0f);
    } else if (fadeState == 0) {
        // A replay after a fade-out plays at full fade, not stopped again.
        fadeState = -1;
        audio->SetFade(1.0f);
    }
    audio->SetVolume(volume);
    audio->Stop();
    audio->SetLoop(loop);
    audio->Play();
}

void SoundInstance::FadeOut(int32_t ms)
{
    if (!audio) return;
    // An immediate stop leaves the fade state as it was, so after a completed fade-out it is still
    // 0. Play relies on that to restore full fade.
    if (ms <= 0) {
        audio->Stop();
        return;
    }
    fadeState = 0;
    fadeDuration = ms;
    fadeStart = AudioRealTime();
}

void SoundInstance::SetVolume(float volume)
{
    if (!audio) return;
    audio->SetVolume(volume);
    audio->SetFade(audio->GetFade());
}

CVyAudioManager::CVyAudioManager()
{
    // A context that is already current is shared and not marked as owned, so the destructor
    // leaves it open.
    if (alcGetCurrentContext()) {
        m_hasDevice = true;
    } else {
        ALCdevice* device = alcOpenDevice(nullptr);
        ALCcontext* context = device ? alcCreateContext(device, nullptr) : nullptr;
        if (context && alcMakeContextCurrent(context)) {
            m_hasDevice = true;
            m_ownsDevice = true;
            // Clears any error left from the setup, so a later check does not take it for its own.
            alGetError();
        } else {
            if (context) alcDestroyContext(context);
            if (device) alcCloseDevice(device);
            LogLine("%s %s: running without sound", kNoDeviceCaption, kNoDeviceMessage);
        }
    }
    if (m_hasDevice) m_worker.Start([this] { WorkerLoop(); });
}

CVyAudioManager::~CVyAudioManager()
{
    {
        // The flag changes under the mutex so the worker cannot miss the signal between testing it
        // and going to sleep. The join must come before the lists are cleared, since a pass may
        // still be walking them.
        std::lock_guard<std::mutex> guard(m_stopMutex);
        m_stop = true;
    }
    m_stopSignal.notify_all();
    m_worker.Join();
    // The sounds let go of their sources before the context goes.
    m_active.clear();
    m_cache.clear();
    m_table.clear();
    if (m_ownsDevice) {
        if (ALCcontext* context = alcGetCurrentContext()) {
            ALCdevice* device = alcGetContextsDevice(context);
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(context);
            if (device) alcCloseDevice(device);
        }
    }
}

void CVyAudioManager::WorkerLoop()
{
    std::unique_lock<std::mutex> guard(m_stopMutex);
    while (!m_stop) {
        // The mutex is released during a pass, so the destructor can set the flag without waiting
        // for the refills. The predicate then ends the wait at once instead of after the full 200
        // ms.
        guard.unlock();
        RunWorkerPass();
        guard.lock();
        m_stopSignal.wait_for(guard, std::chrono::milliseconds(kWorkerPassMs), [this] { return m_stop; });
    }
}

void CVyAudioManager::RunWorkerPass()
{
    Sys::ScopedLock lock(m_lock);
    for (const SoundPtr& sound : m_active) {
        SoundPtr held = sound;
        held->Update();
    }
}

void CVyAudioManager::LoadSoundList(const std::string& path)
{
    CTextTableReader reader;
    if (!reader.Open(path)) throw "SoundFile Error";
    while (reader.ReadRow()) {
        if (reader.GetColumnCount() == 0) continue;
        std::string column;
        const int32_t id = std::atoi(reader.GetColumns()[0].c_str());
        // A row without a third column keeps kind 0 and is decoded on first use. The entry must be
        // in the table before GetSound is called, because GetSound looks the id up there.
        SoundEntry entry;
        if (reader.GetColumn(1, column)) entry.path = column;
        if (reader.GetColumn(2, column)) entry.kind = static_cast<uint8_t>(std::atoi(column.c_str()));
        m_table[id] = entry;
        if (entry.kind == 1) {
            if (SoundPtr sound = GetSound(id)) {
                sound->expiry = 0;
                m_cache[id] = sound;
            }
        }
    }
}

SoundPtr CVyAudioManager::GetSound(int32_t id)
{
    Sys::ScopedLock lock(m_lock);
    const auto cached = m_cache.find(id);
    if (cached != m_cache.end()) return cached->second;
    const auto listed = m_table.find(id);
    if (listed == m_table.end()) {
        LogLine("Sound id %d is not in the sound list", id);
        return nullptr;
    }
    auto sound = std::make_shared<SoundInstance>(id);
    if (listed->second.kind == 2)
        sound->audio = std::make_unique<CVyOggStreamAudio>();
    else
        sound->audio = std::make_unique<CVyOggAudio>();
    // A sound that fails to open is never cached, so the next request tries the file again.
    if (!sound->audio->Open(listed->second.path)) return nullptr;
    // The 1 marks a stream: PlaySound does not extend it, and it counts as expired once the clock
    // reaches 1. Other sounds last 60000 ms from the stored time, so one made at 5000 expires at
    // 65000.
    sound->expiry = listed->second.kind == 2 ? 1 : m_currentTime + kExpiryMs;

    // The limit is soft: when each cached sound is either still playing or permanent, nothing is
    // shed and the cache grows past 16.
    if (m_cache.size() >= kCacheSize) {
        // Shed the finished sound that expires first; sounds kept for ever stay.
        auto victim = m_cache.end();
        for (auto it = m_cache.begin(); it != m_cache.end(); ++it) {
            if (it->second->expiry == 0 || !it->second->IsFinished()) continue;
            if (victim == m_cache.end() || it->second->expiry < victim->second->expiry) victim = it;
        }
        if (victim != m_cache.end()) {
            for (auto it = m_active.begin(); it != m_active.end(); ++it) {
                if (*it == victim->second) {
                    m_active.erase(it);
                    break;
                }
            }
            m_cache.erase(victim);
        }
    }
    m_active.push_back(sound);
    m_cache[id] = sound;
    return sound;
}

SoundPtr CVyAudioManager::PlaySound(int32_t id, bool loop, int32_t fadeInMs, float volume, int32_t)
{
    SoundPtr sound = GetSound(id);
    if (!sound) return nullptr;
    // Taken only after GetSound has returned, since GetSound takes the same lock itself.
    Sys::ScopedLock lock(m_lock);
    if (volume < 0.0f) volume = m_defaultVolume;
    sound->Play(loop, fadeInMs, volume);
    if (sound->expiry > 1) sound->expiry = m_currentTime + kExpiryMs;
    return sound;
}

void CVyAudioManager::StopSound(int32_t id)
{
    const auto cached = m_cache.find(id);
    if (cached != m_cache.end()) cached->second->FadeOut(0);
}

bool CVyAudioManager::ReleaseIfExpired(int32_t id)
{
    // Takes no lock and does not test whether the sound is still playing; Update calls it with the
    // lock held and only for finished sounds.
    const auto cached = m_cache.find(id);
    if (cached == m_cache.end() || cached->second->expiry == 0 || m_currentTime < cached->second->expiry) return false;
    m_cache.erase(cached);
    return true;
}

// Milliseconds from `since` to the current time; negative when the fade
// began after the clock was read, correct across the tick's wrap.
int32_t CVyAudioManager::Elapsed(uint32_t since) const { return static_cast<int32_t>(m_currentTime - since); }

void CVyAudioManager::Update()
{
    m_currentTime = AudioRealTime();
    Sys::ScopedLock lock(m_lock);
    for (auto it = m_active.begin(); it != m_active.end();) {
        SoundInstance& sound = **it;
        if (sound.IsFinished()) {
            sound.FadeOut(0);
            // A finished sound the cache no longer holds has no way back:
            // it leaves the list too.
            const auto cached = m_cache.find(sound.id);
            // The id may be cached again under a newer instance, so the pointers are compared as
            // well as the key.
            const bool orphan = cached == m_cache.end() || cached->second != *it;
            if (orphan || ReleaseIfExpired(sound.id)) {
                it = m_active.erase(it);
                continue;
            }
        } else if (sound.fadeState == 0) {
            // With a duration of 1000 ms, half is 500: after 250 ms the fade is 0.5, and from 500
            // ms on the sound is stopped.
            const float half = static_cast<float>(sound.fadeDuration) * 0.5f;
            const float f = 1.0f - static_cast<float>(Elapsed(sound.fadeStart)) / half;
            if (f <= 0.0f)
                sound.FadeOut(0);
            else
                sound.SetFade(f);
        } else if (sound.fadeState == 1) {
            const float half = static_cast<float>(sound.fadeDuration) * 0.5f;
            // With a duration of 1000 ms the sound stays silent up to 500 ms, is at 0.5 after 750
            // ms and at full fade after 1000 ms. State -1 is set on the first update past that
            // point.
            float t = (static_cast<float>(Elapsed(sound.fadeStart)) - half) / half;
            if (t > 1.0f) {
                t = 1.0f;
                sound.fadeState = -1;
            }
            if (t < 0.0f) t = 0.0f;
            sound.SetFade(t);
        }
        ++it;
    }
}

} // namespace VyLib
