// CCollectionData: what the player collects over all games, apart from the
// save slots: name titles, monster pictures and named game records (such as
// "gameEndCount"), kept in "../Save/eternal.dat" (see EternalRecord.h).
//
// The full lists of titles and monster pictures come from the tables of the
// registry keys "NameTitleListFile" and "MonsterPicFile" (column 0 id,
// columns 1 and 2 texts). The file is read once at construction and written
// whenever a title or picture is collected, when a script asks, and at a
// normal exit (through the game configuration).
//
// The file is written safely (a temporary file beside it, flushed, renamed
// over the old one); a failed write is logged (once for each cause, with
// the count of its failures when they end), reported as false and told to
// the player through the write-failure sink, and the old file stays whole.
// A file that is short, too long or holds an impossible record count is
// read as far as it goes and kept aside as "eternal.dat.damaged" (numbered
// when that exists) before the first write replaces it. The record never
// overruns: at most 1000 pictures, 100 titles and 80 game records are kept
// (a further one is refused with a log line), and game-record names are cut
// to their first 25 bytes, in memory as in the file, so a name reads back as
// it was used.
//
// One instance (GetCollectionData); main thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

enum class SaveFailure : int32_t;

class CCollectionData {
public:
    static constexpr const char* kRecordPath = "../Save/eternal.dat";

    // Reads the lists, then the record file.
    CCollectionData();
    ~CCollectionData();
    CCollectionData(const CCollectionData&) = delete;
    CCollectionData& operator=(const CCollectionData&) = delete;

    // Game records change memory only; SaveEternalRecord keeps them. A
    // record, title or picture the file has no room for is refused; the
    // first refusal of each kind is logged, the rest are not.
    int32_t GetGameRecord(const std::string& name) const;
    void AddOneToGameRecord(const std::string& name);
    void SetGameRecord(const std::string& name, int32_t value);

    // Collects a title (any id of 0 or more, listed or not), calls the
    // name-title script's "GetTitle" and writes the file; nothing when it is
    // already collected.
    void AddNameTitleRecord(int32_t id);
    bool HasNameTitleRecord(int32_t id) const;
    std::string GetNameTitleName(int32_t id) const;
    std::string GetNameTitleText(int32_t id) const;
    // Collects a picture that the picture table names and writes the file.
    void AddMonsterRecord(int32_t id);
    bool HasMonsterRecord(int32_t id) const;
    std::string GetMonsterName(int32_t id) const;
    std::string GetMonsterText(int32_t id) const;

    const std::vector<int32_t>& GetTitleIds() const { return m_titleIds; }
    const std::vector<int32_t>& GetMonsterIds() const { return m_monsterIds; }
    const std::set<int32_t>& GetCollectedTitles() const { return m_collectedTitles; }
    const std::set<int32_t>& GetCollectedMonsters() const { return m_collectedMonsters; }
    const std::map<std::string, int32_t>& GetGameRecords() const { return m_gameRecords; }

    // True only when the whole file reached the disk. A failure is logged,
    // kept (GetLastWriteFailure) and handed to the write-failure sink.
    bool SaveEternalRecord();
    void LoadEternalRecord();
    void LoadLists();

    // Where a newly collected title or picture is announced: the running
    // game's notice queue (text, attached text, sound). Without one a
    // collection is kept all the same and announced nowhere.
    using NoticeSink = std::function<void(const std::string& text, const std::string& attached, int32_t sound)>;
    void SetNoticeSink(NoticeSink sink) { m_noticeSink = std::move(sink); }
    static constexpr int32_t kTitleNoticeString = 900;
    static constexpr int32_t kMonsterNoticeString = 901;
    static constexpr int32_t kTitleNoticeSound = 3092;
    static constexpr int32_t kMonsterNoticeSound = 3093;

    // Where a failed write of the file is told to the player: the running
    // game's notice queue. Without one a failure is logged only (the exit
    // tells it in a box of its own).
    using WriteFailureSink = std::function<void(SaveFailure failure)>;
    void SetWriteFailureSink(WriteFailureSink sink) { m_writeFailureSink = std::move(sink); }
    // Why the last write failed; SaveFailure::None after a whole one, and
    // before any.
    SaveFailure GetLastWriteFailure() const { return m_lastWriteFailure; }

    // Where the damaged file read at start was kept aside (empty when none).
    const std::string& GetDamagedCopyPath() const { return m_damagedCopy; }

private:
    std::set<int32_t> m_collectedMonsters;
    std::set<int32_t> m_collectedTitles;
    std::vector<int32_t> m_monsterIds;
    std::vector<int32_t> m_titleIds;
    std::map<int32_t, std::string> m_titleNames;
    std::map<int32_t, std::string> m_titleTexts;
    std::map<int32_t, std::string> m_monsterNames;
    std::map<int32_t, std::string> m_monsterTexts;
    std::map<std::string, int32_t> m_gameRecords;
    // The file on the disk was damaged and is not kept aside yet.
    bool m_fileDamaged = false;
    std::string m_damagedCopy;
    NoticeSink m_noticeSink;
    WriteFailureSink m_writeFailureSink;
    SaveFailure m_lastWriteFailure{};
    // A write failed for the cause: kept, and told through the sink.
    bool WriteFailed(SaveFailure failure);
    // Failed writes are logged once per cause (the step and its errno): the
    // first failure of a cause is logged, later ones of a cause already
    // seen are counted, however the causes take turns (a script that
    // writes in a loop while the disk is full and fails with I/O errors by
    // turns). The counts are logged, a line per cause, when the failures
    // end: a write succeeds, or the records go.
    struct FailureCause {
        const char* step;         // "written", "kept aside"
        int errorNumber;
        int64_t repeats;          // failures after the logged one
    };
    // More causes than these are not seen in practice; should they come,
    // the failures of the further causes are counted together, the first
    // of them logged.
    static constexpr size_t kFailureCausesKept = 16;
    std::vector<FailureCause> m_failureCauses;
    int64_t m_otherCauseFailures = 0;
    // True when the failure is the first of its cause: the caller logs it.
    bool FirstFailureOf(const char* step, int errorNumber);
    void EndFailures(const char* how);
    // The kinds whose refusal was logged: bits of 1 << Full.
    enum Full : uint32_t { kRecordsFull, kTitlesFull, kMonstersFull };
    uint32_t m_fullLogged = 0;
    bool FirstRefusal(Full kind);

    void PostNotice(int32_t stringId, const std::string& name, const std::string& attached, int32_t sound) const;
};

// The one instance; null before it is created and after it is deleted.
CCollectionData* GetCollectionData();
