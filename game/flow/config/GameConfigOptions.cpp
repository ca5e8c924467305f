// The player's options in the settings file and the background music.
#include <algorithm>
#include <cerrno>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "engine/app/EngineAdapter.h"
#include "engine/audio/AudioManager.h"
#include "engine/files/ConfigFile.h"
#include "engine/files/LogSystem.h"
#include "engine/files/PackFileSystem.h"
#include "game/flow/config/GameConfig.h"
#include "game/flow/records/SaveManager.h"
#include "script/DialogBoard.h"

namespace {

constexpr const char* kSettingsPath = "../GameCFG.vycfg";

// The playing music is set to half the music volume.
constexpr float kPlayingMusicShare = 0.5f;

// Volumes are kept as 0 to 1 and written as 0 to 100. Rounded, so that a
// value read and written back stays the same (0.29 x 100 is 28.999...).
int32_t Percent(float volume) { return static_cast<int32_t>(volume * 100.0f + (volume < 0.0f ? -0.5f : 0.5f)); }

int32_t Flag(bool on) { return on ? 1 : 0; }

constexpr int32_t kAnyTitle = std::numeric_limits<int32_t>::max();

// The flags ("UseParticle", "FullScreen", "MusicMute" ...) are not listed:
// every value means on or off. Sizes and distances are in pixels, times in
// milliseconds, volumes in percent.
const std::vector<SettingRange> kSettingRanges = {
    // Past any screen the window and the camera cannot be made: the size is
    // then taken from the display, as when the keys are missing.
    {"ApplicationWidth", 640, 7680, true},
    {"ApplicationHeight", 480, 4320, true},
    {"FSAA", 0, 16, false},
    {"MaxAutoEffectCount", 0, 1000, false},
    // The three interface fonts have no other size to fall back on.
    {"FontType0", 6, 72, true},
    {"FontType1", 6, 72, true},
    {"FontType2", 6, 72, true},
    {"FontFixX", -64, 64, false},
    {"FontFixY", -64, 64, false},
    {"FontIntervalX", -16, 64, false},
    {"MusicVolume", 0, 100, false},
    {"SoundVolume", 0, 100, false},
    // Milliseconds a character; the options offer 0, 50, 100 and 200.
    {"DialogSpeed", 0, 1000, false},
    // -1 each dialog's own style, 0 the box, 1 bubbles.
    {"DialogStyle", -1, 1, false},
    // -1 no voice, 0 and 1 the two voices.
    {"VoiceStyle", -1, 1, false},
    // -1 no title, else a title's id.
    {"UsingName", -1, kAnyTitle, false},
    {"LoadingBarRedrawMs", 0, 1000, false},
};

} // namespace

const std::vector<SettingRange>& CGameConfig::GetSettingRanges() { return kSettingRanges; }

const std::set<std::string>& CGameConfig::GetSettingKeys()
{
    static const std::set<std::string> keys = [] {
        std::set<std::string> all = {"FullScreen",  "UseParticle",      "MusicMute",        "SoundMute",
                                     "FragEffect",  "Shadow",           "SpriteBatchMerge", "AutoSaveSnapShot",
                                     "LayoutEditor", kArchivePasswordKey};
        for (const SettingRange& range : kSettingRanges) all.insert(range.key);
        return all;
    }();
    return keys;
}

void CGameConfig::CheckSettingRanges()
{
    m_refusedSettings.clear();
    CConfigFile& settings = *m_settings;
    for (const SettingRange& range : kSettingRanges) {
        int32_t value = 0;
        if (!settings.GetInt(range.key, value) || (value >= range.min && value <= range.max)) continue;
        if (range.refusedOutside) {
            m_refusedSettings[range.key] = std::string("The setting ") + range.key + " in " + kSettingsPath + " is " +
                                           std::to_string(value) + "; it must lie between " +
                                           std::to_string(range.min) + " and " + std::to_string(range.max);
            settings.Remove(range.key);
            continue;
        }
        const int32_t kept = std::clamp(value, range.min, range.max);
        LogLine("The setting %s in %s is %d, outside %d to %d: %d is used", range.key, kSettingsPath, value,
                range.min, range.max, kept);
        settings.SetInt(range.key, kept);
    }
}

