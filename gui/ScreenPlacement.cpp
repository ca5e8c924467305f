/*
 * Both lookups ask the current global manager on each call and keep nothing, so callers get a
 * usable value even while it is absent.
 */
#include "gui/ScreenPlacement.h"

#include "engine/graphics/GraphicsManager.h"
#include "gui/VyWindowManager.h"

VyLib::IntPos UIPosition(int32_t id)
{
    const CGraphicsManager* graphics = GetGraphicsManager();
    return graphics ? graphics->GetUIPosition(id) : VyLib::IntPos();
}

VyLib::IntPos ScreenSize()
{
    const CVyWindowManager* windows = GetWindowManager();
    return windows ? VyLib::IntPos(windows->GetScreenWidth(), windows->GetScreenHeight()) : VyLib::IntPos(1024, 768);
}
