// CMissionManager: the game's quest log. It owns the mission tables (read
// once at construction through the registry keys "MissionContentFile" and
// "MissionDataFile") and the taken missions, by code and by the condition
// kind each listens to. The game reports events through Notify; the scripts
// start, restart, remove and query missions; the mission window lists them.
// Notices of received, advanced and solved missions wait in three queues:
// pop notices (a framed box) and slide notices (a message bar) show one at
// a time for two seconds each, dialog notices go to the dialog board; none
// shows while play is halted, the game clock stands or a dialog runs.
//
// Made by the game area when absent, reset (not deleted) when a game ends
// or is loaded, and deleted by the application at exit; GetMissionManager
// returns it or null. A missing table leaves the game without missions.
// Game times in ms. Main thread only.
#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>

#include "engine/app/Singleton.h"
#include "gui/ImageFrame.h"
#include "gui/RichTextBoard.h"
#include "script/Mission.h"
#include "script/MissionTables.h"

struct lua_State;
struct ImageRecord;

class CMissionManager : public Singleton<CMissionManager> {
public:
    // Condition kinds of Notify.
    enum : int32_t {
        kKillEnemy = kConditionKillEnemy,
        kGetItem = kConditionGetItem,
        kSkillLevelUp = kConditionSkillLevel,
        kLevelUp = kConditionLevelUp,
        kTalkToNpc = kConditionTalkToNpc,
        kFlagChanged = kConditionFlagChanged,
        kEachFrame = kConditionEachFrame,
        kMapChanged = kConditionMapChanged,
        kGetSoul = kConditionGetSoul,
        kMissionStateChanged = kConditionMissionState,
    };
    static constexpr const char* kContentKey = "MissionContentFile";
    static constexpr const char* kDataKey = "MissionDataFile";
    static constexpr uint32_t kNoticeTime = 2000;
    static constexpr uint32_t kNoticeFadeTime = 300;
    static constexpr int32_t kNoticeSound = 3080;
    // The main menu's mission button.
    static constexpr int32_t kMissionButton = 1;
    // Missions that report to their parents nest at most this deep; a
    // table whose composite missions reach each other stops there.
    static constexpr int32_t kMaxNotifyDepth = 16;

    using MissionPtr = std::shared_ptr<CMission>;
    using MissionMap = std::map<int32_t, MissionPtr>;

    // Reads the tables (LoadMissionData).
    CMissionManager();
    ~CMissionManager();
    CMissionManager(const CMissionManager&) = delete;
    CMissionManager& operator=(const CMissionManager&) = delete;

    // False (and a log line) when a table cannot be opened; then builds
    // the notice boards.
    bool LoadMissionData();
    // Tables read elsewhere (tests, tools); the notice boards are rebuilt.
    void SetTables(MissionTables tables);
    // Places the notice boards on the screen and finds their pictures (the
    // game calls it again once its interface pictures are loaded).
    void BuildNoticeBoards();

    // False when the code is taken, has no row or cannot start; else the
    // mission is taken, listens, is activated and, unless hidden, makes
    // the main menu's mission button blink.
    bool StartMission(int32_t code);
    void RestartMission(int32_t code);
    bool RemoveMission(int32_t code);
    MissionPtr GetMission(int32_t code) const;
    CMission* GetMissionPtr(int32_t code) const;
    // The taken missions in code order.
    const MissionMap& GetMissionRange() const { return m_missions; }
    const MissionData* FindMissionData(int32_t code) const;
    // The empty text for an absent id.
    const std::string& GetMissionContent(int32_t id) const;

    // Every mission that listens to the kind hears the value, at the game
    // time read once.
    void Notify(int32_t kind, int32_t value);
    // -1 without a row; else the formula script's "MissionColor".
    int32_t GetMissionColor(int32_t code) const;

    // The timers, the notices' times and fades, the dialog notices.
    void Update(uint32_t gameTime);
    // The shown pop and slide notices (the game's mission-message layer).
    void Render();
    // Every mission, listener, waiting notice and counter forgotten (a game
    // ends, starts or is loaded), and the notice pictures let go.
    void Reset();

    // Loading: a mission taken without activation, counters or blink, with
    // the saved values; false for a code without a row or a taken one.
    bool RestoreMission(const MissionRecord& record);
    // Sub-missions get their parents back; paid missions stop listening.
    void ResumeAfterLoad();
    void RemovePaidMissions();

    // ---- For the missions.
    int32_t GetTakenCounter() const { return m_takenCounter; }
    int32_t NextPaidOrder() { return ++m_paidCounter; }
    // Mode 1 to the pop queue, 2 to the slide queue, negative to the
    // dialog queue; others nowhere.
    void PostNotice(int32_t mode, const MissionNotice& notice);

    // ---- What shows (tests).
    const std::deque<MissionNotice>& GetPopQueue() const { return m_popNotices; }
    const std::deque<MissionNotice>& GetSlideQueue() const { return m_slideNotices; }
    const std::deque<MissionNotice>& GetDialogQueue() const { return m_dialogNotices; }
    bool IsPopShown() const { return m_popShownSince != 0; }
    bool IsSlideShown() const { return m_slideShownSince != 0; }
    const CRichTextBoard& GetPopBoard() const { return m_popBoard; }
    const CRichTextBoard& GetSlideBoard() const { return m_slideBoard; }
    // Null until the boards are built.
    const CImageFrame* GetPopFrame() const { return m_popFrame.get(); }
    int32_t GetSlideOffset() const { return m_slideOffset; }
    uint32_t GetPopFadeColour() const { return m_popColour; }

    // Registers the class "CMission" into a script state.
    static void RegisterInterface(lua_State* state);

private:
    void AddListener(const MissionPtr& mission);
    void NotifyAt(int32_t kind, int32_t value, uint32_t time);
    // Drops fronts whose mission is gone and folds later notices of the
    // same mission and kind into the front; false when the queue is empty.
    bool MergeFront(std::deque<MissionNotice>& queue) const;
    // The next front with a text becomes the shown notice.
    void ShowNext(std::deque<MissionNotice>& queue, CRichTextBoard& board, uint32_t& shownSince, uint32_t now);
    void ProcessDialogNotices();

    MissionMap m_missions;
    std::map<int32_t, std::string> m_content;
    std::map<int32_t, MissionData> m_data;
    std::multimap<int32_t, MissionPtr> m_listeners;
    std::deque<MissionNotice> m_dialogNotices;
    std::deque<MissionNotice> m_popNotices;
    std::deque<MissionNotice> m_slideNotices;
    uint32_t m_popShownSince = 0;
    uint32_t m_slideShownSince = 0;
    uint32_t m_popColour = 0;
    uint32_t m_slideColour = 0;
    int32_t m_slideOffset = 0;
    std::unique_ptr<CImageFrame> m_popFrame;
    CRichTextBoard m_popBoard;
    const ImageRecord* m_slideBack = nullptr;
    CRichTextBoard m_slideBoard;
    int32_t m_takenCounter = 0;
    int32_t m_paidCounter = 0;
    int32_t m_notifyDepth = 0;
};

CMissionManager* GetMissionManager();
