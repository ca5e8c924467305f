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

    // Advances the view on the game clock: stores the time and the difference
    // to the previous one, then runs the view's own step. The graphics facade
    // calls it once per frame for every view it keeps.
    void Update(uint32_t time)
    {
        m_elapsed = time - m_time;
        m_time = time;
        OnUpdate();
    }
    uint32_t GetTime() const { return m_time; }
    uint32_t GetElapsed() const { return m_elapsed; }

protected:
    virtual void OnUpdate() {}

private:
    uint32_t m_time = 0;
    uint32_t m_elapsed = 0;
};

} // namespace VyLib
