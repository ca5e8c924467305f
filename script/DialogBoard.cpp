/*
 * Turns dialog ids into pages of text and steps through them on the story's behalf. Ids are looked
 * up in the tables, groups are expanded and texts are cut, and the pages end up in m_queue. The
 * front page is copied to m_current when it is shown, but stays in the queue until Advance pops
 * it. Update, once per frame, moves the box and starts the text, while keys and clicks go through
 * Advance. Two times double as states: m_shownSince is 0 while the board is closed, and
 * m_animationEnd is 0 while no page has been put up since the last advance or close.
 */
#include "script/DialogBoard.h"

#include <algorithm>

#include "engine/files/LogSystem.h"
#include "engine/files/TextTableReader.h"
#include "engine/graphics/GraphicsManager.h"
#include "engine/graphics/SpriteAnim.h"
#include "engine/math/GameMath.h"
#include "gui/ScreenPlacement.h"
#include "gui/VyWindowManager.h"
#include "platform/TextEncoding.h"
#include "script/EventFlagManager.h"
#include "script/StoryHost.h"
#include "script/TipsManager.h"

namespace {

// Set by the constructor and cleared by the destructor, which leaves it alone if a later board has
// taken its place.
CDialogBoard* g_board = nullptr;

// Keyboard scan codes, not characters: they name a key by its position.
constexpr uint8_t kKeyReturn = 28;
constexpr uint8_t kKeySpace = 57;
constexpr uint8_t kKeyEscape = 1;

// The registry keys of the four tables, in their reading order.
constexpr const char* kDialogListKey = "DialogListFile";
constexpr const char* kPictureListKey = "DialogPicListFile";
constexpr const char* kGroupKey = "DialogGroupFile";
constexpr const char* kSelectionKey = "DialogSelectionFile";

} // namespace

CDialogBoard* GetDialogBoard() { return g_board; }

CDialogBoard::CDialogBoard(int32_t revealSpeed) : m_revealSpeed(revealSpeed)
{
    g_board = this;
    m_name = "DialogBoard";
    SetAcceptFocus(true);
    m_boxFrame = std::make_unique<CImageFrame>("ZOLTDialogPop", 6);
    m_selectionFrame = std::make_unique<CImageFrame>("GameDialogSelectionBoard", 1);
    m_textBoard.SetFonts("BaseBigTextType", "BaseTextType");
    m_textBoard.SetLineHeight(22);
    // Copied after the fonts and line height are set, so that pages are measured exactly as they
    // will be drawn. The options board is copied too, then gets its own row height, the one
    // LayOutOptions counts with.
    m_measureBoard = m_textBoard;
    m_optionsBoard = m_textBoard;
    m_optionsBoard.SetLineHeight(kOptionRowHeight);
    AddEventHandler(paintEvent, this, &CDialogBoard::OnPaint);
    AddEventHandler(showEvent, this, &CDialogBoard::OnShowBoard);
    AddKeyEventHandler(keyPressEvent, this, &CDialogBoard::OnKeyPressEvent);
    AddMouseEventHandler(lButtonPressEvent, this, &CDialogBoard::OnMouseClick);
    AddMouseEventHandler(rButtonPressEvent, this, &CDialogBoard::OnRightPress);
    AddMouseEventHandler(rButtonReleaseEvent, this, &CDialogBoard::OnRightRelease);
    Show(false, 0);
    const CVyWindowManager* windows = GetWindowManager();
    if (windows && windows->GetScreenWidth() > 0)
        OnScreenResize(windows->GetScreenWidth(), windows->GetScreenHeight());
    else
        SetRect(0, 0, 1024, 768);
}

CDialogBoard::~CDialogBoard()
{
    if (g_board == this) g_board = nullptr;
}

// Answers 0 without a graphics manager, and 0 is also the mark for "closed" and "no page up".
// Times stored in those fields are therefore raised from 0 to 1.
uint32_t CDialogBoard::RealNow() const
{
    const CGraphicsManager* graphics = GetGraphicsManager();
    return graphics ? graphics->GetRealTime() : 0;
}

void CDialogBoard::OnScreenResize(int32_t width, int32_t height)
{
    // Everything placed on screen keeps its distance from the screen's centre. From 1024x768 to
    // 1280x720, dx is 640 - 512 = 128 and dy is 360 - 384 = -24. The old size is read from m_rect,
    // so SetRect has to come last.
    const int32_t dx = width / 2 - m_rect.Width() / 2;
    const int32_t dy = height / 2 - m_rect.Height() / 2;
    if (dx != 0 || dy != 0) {
        for (VyLib::IntRect* rect : {&m_box, &m_start, &m_target, &m_textRect, &m_selectionFrameRect})
            *rect = rect->Offset(dx, dy);
        m_textBoard.SetRect(m_textBoard.GetRect().Offset(dx, dy));
        m_optionsBoard.SetRect(m_optionsBoard.GetRect().Offset(dx, dy));
        m_speaker = m_speaker.Offset(dx, dy);
    }
    SetRect(0, 0, width, height);
}

// ---- Tables -------------------------------------------------------------------

