/*
 * Takes missions from the loaded tables, files each under the condition kind it listens to, and
 * passes events on to the listeners. Notices posted for the missions wait in three queues. Update
 * sends the each-frame event first, then times the shown pop and slide notices and lets ShowNext
 * or ProcessDialogNotices take the next ones; Render only draws the state that Update left behind.
 * After a load, the RestoreMission calls come before ResumeAfterLoad, which links missions by
 * code. After Reset, BuildNoticeBoards has to run again to get the pictures back.
 */
#include "script/MissionManager.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "engine/files/LogSystem.h"
#include "engine/files/TextTableReader.h"
#include "engine/graphics/GraphicsManager.h"
#include "gui/VyWindowManager.h"
#include "script/DialogBoard.h"
#include "script/LuaScriptManager.h"
#include "script/MissionHost.h"
#include "script/ScriptSlot.h"

namespace {

// UI positions of the notices: the slide board's half-size, the pop board's
// corner from the screen's bottom right and its size, the slide's offset
// from the screen centre, the pop frame's size and its corner from the
// pop board's.
constexpr int32_t kSlideHalfSizePosition = 160;
constexpr int32_t kPopOriginPosition = 161;
constexpr int32_t kPopSizePosition = 162;
constexpr int32_t kSlideOffsetPosition = 163;
constexpr int32_t kPopFrameSizePosition = 164;
constexpr int32_t kPopFrameOffsetPosition = 165;
constexpr int32_t kNoticeLineHeight = 16;

// A zero position without a graphics manager, so the boards can still be built, with empty
// rectangles.
VyLib::IntPos UIPosition(int32_t id)
{
    const CGraphicsManager* graphics = GetGraphicsManager();
    return graphics ? graphics->GetUIPosition(id) : VyLib::IntPos(0, 0);
}

VyLib::IntPos ScreenSize()
{
    const CVyWindowManager* windows = GetWindowManager();
    return windows ? VyLib::IntPos(windows->GetScreenWidth(), windows->GetScreenHeight()) : VyLib::IntPos(0, 0);
}

// The pop and slide notices fade in over their first 300 ms and out over
// their last 300 ms.
uint32_t NoticeFade(uint32_t now, uint32_t since)
{
    const uint32_t in = FadeColorByDistance(now, since, CMissionManager::kNoticeFadeTime);
    const uint32_t out =
        FadeColorByDistance(now, since + CMissionManager::kNoticeTime, CMissionManager::kNoticeFadeTime);
    // The alpha sits in the top byte, and the lower one wins, so whichever fade is under way
    // decides the result.
    return (in >> 24) < (out >> 24) ? in : out;
}

bool PushFade(uint32_t colour)
{
    CGraphicsManager* graphics = GetGraphicsManager();
    // Full opaque white needs no alpha on the stack. The result says whether one was pushed and
    // has to reach PopFade, or pushes and pops no longer balance. A colour of 0x80ffffff pushes
    // 128 / 255, about 0.5.
    if (!graphics || colour == 0xffffffff) return false;
    graphics->PushAlpha(static_cast<float>(colour >> 24) / 255.0f);
    return true;
}

void PopFade(bool pushed)
{
    if (CGraphicsManager* graphics = GetGraphicsManager(); graphics && pushed) graphics->PopAlpha();
}

bool ReadTable(const char* key, CTextTableReader& reader)
{
    const std::string file = GetMissionHost().GetResourceString(key);
    // A key the registry does not name gives an empty file name; no open is tried then, and the
    // log line shows empty brackets.
    if (!file.empty() && reader.Open(file)) return true;
    LogLine("Mission table %s (%s) could not be opened%s%s", key, file.c_str(),
            reader.GetOpenError().empty() ? "" : ": ", reader.GetOpenError().c_str());
    return false;
}

} // namespace

CMissionManager* GetMissionManager() { return CMissionManager::GetSingletonPtr(); }

// The result is not needed: after a failed load the tables are empty, and StartMission refuses
// each code because it has no row.
CMissionManager::CMissionManager() { LoadMissionData(); }

CMissionManager::~CMissionManager() = default;

