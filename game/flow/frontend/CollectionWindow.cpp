/*
 * Shows the monsters and name titles the player has recorded, on one tab each, and lets the player
 * choose the title in use. Button clicks change the tab and page fields, which the paint handlers
 * and the mouse handler then read; drawing and hit testing share the same row and cell rectangles.
 * Lists and texts come from the collection records, while the chosen title is kept in the game
 * configuration. Selecting a monster builds a turning model, which lasts until another selection,
 * a tab change or hiding the window.
 */
#include "game/flow/frontend/CollectionWindow.h"

#include "engine/files/ConfigFile.h"
#include "engine/files/LogSystem.h"
#include "engine/graphics/Character.h"
#include "engine/graphics/GraphicsManager.h"
#include "engine/graphics/SpriteAnim.h"
#include "engine/math/IntGeometry.h"
#include "game/flow/config/GameConfig.h"
#include "game/flow/frontend/TitleVyWindow.h"
#include "game/flow/records/CollectionData.h"
#include "gui/ButtonSubWindow.h"
#include "gui/ImageFrame.h"
#include "gui/RichTextBoard.h"
#include "gui/ScreenPlacement.h"

namespace {

constexpr uint32_t kHoverColour = 0xff91ffb0;
// The text style's own colour.
constexpr uint32_t kStyleColour = 0xdeadc0de;
// Text style numbers for DrawStyledTextColored, one for the monster rows and one for the title
// cells.
constexpr int32_t kMonsterStyle = 340;
constexpr int32_t kTitleStyle = 341;
// Escape as a keyboard scan code, not the character code 27.
constexpr uint8_t kEscapeKey = 1;

// May be null, so the handlers test the result before they use it; SelectMonster relies on its
// caller having done so.
const CCollectionData* Records() { return GetCollectionData(); }

// Counts each listed monster, recorded or not, because unrecorded ones also take up a row on the
// page.
size_t MonsterRows()
{
    const CCollectionData* records = Records();
    return records ? records->GetMonsterIds().size() : 0;
}

// The button belongs to the caller; this window deletes its buttons in the destructor.
CButtonSubWindow* MakeButton(const char* name, const char* normal, const char* hover, const char* down,
                             int32_t position)
{
    const VyLib::IntPos at = UIPosition(position);
    return new CButtonSubWindow(name, normal, hover, down, at.x, at.y, true, "Default");
}

bool PointerIn(const VyLib::IntPos& p, const VyLib::IntRect& r)
{
    return PointInBounds(p.x, p.y, r.left, r.top, r.right, r.bottom);
}

} // namespace

