/*
 * Shows the save slots, with the autosave fixed in the first row, and turns a click on a row into
 * a save slot, a question or a refusal. OnRelease works out the slot and, if a question is needed,
 * parks slot and purpose in m_pendingSlot and m_pendingSave until OnConfirm or OnCancel settles
 * them. Nothing is saved or loaded here: the chosen slot is handed to the save manager, and a load
 * goes on by activating the loading screen. OnUpdate keeps the hovered row and thumbnail that
 * OnPaint draws. Hover, click and paint all go through SlotOfRow with the current scroll, so they
 * agree on the slot.
 */
#include "game/flow/frontend/SaveLoadVyWindow.h"

#include "engine/files/LogSystem.h"
#include "engine/graphics/Display.h"
#include "engine/graphics/GraphicsManager.h"
#include "engine/text/SafeFormat.h"
#include "game/flow/app/ZOLTWindowFactory.h"
#include "game/flow/config/GameConfig.h"
#include "game/flow/frontend/TitleVyWindow.h"
#include "game/flow/records/SaveManager.h"
#include "game/flow/session/GameStateController.h"
#include "gui/MessageBoxSubWindow.h"
#include "gui/ScreenPlacement.h"
#include "gui/ScrollBarSubWindow.h"
#include "gui/VyWindowManager.h"

namespace {

constexpr uint32_t kWhite = 0xffffffff;
constexpr int32_t kSoundAutosaveRefused = 3002;
constexpr int32_t kSoundNotLoadable = 3003;
// The hero's role code: his name heads every slot.
constexpr int32_t kHeroRoleCode = 0;

// The box's text: a version the game cannot read is named in it.
std::string RefusalMessage(LoadRefusal refusal, const CSaveManager* saves)
{
    // Without a graphics manager there is no string table to ask, and the box gets an empty text.
    CGraphicsManager* graphics = GetGraphicsManager();
    const std::string text = graphics ? graphics->GetString(CSaveLoadVyWindow::RefusalText(refusal)) : std::string();
    if (refusal != LoadRefusal::UnknownVersion || !saves) return text;
    // The text for an unknown version serves as a pattern with this one argument; the texts of
    // other refusals are returned above without formatting. The result is bounded by the buffer.
    const FormatArg version = MakeFormatArg(saves->GetReadVersion());
    char out[512];
    FormatChecked(out, sizeof out, text.c_str(), &version, 1);
    return out;
}

} // namespace

