// The game's screens by id: 0 title, 1 loading, 4 game over, 8 game. Any
// other id has no screen.
#pragma once
#include "gui/VyWindowFactory.h"

class CZOLTWindowFactory : public CVyWindowFactory {
public:
    enum ScreenId : int32_t { kTitle = 0, kLoading = 1, kGameOver = 4, kGame = 8 };

    CVyWindow* CreateWindow(int32_t id) override;
};