CCollectionWindow::CCollectionWindow()
{
    SetAcceptFocus(true);
    SetDisplayParam(6);
    m_monsterButton = MakeButton("MonsterPicBtn", "MonsterPicBtn", "MonsterPicBtnHover", "MonsterPicBtnDown", 620);
    m_titleButton = MakeButton("NameTitleBtn", "NameTitleBtn", "NameTitleBtnHover", "NameTitleBtnDown", 621);
    m_exitButton = MakeButton("CollectionExit", "CollectionCloseBtn", "CollectionCloseBtnHover",
                              "CollectionCloseBtnDown", 636);
    m_leftArrow = MakeButton("CollectionLeftArrow", "CollectionLeftArrow", "CollectionLeftArrow",
                             "CollectionLeftArrow", 628);
    m_rightArrow = MakeButton("CollectionRightArrow", "CollectionRightArrow", "CollectionRightArrow",
                              "CollectionRightArrow", 627);
    m_upArrow = MakeButton("CollectionUpArrow", "CollectionUpArrow", "CollectionUpArrowHover", "CollectionUpArrow",
                           629);
    m_downArrow = MakeButton("CollectionDownArrow", "CollectionDownArrow", "CollectionDownArrowHover",
                             "CollectionDownArrow", 630);
    // The buttons share one click handler, which tells them apart by comparing the event's window
    // with these pointers. A new button has to be added to this list and to the ones in the
    // destructor and GetButton.
    for (CButtonSubWindow* button :
         {m_monsterButton, m_titleButton, m_exitButton, m_leftArrow, m_rightArrow, m_upArrow, m_downArrow}) {
        AddChild(button, false);
        AddEventHandler(button->buttonClickEvent, this, &CCollectionWindow::OnButtonClick);
    }
    // The sideways arrows turn the title pages only, so they start hidden; ShowArrows deals with
    // just the up and down pair.
    m_rightArrow->Show(false, kFadeTime);
    m_leftArrow->Show(false, kFadeTime);
    ShowArrows();

    AddEventHandler(showEvent, this, &CCollectionWindow::OnShow);
    AddEventHandler(hideEvent, this, &CCollectionWindow::OnHide);
    AddEventHandler(paintEvent, this, &CCollectionWindow::OnPaint);
    AddEventHandler(afterSubWndPaintEvent, this, &CCollectionWindow::OnAfterSubWndPaint);
    AddMouseEventHandler(lButtonReleaseEvent, this, &CCollectionWindow::OnLeftRelease);
    AddMouseEventHandler(rButtonReleaseEvent, this, &CCollectionWindow::OnRightRelease);
    AddKeyEventHandler(keyReleaseEvent, this, &CCollectionWindow::OnKeyRelease);
    SetRect(0, 0, 1024, 768);

    m_hoverFrame = new CImageFrame("GameDialogSelectionBoard", 1);
    m_titleText = new CRichTextBoard();
    m_titleText->SetShadow(true);
    m_titleText->SetTextColor(0xffffffff);
    m_titleText->SetFonts("BaseTextType", "BaseTextType");
    m_monsterText = new CRichTextBoard();
    m_monsterText->SetShadow(true);
    m_monsterText->SetTextColor(0xffffffb0);
    m_monsterText->SetFonts("BaseTextType", "BaseTextType");
    // These are the corners without the window's offset; SelectMonster sets the rectangle again,
    // shifted to where the window then stands.
    const VyLib::IntPos a = UIPosition(633), b = UIPosition(634);
    m_monsterText->SetRect(VyLib::IntRect(a.x, a.y, b.x, b.y));
    m_usingFrame = new CImageFrame("NameTitleUsing", 5);
}

CCollectionWindow::~CCollectionWindow()
{
    for (CButtonSubWindow* button :
         {m_monsterButton, m_titleButton, m_exitButton, m_leftArrow, m_rightArrow, m_upArrow, m_downArrow}) {
        // Taken out of the child list before it is deleted, so the base class, destroyed after
        // this body, is not left holding a dead pointer.
        RemoveChild(button);
        delete button;
    }
    delete m_titleText;
    delete m_monsterText;
    delete m_hoverFrame;
    delete m_usingFrame;
    ReleasePreview();
    // Still set only if the window is destroyed without having been hidden, as OnHide removes the
    // sprite and clears the pointer.
    if (m_background)
        if (CGraphicsManager* graphics = GetGraphicsManager()) graphics->RemoveSprite(m_background);
}

// Rounds up so that a partly filled last page counts. If a page held 10 rows, 21 rows would give
// (21 + 9) / 10 = 3 pages, and no rows give 0.
int32_t CCollectionWindow::MonsterPageCount(size_t rows)
{
    return static_cast<int32_t>((rows + kMonstersPerPage - 1) / kMonstersPerPage);
}

int32_t CCollectionWindow::GetMonsterPageCount() const { return MonsterPageCount(MonsterRows()); }

CButtonSubWindow* CCollectionWindow::GetButton(const std::string& name) const
{
    for (CButtonSubWindow* button :
         {m_monsterButton, m_titleButton, m_exitButton, m_leftArrow, m_rightArrow, m_upArrow, m_downArrow})
        if (button->GetName() == name) return button;
    return nullptr;
}

// Has to follow each change of m_tab or m_monsterPage, since it works from both. With three pages,
// page 0 shows only the down arrow, page 1 both and page 2 only the up arrow. On the title tab, or
// with no records, both are hidden.
void CCollectionWindow::ShowArrows()
{
    const bool monsters = m_tab == kMonsterTab;
    m_upArrow->Show(monsters && m_monsterPage > 0, kFadeTime);
    m_downArrow->Show(monsters && m_monsterPage + 1 < GetMonsterPageCount(), kFadeTime);
}

