/*
 * Turns presses on the options board into changes of the configuration, the display mode and the
 * engine's shadows, and paints the parts that are not child windows. The constructor binds the
 * layout's buttons; every show copies the live settings into the button groups, and a click
 * applies one setting and then marks its button. The tables below link both directions: a button's
 * index in its group stands for the value it sets. Mute boxes and volume bars have no such state,
 * as presses are tested against interface positions and the next paint reads the outcome from the
 * configuration.
 */
#include "game/flow/frontend/OptionWindow.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "engine/app/VyApplication.h"
#include "engine/graphics/GraphicsManager.h"
#include "engine/graphics/ImageRecord.h"
#include "engine/files/LogSystem.h"
#include "engine/app/EngineAdapter.h"
#include "game/flow/config/GameConfig.h"
#include "game/flow/frontend/TitleVyWindow.h"
#include "game/flow/app/ZOLTWindowFactory.h"
#include "gui/ButtonSubWindow.h"
#include "gui/ScreenPlacement.h"
#include "gui/VyWindowManager.h"

namespace {

// In the two-button groups the order carries the meaning: OnShowWindow marks entry 0 when the
// setting is on, and OnClick takes index 0 as on. Swapping two names would make each button do the
// other's work.
const char* const kDisplay[] = {"FullScreenBtn", "WindowedBtn"};
const char* const kShadow[] = {"ShadowOpenBtn", "ShadowCloseBtn"};
const char* const kFrag[] = {"FragOpenBtn", "FragCloseBtn"};
const char* const kParticle[] = {"ParticleOpenBtn", "ParticleCloseBtn"};
const char* const kSnapShot[] = {"AutoSaveSnapShotOpenBtn", "AutoSaveSnapShotCloseBtn"};
// The index runs against the stored value here: entry 0 stands for dialog style 1 and entry 1 for
// style 0, both when shown and when clicked.
const char* const kDialogStyle[] = {"BubbleBtn", "DialogBoardBtn"};
const char* const kSpeed[] = {"SlowBtn", "MiddleBtn", "FastBtn", "ImmediateBtn"};
// Runs parallel to kSpeed, so SlowBtn is 200 and ImmediateBtn is 0. NameOf and OnClick use one
// index for both tables, so an entry must be added or moved in both.
const int32_t kSpeedValues[] = {200, 100, 50, 0};
const char* const kVoice[] = {"Voice1Btn", "Voice2Btn", "NoVoiceBtn"};
// Parallel to kVoice; -1 belongs to NoVoiceBtn and is a real value here, not a missing one.
const int32_t kVoiceValues[] = {0, 1, -1};
const char* const kDifficulty[] = {"EasyBtn", "NormalBtn", "HardBtn", "ExpertBtn"};

// The entry of `names` whose value in `values` equals value, or null.
const char* NameOf(const char* const* names, const int32_t* values, size_t count, int32_t value)
{
    // A value outside the table, such as a dialog speed of 75, yields null, and SelectInGroup then
    // leaves the whole group unmarked.
    for (size_t i = 0; i < count; ++i)
        if (values[i] == value) return names[i];
    return nullptr;
}

CEngineAdapter* Engine()
{
    CVyApplication* application = GetApplication();
    return application ? application->GetEngineAdapter() : nullptr;
}

// The engine adapter's shadows; off without an engine.
bool ShadowsOn()
{
    CEngineAdapter* engine = Engine();
    return engine && engine->IsShadowsEnabled();
}

// Without an engine nothing is stored, and ShadowsOn goes on reporting off at the next show.
void SetShadows(bool on)
{
    if (CEngineAdapter* engine = Engine()) engine->SetShadowsEnabled(on);
}

} // namespace