std::string CGameConfig::GetRefusedSetting(const std::string& key) const
{
    const auto found = m_refusedSettings.find(key);
    return found == m_refusedSettings.end() ? std::string() : found->second;
}

void CGameConfig::SetDisplayForSave(int32_t width, int32_t height, bool fullScreen)
{
    m_displayKnown = true;
    m_displayWidth = width;
    m_displayHeight = height;
    m_displayFullScreen = fullScreen;
}

void CGameConfig::LoadOptions()
{
    m_optionsLoaded = true;
    const CConfigFile& settings = *m_settings;
    int32_t value = 0;
    if (settings.GetInt("UseParticle", value)) m_particles = value != 0;
    if (settings.GetInt("MusicVolume", value)) SetMusicVolume(static_cast<float>(value) / 100.0f);
    if (settings.GetInt("SoundVolume", value)) SetSoundVolume(static_cast<float>(value) / 100.0f);
    value = 0;
    settings.GetInt("MusicMute", value);
    if (value == 1)
        MuteMusic();
    else
        UnmuteMusic();
    value = 0;
    settings.GetInt("SoundMute", value);
    if (value == 1)
        MuteSound();
    else
        UnmuteSound();
    if (settings.GetInt("FragEffect", value)) m_fragEffects = value != 0;
    if (settings.GetInt("Shadow", value) && m_engine) m_engine->SetShadowsEnabled(value != 0);
    if (settings.GetInt("SpriteBatchMerge", value) && m_engine) m_engine->SetSpriteBatchMerging(value != 0);
    if (settings.GetInt("AutoSaveSnapShot", value)) m_autoSaveSnapShot = value != 0;
    if (settings.GetInt("DialogSpeed", value)) SetDialogSpeed(value);
    if (settings.GetInt("DialogStyle", value)) SetDialogStyle(value);
    settings.GetInt("VoiceStyle", m_voiceStyle);
    m_usingName = -1;
    settings.GetInt("UsingName", m_usingName);
}

bool CGameConfig::SaveOptions()
{
    CConfigFile& settings = *m_settings;
    settings.SetInt("UseParticle", Flag(m_particles));
    settings.SetInt("FragEffect", Flag(m_fragEffects));
    settings.SetInt("AutoSaveSnapShot", Flag(m_autoSaveSnapShot));
    // Without a sound device the volumes never reached the audio: the
    // values read from the file are kept, so a silent run loses nothing.
    if (const VyLib::CVyAudioManager* audio = GetAudioManager()) {
        settings.SetInt("MusicVolume", Percent(m_musicVolume));
        settings.SetInt("SoundVolume", Percent(audio->GetDefaultVolume()));
    }
    settings.SetInt("MusicMute", Flag(m_savedMusicVolume >= 0.0f));
    settings.SetInt("SoundMute", Flag(m_savedSoundVolume >= 0.0f));
    if (m_engine) settings.SetInt("Shadow", Flag(m_engine->IsShadowsEnabled()));
    // The dialog board, when it exists, reports its own speed and style.
    settings.SetInt("DialogSpeed", GetDialogSpeed());
    settings.SetInt("DialogStyle", GetDialogStyle());
    if (m_displayKnown) {
        settings.SetInt("ApplicationHeight", m_displayHeight);
        settings.SetInt("ApplicationWidth", m_displayWidth);
        settings.SetInt("FullScreen", Flag(m_displayFullScreen));
    }
    settings.SetInt("UsingName", m_usingName);
    settings.SetInt("VoiceStyle", m_voiceStyle);

    // A file whose reading stopped at a line too long to read keeps that
    // line and the rest as they stood, after the options.
    std::string error;
    if (!settings.Save(kSettingsPath, &error)) {
        m_settingsWriteFailure = SaveFailureOf(errno);
        if (m_settingsWriteFailure == SaveFailure::None) m_settingsWriteFailure = SaveFailure::Other;
        LogLine("The settings %s were not written (%s); the old file is kept", kSettingsPath, error.c_str());
        return false;
    }
    m_settingsWriteFailure = SaveFailure::None;
    return true;
}

int32_t CGameConfig::GetDialogSpeed() const
{
    return m_dialogBoard ? m_dialogBoard->GetRevealSpeed() : m_dialogSpeed;
}