bool CDialogBoard::LoadDialogTables()
{
    // Only a complete read sets the flag. After a failure the next call starts again from the
    // first table with an empty set.
    if (m_tablesLoaded) return true;
    using Reader = void (*)(CTextTableReader&, DialogTables&);
    static const struct {
        const char* key;
        Reader read;
    } kTables[] = {{kDialogListKey, DialogTableReader::ReadDialogs},
                   {kPictureListKey, DialogTableReader::ReadPictures},
                   {kGroupKey, DialogTableReader::ReadGroups},
                   {kSelectionKey, DialogTableReader::ReadSelections}};
    DialogTables tables;
    for (const auto& table : kTables) {
        const std::string file = GetStoryHost().GetResourceString(table.key);
        CTextTableReader reader;
        if (file.empty() || !reader.Open(file)) {
            LogLine("Dialog table %s (%s) could not be opened%s%s", table.key, file.c_str(),
                    reader.GetOpenError().empty() ? "" : ": ", reader.GetOpenError().c_str());
            // The tables read before the failure are kept and can be used, though m_tablesLoaded
            // stays false.
            m_tables = std::move(tables);
            return false;
        }
        table.read(reader, tables);
    }
    SetTables(std::move(tables));
    return true;
}

void CDialogBoard::SetTables(DialogTables tables)
{
    m_tables = std::move(tables);
    m_tablesLoaded = true;
}

// ---- Queuing ------------------------------------------------------------------

std::string CDialogBoard::FormatText(int32_t id, const FormatArg* args, size_t count, size_t bufferSize) const
{
    const auto found = m_tables.dialogs.find(id);
    if (found == m_tables.dialogs.end() || bufferSize == 0) return std::string();
    const std::string& text = found->second.text;
    // A text without arguments is never read as a format: a "%" in it stays.
    if (count == 0) return text.substr(0, bufferSize - 1);
    // The string is made at full size as the buffer to write into, then cut to the length
    // FormatChecked returns.
    std::string out(bufferSize, '\0');
    out.resize(FormatChecked(&out[0], bufferSize, text.c_str(), args, count));
    return out;
}

int32_t CDialogBoard::ResolveStyle(int32_t recordStyle) const
{
    // Style 0 is never overridden. With an override of 1, record styles 0, 1 and 2 become 0, 1 and
    // 1; with -1 they stay as they are.
    return m_styleOverride != -1 && recordStyle != 0 ? m_styleOverride : recordStyle;
}

void CDialogBoard::PlaceSpeaker(DialogEntry& e, int32_t recordSide, int32_t speaker, int32_t face)
{
    // The table numbers its sides differently from DialogEntry::Side: here 0 or less is right, 2
    // is automatic and any other value is left. An automatic speaker waits in the left slot until
    // ResolveSide picks the side.
    if (recordSide <= 0) {
        e.rightRole = speaker;
        e.rightFace = face;
        e.side = DialogEntry::kRight;
    } else {
        e.leftRole = speaker;
        e.leftFace = face;
        e.side = recordSide == 2 ? DialogEntry::kAuto : DialogEntry::kLeft;
    }
}

int32_t CDialogBoard::AddDialogWith(int32_t id, const FormatArg* args, size_t count)
{
    // The highest base is tested first, as a selection id is also above the group base. 200005 is
    // selection 5, 100012 is group 12 and 42 is dialog 42. The arguments are dropped for groups
    // and selections.
    if (id >= kSelectionBase)
        AddSelection(id - kSelectionBase);
    else if (id >= kGroupBase)
        AddDialogGroup(id - kGroupBase);
    else
        AddDialogData(-1, -1, -1, id, args, count);
    return 0;
}

void CDialogBoard::AddDialogGroup(int32_t group)
{
    std::vector<int32_t> expanding;
    // The step count covers one outermost call. Nested groups go through AddDialogIn and
    // AddDialogGroupOf, which do not reset it.
    m_groupSteps = 0;
    AddDialogGroupOf(group, expanding);
}

// Routes ids as AddDialogWith does, but hands on the chain of open groups, so that a nested group
// can be recognised when it comes round again.
void CDialogBoard::AddDialogIn(int32_t id, std::vector<int32_t>& expanding)
{
    if (id >= kSelectionBase)
        AddSelection(id - kSelectionBase);
    else if (id >= kGroupBase)
        AddDialogGroupOf(id - kGroupBase, expanding);
    else
        AddDialogData(-1, -1, -1, id, nullptr, 0);
}