COptionWindow::COptionWindow(const std::string& mode) : m_mode(mode)
{
    AddEventHandler(paintEvent, this, &COptionWindow::OnPaint);
    // The layout has to be loaded before the binding loop below, which binds only the children it
    // can find.
    LoadLayout(kLayout);
    if (const CGraphicsManager* graphics = GetGraphicsManager())
        if (const ImageRecord* board = graphics->FindImage("OptionBackBoard", "Default"))
            SetRect(0, 0, board->GetWidth(), board->GetHeight());
    AddMouseEventHandler(lButtonPressEvent, this, &COptionWindow::OnPress);
    // The difficulty buttons are left out because that row is only read. A name added here also
    // needs a group that OnClick searches, or its click ends in the final branch without effect.
    static const char* const kBound[] = {
        "FullScreenBtn", "WindowedBtn", "ShadowOpenBtn", "ShadowCloseBtn", "FragOpenBtn", "FragCloseBtn",
        "ParticleOpenBtn", "ParticleCloseBtn", "AutoSaveSnapShotOpenBtn", "AutoSaveSnapShotCloseBtn", "BubbleBtn",
        "DialogBoardBtn", "SlowBtn", "MiddleBtn", "FastBtn", "ImmediateBtn", "Voice1Btn", "Voice2Btn", "NoVoiceBtn"};
    for (const char* name : kBound)
        if (FindChild(name)) BindChildEvent(this, name, "OnButtonClickEvent", &COptionWindow::OnClick);
    AddEventHandler(showEvent, this, &COptionWindow::OnShowWindow);
    m_acceptFocus = false;
}

// Maps a press to a whole percent by its distance from the bar's left edge. A bar without width
// gives 0 before anything is divided by it.
int32_t COptionWindow::BarPercent(int32_t px, int32_t barLeft, int32_t barWidth)
{
    if (barWidth <= 0) return 0;
    // In integers, a half rounded up: no float stands between the place and
    // the percent.
    const int64_t width = barWidth;
    // Adding half of the divisor rounds to the nearest percent. On a bar 200 wide, a press 101 in
    // gives (20200 + 200) / 400 = 51, and one on the last pixel, 199 in, gives 40000 / 400 = 100.
    // The product is 64 bits wide so that the factor 200 cannot overflow it; presses beyond either
    // end are clamped.
    const int64_t percent = (static_cast<int64_t>(px - barLeft) * 200 + width) / (2 * width);
    return static_cast<int32_t>(std::clamp<int64_t>(percent, 0, 100));
}

void COptionWindow::SelectInGroup(const char* const* group, size_t count, const char* selected)
{
    // The whole group goes back to normal first, so no earlier choice stays marked. A missing
    // child or one that is not a button casts to null and is passed over.
    for (size_t i = 0; i < count; ++i)
        if (auto* button = dynamic_cast<CButtonSubWindow*>(FindChild(group[i]))) button->SetState(0);
    // No current value: the group stays with every button normal.
    if (!selected) return;
    if (auto* button = dynamic_cast<CButtonSubWindow*>(FindChild(selected))) button->SetState(3);
}

void COptionWindow::ShowDifficulty(bool inGame, int32_t difficulty)
{
    // Parallel to kDifficulty: level 0 picks NormalBtn. A level outside -1 to 2 finds no name and
    // hides the row just as the title does.
    static const int32_t kLevels[] = {-1, 0, 1, 2};
    const char* const current = inGame ? NameOf(kDifficulty, kLevels, 4, difficulty) : nullptr;
    SelectInGroup(kDifficulty, 4, current);
    // Buttons without a click: only the one that names the game's
    // difficulty stands, so no row of choices offers what it cannot do (nor
    // the expert level before a finished game unlocks it).
    for (const char* name : kDifficulty)
        if (CVyWindow* button = FindChild(name)) button->Show(current && std::string(name) == current, 0);
    if (CVyWindow* label = FindChild("DifficultyLabel")) label->Show(current != nullptr, 0);
}