bool CMissionManager::LoadMissionData()
{
    // Both tables are read into a local first, so a failure on either leaves the manager's present
    // tables and boards as they were.
    MissionTables tables;
    CTextTableReader content;
    if (!ReadTable(kContentKey, content)) return false;
    MissionTableReader::ReadContent(content, tables.content);
    CTextTableReader data;
    if (!ReadTable(kDataKey, data)) return false;
    MissionTableReader::ReadData(data, tables.missions);
    SetTables(std::move(tables));
    return true;
}

void CMissionManager::SetTables(MissionTables tables)
{
    m_content = std::move(tables.content);
    // Id -1 stands for "no text" and must give the empty one, also when the tables did not come
    // through ReadContent.
    m_content[-1].clear();
    m_data = std::move(tables.missions);
    BuildNoticeBoards();
}

void CMissionManager::BuildNoticeBoards()
{
    const VyLib::IntPos screen = ScreenSize();
    const VyLib::IntPos popOrigin = UIPosition(kPopOriginPosition).Offset(screen.x, screen.y);
    const VyLib::IntPos popSize = UIPosition(kPopSizePosition);
    m_popBoard.SetRect(VyLib::IntRect(popOrigin.x, popOrigin.y, popOrigin.x + popSize.x, popOrigin.y + popSize.y));
    m_popBoard.SetLineHeight(kNoticeLineHeight);
    m_popBoard.SetFonts("BaseTextType", "BaseTextType");
    m_popBoard.SetTextColor(0xffffffff);
    m_popBoard.SetShadow(true);

    const CGraphicsManager* graphics = GetGraphicsManager();
    // Without its pictures (before the interface is loaded) the frame waits
    // for the next build rather than logging each missing piece.
    m_popFrame.reset();
    if (graphics && graphics->FindImage("PublicPopBoard0"))
        m_popFrame = std::make_unique<CImageFrame>("PublicPopBoard", 1);
    const VyLib::IntPos frameSize = UIPosition(kPopFrameSizePosition);
    const VyLib::IntPos frameCorner = popOrigin.Offset(UIPosition(kPopFrameOffsetPosition).x,
                                                       UIPosition(kPopFrameOffsetPosition).y);
    if (m_popFrame) m_popFrame->SetRect(
        VyLib::IntRect(frameCorner.x, frameCorner.y, frameCorner.x + frameSize.x, frameCorner.y + frameSize.y));

    const VyLib::IntPos half = UIPosition(kSlideHalfSizePosition);
    const VyLib::IntPos offset = UIPosition(kSlideOffsetPosition);
    // The slide board is placed by its centre. A screen of 800 x 600, an offset of (0, -100) and a
    // half-size of (200, 20) give the centre (400, 200) and the rectangle 200, 180 to 600, 220.
    const int32_t cx = screen.x / 2 + offset.x;
    const int32_t cy = screen.y / 2 + offset.y;
    m_slideBoard.SetRect(VyLib::IntRect(cx - half.x, cy - half.y, cx + half.x, cy + half.y));
    m_slideBoard.SetLineHeight(kNoticeLineHeight);
    m_slideBoard.SetFonts("BaseBigTextType", "BaseTextType");
    m_slideBoard.SetTextColor(0xffffffff);
    m_slideBoard.SetShadow(true);
    // Borrowed, not owned. Render draws the text without a background while this is null.
    m_slideBack = graphics ? graphics->FindImage("PublicMessageBack") : nullptr;
}

// ---- Taken missions -----------------------------------------------------------

bool CMissionManager::StartMission(int32_t code)
{
    if (m_missions.count(code)) return false;
    const MissionData* data = FindMissionData(code);
    if (!data) return false;
    auto mission = std::make_shared<CMission>();
    // Up to here nothing has changed, so a mission that cannot start leaves no trace in the map,
    // the listeners or the counter.
    if (!mission->Start(code, data)) return false;
    ++m_takenCounter;
    m_missions[code] = mission;
    AddListener(mission);
    CMissionHost& host = GetMissionHost();
    // Activation comes after the mission is counted, stored and listening, so whatever it sets off
    // can already find the mission by its code. The local pointer keeps the object alive even if
    // it is removed on the way.
    mission->Activate(host.GetGameTime());
    if (!data->IsHidden()) host.BlinkMissionButton();
    return true;
}

void CMissionManager::RestartMission(int32_t code)
{
    // The removal has to come first, since StartMission refuses a code that is taken. A mission
    // that was not taken is simply started.
    RemoveMission(code);
    StartMission(code);
}

