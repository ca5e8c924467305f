// CRageDisplay: the hero's rage as a sequence of timed steps with a flash
// and a time bar. The global event script (slot 0) decides how long each
// step lasts; this class keeps the deadlines, walks the steps and draws.
//
// States: 0 idle, 1 start show (the flash, real clock, while the game clock
// stands), 2 count-down (the bar, game clock), 3 select over, 4 background
// (kept for a selection screen: nothing leads into it), 5 end show. Each
// state has an enter action, a per-frame action and a leave action that
// names the next state; advancing runs the leave action of the current
// state, then the enter action of the next.
//
// Every end of rage reaches idle (the game's end of rage). A rage that runs
// out closes with the end show, whose end calls the name-title script's
// "RageEndShow"; one ended early skips the closing steps and calls the
// global event "EndRage" after idle.
// What the game must do at two steps comes through the hooks: the count-down
// lets the game clock run again, and entering idle ends the game's rage.
// A hook left empty does nothing ("EndRage"'s argument is then 0).
// Deadlines are clock readings of the graphics facade; 0 means none.
// Main thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CSpriteAnim;

struct RageDisplayHooks {
    std::function<void()> resumeGameClock;
    std::function<void()> rageEnded;
    std::function<int32_t()> ragingGameSpeed;
};

class CRageDisplay {
public:
    enum State : int32_t { kIdle = 0, kStartShow = 1, kCountDown = 2, kSelectOver = 3, kBackground = 4, kEndShow = 5 };
    static constexpr int32_t kStateCount = 6;
    static constexpr int32_t kLoadedCountDown = 10000;
    static constexpr size_t kFullSelection = 7;

    explicit CRageDisplay(RageDisplayHooks hooks = {});
    ~CRageDisplay();
    CRageDisplay(const CRageDisplay&) = delete;
    CRageDisplay& operator=(const CRageDisplay&) = delete;

    // From idle: the start show.
    void Start();
    // The frame's step: a reached deadline advances once, then the state's
    // per-frame action runs.
    void Update();
    void Draw();
    bool IsActive() const { return m_state != kIdle; }
    // Idle at once from any state without leave actions; then "EndRage".
    // Ended during the flash, it lets the game clock run again as well.
    void EndRage();
    // A loaded game's rage: the count-down up to the deadline (game time)
    // against a full bar of kLoadedCountDown ms; "StartRageInLoad".
    void StartInLoad(uint32_t deadline);

    int32_t GetState() const { return m_state; }
    uint32_t GetGameDeadline() const { return m_gameDeadline; }
    uint32_t GetRealDeadline() const { return m_realDeadline; }
    int32_t GetCountDownTime() const { return m_countDownTime; }
    const CSpriteAnim* GetFlashSprite() const { return m_flash.get(); }

private:
    using Action = void (CRageDisplay::*)();
    using LeaveAction = int32_t (CRageDisplay::*)();

    void Advance();
    void Enter(int32_t state);
    // The global event "EndRage" with the raging game speed.
    void CallEndRage();

    void EnterIdle();
    void EnterStartShow();
    void EnterCountDown();
    void EnterSelectOver();
    void EnterEndShow();
    void FrameCountDown();
    int32_t LeaveIdle();
    int32_t LeaveStartShow();
    int32_t LeaveCountDown();
    int32_t LeaveSelectOver();
    int32_t LeaveBackground();
    int32_t LeaveEndShow();

    void DrawTimeBar(uint32_t gameTime, int32_t screenWidth, int32_t screenHeight);

    int32_t m_state = kIdle;
    uint32_t m_gameDeadline = 0;
    uint32_t m_realDeadline = 0;
    int32_t m_countDownTime = 0;
    std::vector<int32_t> m_selection;
    int32_t m_selectionValue = 0;
    std::shared_ptr<CSpriteAnim> m_backgrounds[3];
    int32_t m_backgroundIndex = -1;
    std::shared_ptr<CSpriteAnim> m_flash;
    Action m_enter[kStateCount] = {};
    Action m_frame[kStateCount] = {};
    LeaveAction m_leave[kStateCount] = {};
    RageDisplayHooks m_hooks;
};