// Builds the window and its three children, which the destructor deletes again. Sizes and places
// come from interface positions, and both boxes start hidden.
CSaveLoadVyWindow::CSaveLoadVyWindow(const std::string& mode) : m_mode(mode)
{
    m_name = "SaveLoadWindow";
    m_acceptFocus = false;
    const VyLib::IntPos size = UIPosition(183);
    SetRect(0, 0, size.x, size.y);
    const VyLib::IntPos gridAt = UIPosition(180), cell = UIPosition(184);
    // One column of kRows cells, placed relative to the window; RowAt and OnPaint add or remove
    // the window's corner themselves.
    m_slotGrid.Init(gridAt.x, gridAt.y, 1, kRows, cell.x, cell.y, true);

    m_confirmBox = new CMessageBoxSubWindow("", 2, "PublicMessageWindowBoard", false, true, "GamePublicOKBtn",
                                            "GamePublicCancelBtn");
    AddChild(m_confirmBox, false);
    const VyLib::IntPos boxAt = UIPosition(182), boxSize = UIPosition(181);
    m_confirmBox->SetRect(boxAt.x, boxAt.y, boxAt.x + boxSize.x, boxAt.y + boxSize.y);
    m_confirmBox->Show(false, kFadeTime);
    m_confirmBox->SetTextColor(0xffffffff);
    m_confirmBox->SetShadowOffset(2, 2);
    const VyLib::IntPos boardOffset = UIPosition(192);
    m_confirmBox->SetBoardOffset(boardOffset.x, boardOffset.y);
    // Only the confirm box has its answers handled here; the refusal box merely informs, so its OK
    // button gets no handler.
    AddEventHandler(m_confirmBox->okEvent, this, &CSaveLoadVyWindow::OnConfirm);
    AddEventHandler(m_confirmBox->cancelEvent, this, &CSaveLoadVyWindow::OnCancel);
    m_confirmBox->SetDisplayParam(kQuestionLayer);

    // Why a slot was not loaded: the same board, with an OK button only.
    m_refusalBox = new CMessageBoxSubWindow("", 1, "PublicMessageWindowBoard", false, true, "GamePublicOKBtn", "");
    AddChild(m_refusalBox, false);
    m_refusalBox->SetRect(boxAt.x, boxAt.y, boxAt.x + boxSize.x, boxAt.y + boxSize.y);
    m_refusalBox->Show(false, kFadeTime);
    m_refusalBox->SetTextColor(0xffffffff);
    m_refusalBox->SetShadowOffset(2, 2);
    m_refusalBox->SetBoardOffset(boardOffset.x, boardOffset.y);
    m_refusalBox->SetDisplayParam(kQuestionLayer);

    const std::string up[3] = {"ZOLTScrollUp", "ZOLTScrollUp", "ZOLTScrollUp"};
    const std::string down[3] = {"ZOLTScrollDown", "ZOLTScrollDown", "ZOLTScrollDown"};
    const std::string pad[3] = {"ZOLTScrollPad", "ZOLTScrollPad", "ZOLTScrollPad"};
    m_scrollBar = new CScrollBarSubWindow(up, down, pad, "ZOLTScrollBack", "Default");
    const VyLib::IntPos barTop = UIPosition(187), barBottom = UIPosition(188);
    m_scrollBar->SetRect(barTop.x, barTop.y, barBottom.x, barBottom.y);
    // The range counts scroll steps, not slots, because the first row never scrolls.
    m_scrollBar->SetRange(0, kLastScroll);
    AddChild(m_scrollBar, false);
    m_scrollBar->SetDisplayParam(6);

    AddEventHandler(paintEvent, this, &CSaveLoadVyWindow::OnPaint);
    AddEventHandler(showEvent, this, &CSaveLoadVyWindow::OnShowWindow);
    // Both mouse buttons end in OnRelease, which tells them apart by the event's button number.
    AddMouseEventHandler(lButtonReleaseEvent, this, &CSaveLoadVyWindow::OnRelease);
    AddMouseEventHandler(rButtonReleaseEvent, this, &CSaveLoadVyWindow::OnRelease);
}

CSaveLoadVyWindow::~CSaveLoadVyWindow()
{
    // The casts give the list one element type, which the braces need. Each child is detached
    // before it is deleted, so the window's child list is not left with a pointer to a freed
    // object.
    for (CVyWindow* child : {static_cast<CVyWindow*>(m_confirmBox), static_cast<CVyWindow*>(m_refusalBox),
                             static_cast<CVyWindow*>(m_scrollBar)}) {
        RemoveChild(child);
        delete child;
    }
}

// Overridden to do nothing: a change of screen size does not move or resize this window here.
void CSaveLoadVyWindow::OnScreenResize(int32_t, int32_t) {}

// Row 0 is the autosave, slot 0, at any scroll; the others move with the bar, so row 3 at scroll 5
// is slot 8. Row -1 would also give slot 0, so callers must turn away a miss before they ask.
int32_t CSaveLoadVyWindow::SlotOfRow(int32_t row, int32_t scroll) { return row <= 0 ? 0 : scroll + row; }

CSaveLoadVyWindow::SlotState CSaveLoadVyWindow::StateOfSlot(int32_t slot)
{
    CSaveManager* saves = GetSaveManager();
    // A missing save manager or a slot out of range reads as empty, so callers need not check
    // either first.
    if (!saves || slot < 0 || slot >= CSaveManager::kSlotCount) return kEmpty;
    switch (saves->GetSlotState(slot)) {
    case SaveSlotState::Damaged: return kDamaged;
    // A slot reported as saved still counts as empty when its header is, so kOccupied promises a
    // header that can be shown.
    case SaveSlotState::Saved: return saves->GetSlotHeader(slot).IsEmpty() ? kEmpty : kOccupied;
    default: return kEmpty;
    }
}

// The bar's position held within 0 to kLastScroll, so that the slots derived from it stay in the
// intended range even if the bar reports a place outside.
int32_t CSaveLoadVyWindow::Scroll() const
{
    const int32_t p = m_scrollBar->GetPosition();
    return p < 0 ? 0 : (p > kLastScroll ? kLastScroll : p);
}