int32_t CGameConfig::GetDialogStyle() const
{
    return m_dialogBoard ? m_dialogBoard->GetStyleOverride() : m_dialogStyle;
}

void CGameConfig::SetDialogSpeed(int32_t speed)
{
    m_dialogSpeed = speed;
    if (m_dialogBoard) m_dialogBoard->SetRevealSpeed(speed);
}

void CGameConfig::SetDialogStyle(int32_t style)
{
    m_dialogStyle = style;
    m_dialogStyleSet = true;
    if (m_dialogBoard) m_dialogBoard->SetStyleOverride(style);
}

void CGameConfig::SetMusicVolume(float volume)
{
    if (!GetAudioManager()) return;
    if (m_currentMusic) m_currentMusic->SetVolume(volume * kPlayingMusicShare);
    m_musicVolume = volume;
}

float CGameConfig::GetSoundVolume() const
{
    const VyLib::CVyAudioManager* audio = GetAudioManager();
    return audio ? audio->GetDefaultVolume() : 0.0f;
}

void CGameConfig::SetSoundVolume(float volume)
{
    if (VyLib::CVyAudioManager* audio = GetAudioManager()) audio->SetDefaultVolume(volume);
}

void CGameConfig::MuteMusic()
{
    if (m_musicVolume < 0.0f) return;
    m_savedMusicVolume = m_musicVolume;
    SetMusicVolume(0.0f);
}

void CGameConfig::UnmuteMusic()
{
    if (m_savedMusicVolume < 0.0f) return;
    SetMusicVolume(m_savedMusicVolume);
    m_savedMusicVolume = -1.0f;
}

void CGameConfig::MuteSound()
{
    const float volume = GetSoundVolume();
    if (volume < 0.0f) return;
    m_savedSoundVolume = volume;
    SetSoundVolume(0.0f);
}

void CGameConfig::UnmuteSound()
{
    if (m_savedSoundVolume < 0.0f) return;
    SetSoundVolume(m_savedSoundVolume);
    m_savedSoundVolume = -1.0f;
}

void CGameConfig::ChangeMusic(int32_t soundId, int32_t fadeOut, int32_t fadeIn)
{
    if (!GetAudioManager()) return;
    if (m_currentMusic && !m_currentMusic->IsFadingOut()) {
        if (m_currentMusic->id == soundId) return;
        m_currentMusic->FadeOut(fadeOut);
    }
    m_pendingMusicId = soundId;
    if (soundId >= 0) {
        m_pendingFadeIn = fadeIn;
        if (!m_musicStartPending) {
            m_musicStartPending = true;
            m_pendingMusicTime = VyLib::AudioRealTime() + static_cast<uint32_t>(fadeOut > 0 ? fadeOut : 0);
        }
    } else {
        m_pendingFadeIn = 0;
        m_musicStartPending = false;
        m_pendingMusicTime = 0;
    }
}

bool CGameConfig::PushMusic(const MusicEntry& entry)
{
    if (m_musicStack.size() >= kMaxMusicStack) return false;
    m_musicStack.push_back(entry);
    ChangeMusic(entry.soundId, entry.fadeOut, entry.fadeIn);
    return true;
}

void CGameConfig::PopMusic(int32_t fadeOut, int32_t fadeIn)
{
    if (m_musicStack.empty()) return;
    m_musicStack.pop_back();
    ChangeMusic(m_musicStack.empty() ? -1 : m_musicStack.back().soundId, fadeOut, fadeIn);
}

void CGameConfig::UpdateMusic()
{
    VyLib::CVyAudioManager* audio = GetAudioManager();
    if (!audio) return;
    // Compared as a difference, so the start survives the tick's wrap.
    if (m_musicStartPending &&
        static_cast<int32_t>(VyLib::AudioRealTime() - m_pendingMusicTime) >= 0) {
        m_currentMusic = audio->PlaySound(m_pendingMusicId, true, m_pendingFadeIn, m_musicVolume);
        m_musicStartPending = false;
        m_pendingMusicTime = 0;
        m_pendingFadeIn = 0;
        m_pendingMusicId = -1;
    }
    if (m_currentMusic && m_currentMusic->IsFinished()) m_currentMusic.reset();
}
