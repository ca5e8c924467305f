/*
 * Ends a game on screen: the running game stays visible under a fade to black, then a picture and,
 * for a finished game, a table of statistics take its place. SetMode stamps m_startTime, and
 * everything else is timed from that stamp; while it is 0, no black is drawn and releases do
 * nothing. OnUpdate recomputes m_inGameView each frame, and both OnPaint and Leave read it, so
 * what is drawn and what a release does change together. SetMode has to come after the show event,
 * because OnShow loads the picture of a lost game.
 */
#include "game/flow/frontend/GameOverVyWindow.h"

#include <string>

#include "engine/files/ConfigFile.h"
#include "engine/files/LogSystem.h"
#include "engine/graphics/GraphicsManager.h"
#include "engine/graphics/SpriteAnim.h"
#include "engine/text/SafeFormat.h"
#include "game/flow/session/GameArea.h"
#include "game/flow/config/GameConfig.h"
#include "game/flow/session/services/CombatServices.h"
#include "game/flow/session/services/EffectServices.h"
#include "game/flow/session/services/GameLife.h"
#include "game/flow/session/services/GameServices.h"
#include "game/flow/session/services/HeroServices.h"
#include "game/flow/session/services/MapServices.h"
#include "game/flow/session/services/PlayServices.h"
#include "game/flow/session/services/RoleServices.h"
#include "game/flow/session/services/SaveServices.h"
#include "game/flow/session/services/ScreenServices.h"
#include "game/flow/session/services/StoryServices.h"
#include "game/flow/session/GameWindow.h"
#include "game/flow/frontend/TitleVyWindow.h"
#include "game/flow/app/ZOLTWindowFactory.h"
#include "gui/ScreenPlacement.h"
#include "game/windows/IconMessageBoxSubWindow.h"
#include "gui/VyWindowManager.h"

namespace {

// Keys into the game configuration's resource file, where LoadPicture looks up the actual file
// names.
constexpr const char* kGameOverImageKey = "GameOverImageFile";
constexpr const char* kGameScoreImageKey = "GameScoreImageFile";
// The highest value reference that names a story flag.
constexpr int32_t kLastFlagReference = 1000;
// What a rate whose count is 0 reads.
constexpr const char* kNoRate = "-";

// A value reference that names a story flag (the others are constants).
bool NamesFlag(int32_t reference) { return reference >= 0 && reference <= kLastFlagReference; }

// Looked up at each use and not kept, because Leave queues that screen for destruction.
CVyWindow* GameScreen()
{
    const CVyWindowManager* windows = GetWindowManager();
    return windows ? windows->FindScreen(CZOLTWindowFactory::kGame) : nullptr;
}

// The game window's icon message box while it is shown, or null.
CIconMessageBoxSubWindow* ShownIconMessageBox()
{
    // A dynamic_cast of a null pointer gives null, so a missing game screen simply means no
    // message box.
    const auto* game = dynamic_cast<const CGameWindow*>(GameScreen());
    CIconMessageBoxSubWindow* box = game ? game->GetIconMessageBox() : nullptr;
    return box && box->IsVisible() ? box : nullptr;
}

// Wrapped to 32 bits as the statistics' texts show them; computed wide so
// that no sum, product or quotient overflows.
int32_t Wrap(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value)); }

// A format of the string table with the arguments, bounded and checked.
template <class... A>
std::string Format(const std::string& format, const A&... args)
{
    // The extra empty argument keeps the array from having size zero when there are no arguments;
    // the count passed on leaves it out.
    const FormatArg packed[] = {MakeFormatArg(args)..., FormatArg()};
    char text[CGraphicsManager::kStyledTextSize];
    FormatChecked(text, sizeof text, format.c_str(), packed, sizeof...(A));
    return text;
}

} // namespace

// Each row is valueRef, kind, style, extra, and its place in the table is its grid cell. {200,
// 1038, 368, 1052} draws flag 200 in style 368 with string 1052; {201, 1041, 370, -1} draws flag
// 201 as hours, minutes and seconds and does not use extra.
const CGameOverVyWindow::Statistic CGameOverVyWindow::kFirstBlock[kFirstBlockCells] = {
    {200, 1038, 368, 1052}, {201, 1041, 370, -1}, {202, 1038, 369, 1050},
    {203, 1038, 364, 1050}, {204, 1038, 366, 1053},
};

