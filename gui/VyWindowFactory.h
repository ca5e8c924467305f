// What the window manager needs from the game: screens by id.
#pragma once
#include <cstdint>

class CVyWindow;

class CVyWindowFactory {
public:
    virtual ~CVyWindowFactory() = default;
    // A new screen, or null for an id the game does not know.
    virtual CVyWindow* CreateWindow(int32_t id) = 0;
};