void CDialogBoard::AddDialogGroupOf(int32_t group, std::vector<int32_t>& expanding)
{
    const auto found = m_tables.groups.find(group);
    if (found == m_tables.groups.end()) return;
    // The list holds only the groups being expanded at this moment, from the outermost inward. A
    // group named twice side by side is expanded twice; only one that is reached from within
    // itself is refused.
    if (std::find(expanding.begin(), expanding.end(), group) != expanding.end()) {
        LogLine("Dialog group %d reaches itself; it is not expanded again", group);
        return;
    }
    // Groups that name other groups many times over grow without a loop.
    if (++m_groupSteps > kMaxGroupSteps || m_queue.size() >= kMaxQueue) {
        // The counter keeps rising past the limit, so this equality holds once and the line is
        // logged once per outermost group.
        if (m_groupSteps == kMaxGroupSteps + 1)
            LogLine("Dialog group %d: more than %u groups expanded at once; the rest are left out", group,
                    static_cast<unsigned>(kMaxGroupSteps));
        return;
    }
    expanding.push_back(group);
    // Ids that are in no table queue nothing, so a range walks only the ids
    // its tables hold, in ascending order: dialogs, then groups, then
    // selections.
    for (const auto& range : found->second) {
        // Widened to 64 bits so that subtracting a base from an extreme id cannot overflow.
        const int64_t first = range.first;
        const int64_t last = range.second;
        if (first > last) continue;
        // Clips the range to one table's share of the id space and turns it into that table's own
        // ids. For 99990 to 100005 the dialogs are walked from 99990 to 99999, the groups from 0
        // to 5, and the selections not at all because hi is negative.
        const auto walk = [&](const auto& table, int64_t base, int64_t end) {
            const int64_t lo = std::max<int64_t>(first, base) - base;
            const int64_t hi = std::min<int64_t>(last, end) - base;
            if (lo > hi) return;
            // The ids are gathered before the first one is queued, so the walk over the table is
            // over by the time nested groups are expanded.
            std::vector<int32_t> ids;
            for (auto it = table.lower_bound(static_cast<int32_t>(lo));
                 it != table.end() && it->first <= hi && ids.size() < kMaxQueue; ++it)
                ids.push_back(it->first);
            for (int32_t id : ids) AddDialogIn(static_cast<int32_t>(id + base), expanding);
        };
        walk(m_tables.dialogs, 0, kGroupBase - 1);
        walk(m_tables.groups, kGroupBase, kSelectionBase - 1);
        walk(m_tables.selections, kSelectionBase, INT32_MAX);
    }
    // Taken off again once its ranges are done, so that a later sibling may name the same group.
    expanding.pop_back();
}

