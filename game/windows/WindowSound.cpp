/*
 * Routes each window sound id either to one installed listener or, while none is set, to
 * PlayInterfaceSound.
 */
#include "game/windows/WindowSound.h"

#include <utility>

#include "game/flow/frontend/TitleVyWindow.h"

namespace {
std::function<void(int32_t)> g_listener;
}

void PlayWindowSound(int32_t id)
{
    if (g_listener)
        g_listener(id);
    else
        PlayInterfaceSound(id);
}

void SetWindowSoundListener(std::function<void(int32_t)> listener) { g_listener = std::move(listener); }
