/*
 * Shows missions as two filtered, scrollable lists. Showing the window runs Refresh, which empties
 * both lists, deals the mission codes out between them and has each list rebuild itself. A rebuild
 * sorts the codes, makes texts and colours at the same indexes, filters by tab and sets the scroll
 * range; painting then starts at the entry the scroll bar points to. The filtered list holds
 * indexes into those parallel vectors, so they must change together and be followed by a new
 * filtering. Measuring and painting use the same text board, each setting its rectangle and text
 * first.
 */
#include "game/windows/GameMissionWindow.h"

#include <algorithm>

#include "engine/graphics/GraphicsManager.h"
#include "engine/text/Font.h"
#include "game/windows/WindowSound.h"
#include "gui/ButtonSubWindow.h"
#include "gui/DragDropManager.h"
#include "gui/ScreenPlacement.h"
#include "gui/ScrollBarSubWindow.h"
#include "script/MissionManager.h"

namespace {

// UI positions: a list's size (x for both lists), where the completed and
// the incomplete list stand, the scroll bar's place and size, the first
// tab and the step between tabs, the list's corners, the icon's offset.
constexpr int32_t kListSizePosition = 40;
constexpr int32_t kCompletedPosition = 41;
constexpr int32_t kIncompletePosition = 42;
constexpr int32_t kScrollBarPosition = 43;
constexpr int32_t kScrollBarSizePosition = 44;
constexpr int32_t kFirstTabPosition = 46;
constexpr int32_t kTabStepPosition = 47;
constexpr int32_t kListTopLeftPosition = 50;
constexpr int32_t kListBottomRightPosition = 51;
constexpr int32_t kIconOffsetPosition = 52;
constexpr int32_t kDrawLayer = 4;

// Both tables are indexed by the Tab values, so their order must match that enum.
const char* const kTabNames[CMissionChildWindow::kTabCount] = {"story", "substory", "allmission"};
const char* const kTabImages[CMissionChildWindow::kTabCount][3] = {
    {"MissionStoryBtn", "MissionStoryBtnHover", "MissionStoryBtnDown"},
    {"MissionSubBtn", "MissionSubBtnHover", "MissionSubBtnDown"},
    {"MissionAllBtn", "MissionAllBtnHover", "MissionAllBtnDown"}};

// Null both for a code the manager does not hold and while there is no manager; callers have to
// test it.
const CMission* Taken(int32_t code)
{
    const CMissionManager* missions = GetMissionManager();
    return missions ? missions->GetMissionPtr(code) : nullptr;
}

// A code without data gives -1, which matches neither the story nor the side story tab but passes
// the filter of the all tab.
int32_t MissionType(int32_t code)
{
    const CMissionManager* missions = GetMissionManager();
    const MissionData* data = missions ? missions->FindMissionData(code) : nullptr;
    return data ? data->type : -1;
}

} // namespace

// Title "Wolves", description "Hunt them." and objective "3 of 10" give "[big]Wolves[/big]
// [br]Hunt them.[br]3 of 10". An empty title or objective takes its markup with it, so no blank
// line is left.
std::string CMissionWindow::FullMissionText(int32_t code)
{
    const CMission* mission = Taken(code);
    if (!mission) return std::string();
    std::string text;
    const std::string title = mission->GetContentText();
    if (!title.empty()) text += "[big]" + title + "[/big] [br]";
    text += mission->GetDescription();
    const std::string objective = mission->GetObjectiveText();
    if (!objective.empty()) text += "[br]" + objective;
    return text;
}

std::string CMissionWindow::ShortMissionText(int32_t code)
{
    const CMission* mission = Taken(code);
    if (!mission) return std::string();
    const std::string title = mission->GetContentText();
    return (title.empty() ? std::string() : title + "[br]") + mission->GetDescription();
}

// ---- A list -------------------------------------------------------------------