// Takes screen coordinates and moves them into the window's own, in which the grid was set up. The
// result is -1 when no row is hit.
int32_t CSaveLoadVyWindow::RowAt(int32_t x, int32_t y) const
{
    return m_slotGrid.HitTest(x - m_absRect.left, y - m_absRect.top);
}

void CSaveLoadVyWindow::OnShowWindow(VyEventArg*)
{
    const CGameConfig* config = GetGameConfig();
    m_mode = config && config->GetGameWindow() ? "InGame" : "OutOfGame";
    // A window shown again starts without the hover or the open question of its last showing;
    // boxes still visible are hidden with no fade.
    m_hoverRow = -1;
    m_pendingSlot = -1;
    if (m_confirmBox->IsVisible()) m_confirmBox->Show(false, 0);
    if (m_refusalBox->IsVisible()) m_refusalBox->Show(false, 0);
    // The headers are read anew on each show; the slot states and the rows painted afterwards rest
    // on this reading.
    if (CSaveManager* saves = GetSaveManager()) saves->ReadSlotHeaders();
}

void CSaveLoadVyWindow::OnUpdate(uint32_t)
{
    // Set on every update, before the early returns, so that the wheel area follows the window
    // even while a box is open.
    m_scrollBar->SetWheelRect(m_absRect);
    // While a box is open, hover and thumbnail stand still, so the picture beside the question
    // does not change as the mouse moves to its buttons.
    if (m_confirmBox->IsVisible() || m_refusalBox->IsVisible()) return;
    m_hoverRow = RowAt(m_mouseX, m_mouseY);
    // Off the grid only the hover is dropped; the last thumbnail stays on display.
    if (m_hoverRow == -1) return;
    const int32_t slot = SlotOfRow(m_hoverRow, Scroll());
    CSaveManager* saves = GetSaveManager();
    if (!saves || StateOfSlot(slot) != kOccupied) {
        // Over a slot with nothing to show, the old picture is cleared so that it is not taken for
        // this slot's.
        m_thumbnail = ImageRecord();
        return;
    }
    m_thumbnail.surface = saves->LoadThumbnail(slot);
    m_thumbnail.source = VyLib::IntRect(0, 0, 100, 100);
}

// Ends the save side of the dialogue, reached directly for an empty slot or through OnConfirm for
// a used one. It records the slot and calls the menu's closing callback if one was set.
void CSaveLoadVyWindow::ChooseSaveSlot(int32_t slot)
{
    if (CSaveManager* saves = GetSaveManager()) saves->SetSaveSlot(slot);
    LogLine("Save/load: save into slot %d", slot);
    if (m_closeGameMenu) m_closeGameMenu();
    m_pendingSlot = -1;
}

void CSaveLoadVyWindow::OnRelease(VyMouseEventArg* arg)
{
    if (!arg) return;
    // The dismissing button is handled before the test for an open refusal box, so it closes the
    // window together with either box. The load slot is reset so that no earlier choice remains.
    if (arg->button == 1) {
        if (CSaveManager* saves = GetSaveManager()) saves->SetLoadSlot(-1);
        Show(false, kFadeTime);
        if (m_confirmBox->IsVisible()) m_confirmBox->Show(false, kFadeTime);
        if (m_refusalBox->IsVisible()) m_refusalBox->Show(false, kFadeTime);
        return;
    }
    if (arg->button != 0 || m_refusalBox->IsVisible()) return;
    const int32_t row = RowAt(arg->x, arg->y);
    m_hoverRow = row;
    if (row == -1) return;
    const int32_t slot = SlotOfRow(row, Scroll());
    const SlotState state = StateOfSlot(slot);
    CGraphicsManager* graphics = GetGraphicsManager();
    // Parks the slot and whether it is for saving, then opens the confirm box; OnConfirm works
    // from these two alone and not from the row under the mouse.
    auto ask = [&](int32_t question) {
        // The answer does what was asked, whatever the mode is by then.
        m_pendingSlot = slot;
        m_pendingSave = m_saveMode != 0;
        ShowQuestion(m_confirmBox, graphics ? graphics->GetString(question) : std::string());
    };
    if (m_saveMode) {
        // The autosave slot cannot be chosen for saving, whatever its state. An empty slot needs
        // no question, since nothing would be lost.
        if (slot == 0) PlayInterfaceSound(kSoundAutosaveRefused);
        else if (state == kEmpty) ChooseSaveSlot(slot);
        else ask(kSaveQuestion);   // a damaged slot may be written over, as an occupied one
        return;
    }
    if (state == kOccupied) {
        ask(kLoadQuestion);
        return;
    }
    // An empty slot has nothing to load, and a damaged one nothing whole.
    m_pendingSlot = -1;
    PlayInterfaceSound(kSoundNotLoadable);
}

