// A manager owned by the application base that also takes a step in every
// tick, after the window manager (the game's frame). Its library lies above
// the engine layer, so the game's application object makes it and hands it
// to the base.
#pragma once
#include "engine/app/AppOwnedManager.h"

class CAppFrameManager : public CAppOwnedManager {
public:
    virtual void Update() = 0;
};