bool CMissionManager::RemoveMission(int32_t code)
{
    const auto found = m_missions.find(code);
    if (found == m_missions.end()) return false;
    // This copy keeps the mission alive while its listener and map entries go. Its waiting notices
    // stay queued; MergeFront drops those whose code is no longer taken when they reach the front.
    const MissionPtr mission = found->second;
    for (auto it = m_listeners.begin(); it != m_listeners.end();)
        it = it->second == mission ? m_listeners.erase(it) : std::next(it);
    m_missions.erase(found);
    return true;
}

void CMissionManager::AddListener(const MissionPtr& mission)
{
    // The kind is read once, here, so Start must have run before. A mission whose kind changed
    // later would stay filed under the old one.
    m_listeners.emplace(mission->GetListenKind(), mission);
}

CMissionManager::MissionPtr CMissionManager::GetMission(int32_t code) const
{
    const auto found = m_missions.find(code);
    return found == m_missions.end() ? MissionPtr() : found->second;
}

// The raw pointer is borrowed from the map: it holds only as long as the mission stays taken. Keep
// a MissionPtr across calls that may remove it.
CMission* CMissionManager::GetMissionPtr(int32_t code) const { return GetMission(code).get(); }

const MissionData* CMissionManager::FindMissionData(int32_t code) const
{
    // The pointer leads into the table itself and stays good until SetTables replaces the rows.
    const auto found = m_data.find(code);
    return found == m_data.end() ? nullptr : &found->second;
}

const std::string& CMissionManager::GetMissionContent(int32_t id) const
{
    static const std::string kEmpty;
    const auto found = m_content.find(id);
    return found == m_content.end() ? kEmpty : found->second;
}

void CMissionManager::Notify(int32_t kind, int32_t value) { NotifyAt(kind, value, GetMissionHost().GetGameTime()); }

void CMissionManager::NotifyAt(int32_t kind, int32_t value, uint32_t time)
{
    // A mission that reports its own change from OnNotify comes back in here one level deeper.
    // Without the limit, two missions that listen to each other could recurse until the stack runs
    // out; the seventeenth nested call is logged and dropped.
    if (m_notifyDepth >= kMaxNotifyDepth) {
        LogLine("Missions reporting to each other stopped at depth %d (kind %d, value %d)", m_notifyDepth, kind,
                value);
        return;
    }
    // The missions' functions may start and remove missions meanwhile: the
    // listeners are taken first, and one removed on the way hears nothing.
    std::vector<MissionPtr> listeners;
    // The copied pointers keep the missions alive during the loop, and the map iterators are no
    // longer needed once functions may change the map. The later check compares objects, not just
    // codes, so a mission restarted on the way does not hear the event meant for its predecessor.
    const auto range = m_listeners.equal_range(kind);
    for (auto it = range.first; it != range.second; ++it) listeners.push_back(it->second);
    ++m_notifyDepth;
    for (const MissionPtr& mission : listeners)
        if (GetMission(mission->GetCode()) == mission) mission->OnNotify(time, value);
    --m_notifyDepth;
}

int32_t CMissionManager::GetMissionColor(int32_t code) const
{
    const MissionData* data = FindMissionData(code);
    if (!data) return -1;
    const CMission* mission = GetMissionPtr(code);
    CLuaScriptManager* scripts = GetLuaScriptManager();
    // Without the formula script the answer is -1 as well. ShowNext casts it to unsigned, which
    // makes 0xffffffff, so the notice shows in opaque white.
    if (!scripts || !scripts->HasScript(ScriptSlot::kCombatFormula)) return -1;
    return scripts->CallInt4A(ScriptSlot::kCombatFormula, "MissionColor", code, data->type, data->missionCase,
                              mission ? mission->GetState() : 0);
}

void CMissionManager::Reset()
{
    // The mission tables are kept, so the next game can take missions without reading the files
    // again.
    m_listeners.clear();
    m_missions.clear();
    // A dialog notice of the last game must not show in the next one.
    m_dialogNotices.clear();
    m_popNotices.clear();
    m_slideNotices.clear();
    m_popShownSince = m_slideShownSince = 0;
    m_popColour = m_slideColour = 0;
    m_slideOffset = 0;
    m_takenCounter = m_paidCounter = 0;
    // The pictures go with the game's interface; the next game builds the
    // boards again once it has loaded them.
    m_popFrame.reset();
    m_slideBack = nullptr;
}

