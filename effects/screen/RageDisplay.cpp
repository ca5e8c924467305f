/*
 * Walks the rage through its timed steps by tables of member functions indexed by state. Start
 * leaves idle; from then on Update compares the deadlines with their clocks and calls Advance,
 * whose leave action names the next state. Enter then runs that state's enter action, which
 * typically asks the event script for a length and sets the new deadline. StartInLoad and EndRage
 * go round Advance, so no leave action runs for them. Draw only reads the state these calls leave
 * behind.
 */
#include "effects/screen/RageDisplay.h"

#include <algorithm>
#include <string>

#include "effects/screen/Effect2DHost.h"
#include "engine/graphics/GraphicsManager.h"
#include "engine/graphics/ImageRecord.h"
#include "engine/graphics/SpriteAnim.h"
#include "script/LuaScriptManager.h"
#include "script/ScriptSlot.h"

namespace {

constexpr const char* kBackgroundSprite = "../Effect/rageBackground%d.sprite";
constexpr const char* kFlashSprite = "../Effect/rageflash.Sprite";
constexpr const char* kBarBack = "RageTimeBarBack";
constexpr const char* kBar = "RageTimeBar";
constexpr uint32_t kWhite = 0xffffffff;

// A deadline of 0 would read as "none" and leave the step running for good
// (a game clock still at 0 with a step of 0 ms): it becomes 1.
uint32_t Deadline(uint32_t now, int32_t ms) { return std::max<uint32_t>(1u, now + static_cast<uint32_t>(ms)); }

// Gives null without a graphics manager, so the sprite pointers are tested before each use.
std::shared_ptr<CSpriteAnim> RealClockSprite(const std::string& file)
{
    CGraphicsManager* graphics = GetGraphicsManager();
    return graphics ? graphics->CreateSprite(file, false, 0) : nullptr;
}

} // namespace

CRageDisplay::CRageDisplay(RageDisplayHooks hooks) : m_hooks(std::move(hooks))
{
    for (int32_t i = 0; i < 3; ++i) {
        // The constant is not used as a printf format: its two characters %d are replaced by the
        // index, giving rageBackground0.sprite to rageBackground2.sprite.
        std::string file = kBackgroundSprite;
        file.replace(file.find("%d"), 2, std::to_string(i));
        m_backgrounds[i] = RealClockSprite(file);
        if (m_backgrounds[i]) m_backgrounds[i]->Play(-1);
    }
    m_flash = RealClockSprite(kFlashSprite);

    // Entries not set here stay null and are skipped: background has no enter action, and only the
    // count-down has a per-frame one.
    m_enter[kIdle] = &CRageDisplay::EnterIdle;
    m_enter[kStartShow] = &CRageDisplay::EnterStartShow;
    m_enter[kCountDown] = &CRageDisplay::EnterCountDown;
    m_enter[kSelectOver] = &CRageDisplay::EnterSelectOver;
    m_enter[kEndShow] = &CRageDisplay::EnterEndShow;
    m_frame[kCountDown] = &CRageDisplay::FrameCountDown;
    m_leave[kIdle] = &CRageDisplay::LeaveIdle;
    m_leave[kStartShow] = &CRageDisplay::LeaveStartShow;
    m_leave[kCountDown] = &CRageDisplay::LeaveCountDown;
    m_leave[kSelectOver] = &CRageDisplay::LeaveSelectOver;
    m_leave[kBackground] = &CRageDisplay::LeaveBackground;
    m_leave[kEndShow] = &CRageDisplay::LeaveEndShow;
}

CRageDisplay::~CRageDisplay()
{
    if (CGraphicsManager* graphics = GetGraphicsManager()) {
        for (const auto& background : m_backgrounds)
            if (background) graphics->RemoveSprite(background);
        if (m_flash) graphics->RemoveSprite(m_flash);
    }
}

void CRageDisplay::Start()
{
    // A rage already under way is left alone, so a second call neither restarts the flash nor
    // moves a deadline.
    if (m_state == kIdle) Advance();
}

void CRageDisplay::Advance()
{
    int32_t next = m_state;
    if (const LeaveAction leave = m_leave[m_state]) next = (this->*leave)();
    Enter(next);
}

void CRageDisplay::Enter(int32_t state)
{
    // Set before the enter action runs, so the rageEnded hook already finds IsActive false.
    m_state = state;
    if (const Action enter = m_enter[state]) (this->*enter)();
}