void CCollectionWindow::Play(int32_t sound) { PlayInterfaceSound(sound); }

// The index counts through the whole list, not the page: the first index of the current page lands
// at the top of the column, and one from another page falls above or below it. Only y of position
// 632 is used, as the row height. The row reaches 40 pixels to either side of the column's x.
VyLib::IntRect CCollectionWindow::MonsterRow(int32_t index) const
{
    const VyLib::IntPos column = UIPosition(631);
    const int32_t h = UIPosition(632).y;
    const int32_t x = column.x + m_absRect.left;
    const int32_t y = column.y + m_absRect.top + (index - kMonstersPerPage * m_monsterPage) * h;
    return VyLib::IntRect(x - 40, y, x + 40, y + h);
}

// Cells fill from left to right, then downwards: with 3 columns, place 4 on a page would be column
// 1 of row 1. Unlike MonsterRow this ignores the current page, so index 0 and index kTitlesPerPage
// share a rectangle, and callers must pass only indices of the page being shown.
VyLib::IntRect CCollectionWindow::TitleCell(int32_t index) const
{
    const VyLib::IntPos first = UIPosition(625), size = UIPosition(626);
    const int32_t onPage = index % kTitlesPerPage;
    const int32_t x = first.x + m_absRect.left + onPage % kTitleColumns * size.x;
    const int32_t y = first.y + m_absRect.top + onPage / kTitleColumns * size.y;
    return VyLib::IntRect(x, y, x + size.x, y + size.y);
}

void CCollectionWindow::OnShow(VyEventArg*)
{
    m_selectedMonster = -1;
    const CGameConfig* config = GetGameConfig();
    CGraphicsManager* graphics = GetGraphicsManager();
    std::string file;
    // The sprite is made only when none is held, so a repeated show event can't replace one that
    // was never removed from the graphics manager.
    if (!m_background && config && graphics && config->GetResourceFile().GetStringTo("TitleImage1", file))
        m_background = graphics->CreateSprite(file, false, 0);
}

// Undoes OnShow and also drops the preview, so a hidden window holds neither sprite nor model.
void CCollectionWindow::OnHide(VyEventArg*)
{
    m_selectedMonster = -1;
    ReleasePreview();
    if (m_background)
        if (CGraphicsManager* graphics = GetGraphicsManager()) graphics->RemoveSprite(m_background);
    // Cleared even when there is no graphics manager; the empty pointer is what makes the next
    // OnShow create the sprite again.
    m_background.reset();
}

// Harmless when there is no preview, so callers needn't check first.
void CCollectionWindow::ReleasePreview() { m_preview.reset(); }

void CCollectionWindow::OnUpdate(uint32_t time)
{
    CVyWindow::OnUpdate(time);
    // A last time of 0 means there was no update before, and the first step then counts as 0 ms
    // instead of the whole clock value. The unsigned difference also stays right when the clock
    // wraps.
    const uint32_t elapsed = m_lastTime ? time - m_lastTime : 0;
    // Stored before the preview is tested, so a model selected later starts turning from the
    // latest update and doesn't jump by the time spent without one.
    m_lastTime = time;
    if (!m_preview) return;
    m_preview->Update(time);
    // kTurnSpeed is an amount per second, so the turn doesn't depend on the frame rate: a 20 ms
    // step turns the model by 0.02 of it.
    m_preview->Rotate(0, 0, -1, static_cast<float>(elapsed) * kTurnSpeed / 1000.0f);
}