bool CMissionManager::RestoreMission(const MissionRecord& record)
{
    if (m_missions.count(record.code)) return false;
    const MissionData* data = FindMissionData(record.code);
    auto mission = std::make_shared<CMission>();
    if (!data || !mission->Start(record.code, data)) return false;
    m_missions[record.code] = mission;
    AddListener(mission);
    mission->Restore(record);
    // Counters rise to the highest order restored, whatever the sequence of the records: paid
    // orders 3, 7 and 5 leave 7, and the next paid mission gets 8.
    m_takenCounter = std::max(m_takenCounter, record.takenOrder);
    m_paidCounter = std::max(m_paidCounter, record.paidOrder);
    return true;
}

void CMissionManager::ResumeAfterLoad()
{
    for (const auto& entry : m_missions) {
        const CMission& mission = *entry.second;
        // For this kind the parameters are the codes of other missions. That is why all missions
        // have to be restored first: a sub-mission not yet in the map would get no parent.
        if (mission.GetListenKind() != kConditionMissionState) continue;
        for (int32_t i = 0; i < MissionData::kParams; ++i) {
            const int32_t code = mission.GetParam(i);
            // -1 marks an unused parameter, and a mission must not become its own parent.
            if (code == -1 || code == mission.GetCode()) continue;
            if (CMission* sub = GetMissionPtr(code)) sub->SetParent(mission.GetCode());
        }
    }
    // Paid missions stay in the map, where scripts and the mission list still find them; only
    // their listener entries go.
    RemovePaidMissions();
}

void CMissionManager::RemovePaidMissions()
{
    for (auto it = m_listeners.begin(); it != m_listeners.end();)
        it = it->second->IsPaid() ? m_listeners.erase(it) : std::next(it);
}

// ---- Notices ------------------------------------------------------------------

void CMissionManager::PostNotice(int32_t mode, const MissionNotice& notice)
{
    if (mode == 1) m_popNotices.push_back(notice);
    else if (mode == 2) m_slideNotices.push_back(notice);
    else if (mode < 0) m_dialogNotices.push_back(notice);
}

// Folding lets a state that changed several times show once, with its last value: three notices of
// one code and kind with new values 2, 3 and 4 leave the front with 4 and its other fields
// untouched. Notices of other missions keep their order.
bool CMissionManager::MergeFront(std::deque<MissionNotice>& queue) const
{
    while (!queue.empty() && !GetMissionPtr(queue.front().code)) queue.pop_front();
    if (queue.empty()) return false;
    // Erasing from the middle of a deque moves its elements, so the later
    // notices of the same state are folded first and removed in one pass.
    const int32_t code = queue.front().code;
    const int32_t kind = queue.front().stateKind;
    const auto same = [code, kind](const MissionNotice& n) { return n.code == code && n.stateKind == kind; };
    for (auto it = std::next(queue.begin()); it != queue.end(); ++it)
        if (same(*it)) queue.front().newValue = it->newValue;
    // The pass starts behind the front, because the front matches its own test and would be erased
    // too.
    queue.erase(std::remove_if(std::next(queue.begin()), queue.end(), same), queue.end());
    return true;
}

void CMissionManager::ShowNext(std::deque<MissionNotice>& queue, CRichTextBoard& board, uint32_t& shownSince,
                               uint32_t now)
{
    // MergeFront runs on each turn, so the front always belongs to a taken mission and the pointer
    // below is not null. It runs only while nothing shows, so the shown notice is not altered by
    // later ones.
    while (MergeFront(queue)) {
        const MissionNotice& front = queue.front();
        const CMission* mission = GetMissionPtr(front.code);
        const std::string text = mission->BuildNoticeText(front, mission->GetNoticeMode(front));
        if (text.empty()) {
            queue.pop_front();
            continue;
        }
        // Zero means "nothing shows".
        shownSince = std::max<uint32_t>(now, 1);
        board.SetTextColor(static_cast<uint32_t>(GetMissionColor(front.code)));
        board.SetText(text);
        GetMissionHost().PlaySound(kNoticeSound);
        return;
    }
}

