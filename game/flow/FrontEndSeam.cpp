/*
 * Keeps the front end's options and the background music in one static Options object, while the
 * sound volume lives in the audio manager and the shadow state in the engine when there is one.
 * LoadOptions brings the settings file in, partly through the public setters so that the audio
 * manager and the engine follow at once. SaveOptions gathers the values again and replaces the
 * file, but only after a load. ChangeMusic holds the handle of the playing track, through which
 * later volume changes reach it.
 */
#include "game/flow/FrontEndSeam.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include <unistd.h>

#include "engine/app/EngineAdapter.h"
#include "engine/app/VyApplication.h"
#include "engine/audio/AudioManager.h"
#include "engine/files/ConfigFile.h"
#include "engine/files/LogSystem.h"
#include "game/flow/GameConfig.h"
#include "platform/Path.h"

namespace FrontEndSeam {
namespace {

// The initialisers are the start values that Reset returns to and that a missing settings key
// leaves in place.
struct Options {
    float musicVolume = 1.0f;
    float mutedMusicVolume = -1.0f;   // the volume to restore; below 0 = not muted
    float mutedSoundVolume = -1.0f;
    bool particles = true;
    bool fragEffect = true;
    bool autoSaveSnapShot = false;
    int32_t voiceStyle = 0;
    int32_t dialogStyle = 0;
    int32_t dialogSpeed = 0;
    bool shadows = false;
    int32_t difficulty = 0;
    int32_t currentMusic = -1;
    VyLib::SoundPtr music;
    LoadStep loadStep;
    bool loaded = false;   // LoadOptions ran: the options are written back at exit
};

// Built on the first call, so it is ready even when another file's static object asks for it
// during start-up.
Options& State()
{
    static Options options;
    return options;
}

float Clamp01(float value) { return std::clamp(value, 0.0f, 1.0f); }

void ApplyMusicVolume()
{
    // A volume of 0.8 reaches the track as 0.4. ChangeMusic starts a track with the same factor,
    // so the two must stay equal or the level would jump at the next volume change.
    if (State().music) State().music->SetVolume(State().musicVolume * 0.5f);
}

// The settings go to a temporary file beside the old one, are flushed, and
// replace it only when every byte was written.
bool WriteSettings(const std::string& name, const std::string& text)
{
    const std::string path = Sys::ResolvePath(name);
    const std::string temporary = path + ".tmp";
    std::FILE* file = Sys::OpenFile(temporary, "wb");
    if (!file) return false;
    bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // From here on each call stands left of `&& ok`, so it runs even after an earlier failure: the
    // file is closed in any case, and one failure is enough to keep ok false.
    ok = std::fflush(file) == 0 && ok;
    // fflush only hands the bytes to the system; fsync waits for the disk, so that the rename does
    // not put an incomplete file in the old one's place after a power cut.
    ok = fsync(fileno(file)) == 0 && ok;
    ok = std::fclose(file) == 0 && ok;
    if (ok) ok = std::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) std::remove(temporary.c_str());
    return ok;
}

} // namespace

void Reset()
{
    // Assigning a fresh Options would drop the load step as well, so it is carried across. The
    // loaded flag and the music handle do go back to their start values.
    LoadStep step = std::move(State().loadStep);
    State() = Options();
    State().loadStep = std::move(step);
}

void LoadOptions()
{
    CGameConfig* config = GetGameConfig();
    if (!config) return;
    const CConfigFile& settings = config->GetSettingFile();
    Options& o = State();
    o.loaded = true;
    int32_t value = 0;
    if (settings.GetInt("UseParticle", value)) o.particles = value != 0;
    // The file holds whole percents: 70 becomes 0.7. Both volumes are read before the mute keys,
    // because muting remembers the volume of that moment and then sets 0.
    if (settings.GetInt("MusicVolume", value)) SetMusicVolume(static_cast<float>(value) / 100.0f);
    if (settings.GetInt("SoundVolume", value)) SetSoundVolume(static_cast<float>(value) / 100.0f);
    if (settings.GetInt("MusicMute", value) && value == 1) MuteMusic();
    if (settings.GetInt("SoundMute", value) && value == 1) MuteSound();
    if (settings.GetInt("FragEffect", value)) o.fragEffect = value != 0;
    if (settings.GetInt("Shadow", value)) SetShadowsEnabled(value != 0);
    if (settings.GetInt("AutoSaveSnapShot", value)) o.autoSaveSnapShot = value != 0;
    settings.GetInt("DialogSpeed", o.dialogSpeed);
    settings.GetInt("DialogStyle", o.dialogStyle);
    settings.GetInt("VoiceStyle", o.voiceStyle);
}