void CRageDisplay::Update()
{
    if (m_state == kIdle) return;
    // A deadline of 0 must be ruled out first, since every clock reading would count as past it.
    const bool realDue = m_realDeadline != 0 && CurrentRealTime() >= m_realDeadline;
    const bool gameDue = m_gameDeadline != 0 && CurrentGameTime() >= m_gameDeadline;
    if (realDue || gameDue) Advance();
    // Looks up the state after a possible advance, so a count-down entered in this call already
    // gets its per-frame action.
    if (const Action frame = m_frame[m_state]) (this->*frame)();
}

void CRageDisplay::EndRage()
{
    // The start of rage stopped the game clock until the count-down: a rage
    // ended during its flash must not leave the game standing.
    const bool clockStopped = m_state == kStartShow;
    // LeaveStartShow does not run on this path, so the flash is reset here.
    if (m_flash) m_flash->Reset();
    Enter(kIdle);
    if (clockStopped && m_hooks.resumeGameClock) m_hooks.resumeGameClock();
    CallEndRage();
}

void CRageDisplay::CallEndRage()
{
    const int32_t speed = m_hooks.ragingGameSpeed ? m_hooks.ragingGameSpeed() : 0;
    if (CLuaScriptManager* scripts = GetLuaScriptManager())
        scripts->CallVoid1A(ScriptSlot::kGlobalEvents, "EndRage", speed);
}

void CRageDisplay::StartInLoad(uint32_t deadline)
{
    // Set directly, because EnterCountDown would ask the script for a length and overwrite the
    // given deadline.
    m_state = kCountDown;
    m_gameDeadline = deadline;
    m_countDownTime = kLoadedCountDown;
    if (CLuaScriptManager* scripts = GetLuaScriptManager())
        scripts->CallFunction(ScriptSlot::kGlobalEvents, "StartRageInLoad");
}

// ---- The steps

void CRageDisplay::EnterIdle()
{
    // A game deadline left from the end show would still be due in the next rage and cut its start
    // show short.
    m_gameDeadline = 0;
    m_realDeadline = 0;
    if (m_hooks.rageEnded) m_hooks.rageEnded();
}

int32_t CRageDisplay::LeaveIdle() { return kStartShow; }

void CRageDisplay::EnterStartShow()
{
    CLuaScriptManager* scripts = GetLuaScriptManager();
    const int32_t length = scripts ? scripts->CallInt0(ScriptSlot::kGlobalEvents, "RageStartShow") : 0;
    // Timed by the real clock, since a game deadline would not be reached while the game clock
    // stands. A negative length counts as 0.
    m_realDeadline = Deadline(CurrentRealTime(), std::max(0, length));
    if (m_flash) {
        m_flash->SetPlayTime(length);
        m_flash->Play(1);
    }
}

int32_t CRageDisplay::LeaveStartShow()
{
    if (m_flash) m_flash->Reset();
    // Left in place, this deadline would stay due and make every later Update advance another
    // step.
    m_realDeadline = 0;
    return kCountDown;
}

void CRageDisplay::EnterCountDown()
{
    CLuaScriptManager* scripts = GetLuaScriptManager();
    const int32_t length = scripts ? scripts->CallInt0(ScriptSlot::kGlobalEvents, "RageCountDown") : 0;
    m_countDownTime = std::max(m_countDownTime, length);
    // At game time 50000, a count-down of 8000 ms ends at 58000. The length itself is kept too, as
    // DrawTimeBar measures the remaining time against it.
    m_gameDeadline = Deadline(CurrentGameTime(), m_countDownTime);
    if (m_hooks.resumeGameClock) m_hooks.resumeGameClock();
}

void CRageDisplay::FrameCountDown()
{
    // A full selection ends the count-down without waiting for its deadline.
    if (m_selection.size() >= kFullSelection) Advance();
}

int32_t CRageDisplay::LeaveCountDown() { return kSelectOver; }

void CRageDisplay::EnterSelectOver()
{
    CLuaScriptManager* scripts = GetLuaScriptManager();
    const int32_t length =
        scripts ? scripts->CallInt1C(ScriptSlot::kGlobalEvents, "RageSelectOver", !m_selection.empty()) : 0;
    // Replaces the count-down's deadline, which LeaveCountDown leaves standing and which could
    // otherwise end this step at once.
    m_gameDeadline = Deadline(CurrentGameTime(), std::max(0, length));
}