CMissionChildWindow::CMissionChildWindow(const std::string& name, TextFunction text, ColourFunction colour)
    : m_name(name), m_text(std::move(text)), m_colour(std::move(colour))
{
    SetAcceptFocus(false);
    const VyLib::IntPos size = UIPosition(kListSizePosition);
    // The stored width covers both lists, so each takes half: 800 gives 400.
    SetRect(0, 0, size.x / 2, size.y);
    const VyLib::IntPos first = UIPosition(kFirstTabPosition);
    const int32_t step = UIPosition(kTabStepPosition).y;
    for (int32_t i = 0; i < kTabCount; ++i) {
        m_tabs[i] = new CButtonSubWindow(kTabNames[i], kTabImages[i][0], kTabImages[i][1], kTabImages[i][2], first.x,
                                         first.y + i * step, true, "Default");
        // The selected tab shows its down picture and takes no clicks.
        m_tabs[i]->SetStateImage(CButtonSubWindow::kDisabled, kTabImages[i][2], "Default");
        AddChild(m_tabs[i], false);
        AddEventHandler(m_tabs[i]->buttonClickEvent, this, &CMissionChildWindow::OnTabClick);
    }
    // This must agree with the initial m_tab. SetTab leaves the button states alone when the index
    // is already current, so it would not disable this tab later.
    m_tabs[kAllTab]->SetState(CButtonSubWindow::kDisabled);

    const std::string up[3] = {"ZOLTScrollUp", "ZOLTScrollUp", "ZOLTScrollUp"};
    const std::string down[3] = {"ZOLTScrollDown", "ZOLTScrollDown", "ZOLTScrollDown"};
    const std::string pad[3] = {"ZOLTScrollPad", "ZOLTScrollPad", "ZOLTScrollPad"};
    m_scrollBar = new CScrollBarSubWindow(up, down, pad, "ZOLTScrollBack", "Default");
    const VyLib::IntPos barAt = UIPosition(kScrollBarPosition), barSize = UIPosition(kScrollBarSizePosition);
    m_scrollBar->SetRect(barAt.x, barAt.y, barAt.x + barSize.x, barAt.y + barSize.y);
    m_scrollBar->SetRange(0, 0);
    m_scrollBar->SetPosition(0);
    AddChild(m_scrollBar, false);

    const VyLib::IntPos topLeft = UIPosition(kListTopLeftPosition), bottomRight = UIPosition(kListBottomRightPosition);
    // The corners are relative to this window; OnPaint moves them to the screen.
    m_listRect = VyLib::IntRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
    m_board.SetFonts("BaseTextType", "BaseSmallTextType");
    if (const CGraphicsManager* graphics = GetGraphicsManager())
        if (const CFont* font = graphics->FindFont("BaseSmallTextType")) m_board.SetLineHeight(font->GetCellHeight());
    m_board.SetTextColor(0xffffffff);
    m_board.SetShadow(true);
    // Clearing a vector keeps its capacity, so refreshes with up to this many missions allocate
    // nothing for the vectors themselves. Longer lists still work, they just grow.
    m_visible.reserve(kReserved);
    m_codes.reserve(kReserved);
    m_texts.reserve(kReserved);
    m_colours.reserve(kReserved);
    AddEventHandler(paintEvent, this, &CMissionChildWindow::OnPaint);
    AddMouseEventHandler(mouseWheelEvent, this, &CMissionChildWindow::OnWheel);
}

CMissionChildWindow::~CMissionChildWindow()
{
    // The tabs are named one by one here, so another tab has to be added to this list as well as
    // to the enum.
    for (CVyWindow* child : {static_cast<CVyWindow*>(m_scrollBar), static_cast<CVyWindow*>(m_tabs[0]),
                             static_cast<CVyWindow*>(m_tabs[1]), static_cast<CVyWindow*>(m_tabs[2])}) {
        RemoveChild(child);
        delete child;
    }
}

void CMissionChildWindow::OnUpdate(uint32_t time)
{
    CVyWindow::OnUpdate(time);
    // Repeated on each update because the rectangle is in screen coordinates and goes stale when
    // the window moves.
    m_scrollBar->SetWheelRect(GetAbsRect());
}

// The scroll range and position stay as they were until the next Rebuild. Painting in between is
// harmless, as no entry is visible.
void CMissionChildWindow::Clear()
{
    m_visible.clear();
    m_codes.clear();
    m_texts.clear();
    m_colours.clear();
}

// Only the code is stored; the entry has no text or colour and is not visible before Rebuild.
void CMissionChildWindow::AddMission(int32_t code) { m_codes.push_back(code); }

void CMissionChildWindow::Rebuild(const Order& order)
{
    // Sorting comes first because texts and colours are then made index by index. Codes with equal
    // keys keep the order they were added in, and an empty order keeps that order for the whole
    // list.
    if (order) std::stable_sort(m_codes.begin(), m_codes.end(), order);
    m_texts.clear();
    m_colours.clear();
    for (const int32_t code : m_codes) {
        m_texts.push_back(m_text ? m_text(code) : std::string());
        m_colours.push_back(m_colour ? m_colour(code) : 0xffffffff);
    }
    ApplyTab();
}

void CMissionChildWindow::SetTab(int32_t index)
{
    if (index < 0 || index >= kTabCount) return;
    if (index != m_tab) {
        // Both states are set while m_tab still names the old tab, which has to become clickable
        // again.
        m_tabs[index]->SetState(CButtonSubWindow::kDisabled);
        m_tabs[m_tab]->SetState(CButtonSubWindow::kNormal);
        m_tab = index;
    }
    ApplyTab();
}

