// The script commands of music and sounds. The music is the game's stack
// of entries (the game configuration's); sounds go to the audio manager.
// Without either they do nothing and answer false; a push onto a full
// stack is refused (false), with one script error.
#include "game/flow/commands/LuaEventExecutorCommands.h"

extern "C" {
#include <lua.h>
}

#include <string>

#include "engine/audio/AudioManager.h"
#include "game/flow/commands/LuaEventExecutorCommandSupport.h"
#include "game/flow/config/GameConfig.h"

namespace {

void ChangeMusic(CLuaEventExecutor*, int32_t soundId, int32_t fadeOut, int32_t fadeIn)
{
    CGameConfig* config = GetGameConfig();
    if (!config) return;
    config->ClearMusicStack();
    config->PushMusic(MusicEntry{soundId, fadeOut, fadeIn});
}

// False when the entry was not pushed: without a configuration, or onto a
// stack that holds its most entries.
bool PushMusic(CLuaEventExecutor*, int32_t soundId, int32_t fadeOut, int32_t fadeIn)
{
    CGameConfig* config = GetGameConfig();
    if (!config) return false;
    if (!CommandSupport::HasRoom("PushMusic", config->GetMusicStack().size() >= CGameConfig::kMaxMusicStack,
                                 "the music stack holds at most " + std::to_string(CGameConfig::kMaxMusicStack) +
                                     " entries"))
        return false;
    return config->PushMusic(MusicEntry{soundId, fadeOut, fadeIn});
}

void PopMusic(CLuaEventExecutor*, int32_t fadeOut, int32_t fadeIn)
{
    if (CGameConfig* config = GetGameConfig()) config->PopMusic(fadeOut, fadeIn);
}

void PlaySound(CLuaEventExecutor*, int32_t soundId, bool loop, int32_t fadeIn, double relativeVolume)
{
    VyLib::CVyAudioManager* audio = GetAudioManager();
    if (!audio) return;
    audio->PlaySound(soundId, loop, fadeIn, static_cast<float>(relativeVolume * audio->GetDefaultVolume()));
}

void StopSound(CLuaEventExecutor*, int32_t soundId)
{
    if (VyLib::CVyAudioManager* audio = GetAudioManager()) audio->StopSound(soundId);
}

void LoadMusic(CLuaEventExecutor*, int32_t soundId)
{
    if (VyLib::CVyAudioManager* audio = GetAudioManager()) audio->GetSound(soundId);
}

bool ReleaseLoadedMusic(CLuaEventExecutor*, int32_t soundId)
{
    VyLib::CVyAudioManager* audio = GetAudioManager();
    return audio && audio->ReleaseIfExpired(soundId);
}

} // namespace

ExecutorClass& AddSoundCommands(ExecutorClass& commands)
{
    return commands.def<&ChangeMusic>("ChangeMusic")
        .def<&PushMusic>("PushMusic")
        .def<&PopMusic>("PopMusic")
        .def<&PlaySound>("PlaySound")
        .def<&StopSound>("StopSound")
        .def<&LoadMusic>("LoadMusic")
        .def<&ReleaseLoadedMusic>("ReleaseLoadedMusic");
}
