// The interface sounds of the in-game windows. They play through the
// audio manager when there is sound; a test may listen in instead.
#pragma once
#include <cstdint>
#include <functional>

void PlayWindowSound(int32_t id);
// Every sound id goes to the listener instead of the audio manager while
// one is set; an empty function restores the audio manager.
void SetWindowSoundListener(std::function<void(int32_t)> listener);