namespace {

// The text cut at every "@".
std::vector<std::u16string> SplitPages(const std::u16string& text)
{
    // Empty pieces are kept: "A@@B" gives "A", "" and "B", and a text without "@" gives itself as
    // the single piece.
    std::vector<std::u16string> pieces;
    size_t start = 0;
    for (size_t at = text.find(u'@'); at != std::u16string::npos; at = text.find(u'@', start)) {
        pieces.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

} // namespace

// For speaker, face and picture, -1 means the value of the dialog's record. An unknown or negative
// id queues nothing.
void CDialogBoard::AddDialogData(int32_t speaker, int32_t face, int32_t picture, int32_t id, const FormatArg* args,
                                 size_t count)
{
    const auto found = m_tables.dialogs.find(id);
    if (id < 0 || found == m_tables.dialogs.end()) return;
    const DialogRecord& record = found->second;
    // Lines can be queued between frames, and ShowFrontEntry stamps its times from m_now, so the
    // clock is read here.
    m_now = RealNow();
    // Converted before it is split: the second byte of a GBK character can equal "@", and a cut on
    // the bytes could fall inside a character.
    const std::u16string text = Sys::ToUtf16(FormatText(id, args, count, kTextBufferSize), Sys::CodePage::Gbk);
    if (picture == -1) picture = record.picture;
    if (speaker == -1) speaker = record.speaker;
    if (face == -1) face = record.face;
    // Tested after the record's values are filled in: a line that still has no speaker shows no
    // face either.
    if (speaker == -1) face = -1;
    DialogEntry base;
    base.style = ResolveStyle(record.style);
    PlaceSpeaker(base, record.side, speaker, face);
    const std::vector<std::u16string> pieces = SplitPages(text);
    for (size_t i = 0; i < pieces.size(); ++i) {
        DialogEntry e = base;
        e.text = pieces[i];
        // Picture and effect belong to the last piece, and QueueEntryPages in turn leaves them to
        // that piece's last page, so each is attached once per dialog.
        if (i + 1 == pieces.size()) {
            e.picture = picture;
            e.effect = record.effect;
        }
        QueueEntryPages(e);
    }
    // An open board keeps its present page; the new ones wait behind it until Advance reaches
    // them.
    if (!IsOpen()) TryShowNext();
}

void CDialogBoard::AddSelection(int32_t selection)
{
    const auto found = m_tables.selections.find(selection);
    if (found == m_tables.selections.end()) return;
    DialogEntry e;
    e.selection = selection;
    const auto question = m_tables.dialogs.find(found->second.question);
    // Without a question the entry has no text, and ShowFrontEntry lends it the text and speaker
    // of the page shown before it.
    if (found->second.question == -1 || question == m_tables.dialogs.end()) {
        e.style = 2;
    } else {
        const DialogRecord& record = question->second;
        e.text = Sys::ToUtf16(record.text, Sys::CodePage::Gbk);
        e.picture = record.picture;
        e.style = ResolveStyle(record.style);
        PlaceSpeaker(e, record.side, record.speaker, record.face);
    }
    const std::vector<std::u16string> pieces = SplitPages(e.text);
    for (const std::u16string& piece : pieces) {
        // Every page of the question carries the selection, but OnMouseClick takes an answer only
        // when nothing is queued behind the page, and Advance turns the earlier pages like any
        // others.
        DialogEntry page = e;
        page.text = piece;
        QueueEntryPages(page);
    }
    if (!IsOpen()) TryShowNext();
}

void CDialogBoard::QueueEntryPages(const DialogEntry& e)
{
    // Only the size of the text area matters for the cut, so a box at the origin will do and the
    // real one need not be known yet.
    const VyLib::IntRect rect = ComputeTextRect(e, VyLib::IntRect(0, 0, 0, 0));
    std::u16string text = e.text;
    // A text without a box has no height to overflow.
    if (rect.Width() > 0) {
        m_measureBoard.SetRect(rect);
        // A full queue ends the cutting; the remaining text then goes to Enqueue, which drops it.
        while (m_queue.size() < kMaxQueue) {
            m_measureBoard.SetTextW(text);
            int32_t rest = 0;
            const int32_t cut = m_measureBoard.FindPageBreak(kPageHeight, &rest);
            // A cut at 0 would never shorten the text, and one at or past the end leaves nothing
            // for another page.
            if (cut <= 0 || static_cast<size_t>(cut) >= text.size()) break;
            DialogEntry page = e;
            page.text = text.substr(0, static_cast<size_t>(cut));
            page.picture = -1;
            page.effect = -1;
            Enqueue(page);
            // The page ends at cut and the next begins at rest, so what lies between is on
            // neither. With cut 40 and rest 41, character 40 is left out. Taking the larger of the
            // two keeps text from being shown twice.
            text.erase(0, static_cast<size_t>(std::max(cut, rest)));
        }
    }
    DialogEntry last = e;
    last.text = std::move(text);
    Enqueue(last);
}

void CDialogBoard::Enqueue(const DialogEntry& e)
{
    if (m_queue.size() >= kMaxQueue) {
        // Logged once per overflow; Update clears the flag when the queue has run empty.
        if (!m_dropReported) LogLine("Dialog board: the queue holds %u pages; more are dropped",
                                     static_cast<unsigned>(kMaxQueue));
        m_dropReported = true;
        return;
    }
    m_queue.push_back(e);
}

bool CDialogBoard::IsQueueEmpty() const
{
    return m_queue.empty() || (m_queue.size() == 1 && m_queue.front().kind != DialogEntry::kText);
}

// ---- Showing -----------------------------------------------------------------------

bool CDialogBoard::IsBoxReady() const { return IsOpen() && m_now >= m_animationEnd; }

void CDialogBoard::TryShowNext()
{
    // A nonzero m_animationEnd means the front page is already up. Advance and Close set it back
    // to 0 to let the next one in. When the host does not allow dialogs, the queue is kept and
    // Update tries again each frame.
    if (m_animationEnd != 0 || m_queue.empty() || !GetStoryHost().IsDialogAllowed()) return;
    ApplyPictureEntries();
    // Picture entries are consumed without showing a page, so the queue may have run empty.
    if (m_queue.empty()) return;
    ShowFrontEntry();
    // A page that keeps its predecessor's box has no opening to wait for, so its text starts at
    // once.
    if (IsBoxReady()) BeginReveal();
}

// Puts the front entry on screen: settles the speaker and side, decides whether the box can stay,
// sets up the opening and copies the entry to m_current. Until that copy at the end, m_current
// still describes the previous page, which the comparisons here and in ResolveSide depend on.
void CDialogBoard::ShowFrontEntry()
{
    CStoryHost& host = GetStoryHost();
    DialogEntry& e = m_queue.front();
    m_textBoard.Clear();
    m_revealBegun = false;
    bool same = false;
    // A selection without a question stands with the page before it, so it takes over that page's
    // text, style and speaker.
    if (e.selection != -1 && e.text.empty()) {
        e.text = m_current.text;
        e.style = m_current.style;
        e.leftRole = m_current.leftRole;
        e.leftFace = m_current.leftFace;
        e.rightRole = m_current.rightRole;
        e.rightFace = m_current.rightFace;
        e.side = m_current.side;
        same = true;
    }
    // Has to run before ResolveSide, which uses the role's facing found here to choose a bubble's
    // side and then empties the slot not used.
    FindBubbleRole(e);
    ResolveSide(e);
    if (IsOpen()) {
        if (e.text.empty()) same = true;
        // With equal styles this decides alone: style 0 pages share one box, while others keep it
        // only if the same role speaks from the same slot. With different styles only an empty
        // text keeps the box.
        if (e.style == m_current.style)
            same = e.style == 0 || (e.leftRole != -1 && e.leftRole == m_current.leftRole) ||
                   (e.rightRole != -1 && e.rightRole == m_current.rightRole);
    } else {
        // A closed board has no box to keep.
        same = false;
        m_shownSince = m_now != 0 ? m_now : 1;
        if (host.GetPlayState() == 1) {
            // A clock that something else has stopped is left alone and not noted, so Close will
            // not start it again.
            if (!host.IsClockStopped()) {
                host.SetClockPaused(true);
                m_clockPausedByBoard = true;
            }
            m_inputLockUntil = m_now + kInputLockTime;
        } else {
            const CTipsManager* tips = GetTipsManager();
            if (!(tips && tips->IsShowing()) && host.IsUIShown()) host.SetUIShown(false, 100.0f);
            // Outside play state 1 the lock applies only on request through SetLockDialogPopup,
            // and the request is used up by one opening.
            if (m_lockNextPopup) m_inputLockUntil = m_now + kInputLockTime;
        }
        m_lockNextPopup = false;
    }
    OptionsLayout options;
    if (e.selection != -1) options = LayOutOptions(e);
    m_animationStart = m_now;
    // A box that grew for a question's options, or grows now, is sized anew.
    const bool resize = options.extraHeight != m_boxExtraHeight;
    m_boxExtraHeight = options.extraHeight;
    if (same && !resize) {
        if (IsBoxReady())
            m_target = m_box;
        else
            m_box = m_target;
        // Ending the animation as it starts makes IsBoxReady true at once.
        m_animationEnd = m_animationStart != 0 ? m_animationStart : 1;
    } else {
        // A box sized anew grows or shrinks from the box on screen.
        const VyLib::IntRect from = !same ? ComputeStartRect(e) : IsBoxReady() ? m_box : m_target;
        m_animationEnd = m_animationStart + kOpenTime;
        m_target = ComputeBoxRect(e, options.extraHeight);
        m_start = from;
        m_box = m_start;
        m_tailX = UpdateBubbleTail();
        // A board already in view is not shown again, which would begin its fade anew between two
        // pages.
        if (!IsVisible() || IsFadingOut()) Show(true, static_cast<int32_t>(kOpenTime));
    }
    // A copy, because Advance pops the queue entry while the next page still needs to be compared
    // with this one.
    m_current.kind = DialogEntry::kText;
    m_current.style = e.style;
    m_current.side = e.side;
    m_current.leftRole = e.leftRole;
    m_current.leftFace = e.leftFace;
    m_current.rightRole = e.rightRole;
    m_current.rightFace = e.rightFace;
    m_current.text = e.text;
    m_current.picture = e.picture;
    m_current.selection = e.selection;
    m_current.effect = e.effect;
    // Comes last, as it places the rows by m_target and logs m_current.
    if (e.selection != -1) PlaceOptions(options);
}

// Measures the options and decides where they stand. The rows are worked out relative to the box's
// corner, because the box's final place is not settled when this runs; PlaceOptions adds it.
CDialogBoard::OptionsLayout CDialogBoard::LayOutOptions(const DialogEntry& e)
{
    // The options, one row each, as wide as the widest.
    OptionsLayout layout;
    const auto selection = m_tables.selections.find(e.selection);
    CGraphicsManager* graphics = GetGraphicsManager();
    // MeasureText works with the font set last, so the options' font is chosen before the loop.
    if (graphics && graphics->FindFont("BaseTextType")) graphics->SetFont("BaseTextType");
    if (selection != m_tables.selections.end()) {
        for (int32_t option : selection->second.option) {
            const auto text = m_tables.dialogs.find(option);
            if (option == -1 || text == m_tables.dialogs.end()) continue;
            if (layout.count++ > 0) layout.joined += "[br]";
            layout.joined += text->second.text;
            if (graphics) layout.widest = std::max(layout.widest, graphics->MeasureText(text->second.text.c_str()));
        }
    }
    // On the box: the rows under the question's last line, inside its text
    // area with the selection frame's margin.
    if (layout.count == 0 || e.style == 2 || e.text.empty()) return layout;
    const VyLib::IntRect area = ComputeTextRect(e, VyLib::IntRect(0, 0, 0, 0));
    const VyLib::IntPos margin = UIPosition(293);
    // The widest option must fit between the margins. In an area 400 wide with margins of 10, an
    // option of 390 exceeds the 380 left over and sends all of them to the middle of the screen.
    if (area.Width() - 2 * margin.x < layout.widest) return layout;
    m_measureBoard.SetRect(area);
    m_measureBoard.SetTextW(e.text);
    const int32_t top = area.top + m_measureBoard.GetTextHeight() + margin.y;
    layout.rows = VyLib::IntRect(area.left + margin.x, top, area.right - margin.x,
                                 top + layout.count * kOptionRowHeight);
    // The box grows only by what the rows lack. With an area from 0 to 61, a question 22 high, a
    // margin of 8 and three options, the rows run from 30 to 120 and the box grows by 120 + 8 - 61
    // = 67.
    layout.extraHeight = std::max(0, layout.rows.bottom + margin.y - area.bottom);
    layout.onBox = true;
    return layout;
}

void CDialogBoard::PlaceOptions(const OptionsLayout& layout)
{
    m_optionsOnBox = layout.onBox;
    // Placed by m_target rather than m_box, which may still be on its way there.
    m_optionsBoard.SetRect(layout.onBox ? layout.rows.Offset(m_target.left, m_target.top)
                                        : ComputeSelectionRect(layout.count, layout.widest));
    m_optionsBoard.SetText(layout.joined);
    const VyLib::IntPos margin = UIPosition(293);
    const VyLib::IntRect& r = m_optionsBoard.GetRect();
    m_selectionFrameRect = VyLib::IntRect(r.left - margin.x, r.top - margin.y, r.right + margin.x, r.bottom + margin.y);
    LogLine("Dialog board: selection %d, %d options in rows of %d px from %d,%d to %d,%d (%s)", m_current.selection,
            layout.count, kOptionRowHeight, r.left, r.top, r.right, r.bottom,
            layout.onBox ? "on the question's box" : "in the middle of the screen");
}

void CDialogBoard::BeginReveal()
{
    // Update calls this every frame once the box is ready; the flag, cleared by ShowFrontEntry,
    // lets the text start once per page.
    if (m_revealBegun) return;
    m_revealBegun = true;
    // The box is put at its end position first, because the text area is computed from it and
    // Advance may call this in mid-animation.
    m_box = m_target;
    m_textRect = ComputeTextRect(m_current, m_box);
    m_textBoard.SetRect(m_textRect);
    m_textBoard.SetTextW(m_current.text);
    m_textBoard.SetRevealInterval(static_cast<uint32_t>(std::max(0, m_revealSpeed)));
    m_textBoard.StartReveal();
    if (m_current.selection != -1) {
        const auto selection = m_tables.selections.find(m_current.selection);
        if (selection == m_tables.selections.end() || selection->second.question == -1) {
            // The borrowed text has been read already, so it stands whole at once, and the page's
            // effect is not attached.
            m_textBoard.FinishReveal();
            return;
        }
    }
    if (m_current.effect == -1) return;
    const int32_t speaker = m_current.side == DialogEntry::kRight ? m_current.rightRole : m_current.leftRole;
    StoryRole role;
    if (GetStoryHost().FindRoleByCode(speaker, role))
        GetStoryHost().AttachEffectToRole(m_current.effect, role.id, role.facing);
}

namespace {

// The angle is in radians and 0 points right; anything within a quarter turn of it counts. Of the
// two exact quarter turns one is included and the other not, so each perpendicular direction gets
// a definite side.
bool IsFacingRight(float facing)
{
    const float d = AngleDifference(facing, 0.0f);
    return d > -1.5707965f && d <= 1.5707963f;
}

} // namespace

// Settles an automatic side and leaves a role only in the slot of the side chosen. Plain text of
// style 2 gets no side and returns before the slots are emptied.
void CDialogBoard::ResolveSide(DialogEntry& e) const
{
    if (e.style == 2) {
        e.side = DialogEntry::kNobody;
        return;
    }
    if (e.side == DialogEntry::kAuto) {
        if (e.leftRole == -1) {
            e.side = e.rightRole == -1 ? DialogEntry::kNobody : DialogEntry::kRight;
        } else {
            // The speaker is put in both slots, so either side can be chosen; the end of the
            // method empties the other one.
            e.rightRole = e.leftRole;
            e.rightFace = e.leftFace;
            if (e.style == 1) {
                e.side = m_bubbleRole != -1 && !IsFacingRight(m_bubbleFacing) ? DialogEntry::kRight
                                                                                : DialogEntry::kLeft;
            } else {
                // In the box, the side changes with the speaker: A on the left, then B on the
                // right, then B again still on the right, then A on the left. It starts over on
                // the left after a page with no side, another style or no face.
                uint8_t c = m_current.side;
                const int32_t speakingFace = c == DialogEntry::kRight ? m_current.rightFace : m_current.leftFace;
                if (c == DialogEntry::kNobody || m_current.style != 0 || speakingFace == -1 ||
                    (c != DialogEntry::kLeft && c != DialogEntry::kRight)) {
                    c = DialogEntry::kLeft;
                } else {
                    const int32_t speaking = c == DialogEntry::kRight ? m_current.rightRole : m_current.leftRole;
                    if (speaking != e.leftRole) c = c == DialogEntry::kLeft ? DialogEntry::kRight : DialogEntry::kLeft;
                }
                e.side = c;
            }
        }
    }
    if (e.side != DialogEntry::kLeft) {
        e.leftRole = -1;
        e.leftFace = -1;
    }
    if (e.side != DialogEntry::kRight) {
        e.rightRole = -1;
        e.rightFace = -1;
    }
}

// The point is the role's head: its offset is added on the map, before the conversion to the
// screen. Both callers take false as having no speaker to point at.
bool CDialogBoard::SpeakerPoint(const StoryRole& role, VyLib::IntPos& point) const
{
    return GetStoryHost().MapToScreen(VyLib::IntPos(role.position.x + role.head.x, role.position.y + role.head.y),
                                      point);
}

void CDialogBoard::FindBubbleRole(const DialogEntry& e)
{
    m_bubbleRole = -1;
    if (e.style != 1) return;
    const int32_t code = e.leftRole != -1 ? e.leftRole : e.rightRole;
    StoryRole role;
    if (code == -1 || !GetStoryHost().FindRoleByCode(code, role)) return;
    VyLib::IntPos point;
    if (!SpeakerPoint(role, point)) return;
    // The role is looked up by its code here, but its id is kept, as FollowSpeaker finds it by id
    // every frame.
    m_bubbleRole = role.id;
    m_bubbleFacing = role.facing;
    m_head = role.head;
    m_speaker = point;
}

// ---- Per frame and input ---------------------------------------------------------

void CDialogBoard::ApplyPictureEntries()
{
    while (!m_queue.empty() && m_queue.front().kind == DialogEntry::kPicture) {
        const int32_t id = m_queue.front().leftFace;
        // Naming the picture already shown leaves its sprite running instead of starting it over.
        // An id of -1, or one missing from the table, takes the picture away.
        if (id != m_pictureId) {
            m_pictureId = id;
            m_picture.reset();
            const auto name = m_tables.pictures.find(id);
            CGraphicsManager* graphics = GetGraphicsManager();
            if (id != -1 && name != m_tables.pictures.end() && graphics) {
                m_picture = graphics->CreateSprite(name->second, false, 0);
                if (m_picture) m_picture->Play(-1);
            }
        }
        m_queue.pop_front();
    }
}

void CDialogBoard::AnimateBox()
{
    if (!IsOpen() || m_animationEnd == 0) return;
    // Besides ending the movement, this guards the division below: past this point the duration is
    // above 0.
    if (m_now >= m_animationEnd || m_animationEnd <= m_animationStart) {
        m_box = m_target;
        return;
    }
    const int64_t t = m_now - m_animationStart;
    const int64_t whole = m_animationEnd - m_animationStart;
    // Plain linear steps: an edge going from 700 to 600 stands at 700 - 100 * 50 / 200 = 675 after
    // 50 of 200 ms. The product is taken in 64 bits.
    const auto lerp = [&](int32_t a, int32_t b) { return static_cast<int32_t>(a + (int64_t(b) - a) * t / whole); };
    m_box = VyLib::IntRect(lerp(m_start.left, m_target.left), lerp(m_start.top, m_target.top),
                           lerp(m_start.right, m_target.right), lerp(m_start.bottom, m_target.bottom));
}

void CDialogBoard::FollowSpeaker()
{
    if (m_bubbleRole == -1) return;
    StoryRole role;
    VyLib::IntPos point;
    if (!GetStoryHost().FindRole(m_bubbleRole, role) || !SpeakerPoint(role, point)) {
        // Once the speaker is lost the bubble stays where it is and is not tied to anyone again
        // until another page is shown.
        m_bubbleRole = -1;
        return;
    }
    m_bubbleFacing = role.facing;
    if (point == m_speaker) return;
    // While the box opens, its destination is what must stay on screen, so the limits are taken
    // from m_target.
    const VyLib::IntRect& reference = IsBoxReady() ? m_box : m_target;
    const VyLib::IntPos screen = ScreenSize();
    const VyLib::IntPos topLeft = UIPosition(288);
    const VyLib::IntPos bottomRight = UIPosition(289);
    // Limits the shift so the box stays within the screen's margins. With its left edge at 20 and
    // the limit at 10, a speaker who walks 30 to the left moves it by 10 only. If the box is
    // larger than the space, the left or top limit wins.
    const auto clamp = [](int32_t lo, int32_t v, int32_t hi) { return std::max(lo, std::min(v, hi)); };
    const int32_t dx = clamp(topLeft.x - reference.left, point.x - m_speaker.x,
                             bottomRight.x + screen.x - reference.right);
    const int32_t dy = clamp(topLeft.y - reference.top, point.y - m_speaker.y,
                             bottomRight.y + screen.y - reference.bottom);
    // Start and target move along with the box: AnimateBox computes m_box from them anew each
    // frame and would otherwise undo the shift.
    for (VyLib::IntRect* rect : {&m_box, &m_start, &m_target, &m_textRect}) *rect = rect->Offset(dx, dy);
    m_textBoard.SetRect(m_textBoard.GetRect().Offset(dx, dy));
    // Options on the box travel with it.
    if (m_optionsOnBox) {
        m_optionsBoard.SetRect(m_optionsBoard.GetRect().Offset(dx, dy));
        m_selectionFrameRect = m_selectionFrameRect.Offset(dx, dy);
    }
    m_speaker = point;
    m_tailX = UpdateBubbleTail();
}

void CDialogBoard::Update()
{
    m_now = RealNow();
    if (!m_queue.empty()) {
        // Taken every frame while anything is queued, so the keys keep coming to the board even if
        // another window was given the focus.
        if (CVyWindowManager* windows = GetWindowManager()) windows->SetFocusWindow(this);
        ApplyPictureEntries();
        TryShowNext();
        // The box is brought to its place for this moment before FollowSpeaker shifts it, and the
        // text starts only after both.
        AnimateBox();
        FollowSpeaker();
        if (IsOpen() && CanTextShow()) BeginReveal();
    } else {
        m_dropReported = false;
    }
    // Frees the next advance, so a key and a click arriving in the same frame turn one page, not
    // two.
    m_advanceLock = false;
}

// One call does one step: it completes the opening, shows the rest of the text or turns the page.
// A call that only completes the opening returns false.
bool CDialogBoard::Advance()
{
    if (m_advanceLock) return false;
    m_advanceLock = true;
    if (m_queue.empty()) return false;
    m_now = RealNow();
    if (!IsBoxReady()) {
        if (IsOpen()) {
            // Ends the fade together with the animation, so the text does not begin on a
            // half-transparent board.
            m_alpha = 255;
            m_fadeDuration = 0;
            m_fadeStart = 0;
            m_animationEnd = m_now != 0 ? m_now : 1;
            BeginReveal();
        }
        return false;
    }
    if (m_textBoard.IsRevealDone()) {
        // A page with an unanswered selection stays while it is the last in the queue;
        // OnMouseClick sets the selection to -1 to release it.
        if ((m_current.selection == -1 || m_queue.size() > 1) && m_queue.front().kind == DialogEntry::kText) {
            m_queue.pop_front();
            m_animationEnd = 0;
            TryShowNext();
        }
    } else {
        m_textBoard.FinishReveal();
    }
    if (m_queue.empty()) Close();
    return true;
}

void CDialogBoard::OnKey(VyKeyEventArg* arg)
{
    if (!arg) return;
    arg->continueFlag = false;
    m_now = RealNow();
    // The board holds the keyboard while it shows a story's line; Escape,
    // which skips the story, goes on to the window under it.
    if (arg->key == kKeyEscape && GetStoryHost().GetPlayState() == 2) {
        // Passed on before the input lock is tested, so a story can be skipped while the lock is
        // still running.
        if (CVyWindow* parent = GetParent()) parent->OnKeyPress(arg->key);
        return;
    }
    if (InputLocked()) return;
    if (arg->key == kKeyReturn || arg->key == kKeySpace) Advance();
}

void CDialogBoard::Dismiss()
{
    // A line still opening is closed too: closing gives the interface back.
    const bool queued = !m_queue.empty();
    // The queue is emptied before Close, whose end functions may queue new lines. They run for a
    // dismissed dialog as well.
    m_queue.clear();
    if (queued || IsOpen()) Close();
}

void CDialogBoard::OnGameWindowClick(VyEventArg*)
{
    m_now = RealNow();
    if (!InputLocked()) Advance();
}

void CDialogBoard::OnMouseClick(VyMouseEventArg* arg)
{
    m_now = RealNow();
    if (arg) arg->continueFlag = false;
    if (InputLocked()) return;
    // An answer counts only once the text stands whole and no other entry waits; before that a
    // click merely advances.
    if (arg && IsTextRevealed() && m_queue.size() <= 1 && m_current.selection != -1) {
        const auto found = m_tables.selections.find(m_current.selection);
        const VyLib::IntRect& rows = m_optionsBoard.GetRect();
        if (found != m_tables.selections.end()) {
            const DialogSelection& selection = found->second;
            for (int32_t i = 0; i < DialogSelection::kOptions; ++i) {
                if (selection.option[i] == -1) continue;
                const int32_t top = rows.top + kOptionRowHeight * i;
                if (!PointInRect(arg->x, arg->y, VyLib::IntRect(rows.left, top, rows.right, top + kOptionRowHeight)))
                    continue;
                CEventFlagManager* flags = GetEventFlagManager();
                // The value is added to the flag, not written over it: a flag at 5 with an add of
                // 2 becomes 7.
                if (selection.flag[i] >= 0 && flags)
                    flags->SetEventFlagValue(selection.flag[i],
                                             flags->GetEventFlagValue(selection.flag[i]) + selection.add[i]);
                // Lets the Advance below leave the question. The follow-up dialogs are queued
                // first, so that it goes on to them instead of closing the board.
                m_current.selection = -1;
                // Copied: queuing may not touch the table, but the copy keeps
                // the loop independent of it all the same.
                const std::vector<int32_t> follow = selection.follow[i];
                for (int32_t dialog : follow) AddDialog(dialog);
                break;
            }
        }
    }
    Advance();
}

void CDialogBoard::OnRightPress(VyMouseEventArg* arg)
{
    if (arg) arg->continueFlag = false;
    m_rightPressTaken = true;
}

void CDialogBoard::OnRightRelease(VyMouseEventArg* arg)
{
    // A release whose press the board did not take is left untouched, its continueFlag included.
    if (!m_rightPressTaken) return;
    m_rightPressTaken = false;
    if (arg) arg->continueFlag = false;
    m_now = RealNow();
    if (!InputLocked()) Advance();
}

// Resets the board before anything else is told. By the time the end functions run it counts as
// closed, so a dialog queued by one of them opens it afresh.
void CDialogBoard::Close()
{
    CStoryHost& host = GetStoryHost();
    m_shownSince = 0;
    m_animationStart = 0;
    m_animationEnd = 0;
    m_bubbleRole = -1;
    // Restarts the clock only if this board stopped it and it is still stopped.
    if (m_clockPausedByBoard && host.IsClockStopped()) host.SetClockPaused(false);
    m_clockPausedByBoard = false;
    m_inputLockUntil = 0;
    m_rightPressTaken = false;
    const int32_t state = host.GetPlayState();
    if ((state == 0 || state == 1) && !host.IsUIShown() && !host.IsShopVisible()) host.SetUIShown(true, 100.0f);
    Show(false, static_cast<int32_t>(kOpenTime));
    // The focus goes back to the parent only if the board still holds it, so a window that took it
    // meanwhile keeps it.
    if (CVyWindowManager* windows = GetWindowManager())
        if (windows->GetFocusWindow() == this) windows->SetFocusWindow(GetParent());
    std::vector<std::function<void()>> functions;
    // Swapped out before the calls: a function that adds another one does not disturb the loop,
    // and the new one waits for the next close.
    functions.swap(m_endFunctions);
    for (const std::function<void()>& function : functions)
        if (function) function();
}

void CDialogBoard::HideNow()
{
    // Only the window is hidden. The queue, the open state and the end functions stay, unlike
    // after Dismiss.
    Show(false, 0);
}
