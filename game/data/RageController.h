// RageController: the hero's rage as the game area runs it. The game area's
// data load makes it with the cursor picker and the game area deletes it.
//
// It owns the rage display (CRageDisplay: the timed steps, the flash and
// the time bar) and ties its steps to the game: the count-down lets the
// game clock run again (the start of rage stopped it), the raging game
// speed of the combat formulas goes to "EndRage", and the end of every rage
// runs the end handler (the game area's end of rage); a rage ended early
// then calls "EndRage", one that runs out has closed with "RageEndShow".
// Main thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

class CCursorPicker;
class CRageDisplay;

class RageController {
public:
    static constexpr uint32_t kLoadedRageLength = 10000;

    explicit RageController(CCursorPicker* picker);
    ~RageController();
    RageController(const RageController&) = delete;
    RageController& operator=(const RageController&) = delete;

    // Plays the start of rage: the flash, then the count-down.
    void Start();
    // Ends rage at once from any step (the end handler, then "EndRage").
    void End();
    bool IsActive() const;
    // The frame's step of the display (its deadlines read the clocks).
    void Update();
    void Draw();
    // A loaded game's rage counts down again until the end time (game
    // time); "StartRageInLoad" in the global script.
    void RestartAfterLoad(uint32_t endTime);

    void SetEndHandler(std::function<void()> handler) { m_onEnd = std::move(handler); }
    CCursorPicker* GetCursorPicker() const { return m_picker; }
    CRageDisplay& GetDisplay() const { return *m_display; }

private:
    CCursorPicker* m_picker;
    std::function<void()> m_onEnd;
    std::unique_ptr<CRageDisplay> m_display;
};