// Here extra depends on the kind: a string id for 1038, a second flag for 1039 and 1040. {219,
// 1040, 371, 220} shows flag 219 as a percentage of flag 220.
const CGameOverVyWindow::Statistic CGameOverVyWindow::kSecondBlock[kSecondBlockCells] = {
    {120, 1038, 371, 1051}, {121, 1038, 371, 1051}, {123, 1038, 371, 1051}, {214, 1038, 372, 1051},
    {122, 1038, 372, 1051}, {210, 1038, 371, 1051}, {211, 1038, 372, 1051}, {126, 1039, 371, 216},
    {213, 1038, 372, 1051}, {212, 1038, 372, 1051}, {225, 1039, 371, 226},  {215, 1038, 371, 1051},
    {219, 1040, 371, 220},  {221, 1040, 371, 222},  {223, 1040, 371, 224},  {217, 1040, 371, 218},
};

CGameOverVyWindow::CGameOverVyWindow(const CGameServices& services)
    : m_services(services)
{
    m_name = "GameOverScreen";
    SetAcceptFocus(true);
    m_scaleToViewPort = true;
    SetRect(0, 0, FrontEndScreenWidth(), FrontEndScreenHeight());
    // The positions belong to a 1024 x 768 layout that is centred in the render area: at 1280 x
    // 800 the offsets are 128 and 16.
    const int32_t ox = (FrontEndRenderWidth() - 1024) / 2, oy = (FrontEndRenderHeight() - 768) / 2;
    const VyLib::IntPos list = UIPosition(900), listCell = UIPosition(901);
    const VyLib::IntPos table = UIPosition(902), tableCell = UIPosition(903);
    // 1 x 5 and 2 x 8 cells match kFirstBlockCells and kSecondBlockCells; a longer table needs a
    // larger grid as well.
    m_listGrid.Init(list.x + ox, list.y + oy, 1, 5, listCell.x, listCell.y, false);
    m_tableGrid.Init(table.x + ox, table.y + oy, 2, 8, tableCell.x, tableCell.y, false);
    AddEventHandler(paintEvent, this, &CGameOverVyWindow::OnPaint);
    AddMouseEventHandler(lButtonReleaseEvent, this, &CGameOverVyWindow::OnMouseLeave);
    AddKeyEventHandler(keyReleaseEvent, this, &CGameOverVyWindow::OnKeyLeave);
    AddEventHandler(showEvent, this, &CGameOverVyWindow::OnShow);
    AddEventHandler(hideEvent, this, &CGameOverVyWindow::OnHide);
}

// Does nothing if OnHide has already released the picture.
CGameOverVyWindow::~CGameOverVyWindow() { ReleasePicture(); }

// The old picture goes first, so if the configuration, the graphics or the key is missing,
// m_picture stays empty and OnPaint leaves the picture out.
void CGameOverVyWindow::LoadPicture(const char* key)
{
    ReleasePicture();
    const CGameConfig* config = GetGameConfig();
    CGraphicsManager* graphics = GetGraphicsManager();
    std::string file;
    if (config && graphics && config->GetResourceFile().GetStringTo(key, file))
        m_picture = graphics->CreateSprite(file, false, 0);
}

void CGameOverVyWindow::ReleasePicture()
{
    if (!m_picture) return;
    // The graphics manager is told while the sprite pointer is still set; the window's own
    // reference is dropped after that.
    if (CGraphicsManager* graphics = GetGraphicsManager()) graphics->RemoveSprite(m_picture);
    m_picture.reset();
}

void CGameOverVyWindow::OnShow(VyEventArg*)
{
    LoadPicture(kGameOverImageKey);
    m_inGameView = true;
}

void CGameOverVyWindow::OnHide(VyEventArg*) { ReleasePicture(); }

// Every mode but kLost gets the score picture, though OnPaint draws the statistics only from mode
// 1 up. The start time must be on the same clock as OnUpdate's time and the graphics' real time,
// since it is compared with both.
void CGameOverVyWindow::SetMode(int32_t mode)
{
    m_mode = mode;
    m_startTime = CurrentRealTime();
    LogLine("Game over: mode %d", mode);
    if (mode == kLost) {
        if (CGameConfig* config = GetGameConfig()) config->ChangeMusic(kLostMusic, 500, 500);
    } else {
        LoadPicture(kGameScoreImageKey);
    }
}

bool CGameOverVyWindow::IsBusy() const
{
    return !m_services.story->IsDialogOver() || ShownIconMessageBox();
}