void CSaveLoadVyWindow::OnConfirm(VyEventArg*)
{
    CSaveManager* saves = GetSaveManager();
    const CGameConfig* config = GetGameConfig();
    // The parked purpose decides between the two paths, not m_saveMode, which may have changed
    // since the question.
    if (!m_pendingSave) {
        // A slot the game cannot be rebuilt from (damaged meanwhile, or
        // holding what the game does not know) is not loaded: the player
        // stays here and reads why.
        const LoadRefusal refusal = saves ? saves->CheckLoad(m_pendingSlot) : LoadRefusal::Unreadable;
        // With no save manager the refusal is Unreadable, so that case is also explained to the
        // player and never reaches the loading screen.
        if (refusal != LoadRefusal::None) {
            LogLine("Save/load: slot %d is not loaded (refusal %d)", m_pendingSlot, static_cast<int>(refusal));
            if (saves) saves->SetLoadSlot(-1);
            PlayInterfaceSound(kSoundNotLoadable);
            ShowQuestion(m_refusalBox, RefusalMessage(refusal, saves));
        } else {
            // The slot is recorded before the loading screen is made active, so it is already in
            // place when that screen starts.
            if (saves) saves->SetLoadSlot(m_pendingSlot);
            LogLine("Save/load: load slot %d", m_pendingSlot);
            Show(false, 0);
            if (CGameStateController* controller = GetGameStateController()) controller->SetClockPaused(false);
            if (CVyWindowManager* windows = GetWindowManager())
                windows->SetActiveScreen(CZOLTWindowFactory::kLoading);
        }
    } else if (config && config->GetGameWindow() && m_pendingSlot > 0) {
        // The game window is looked up again at the time of the answer: if the game is gone, or
        // the slot is the autosave or none, the confirmation does nothing.
        ChooseSaveSlot(m_pendingSlot);
    }
    // Cleared on every path, refused or not, so one answer cannot be used twice.
    m_pendingSlot = -1;
}

void CSaveLoadVyWindow::ShowQuestion(CMessageBoxSubWindow* box, const std::string& text)
{
    // Drawn over the host's windows, whatever draw layer the host gave this
    // window's subtree.
    box->SetDisplayParam(kQuestionLayer);
    box->ShowMessage(text);
}

void CSaveLoadVyWindow::OnCancel(VyEventArg*)
{
    if (CSaveManager* saves = GetSaveManager()) saves->SetLoadSlot(-1);
    m_pendingSlot = -1;
}

