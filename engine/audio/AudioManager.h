// The audio manager plays every sound of the program by id through OpenAL
// from Ogg Vorbis files. A sound list maps each id to a file and a kind:
// kind 2 streams (a worker thread refills it every 200 ms), kind 1 is
// decoded when the list is read and kept for the whole run, any other kind
// is decoded whole when first used. Made sounds sit in a cache that sheds a
// finished one when a new sound arrives while it holds 16, and in the list of
// active sounds whose fades Update steps on the real clock.
//
// Threads: every operation runs on the main thread; the worker only refills
// streams. One lock guards the cache, the active list and the sounds while
// GetSound, PlaySound, Update and each worker pass work on them.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "engine/app/Singleton.h"
#include "engine/audio/BaseAudio.h"
#include "platform/Thread.h"

namespace VyLib {

class CVyAudioManager;

// One made sound, shared between the manager and whoever plays it.
class SoundInstance {
public:
    explicit SoundInstance(int32_t soundId) : id(soundId) {}

    // With a fade-in the sound starts silent and rises over the second half
    // of the fade. A play without fade-in ends a fade-out that was running.
    void Play(bool loop, int32_t fadeInMs, float volume);
    // 0 or less stops at once; otherwise silent after half of `ms`.
    void FadeOut(int32_t ms);
    void SetVolume(float volume);
    bool IsFadingOut() const { return fadeState == 0 && fadeStart != 0; }
    bool IsFinished() { return !audio || audio->IsFinished(); }
    void SetFade(float fade)
    {
        if (audio) audio->SetFade(fade);
    }
    void Update()
    {
        if (audio) audio->Update();
    }

    int32_t id;
    std::unique_ptr<CBaseAudio> audio;
    int32_t fadeDuration = 0;
    int32_t fadeState = -1;   // -1 none, 0 fading out, 1 fading in
    uint32_t fadeStart = 0;   // real time the fade began
    uint32_t expiry = 0;      // 0 kept for ever, 1 streamed, else last play + 60000
};

using SoundPtr = std::shared_ptr<SoundInstance>;

class CVyAudioManager : public Singleton<CVyAudioManager> {
public:
    static constexpr size_t kCacheSize = 16;
    static constexpr uint32_t kExpiryMs = 60000;
    static constexpr uint32_t kWorkerPassMs = 200;
    static constexpr const char* kNoDeviceCaption = "Sound device error!";
    static constexpr const char* kNoDeviceMessage = "Can't create sound device, please check your OpenAL drivers";

    // Opens the default OpenAL device unless a context is current already,
    // and starts the worker. Without a device HasDevice() is false, the
    // message is logged and no worker runs: the owner lets the manager go
    // and the program runs silently.
    CVyAudioManager();
    ~CVyAudioManager();

    bool HasDevice() const { return m_hasDevice; }

    // Throws the C string "SoundFile Error" when the list does not open.
    void LoadSoundList(const std::string& path);
    // Empty when the id is not listed or its file does not open.
    SoundPtr GetSound(int32_t id);
    // A volume below 0 means the default volume. The fifth argument has no effect.
    SoundPtr PlaySound(int32_t id, bool loop = false, int32_t fadeInMs = 0, float volume = -1.0f, int32_t unused = 0);
    void StopSound(int32_t id);
    bool ReleaseIfExpired(int32_t id);
    void Update();
    void SetDefaultVolume(float volume) { m_defaultVolume = volume; }
    float GetDefaultVolume() const { return m_defaultVolume; }

    // For the music switch and tests.
    size_t GetCacheCount() const { return m_cache.size(); }
    size_t GetActiveCount() const { return m_active.size(); }
    bool IsCached(int32_t id) const { return m_cache.count(id) != 0; }
    uint32_t GetCurrentTime() const { return m_currentTime; }
    // Runs one worker pass at once (tests; the worker runs them by itself).
    void RunWorkerPass();

private:
    struct SoundEntry {
        std::string path;
        uint8_t kind = 0;
    };

    void WorkerLoop();
    int32_t Elapsed(uint32_t since) const;

    std::unordered_map<int32_t, SoundPtr> m_cache;
    std::list<SoundPtr> m_active;
    std::unordered_map<int32_t, SoundEntry> m_table;
    float m_defaultVolume = 1.0f;
    uint32_t m_currentTime = 0;
    bool m_hasDevice = false;
    bool m_ownsDevice = false;
    Sys::CriticalSection m_lock;
    std::mutex m_stopMutex;
    std::condition_variable m_stopSignal;
    bool m_stop = false;
    Sys::WorkerThread m_worker;
};

// The real clock of the audio: the graphics facade's, or the system tick
// before the facade exists.
uint32_t AudioRealTime();

} // namespace VyLib

// The one audio manager, or null.
VyLib::CVyAudioManager* GetAudioManager();