void CGameOverVyWindow::OnUpdate(uint32_t time)
{
    CVyWindow::OnUpdate(time);
    // With the mode set at 5000 the game stays in view up to and including 6800, and longer while
    // something holds it. As this is worked out afresh each frame, a dialog that starts later
    // brings the game back into view. Halted play counts only for a finished game.
    m_inGameView = time <= m_startTime + kInGameViewTime || IsBusy() || (m_mode > 0 && m_services.play->IsHalted());
    // This window is the active screen, so the game behind it moves on only if the frame time is
    // passed to it here.
    if (m_inGameView && m_startTime != 0)
        if (CVyWindow* game = GameScreen()) game->Update(time);
}

void CGameOverVyWindow::OnPaint(VyEventArg*)
{
    CGraphicsManager* graphics = GetGraphicsManager();
    if (!graphics) return;
    const uint32_t now = graphics->GetRealTime();
    if (m_inGameView)
        if (CVyWindow* game = GameScreen()) game->Render();
    // With the mode set at 5000 the black starts at 6000 and is full at 6800, just as the minimum
    // view time ends. Keep kFadeDelay + kFadeTime no larger than kInGameViewTime, or the picture
    // appears over a half-faded screen.
    if (m_startTime == 0 || now < m_startTime + kFadeDelay) return;
    graphics->SetDrawLayer(6);
    graphics->DrawImageByNameStretched("BlackBoard", GetAbsRect(),
                                       FadeColorByDistance(now, m_startTime + kFadeDelay, kFadeTime));
    if (m_inGameView) {
        // The dialog board and the icon message box over the black.
        if (!m_services.story->IsDialogOver()) m_services.story->DrawDialogBoard();
        if (CIconMessageBoxSubWindow* box = ShownIconMessageBox()) box->Render();
        return;
    }
    if (const SpriteFrame* frame = m_picture ? m_picture->GetCurrent() : nullptr) {
        const int32_t x = (FrontEndRenderWidth() - frame->source.Width()) / 2;
        const int32_t y = (FrontEndRenderHeight() - frame->source.Height()) / 2;
        graphics->DrawSprite(m_picture.get(), x, y, 1.0f, 1.0f, 0xffffffff);
    }
    if (m_mode < 1) return;
    for (int32_t cell = 0; cell < kFirstBlockCells; ++cell) DrawStatistic(cell, true);
    for (int32_t cell = 0; cell < kSecondBlockCells; ++cell) DrawStatistic(cell, false);
}

int32_t CGameOverVyWindow::Value(int32_t reference) const
{
    if (NamesFlag(reference)) return m_services.story->GetEventFlagValue(reference);
    // Equal to -1 - reference, so -1 stands for 0. A string id such as 1052 gives -1053 here,
    // which kind 1038 never draws.
    return ~reference;
}