int32_t CRageDisplay::LeaveSelectOver() { return kEndShow; }

int32_t CRageDisplay::LeaveBackground() { return kEndShow; }

void CRageDisplay::EnterEndShow()
{
    CLuaScriptManager* scripts = GetLuaScriptManager();
    const int32_t length = scripts ? scripts->CallInt2C(ScriptSlot::kGlobalEvents, "RageEndShow",
                                                        !m_selection.empty(), m_selectionValue)
                                   : 0;
    m_gameDeadline = Deadline(CurrentGameTime(), std::max(0, length));
}

int32_t CRageDisplay::LeaveEndShow()
{
    // Called before idle is entered, so the script runs ahead of the rageEnded hook; EndRage has
    // its script call after the hook.
    if (CLuaScriptManager* scripts = GetLuaScriptManager())
        scripts->CallVoid2A(ScriptSlot::kNameTitle, "RageEndShow", m_selectionValue,
                            static_cast<double>(m_selection.size()));
    return kIdle;
}

// ---- Drawing

void CRageDisplay::Draw()
{
    CGraphicsManager* graphics = GetGraphicsManager();
    if (m_state == kIdle || !graphics) return;
    const VyLib::IntPos screen = GetEffect2DHost().GetScreenSize();
    graphics->PushColor(kWhite);
    graphics->SetDrawLayer(1);
    if (m_state == kBackground && m_backgroundIndex >= 0 && m_backgroundIndex < 3) {
        const CSpriteAnim* background = m_backgrounds[m_backgroundIndex].get();
        if (background && !background->GetFrames().empty()) {
            // The first frame's size places the whole animation: 400 by 300 on a screen of 800 by
            // 600 starts at 200, 150.
            const VyLib::IntRect& first = background->GetFrames().front().source;
            const int32_t left = (screen.x - first.Width()) / 2, top = (screen.y - first.Height()) / 2;
            graphics->DrawSpriteInRect(background,
                                       VyLib::IntRect(left, top, left + first.Width(), top + first.Height()), kWhite);
        }
    }
    graphics->SetDrawLayer(3);
    if (m_state == kStartShow && m_flash && !m_flash->GetFrames().empty()) {
        const int32_t width = m_flash->GetFrames().front().source.Width();
        graphics->DrawSprite(m_flash.get(), (screen.x - width) / 2, screen.y / 2, 1.0f, 1.0f, kWhite);
    }
    if (m_state == kCountDown || m_state == kSelectOver) DrawTimeBar(CurrentGameTime(), screen.x, screen.y);
    graphics->PopColor();
}

void CRageDisplay::DrawTimeBar(uint32_t gameTime, int32_t screenWidth, int32_t screenHeight)
{
    CGraphicsManager* graphics = GetGraphicsManager();
    const int32_t y = screenHeight * 4 / 5;
    if (const ImageRecord* back = graphics->FindImage(kBarBack))
        graphics->DrawImage(back, (screenWidth - back->GetWidth()) / 2, y, kWhite);
    const ImageRecord* bar = graphics->FindImage(kBar);
    if (!bar) return;
    // The bar stands for the count-down time; more time left than that (a
    // loaded game) shows it whole, and a count-down of 0 shows it empty
    // rather than dividing by it.
    int64_t remaining = 0;
    // Compared before subtracting, because both values are unsigned and a passed deadline would
    // wrap to a huge number. In select over the deadline belongs to that step, so the rest stays 0
    // and the bar is empty.
    if (m_state == kCountDown && m_gameDeadline > gameTime) remaining = m_gameDeadline - gameTime;
    remaining = std::min<int64_t>(remaining, m_countDownTime);
    // Multiplied before dividing to keep the precision, in 64 bits against overflow. With a bar
    // 200 pixels wide and 2500 of 10000 ms left, 50 pixels show.
    const int64_t shown = m_countDownTime > 0 ? bar->GetWidth() * remaining / m_countDownTime : 0;
    const int32_t x = (screenWidth - bar->GetWidth()) / 2;
    const VyLib::IntRect clip(x, y, x + static_cast<int32_t>(shown), y + bar->GetHeight());
    // The bar is drawn at full size and cut on the right, so it shortens without being squeezed.
    // The clip must be taken off again, or later drawing would be cut too.
    graphics->SetClipRect(&clip);
    graphics->DrawImage(bar, x, y, kWhite);
    graphics->SetClipRect(nullptr);
}
