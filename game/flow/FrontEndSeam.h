// What the front-end screens call in classes that are still being built:
// the background music and the options kept by the game configuration, the
// particle manager that draws the title's falling leaves, the cross-game
// records, and the game window's load step that the loading screen runs.
//
// Each call goes here and nowhere else, so that the classes take them over
// one function at a time. Until then the values live in this file with the
// settings' start values (a missing key keeps the default), the music is
// played straight through the audio manager, and the leaves and the load
// step do nothing beyond what their tests ask of them.
#pragma once
#include <cstdint>
#include <functional>

class CLoadingBar;

namespace FrontEndSeam {

// ---- Game configuration: options and music.
// Back to the start values; the game configuration's constructor runs it.
void Reset();
// Reads the settings; only then are they written back at exit (SaveOptions).
void LoadOptions();
float GetMusicVolume();
void SetMusicVolume(float volume);
float GetSoundVolume();
void SetSoundVolume(float volume);
bool IsMusicOn();
void MuteMusic();
void UnmuteMusic();
bool IsSoundOn();
void MuteSound();
void UnmuteSound();
bool IsParticleEnabled();
void SetParticleEnabled(bool enabled);
bool IsFragEffectEnabled();
void SetFragEffectEnabled(bool enabled);
bool IsAutoSaveSnapShot();
void SetAutoSaveSnapShot(bool enabled);
int32_t GetVoiceStyle();
void SetVoiceStyle(int32_t style);
int32_t GetDialogStyle();
void SetDialogStyle(int32_t style);
int32_t GetDialogSpeed();
void SetDialogSpeed(int32_t speed);
bool IsShadowsEnabled();
void SetShadowsEnabled(bool enabled);
int32_t GetDifficulty();
void SetDifficulty(int32_t difficulty);
// Switches the background music (fade times in ms); the music plays at half
// the music volume.
void ChangeMusic(int32_t musicId, int32_t fadeOutMs, int32_t fadeInMs);
int32_t GetCurrentMusic();
// Writes the options into the settings file (at exit).
void SaveOptions();

// ---- Particle manager: the title's leaves (emitter "mapParticle", group 0).
void UpdateTitleParticles(uint32_t time);
void DrawTitleParticles();

// ---- Cross-game records.
int32_t GetGameRecord(const char* name);

// ---- Game window: its load step reports fractions on the bar. Tests and
// the program set it; without one the step reports nothing.
using LoadStep = std::function<void(CLoadingBar& bar)>;
void SetGameLoadStep(LoadStep step);
void RunGameLoadStep(CLoadingBar& bar);

} // namespace FrontEndSeam