void CMissionChildWindow::ApplyTab()
{
    m_visible.clear();
    for (size_t i = 0; i < m_codes.size(); ++i) {
        const int32_t type = MissionType(m_codes[i]);
        // The story and side story tabs have the values of the mission types they show, 0 and 1.
        // For types 0, 2, 1, 0 the all tab keeps indexes 0, 2 and 3, and the story tab 0 and 3.
        const bool keep = m_tab == kAllTab ? type != 2 && type != 4 : type == m_tab;
        if (keep) m_visible.push_back(static_cast<int32_t>(i));
    }
    UpdateScrollRange();
}

// The argument is an index into m_texts, not a position in the filtered list. The width is the one
// OnPaint uses, so the text wraps alike and the heights agree.
int32_t CMissionChildWindow::EntryHeight(size_t entry)
{
    m_board.SetRect(m_listRect);
    m_board.SetText(m_texts[entry]);
    return m_board.GetTextHeight();
}

void CMissionChildWindow::UpdateScrollRange()
{
    if (m_visible.empty()) {
        m_scrollBar->SetRange(0, 0);
        m_scrollBar->SetPosition(0);
        return;
    }
    // The first entry, counted from the end, that no longer fits below the
    // ones after it: scrolling past it would leave the list's foot empty.
    const int32_t height = m_listRect.bottom - m_listRect.top;
    // Starting one gap below zero leaves n entries with n - 1 gaps. Take five entries of height 40
    // in a list 100 high: from the end the sum runs 40, 84, 128, so index 2 is the first that does
    // not fit and the range becomes 0 to 3. At position 3 the last two entries fill 84.
    int32_t sum = -kEntryGap;
    int32_t index = -1;
    for (int32_t i = static_cast<int32_t>(m_visible.size()) - 1; i >= 0; --i) {
        sum += EntryHeight(static_cast<size_t>(m_visible[static_cast<size_t>(i)])) + kEntryGap;
        if (sum > height) {
            index = i;
            break;
        }
    }
    // When the last entry alone is too tall, index + 1 would equal the entry count and scroll
    // everything away. Stepping back keeps that entry at the top: with three entries the range
    // ends at 2.
    if (index + 1 >= static_cast<int32_t>(m_visible.size())) --index;
    m_scrollBar->SetRange(0, index + 1);
    // A shorter list or another tab can leave the old position beyond the new end, so it is pulled
    // back; otherwise the position is kept.
    if (m_scrollBar->GetPosition() > index + 1) m_scrollBar->SetPosition(index + 1);
}

void CMissionChildWindow::OnTabClick(VyEventArg* arg)
{
    for (int32_t i = 0; i < kTabCount; ++i)
        if (arg && arg->window == m_tabs[i]) SetTab(i);
    PlayWindowSound(kTabSound);
    if (arg) arg->continueFlag = false;
}

void CMissionChildWindow::OnWheel(VyMouseEventArg* arg)
{
    if (!arg) return;
    const VyLib::IntRect& bar = m_scrollBar->GetAbsRect();
    const VyLib::IntPos mouse = GetMousePos();
    // The right and bottom edges do not belong to the bar, and a hidden bar does not hold the
    // wheel back.
    if (m_scrollBar->IsVisible() && mouse.x >= bar.left && mouse.x < bar.right && mouse.y >= bar.top &&
        mouse.y < bar.bottom)
        return;
    if (arg->wheel < 0) m_scrollBar->LineDown();
    else m_scrollBar->LineUp();
}

void CMissionChildWindow::OnPaint(VyEventArg*)
{
    CGraphicsManager* graphics = GetGraphicsManager();
    if (!graphics) return;
    graphics->SetDrawLayer(kDrawLayer);
    const VyLib::IntRect list = m_listRect.Offset(GetAbsRect().left, GetAbsRect().top);
    const ImageRecord* icon = graphics->FindImage("MissionTmpIcon");
    const VyLib::IntPos iconOffset = UIPosition(kIconOffsetPosition);
    int32_t top = list.top;
    bool clipped = false;
    // The scroll position counts entries, not pixels. It is held at zero or more before the cast,
    // since a negative value would become a huge index.
    for (size_t i = static_cast<size_t>(std::max(0, m_scrollBar->GetPosition()));
         i < m_visible.size() && top <= list.bottom; ++i) {
        const size_t entry = static_cast<size_t>(m_visible[i]);
        m_board.SetTextColor(m_colours[entry]);
        m_board.SetRect(VyLib::IntRect(list.left, top, list.right, list.bottom));
        m_board.SetText(m_texts[entry]);
        if (icon) graphics->DrawImage(icon, list.left + iconOffset.x, top + iconOffset.y, 0xffffffff);
        const int32_t height = m_board.GetTextHeight();
        // Clipping starts with the first entry that crosses the foot, for example top 280 and
        // height 40 in a list ending at 300, and stays on for the rest of the loop.
        if (!clipped && top + height > list.bottom) {
            graphics->SetClipRect(&list);
            clipped = true;
        }
        m_board.Draw();
        top += height + kEntryGap;
    }
    // The clip belongs to the shared graphics manager, so leaving it set would cut whatever is
    // drawn next.
    if (clipped) graphics->SetClipRect(nullptr);
}