void CCollectionWindow::OnButtonClick(VyEventArg* arg)
{
    if (!arg) return;
    CVyWindow* button = arg->window;
    if (button == m_exitButton) {
        Show(false, kFadeTime);
    } else if (button == m_monsterButton) {
        // Tab and page are set before ShowArrows, which reads them. The selection is dropped as
        // well, so coming back to this tab starts with no description and no model.
        m_tab = kMonsterTab;
        m_monsterPage = 0;
        m_leftArrow->Show(false, kFadeTime);
        m_rightArrow->Show(false, kFadeTime);
        ShowArrows();
        m_selectedMonster = -1;
        ReleasePreview();
        Play(3010);
    } else if (button == m_titleButton) {
        m_tab = kTitleTab;
        m_titlePage = 0;
        // There are two title pages, 0 and 1, and each arrow is shown only on the page it leads
        // away from.
        m_rightArrow->Show(true, kFadeTime);
        m_leftArrow->Show(false, kFadeTime);
        ShowArrows();
        m_selectedMonster = -1;
        ReleasePreview();
        Play(3010);
    } else if (button == m_rightArrow) {
        // A further click while the arrow is still fading out finds page 1 and does nothing, so
        // the page can't run past the second.
        if (m_titlePage != 0) return;
        m_titlePage = 1;
        m_leftArrow->Show(true, kFadeTime);
        m_rightArrow->Show(false, kFadeTime);
        Play(3013);
    } else if (button == m_leftArrow) {
        if (m_titlePage != 1) return;
        m_titlePage = 0;
        m_rightArrow->Show(true, kFadeTime);
        m_leftArrow->Show(false, kFadeTime);
        Play(3013);
    } else if (button == m_upArrow) {
        if (m_monsterPage <= 0) return;
        // The selection is an index into the whole list, so the description and model stay on show
        // while the player turns the pages.
        --m_monsterPage;
        ShowArrows();
        Play(3012);
    } else if (button == m_downArrow) {
        // Only to a page that has rows: the count is taken from the list
        // the rows are drawn from.
        if (m_monsterPage + 1 >= GetMonsterPageCount()) return;
        ++m_monsterPage;
        ShowArrows();
        Play(3012);
    }
}

// Needs records to exist and an index inside the monster list; neither is checked here, and
// OnLeftRelease makes sure of both.
void CCollectionWindow::SelectMonster(int32_t index)
{
    const CCollectionData* records = Records();
    const int32_t id = records->GetMonsterIds()[static_cast<size_t>(index)];
    Play(3011);
    m_selectedMonster = index;
    const VyLib::IntPos a = UIPosition(633), b = UIPosition(634);
    // Shifted by the window's present position, because the text board draws in screen
    // coordinates, as the rows do.
    m_monsterText->SetRect(VyLib::IntRect(a.x + m_absRect.left, a.y + m_absRect.top, b.x + m_absRect.left,
                                          b.y + m_absRect.top));
    m_monsterText->SetText(records->GetMonsterText(id));
    // Dropped before the early return below, so a monster without a model doesn't leave the
    // previous one standing beside its description.
    ReleasePreview();
    // A monster without role parameters shows its description only.
    const CGameConfig* config = GetGameConfig();
    // The monster's id serves as its role code, which is how the collection finds the model and
    // scale.
    const RoleParam* param = config ? config->GetRoleParam(id) : nullptr;
    CGraphicsManager* graphics = GetGraphicsManager();
    VyLib::CDisplay* display = graphics ? graphics->GetDisplay() : nullptr;
    if (!param || param->model.empty() || !display) return;
    // The window's own view, not the graphics facade's cached one: the
    // facade steps its views on the game clock, which stands still while
    // the collection is open from a game; the preview runs on the real one.
    m_preview.reset(display->CreateCharacter(param->model.c_str(), 1, 1, kPreviewSize, kPreviewSize));
    // If no character could be made, the description set above is still shown.
    if (!m_preview) return;
    m_preview->Update(graphics->GetRealTime());
    m_preview->ResetTurn();
    // The preview is enlarged relative to the role's own scale: a role scale of 1.5 gives 2.7
    // here.
    m_preview->SetScale(param->scale * 1.8f);
    m_preview->PlayAnimation("WT", true, -1, 1.0f);
    m_preview->PlayAnimation("wt", true, -1, 1.0f);
}