void CMissionManager::ProcessDialogNotices()
{
    while (MergeFront(m_dialogNotices)) {
        // A copy, since the entry is popped before its use. Unlike pop and slide notices, a dialog
        // notice has no display time and leaves the queue at once.
        const MissionNotice front = m_dialogNotices.front();
        m_dialogNotices.pop_front();
        const int32_t mode = GetMissionPtr(front.code)->GetNoticeMode(front);
        // The mode is asked again after folding and may no longer name a dialog; such a notice is
        // dropped and the next one tried. INT32_MIN is left out because its negation overflows.
        if (mode >= 0 || mode == INT32_MIN) continue;
        // The negated mode is the dialog's number: mode -12 adds dialog 12. Only one is added per
        // call, so the others wait until the board is free again.
        if (CDialogBoard* board = GetDialogBoard()) board->AddDialog(-mode);
        GetMissionHost().PlaySound(kNoticeSound);
        return;
    }
}

void CMissionManager::Update(uint32_t gameTime)
{
    const uint32_t now = gameTime;
    // Goes first, so that a notice posted by a mission in this frame can show in the same frame,
    // and a dialog opened by one already holds notices back.
    NotifyAt(kEachFrame, -1, now);
    const CDialogBoard* board = GetDialogBoard();
    const bool mayShow = GetMissionHost().MayShowNotices() && (!board || board->IsDialogOver());

    // The end of a notice does not depend on mayShow: only the start of a new one is held back. A
    // notice shown since 5000 still shows at 7000 and ends at the first update after that, when
    // the next may follow at once.
    if (m_popShownSince && now > m_popShownSince + kNoticeTime) {
        if (!m_popNotices.empty()) m_popNotices.pop_front();
        m_popShownSince = 0;
    }
    if (!m_popShownSince && mayShow) ShowNext(m_popNotices, m_popBoard, m_popShownSince, now);
    m_popColour = m_popShownSince ? NoticeFade(now, m_popShownSince) : 0;

    if (m_slideShownSince && now > m_slideShownSince + kNoticeTime) {
        if (!m_slideNotices.empty()) m_slideNotices.pop_front();
        m_slideShownSince = 0;
    }
    if (!m_slideShownSince && mayShow) ShowNext(m_slideNotices, m_slideBoard, m_slideShownSince, now);
    m_slideColour = m_slideShownSince ? NoticeFade(now, m_slideShownSince) : 0;
    m_slideOffset = 0;
    // The offset shrinks evenly from half the screen width to 0. On a screen 1024 wide, 100 ms
    // after the start, it is 512 * 200 / 300 = 341. The 64-bit product rules out an overflow.
    if (m_slideShownSince && now < m_slideShownSince + kNoticeFadeTime)
        m_slideOffset = static_cast<int32_t>(int64_t(ScreenSize().x / 2) *
                                             (m_slideShownSince + kNoticeFadeTime - now) / kNoticeFadeTime);

    if (mayShow) ProcessDialogNotices();
}

void CMissionManager::Render()
{
    CGraphicsManager* graphics = GetGraphicsManager();
    if (!graphics) return;
    if (m_popShownSince) {
        const bool pushed = PushFade(m_popColour);
        if (m_popFrame) m_popFrame->DrawOwnRect(0xffffffff, 0);
        m_popBoard.Draw();
        PopFade(pushed);
    }
    if (m_slideShownSince) {
        const bool pushed = PushFade(m_slideColour);
        if (m_slideBack) {
            const VyLib::IntPos screen = ScreenSize();
            const VyLib::IntPos offset = UIPosition(kSlideOffsetPosition);
            const int32_t x = (screen.x - m_slideBack->GetWidth()) / 2 + offset.x;
            const int32_t y = (screen.y - m_slideBack->GetHeight()) / 2 + offset.y;
            // While the slide runs, two copies of the picture close in from the left and the
            // right; at offset 0 they would coincide, so one is drawn.
            if (m_slideOffset > 0) {
                graphics->DrawImage(m_slideBack, x - m_slideOffset, y, 0xffffffff);
                graphics->DrawImage(m_slideBack, x + m_slideOffset, y, 0xffffffff);
            } else {
                graphics->DrawImage(m_slideBack, x, y, 0xffffffff);
            }
        }
        // The text waits until the two copies overlap in the middle. With a picture 400 wide on a
        // screen 1024 wide, that is when the offset falls below 200, 183 ms after the start.
        if (!m_slideBack || m_slideOffset < m_slideBack->GetWidth() / 2) m_slideBoard.Draw();
        PopFade(pushed);
    }
}
