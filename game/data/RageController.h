// RageController: the hero's rage as the game area shows it. The game
// area's data load makes it with the cursor picker and the game area
// deletes it.
//
// State 0 is idle, 1 a running rage. A rage started by the hero runs until
// it is ended; a rage resumed after loading a game runs until its end time
// (game time) and lasts 10000 ms. Ending a running rage calls "EndRage" in
// the global script and then the end handler (the game area's end of
// rage).
//
// The rage bar and the rage animation have no pictures yet: nothing is
// drawn.
// Main thread only.
#pragma once
#include <cstdint>
#include <functional>

class CCursorPicker;

class RageController {
public:
    static constexpr uint32_t kLoadedRageLength = 10000;

    explicit RageController(CCursorPicker* picker) : m_picker(picker) {}
    RageController(const RageController&) = delete;
    RageController& operator=(const RageController&) = delete;

    // Begins the rage (its animation).
    void Start();
    // Ends a running rage ("EndRage", then the end handler); nothing when idle.
    void End();
    bool IsActive() const { return m_state != 0; }
    // The frame's step: a rage past its end time ends.
    void Update(uint32_t gameTime);
    void Draw() {}
    // A loaded game's rage runs again until the end time; "StartRageInLoad"
    // in the global script.
    void RestartAfterLoad(uint32_t endTime);

    void SetEndHandler(std::function<void()> handler) { m_onEnd = std::move(handler); }
    CCursorPicker* GetCursorPicker() const { return m_picker; }
    uint32_t GetEndTime() const { return m_endTime; }
    uint32_t GetLength() const { return m_length; }

private:
    CCursorPicker* m_picker;
    int32_t m_state = 0;
    bool m_timed = false;
    uint32_t m_endTime = 0;
    uint32_t m_length = 0;
    std::function<void()> m_onEnd;
};