void CCollectionWindow::OnLeftRelease(VyMouseEventArg* arg)
{
    const CCollectionData* records = Records();
    if (!arg || !records) return;
    if (m_tab == kMonsterTab) {
        const std::vector<int32_t>& ids = records->GetMonsterIds();
        const int32_t first = m_monsterPage * kMonstersPerPage;
        // Stops at the end of the page or of the list, whichever comes first, as the last page may
        // be partly filled.
        for (int32_t i = first; i < first + kMonstersPerPage && i < static_cast<int32_t>(ids.size()); ++i) {
            // Rows drawn as unknown can't be selected, so their descriptions stay hidden.
            if (!records->HasMonsterRecord(ids[static_cast<size_t>(i)])) continue;
            if (!PointerIn(GetMousePos(), MonsterRow(i))) continue;
            SelectMonster(i);
            LogLine("Collection: monster %d shown", ids[static_cast<size_t>(i)]);
            return;
        }
        // A click on the monster tab that hits no row ends here; otherwise it would be tested
        // against title cells that aren't on show.
        return;
    }
    const std::vector<int32_t>& ids = records->GetTitleIds();
    CGameConfig* config = GetGameConfig();
    const int32_t first = m_titlePage * kTitlesPerPage;
    for (int32_t i = first; i < first + kTitlesPerPage && i < static_cast<int32_t>(ids.size()); ++i) {
        const int32_t id = ids[static_cast<size_t>(i)];
        if (!records->HasNameTitleRecord(id) || !PointerIn(VyLib::IntPos(arg->x, arg->y), TitleCell(i))) continue;
        if (!config) return;
        // Clicking the title in use takes it off, and clicking another switches straight to it:
        // with 12 in use, a click on 12 sets -1, no title, and a click on 15 sets 15.
        if (config->GetUsingName() == id) {
            config->SetUsingName(-1);
            Play(3091);
        } else {
            config->SetUsingName(id);
            Play(3090);
        }
        return;
    }
}

void CCollectionWindow::OnRightRelease(VyMouseEventArg*) { Show(false, kFadeTime); }

void CCollectionWindow::OnKeyRelease(VyKeyEventArg* arg)
{
    if (!arg || arg->key != kEscapeKey) return;
    Show(false, kFadeTime);
    // Cleared only for the Escape that closed the window; other keys leave the handler with the
    // flag as it was.
    arg->continueFlag = false;
}

// Draws the monster tab in full, but only the board of the title tab, whose cells follow in
// OnAfterSubWndPaint.
void CCollectionWindow::OnPaint(VyEventArg*)
{
    CGraphicsManager* graphics = GetGraphicsManager();
    const CCollectionData* records = Records();
    if (!graphics || !records) return;
    const CGameConfig* config = GetGameConfig();
    // The title picture is drawn only when a game window exists. It is centred on the render area:
    // an 800 pixel wide frame in 1024 starts at 112, and a frame wider than the area gets a
    // negative start and overhangs evenly on both sides.
    if (config && config->GetGameWindow() && m_background)
        if (const SpriteFrame* frame = m_background->GetCurrent())
            graphics->DrawSprite(m_background.get(), (FrontEndRenderWidth() - frame->source.Width()) / 2,
                                 (FrontEndRenderHeight() - frame->source.Height()) / 2, 1.0f, 1.0f, 0xffffffff);
    const int32_t wx = m_absRect.left, wy = m_absRect.top;
    if (m_tab == kTitleTab) {
        const VyLib::IntPos board = UIPosition(622);
        graphics->DrawImageByName("NameTitleBackBorad", board.x + wx, board.y + wy, 0xffffffff);
        return;
    }
    const VyLib::IntPos list = UIPosition(623), back = UIPosition(624);
    graphics->DrawImageByName("MonsterPicListBoard", list.x + wx, list.y + wy, 0xffffffff);
    graphics->DrawImageByName("MonsterPicBackBoard", back.x + wx, back.y + wy, 0xffffffff);
    const std::vector<int32_t>& ids = records->GetMonsterIds();
    const int32_t first = m_monsterPage * kMonstersPerPage;
    for (int32_t i = first; i < first + kMonstersPerPage && i < static_cast<int32_t>(ids.size()); ++i) {
        const int32_t id = ids[static_cast<size_t>(i)];
        // Monsters not yet recorded keep their place in the list under the unknown text, so drawn
        // rows and list indices stay in step.
        const std::string text = records->HasMonsterRecord(id) ? records->GetMonsterName(id) : kUnknown;
        const VyLib::IntRect row = MonsterRow(i);
        // Adding 40 undoes the margin MonsterRow takes off, which puts the text back at the
        // column's x; the two numbers have to change together.
        graphics->DrawStyledTextColored(PointerIn(GetMousePos(), row) ? kHoverColour : kStyleColour, kMonsterStyle,
                                        row.left + 40, row.top, text.c_str());
    }
    if (m_selectedMonster == -1) return;
    m_monsterText->Draw();
    if (m_preview) {
        const VyLib::IntPos at = UIPosition(635);
        m_preview->Draw(at.x + wx, at.y + wy, graphics->GetDisplay());
    }
}