// ---- The window ---------------------------------------------------------------

CGameMissionWindow::CGameMissionWindow()
{
    SetAcceptFocus(false);
    const CGraphicsManager* graphics = GetGraphicsManager();
    const ImageRecord* back = graphics ? graphics->FindImage("MissionWindowBack") : nullptr;
    SetRect(0, 0, back ? back->GetWidth() : 0, back ? back->GetHeight() : 0);
    auto colour = [](int32_t code) {
        const CMissionManager* missions = GetMissionManager();
        // Without a manager the cast turns -1 into 0xffffffff, the same colour Rebuild uses when
        // it has no colour function.
        return static_cast<uint32_t>(missions ? missions->GetMissionColor(code) : -1);
    };
    m_incomplete = new CMissionChildWindow("IncompleteMissionBtn", CMissionWindow::FullMissionText, colour);
    AddChild(m_incomplete, false);
    const VyLib::IntPos incompleteAt = UIPosition(kIncompletePosition);
    m_incomplete->MoveTo(incompleteAt.x, incompleteAt.y);
    m_completed = new CMissionChildWindow("CompletedMissionBtn", CMissionWindow::ShortMissionText, colour);
    AddChild(m_completed, false);
    const VyLib::IntPos completedAt = UIPosition(kCompletedPosition);
    m_completed->MoveTo(completedAt.x, completedAt.y);
    AddEventHandler(paintEvent, this, &CGameMissionWindow::OnPaint);
    AddEventHandler(showEvent, this, &CGameMissionWindow::OnShowWindow);
    AddMouseEventHandler(lButtonPressEvent, this, &CGameMissionWindow::OnPress);
}

CGameMissionWindow::~CGameMissionWindow()
{
    // Deleting a list also frees its tabs and scroll bar through its own destructor.
    for (CMissionChildWindow* list : {m_incomplete, m_completed}) {
        RemoveChild(list);
        delete list;
    }
}

void CGameMissionWindow::Refresh()
{
    // Clearing happens even without a manager, so the lists then end up empty instead of showing
    // old missions.
    m_incomplete->Clear();
    m_completed->Clear();
    const CMissionManager* missions = GetMissionManager();
    if (missions) {
        for (const auto& entry : missions->GetMissionRange())
            (entry.second->IsPaid() ? m_completed : m_incomplete)->AddMission(entry.first);
    }
    // Builds a comparison from one of the mission's getters. Larger keys come first, so 3, 7, 5
    // becomes 7, 5, 3, and a code that is no longer held counts as 0. The comparison has to stay
    // strict: with >= equal keys would each precede the other, which std::stable_sort does not
    // allow.
    auto order = [](int32_t (CMission::*key)() const) {
        return [key](int32_t a, int32_t b) {
            const CMission* first = Taken(a);
            const CMission* second = Taken(b);
            return (first ? (first->*key)() : 0) > (second ? (second->*key)() : 0);
        };
    };
    m_incomplete->Rebuild(order(&CMission::GetTakenOrder));
    m_completed->Rebuild(order(&CMission::GetPaidOrder));
}

void CGameMissionWindow::OnPaint(VyEventArg*)
{
    CGraphicsManager* graphics = GetGraphicsManager();
    if (!graphics) return;
    graphics->SetDrawLayer(kDrawLayer);
    if (const ImageRecord* back = graphics->FindImage("MissionWindowBack"))
        graphics->DrawImage(back, GetAbsRect().left, GetAbsRect().top, 0xffffffff);
}

// The lists are a snapshot: a mission taken or paid while the window is open appears after the
// next showing or a direct call of Refresh.
void CGameMissionWindow::OnShowWindow(VyEventArg*) { Refresh(); }

void CGameMissionWindow::OnPress(VyMouseEventArg* arg)
{
    // A press on the window's background ends a drag in progress, and the event is then marked as
    // handled.
    if (CDragDropManager* drag = GetDragDropManager()) drag->CancelDrag(true);
    if (arg) arg->continueFlag = false;
}