void SaveOptions()
{
    CGameConfig* config = GetGameConfig();
    // Without a load the object holds only start values, and writing those would wipe out the
    // player's settings.
    if (!config || !State().loaded) return;
    CConfigFile& settings = config->GetSettingFile();
    const Options& o = State();
    settings.SetInt("UseParticle", o.particles ? 1 : 0);
    settings.SetInt("MusicVolume", static_cast<int32_t>(o.musicVolume * 100.0f));
    settings.SetInt("SoundVolume", static_cast<int32_t>(GetSoundVolume() * 100.0f));
    // No separate mute flag exists: a remembered volume of 0 or more means muted.
    settings.SetInt("MusicMute", o.mutedMusicVolume >= 0.0f ? 1 : 0);
    settings.SetInt("SoundMute", o.mutedSoundVolume >= 0.0f ? 1 : 0);
    settings.SetInt("FragEffect", o.fragEffect ? 1 : 0);
    settings.SetInt("Shadow", IsShadowsEnabled() ? 1 : 0);
    settings.SetInt("AutoSaveSnapShot", o.autoSaveSnapShot ? 1 : 0);
    settings.SetInt("DialogSpeed", o.dialogSpeed);
    settings.SetInt("DialogStyle", o.dialogStyle);
    settings.SetInt("VoiceStyle", o.voiceStyle);
    // Without an application the key keeps the value it already had in the settings object.
    if (const CVyApplication* application = GetApplication()) {
        settings.SetInt("FullScreen", application->IsFullScreen() ? 1 : 0);
    }
    std::string text;
    settings.SaveToString(text);
    if (!WriteSettings("../GameCFG.vycfg", text)) LogLine("The settings ../GameCFG.vycfg could not be written");
}

float GetMusicVolume() { return State().musicVolume; }

void SetMusicVolume(float volume)
{
    State().musicVolume = Clamp01(volume);
    ApplyMusicVolume();
}

float GetSoundVolume()
{
    const VyLib::CVyAudioManager* audio = GetAudioManager();
    return audio ? audio->GetDefaultVolume() : 0.0f;
}

void SetSoundVolume(float volume)
{
    if (VyLib::CVyAudioManager* audio = GetAudioManager()) audio->SetDefaultVolume(Clamp01(volume));
}

bool IsMusicOn() { return State().mutedMusicVolume < 0.0f; }

void MuteMusic()
{
    // A second mute would remember the 0 set by the first one, and the real volume would be lost.
    if (!IsMusicOn()) return;
    State().mutedMusicVolume = State().musicVolume;
    SetMusicVolume(0.0f);
}

void UnmuteMusic()
{
    if (IsMusicOn()) return;
    // Copied out first, since the next line overwrites it with the mark for "not muted".
    const float restored = State().mutedMusicVolume;
    State().mutedMusicVolume = -1.0f;
    SetMusicVolume(restored);
}

bool IsSoundOn() { return State().mutedSoundVolume < 0.0f; }

void MuteSound()
{
    if (!IsSoundOn()) return;
    State().mutedSoundVolume = GetSoundVolume();
    SetSoundVolume(0.0f);
}

void UnmuteSound()
{
    if (IsSoundOn()) return;
    const float restored = State().mutedSoundVolume;
    State().mutedSoundVolume = -1.0f;
    SetSoundVolume(restored);
}

bool IsParticleEnabled() { return State().particles; }
void SetParticleEnabled(bool enabled) { State().particles = enabled; }
bool IsFragEffectEnabled() { return State().fragEffect; }
void SetFragEffectEnabled(bool enabled) { State().fragEffect = enabled; }
bool IsAutoSaveSnapShot() { return State().autoSaveSnapShot; }
void SetAutoSaveSnapShot(bool enabled) { State().autoSaveSnapShot = enabled; }
int32_t GetVoiceStyle() { return State().voiceStyle; }
void SetVoiceStyle(int32_t style) { State().voiceStyle = style; }
int32_t GetDialogStyle() { return State().dialogStyle; }
void SetDialogStyle(int32_t style) { State().dialogStyle = style; }
int32_t GetDialogSpeed() { return State().dialogSpeed; }
void SetDialogSpeed(int32_t speed) { State().dialogSpeed = speed; }

bool IsShadowsEnabled()
{
    const CVyApplication* application = GetApplication();
    CEngineAdapter* engine = application ? application->GetEngineAdapter() : nullptr;
    // The engine's own state wins; the stored flag answers only while there is no engine.
    return engine ? engine->IsShadowsEnabled() : State().shadows;
}

void SetShadowsEnabled(bool enabled)
{
    State().shadows = enabled;
    const CVyApplication* application = GetApplication();
    if (CEngineAdapter* engine = application ? application->GetEngineAdapter() : nullptr)
        engine->SetShadowsEnabled(enabled);
}

int32_t GetDifficulty() { return State().difficulty; }
void SetDifficulty(int32_t difficulty) { State().difficulty = difficulty; }

void ChangeMusic(int32_t musicId, int32_t, int32_t fadeInMs)
{
    Options& o = State();
    VyLib::CVyAudioManager* audio = GetAudioManager();
    LogLine("Music %d", musicId);
    // The same track plays on without a restart. The handle is tested too, so a request that got
    // none, for example without an audio manager, is tried again.
    if (o.currentMusic == musicId && o.music) return;
    if (audio && o.currentMusic >= 0) audio->StopSound(o.currentMusic);
    // Dropped before the new start, so that without an audio manager no handle of the old track
    // stays behind under the new id.
    o.music.reset();
    o.currentMusic = musicId;
    if (audio) o.music = audio->PlaySound(musicId, true, fadeInMs, o.musicVolume * 0.5f);
}

int32_t GetCurrentMusic() { return State().currentMusic; }

void UpdateTitleParticles(uint32_t) {}
void DrawTitleParticles() {}

int32_t GetGameRecord(const char*) { return 0; }

void SetGameLoadStep(LoadStep step) { State().loadStep = std::move(step); }

void RunGameLoadStep(CLoadingBar& bar)
{
    // Calling an empty std::function throws, hence the test.
    if (State().loadStep) State().loadStep(bar);
}

} // namespace FrontEndSeam