// The kind selects the branch and, in most branches, is also the id of the string that is drawn or
// used as the format. 1037 and 1038 take their string id from elsewhere.
void CGameOverVyWindow::DrawStatistic(int32_t cell, bool firstBlock)
{
    const int32_t cells = firstBlock ? kFirstBlockCells : kSecondBlockCells;
    CGraphicsManager* graphics = GetGraphicsManager();
    if (!graphics || cell < 0 || cell >= cells) return;
    const Statistic& s = firstBlock ? kFirstBlock[cell] : kSecondBlock[cell];
    const VyLib::IntPos at = (firstBlock ? m_listGrid : m_tableGrid).GetCellPos(cell);
    const int64_t a = Value(s.valueRef), b = Value(s.extra);
    // A zero divisor becomes 1, so the quotient reads a and the remainder 0.
    const int64_t divisor = b != 0 ? b : 1;
    // With 100 in place of a zero divisor, a * 100 / 100 shows a itself: 7 over 0 reads 7.
    const int64_t percentDivisor = b != 0 ? b : 100;
    // 3725 seconds give 1 hour, 62 % 60 = 2 minutes and 5 seconds.
    const int32_t hours = Wrap(a / 3600), minutes = Wrap(a / 60 % 60), seconds = Wrap(a % 60);
    const int32_t k = s.kind;
    if (k >= 1000 && k <= 1007) {
        graphics->DrawStringStyled(k, s.style, at.x, at.y, Wrap(a));
    } else if (k == 1008 || k == 1009) {
        graphics->DrawStringStyled(k, s.style, at.x, at.y, hours, minutes, seconds);
    } else if (k == 1010 || k == 1011) {
        graphics->DrawStringStyled(k, s.style, at.x, at.y);
    } else if (k == 1020) {
        graphics->DrawStringStyled(k, s.style, at.x, at.y, Wrap(a), Wrap(b));
    } else if (k == 1030 || k == 1031 || k == 1032) {
        // 100000 * 100000 is computed in full as 10000000000 and only then wrapped, to 1410065408.
        const int64_t r = k == 1030 ? a + b : k == 1031 ? a - b : a * b;
        graphics->DrawStringStyled(k, s.style, at.x, at.y, Wrap(r));
    } else if (k == 1033) {
        graphics->DrawStringStyled(k, s.style, at.x, at.y, Wrap(a / divisor));
    } else if (k == 1034) {
        graphics->DrawStringStyled(k, s.style, at.x, at.y, Wrap(a % divisor));
    } else if (k == 1035) {
        graphics->DrawStringStyled(k, s.style, at.x, at.y, static_cast<double>(a) / static_cast<double>(divisor));
    } else if (k == 1036) {
        graphics->DrawStringStyled(k, s.style, at.x, at.y,
                                   static_cast<double>(a) * 100.0 / static_cast<double>(percentDivisor));
    } else if (k == 1037) {
        // The value picks the string: 2 with an extra of 500 draws string 502. The raw extra is
        // added, not the value it would refer to.
        graphics->DrawStringStyled(Wrap(a + s.extra), s.style, at.x, at.y);
    } else if (k == 1038) {
        // Here extra is a string id and its text is handed over with the number.
        graphics->DrawNumberStyled(s.style, Wrap(a), graphics->GetString(s.extra), at.x, at.y);
    } else if (k == 1039) {
        graphics->DrawImageTextStyled(s.style, Format(graphics->GetString(k), Wrap(a), Wrap(b)), at.x, at.y);
    } else if (k == 1040 && b == 0 && NamesFlag(s.extra)) {
        // A rate of a count still at 0 (no swing, no blow taken, no hit):
        // there is no rate to show, neither 0 % nor 100 %.
        graphics->DrawImageTextStyled(s.style, kNoRate, at.x, at.y);
    } else if (k == 1040) {
        // 30 of 40 gives 75. A zero that comes from a constant, not a flag, also lands here and
        // uses the divisor 100.
        const double percent = static_cast<double>(a) * 100.0 / static_cast<double>(percentDivisor);
        graphics->DrawImageTextStyled(s.style, Format(graphics->GetString(k), percent), at.x, at.y);
    } else if (k == 1041) {
        graphics->DrawImageTextStyled(s.style, Format(graphics->GetString(k), hours, minutes, seconds), at.x, at.y);
    } else if (s.valueRef == -1) {
        // For the remaining kinds a valueRef of -1 means a plain string without an argument.
        graphics->DrawStringStyled(k, s.style, at.x, at.y);
    } else {
        graphics->DrawStringStyled(k, s.style, at.x, at.y, Wrap(a));
    }
}

void CGameOverVyWindow::Leave()
{
    // Until SetMode has run there is no result to leave, so the release is ignored.
    if (m_startTime == 0) return;
    const CGameServices& m = m_services;
    // While the game is in view a release only moves the dialog on and closes the box, which are
    // what IsBusy waits for.
    if (m_inGameView) {
        if (!m.story->IsDialogOver()) m.story->AdvanceDialog();
        if (CIconMessageBoxSubWindow* box = ShownIconMessageBox()) box->FireClose();
        return;
    }
    LogLine("Game over: back to the title");
    // The clean-up script runs before the game screen is queued for destruction.
    m.story->CallScript(CGameArea::kGlobalSlot, "ExitGameClearUp");
    m.story->HideDialogBoard();
    if (CVyWindowManager* windows = GetWindowManager()) {
        // The title becomes active first, so neither screen queued below is still the active one.
        windows->SetActiveScreen(CZOLTWindowFactory::kTitle);
        windows->QueueScreenDestroy(CZOLTWindowFactory::kGame);
        // Queued, not destroyed at once: this method is still running in the window, and m refers
        // to a member of it that is used once more below.
        windows->QueueScreenDestroy(kScreenId);
    }
    m.screen->SetTitleState(CTitleVyWindow::kMenu);
}