void COptionWindow::OnShowWindow(VyEventArg*)
{
    CGameConfig* config = GetGameConfig();
    if (!config) return;
    const CVyWindowManager* windows = GetWindowManager();
    // A game counts as running when the window manager holds the game screen; this decides both
    // the difficulty row and the mode.
    const bool inGame = windows && windows->FindScreen(CZOLTWindowFactory::kGame);
    ShowDifficulty(inGame, config->GetDifficulty());
    m_mode = inGame ? "InGame" : "OutOfGame";
    const CVyApplication* application = GetApplication();
    const bool fullScreen = application && application->IsFullScreen();
    SelectInGroup(kDisplay, 2, kDisplay[fullScreen ? 0 : 1]);
    SelectInGroup(kShadow, 2, kShadow[ShadowsOn() ? 0 : 1]);
    SelectInGroup(kParticle, 2, kParticle[config->IsParticleEnabled() ? 0 : 1]);
    SelectInGroup(kFrag, 2, kFrag[config->IsFragEffectEnabled() ? 0 : 1]);
    SelectInGroup(kSnapShot, 2, kSnapShot[config->IsAutoSaveSnapShot() ? 0 : 1]);
    SelectInGroup(kDialogStyle, 2, kDialogStyle[config->GetDialogStyle() == 1 ? 0 : 1]);
    // Speed and voice are looked up by value rather than by a yes or no, so a stored value without
    // a button marks none.
    SelectInGroup(kSpeed, 4, NameOf(kSpeed, kSpeedValues, 4, config->GetDialogSpeed()));
    SelectInGroup(kVoice, 3, NameOf(kVoice, kVoiceValues, 3, config->GetVoiceStyle()));
}

void COptionWindow::OnClick(VyEventArg* arg)
{
    CGameConfig* config = GetGameConfig();
    if (!arg || !arg->window || !config) return;
    const std::string name = arg->window->GetName();
    // Gives the index of the clicked button within a group, or -1 when it belongs to another one.
    auto in = [&](const char* const* group, size_t count) {
        for (size_t i = 0; i < count; ++i)
            if (name == group[i]) return static_cast<int32_t>(i);
        return -1;
    };
    // Each branch below assigns i anew, so inside a branch it is the index within that group and
    // can serve directly as an index into the value table.
    int32_t i = -1;
    int32_t sound = 3006;
    if ((i = in(kDisplay, 2)) >= 0) {
        const bool fullScreen = i == 0;
        CVyApplication* application = GetApplication();
        // The configured size, as Alt+Enter passes it: in full screen the
        // render size is the desktop's, which must not become the window's.
        if (application && application->IsFullScreen() != fullScreen)
            application->SetDisplayMode(application->GetConfiguredWidth(), application->GetConfiguredHeight(),
                                        fullScreen);
        SelectInGroup(kDisplay, 2, kDisplay[i]);
        sound = 3007;
    } else if ((i = in(kShadow, 2)) >= 0) {
        SetShadows(i == 0);
        SelectInGroup(kShadow, 2, kShadow[i]);
    } else if ((i = in(kParticle, 2)) >= 0) {
        config->SetParticleEnabled(i == 0);
        SelectInGroup(kParticle, 2, kParticle[i]);
    } else if ((i = in(kFrag, 2)) >= 0) {
        config->SetFragEffectEnabled(i == 0);
        SelectInGroup(kFrag, 2, kFrag[i]);
    } else if ((i = in(kSnapShot, 2)) >= 0) {
        config->SetAutoSaveSnapShot(i == 0);
        SelectInGroup(kSnapShot, 2, kSnapShot[i]);
    } else if ((i = in(kDialogStyle, 2)) >= 0) {
        // The inverse of the mapping in OnShowWindow: BubbleBtn, index 0, stores 1.
        config->SetDialogStyle(i == 0 ? 1 : 0);
        SelectInGroup(kDialogStyle, 2, kDialogStyle[i]);
        sound = 3007;
    } else if ((i = in(kSpeed, 4)) >= 0) {
        config->SetDialogSpeed(kSpeedValues[i]);
        SelectInGroup(kSpeed, 4, kSpeed[i]);
        sound = 3007;
    } else if ((i = in(kVoice, 3)) >= 0) {
        config->SetVoiceStyle(kVoiceValues[i]);
        SelectInGroup(kVoice, 3, kVoice[i]);
        // A negative number skips the interface sound at the end, so a choice of voice is silent.
        sound = -1;
    } else {
        return;
    }
    LogLine("Options: %s", name.c_str());
    if (sound >= 0) PlayInterfaceSound(sound);
}

