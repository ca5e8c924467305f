// A character view as the 2-D layer sees it: a 3-D model rendered into a
// texture, drawn at a screen point. The 3-D objects side implements it; the
// display's factory makes views (CDisplay::CreateCharacter) and the graphics
// facade draws them. Main thread only.
#pragma once
#include <cstdint>

namespace VyLib {

class CDisplay;

class CCharacter {
public:
    virtual ~CCharacter() = default;
    // Draws the view's picture through the display so that the view's draw
    // origin lands on (x, y).
    virtual void Draw(int32_t x, int32_t y, CDisplay* display) = 0;
};

} // namespace VyLib