// Runs after the child windows have been painted, so the title texts and above all the hover board
// lie over the buttons.
void CCollectionWindow::OnAfterSubWndPaint(VyEventArg*)
{
    CGraphicsManager* graphics = GetGraphicsManager();
    const CCollectionData* records = Records();
    if (!graphics || !records || m_tab != kTitleTab) return;
    const CGameConfig* config = GetGameConfig();
    // Without a configuration no title is treated as in use.
    const int32_t inUse = config ? config->GetUsingName() : -1;
    const std::vector<int32_t>& ids = records->GetTitleIds();
    const int32_t first = m_titlePage * kTitlesPerPage;
    int32_t hovered = -1;
    VyLib::IntPos anchor;
    for (int32_t i = first; i < first + kTitlesPerPage && i < static_cast<int32_t>(ids.size()); ++i) {
        const int32_t id = ids[static_cast<size_t>(i)];
        const bool collected = records->HasNameTitleRecord(id);
        const std::string text = collected ? records->GetNameTitleName(id) : kUnknown;
        const VyLib::IntRect cell = TitleCell(i);
        const bool hover = PointerIn(GetMousePos(), cell);
        // Only remembered here and drawn after the loop, since cells painted later would otherwise
        // cover the board. Unknown titles are left out, so hovering gives nothing away.
        if (hover && text != kUnknown) {
            hovered = id;
            anchor = VyLib::IntPos(cell.left, cell.bottom);
        }
        if (collected && id == inUse) {
            // Set before measuring, because the width depends on the current font.
            graphics->SetFont("BaseTextType");
            const int32_t width = graphics->MeasureText(text.c_str());
            const VyLib::IntPos a = UIPosition(639), b = UIPosition(640);
            // The frame's right edge follows the text: with b.x at 10 and a name 80 pixels wide it
            // lies 90 pixels from the cell's left. The name is drawn afterwards, on top of the
            // frame.
            m_usingFrame->Draw(VyLib::IntRect(cell.left + a.x, cell.top + a.y, cell.left + b.x + width, cell.top + b.y),
                               0xffffffff, 0, 4);
        }
        graphics->DrawStyledTextColored(hover ? kHoverColour : kStyleColour, kTitleStyle, cell.left, cell.top,
                                        text.c_str());
    }
    if (hovered == -1) return;
    // Both positions hold half sizes, not places: a half.x of 100 makes the board 200 wide. The
    // text rectangle is laid out around the same centre, so it stays in the middle of the board.
    const VyLib::IntPos half = UIPosition(637), textHalf = UIPosition(638);
    m_hoverFrame->Draw(VyLib::IntRect(anchor.x, anchor.y, anchor.x + 2 * half.x, anchor.y + 2 * half.y), 0xffffffff,
                       0, 4);
    const int32_t cx = anchor.x + half.x, cy = anchor.y + half.y;
    // One text board serves all titles and is filled again on each paint with the hovered title's
    // text.
    m_titleText->SetText(records->GetNameTitleText(hovered));
    m_titleText->SetRect(VyLib::IntRect(cx - textHalf.x, cy - textHalf.y, cx + textHalf.x, cy + textHalf.y));
    m_titleText->Draw();
}