// Tests a point against a box whose corner and size come from two interface positions, relative to
// this window. The right and bottom edges are outside: a box at 10 with width 20 takes 10 to 29,
// so boxes side by side never share a pixel.
bool COptionWindow::Hit(int32_t positionId, int32_t sizeId, int32_t px, int32_t py) const
{
    const VyLib::IntPos at = UIPosition(positionId), size = UIPosition(sizeId);
    const int32_t x = m_absRect.left + at.x, y = m_absRect.top + at.y;
    return x <= px && px < x + size.x && y <= py && py < y + size.y;
}

// The four areas are tested one after another, independently of each other. Positions 750 and 752
// belong to music, 751 and 753 to sound; the boxes share size 755 and the bars size 754.
void COptionWindow::OnPress(VyMouseEventArg*)
{
    CGameConfig* config = GetGameConfig();
    if (!config) return;
    const int32_t px = m_mouseX, py = m_mouseY;
    if (Hit(750, 755, px, py)) {
        if (config->IsMusicOn()) config->MuteMusic();
        else config->UnmuteMusic();
        PlayInterfaceSound(3008);
    }
    if (Hit(751, 755, px, py)) {
        if (config->IsSoundOn()) {
            // The click sounds before muting here and after unmuting below, so that it is played
            // while sound is on in both cases.
            PlayInterfaceSound(3008);
            config->MuteSound();
        } else {
            config->UnmuteSound();
            PlayInterfaceSound(3008);
        }
    }
    const int32_t barWidth = UIPosition(754).x;
    if (Hit(753, 754, px, py)) {
        const int32_t percent = BarPercent(px, m_absRect.left + UIPosition(753).x, barWidth);
        // Setting a volume on a muted channel also turns it on, and this comes before the new
        // volume is set. The music bar does the same.
        if (!config->IsSoundOn()) config->UnmuteSound();
        config->SetSoundVolume(static_cast<float>(percent) / 100.0f);
        LogLine("Options: sound volume %d", percent);
        PlayInterfaceSound(3009);
    }
    if (Hit(752, 754, px, py)) {
        const int32_t percent = BarPercent(px, m_absRect.left + UIPosition(752).x, barWidth);
        if (!config->IsMusicOn()) config->UnmuteMusic();
        config->SetMusicVolume(static_cast<float>(percent) / 100.0f);
        LogLine("Options: music volume %d", percent);
        PlayInterfaceSound(3009);
    }
}

void COptionWindow::OnPaint(VyEventArg*)
{
    CGraphicsManager* graphics = GetGraphicsManager();
    const CGameConfig* config = GetGameConfig();
    if (!graphics || !config) return;
    const int32_t wx = m_absRect.left, wy = m_absRect.top;
    graphics->DrawImageByName("OptionBackBoard", wx, wy, 0xffffffff);
    // The mark means muted: it is drawn over the box only while the channel is off.
    if (!config->IsSoundOn()) {
        const VyLib::IntPos at = UIPosition(751);
        graphics->DrawImageByName("OptionSelected", wx + at.x, wy + at.y, 0xffffffff);
    }
    if (!config->IsMusicOn()) {
        const VyLib::IntPos at = UIPosition(750);
        graphics->DrawImageByName("OptionSelected", wx + at.x, wy + at.y, 0xffffffff);
    }
    const VyLib::IntPos size = UIPosition(754);
    // Draws one bar filled up to its volume. The full picture is cut by a clip that ends at the
    // knob: with a left edge of 100, a width of 200 and a volume of 0.5 the clip runs from 100 to
    // 200.
    auto bar = [&](int32_t positionId, float volume) {
        const VyLib::IntPos at = UIPosition(positionId);
        const int32_t bx = wx + at.x, by = wy + at.y;
        const int32_t knob = static_cast<int32_t>(static_cast<float>(bx) + static_cast<float>(size.x) * volume);
        const VyLib::IntRect clip(bx, by, knob, by + size.y);
        graphics->SetClipRect(&clip);
        graphics->DrawImageByName("VolumeBar", bx, by, 0xffffffff);
        // The clip must be lifted before the knob is drawn: the knob begins at the clip's right
        // edge and would be cut away, as would whatever is painted later.
        graphics->SetClipRect(nullptr);
        graphics->DrawImageByName("VolumeBtn", knob, by - 6, 0xffffffff);
    };
    bar(752, config->GetMusicVolume());
    bar(753, config->GetSoundVolume());
}