// Paints one row at its cell's corner, given in screen coordinates. It uses the graphics and save
// managers unchecked; OnPaint returns early if either is missing.
void CSaveLoadVyWindow::PaintRow(int32_t row, int32_t x, int32_t y)
{
    CGraphicsManager* graphics = GetGraphicsManager();
    const int32_t slot = SlotOfRow(row, Scroll());
    const uint32_t colour = row == m_hoverRow ? CGraphicsManager::kStyleColour : kWhite;
    // Numbered slots show their number as text, while the autosave has a picture in its place.
    if (slot != 0) {
        graphics->DrawStyledTextColored(colour, 202, x, y, slot);
    } else {
        const VyLib::IntPos at = UIPosition(186);
        graphics->DrawImageByName("SaveLoadAutoSlot", x + at.x, y + at.y, kWhite);
    }
    const SlotState state = StateOfSlot(slot);
    if (state != kOccupied) {
        // A damaged slot shows its mark and its text in the name's column.
        if (state == kDamaged) {
            const VyLib::IntPos at = UIPosition(193);
            graphics->DrawImageByName("SaveLoadDamagedMark", x + at.x, y + at.y, kWhite);
        }
        const int32_t text = state == kDamaged ? kDamagedText : kEmptyText;
        // Fills the five text columns of a row without a game. Only column 203, the name, carries
        // the damaged text; the rest get the empty text in either case.
        for (int32_t style : {203, 208, 204, 205, 206})
            graphics->DrawStringStyledColored(colour, style == 203 ? text : kEmptyText, style, x, y);
        return;
    }
    // An occupied state already implies a save manager and a slot within range, so neither is
    // tested again.
    const SaveSlotHeader& header = GetSaveManager()->GetSlotHeader(slot);
    CGameConfig* config = GetGameConfig();
    const RoleParam* hero = config ? config->GetRoleParam(kHeroRoleCode) : nullptr;
    graphics->DrawStyledTextColored(colour, 203, x, y, hero ? hero->name.c_str() : "");
    // Game levels outside -1 to 2 come only from a foreign file: no text.
    const bool knownLevel = header.gameLevel >= -1 && header.gameLevel <= 2;
    // Level 0 uses kFirstDifficultyText itself and level -1 the string number just before it, so
    // the four texts must lie in a row from there to level 2.
    graphics->DrawStyledTextColored(colour, 208, x, y,
                                    knownLevel ? graphics->GetString(kFirstDifficultyText + header.gameLevel).c_str()
                                               : "");
    graphics->DrawStyledTextColored(colour, 204, x, y, header.heroLevel);
    // A map the map list does not hold shows no name.
    const MapInfo* map = config ? config->GetMapInfo(header.mapId) : nullptr;
    graphics->DrawStyledTextColored(colour, 205, x, y, map ? map->displayName.c_str() : "");
    const int32_t seconds = header.playSeconds;
    // Splits the play time into hours, minutes and seconds: 7384 seconds give 2, 3 and 4.
    graphics->DrawStyledTextColored(colour, 206, x, y, seconds / 3600, seconds / 60 % 60, seconds % 60);
}

void CSaveLoadVyWindow::OnPaint(VyEventArg*)
{
    CGraphicsManager* graphics = GetGraphicsManager();
    if (!graphics || !GetSaveManager()) return;
    // The order below is the stacking order: board, autosave frame, hover bar, then the rows, so
    // that the bar lies behind the text it highlights.
    graphics->SetDrawLayer(3);
    const int32_t wx = m_absRect.left, wy = m_absRect.top;
    graphics->DrawImageByName("SystemWindowBack", wx, wy, kWhite);
    const VyLib::IntPos frame = UIPosition(185);
    // The autosave frame hangs on the first cell and so stays put while the other rows scroll.
    const VyLib::IntPos first = m_slotGrid.GetCellPos(0);
    graphics->DrawImageByName("SaveLoadWindowAutoFrame", wx + frame.x + first.x, wy + frame.y + first.y, kWhite);
    if (m_hoverRow != -1) {
        const VyLib::IntPos cell = m_slotGrid.GetCellPos(m_hoverRow);
        graphics->DrawImageByName("SaveLoadWindowSelBar", wx + frame.x + cell.x, wy + frame.y + cell.y, kWhite);
    }
    for (int32_t row = 0; row < kRows; ++row) {
        const VyLib::IntPos cell = m_slotGrid.GetCellPos(row);
        PaintRow(row, wx + cell.x, wy + cell.y);
    }
    const VyLib::IntPos picture = UIPosition(189);
    const int32_t sx = wx + picture.x, sy = wy + picture.y;
    // The thumbnail is stretched into its place inside the picture area and the frame drawn after
    // it, so the frame covers its edges; with no thumbnail the frame stands empty.
    if (m_thumbnail.surface) {
        const VyLib::IntPos at = UIPosition(190), size = UIPosition(191);
        graphics->DrawImageStretched(&m_thumbnail,
                                     VyLib::IntRect(sx + at.x, sy + at.y, sx + at.x + size.x, sy + at.y + size.y),
                                     kWhite);
    }
    graphics->DrawImageByName("SaveWindowScreenShotFrame", sx, sy, kWhite);
    // Leaves the draw layer at 4, above this window's own painting, for what is drawn next.
    graphics->SetDrawLayer(4);
}
