// Cross-game records: the lists, collecting, and "../Save/eternal.dat" as
// bytes on the disk, written safely.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>

#include "engine/files/LogSystem.h"
#include "engine/files/PackFileSystem.h"
#include "game/flow/records/CollectionData.h"
#include "game/flow/records/EternalRecord.h"
#include "game/flow/records/SaveManager.h"
#include "game/flow/config/GameConfig.h"
#include "script/LuaScriptManager.h"
#include "script/ScriptSlot.h"
#include "tests/support/OwnLog.h"
#include "tests/support/TestSupport.h"

namespace {

// Runs the cross-game records against a scratch data root and checks the lists, the collecting and
// the saved file byte by byte. The tests work from the root's bin/ folder, so the program's "../"
// paths end inside the root. A test usually fills one records object, lets it write, then reads
// the bytes as little-endian integers or loads them into a second object. The file is 6804 bytes:
// monster ids from 0, title ids from 4000, names of 25 bytes from 4400, their values from 6400 and
// the number of records at 6800. Letting a records object go also logs its pending failure counts,
// so the scopes matter.
int32_t IntAt(const std::string& bytes, size_t offset)
{
    uint32_t raw = 0;
    // Goes from the highest byte down. The cast to an unsigned byte keeps a byte such as 0xff from
    // spreading its sign over the others; four 0xff bytes give -1.
    for (int i = 3; i >= 0; --i) raw = raw << 8 | static_cast<uint8_t>(bytes[offset + static_cast<size_t>(i)]);
    return static_cast<int32_t>(raw);
}

// The reverse of IntAt, lowest byte first: 5000 is 0x1388 and becomes 88 13 00 00.
std::string Ints(std::initializer_list<int32_t> values)
{
    std::string out;
    for (int32_t v : values)
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xff));
    return out;
}

// A data root with the two list tables.
struct ListRoot {
    ListRoot()
    {
        // The configuration names the two tables relative to bin/, the folder the tests run from.
        root.Write("GameResource.vycfg", "[STR]NameTitleListFile = ../Data/NameTitle.txt\n"
                                         "[STR]MonsterPicFile = ../Data/MonsterPic.txt\n");
        // The columns are id, text, name for titles, but id, name, text for monsters. Title 9 has
        // a text and no name, and monster 40 has an id alone; tests rely on both gaps.
        root.Write("Data/NameTitle.txt", "// id description name\n3 Brave Hero\n7 Swift Runner\n9 OnlyText\n");
        root.Write("Data/MonsterPic.txt", "5 Slime Soft\n12 Bat Loud\n40\n");
        // Writing a file here makes the bin/ folder, which must exist before the working directory
        // can move into it.
        root.Write("bin/.keep", "");
    }
    TestSupport::ScratchDir root;
};

// The game configuration of that root, run from its bin/ folder.
class CollectionDataTest : public ::testing::Test {
protected:
    std::string RecordFile() const { return root / "Save/eternal.dat"; }

    // The order of these members matters: the root must exist before cwd enters its bin/ folder,
    // and cwd must be in place before the configuration looks for its files. They go in the
    // reverse order.
    ListRoot lists;
    const TestSupport::ScratchDir& root = lists.root;
    TestSupport::WorkingDir cwd{lists.root / "bin"};
    CPackFileSystem files;
    CGameConfig config;
};

TEST_F(CollectionDataTest, ListsGiveNamesAndTextsByColumn)
{
    CCollectionData records;
    // The constructor makes the object reachable for the rest of the program.
    EXPECT_EQ(GetCollectionData(), &records);
    EXPECT_EQ(records.GetTitleIds(), (std::vector<int32_t>{3, 7, 9}));
    // Row 7 is "Swift Runner": the last column is the name, the middle one the text.
    EXPECT_EQ(records.GetNameTitleName(7), "Runner");
    EXPECT_EQ(records.GetNameTitleText(7), "Swift");
    EXPECT_EQ(records.GetNameTitleName(9), "");
    EXPECT_EQ(records.GetMonsterName(12), "Bat");
    EXPECT_EQ(records.GetMonsterText(12), "Loud");
    // A monster without a name is listed all the same; the missing name merely keeps it from being
    // collected.
    EXPECT_EQ(records.GetMonsterIds(), (std::vector<int32_t>{5, 12, 40}));
    EXPECT_FALSE(TestSupport::PathExistsForTest(RecordFile())) << "reading writes nothing";
}

TEST_F(CollectionDataTest, RecordsRoundTripThroughTheFileInAscendingOrder)
{
    // Longer than the 25 bytes a name has in the file, to show the cut.
    const std::string longName(30, 'n');
    {
        // The inner scope ends this object before the file is examined, so the second object below
        // has nothing but the file to go by.
        CCollectionData records;
        records.AddMonsterRecord(12);
        records.AddMonsterRecord(5);
        records.AddMonsterRecord(40);   // listed without a name: not collected
        records.AddMonsterRecord(99);   // not listed
        records.AddNameTitleRecord(7);
        records.AddNameTitleRecord(3);
        records.AddNameTitleRecord(250);   // unknown titles are collected all the same
        records.SetGameRecord("zeta", -4);
        // A record that does not exist yet counts from 0, so the first call makes it 1.
        records.AddOneToGameRecord("gameEndCount");
        EXPECT_EQ(records.GetGameRecord("gameEndCount"), 1);
        records.SetGameRecord(longName, 77);
        EXPECT_EQ(records.GetGameRecord(longName), 77);
        EXPECT_TRUE(records.SaveEternalRecord());
    }
    const std::string bytes = TestSupport::ReadFileBytes(RecordFile());
    ASSERT_EQ(bytes.size(), 6804u);
    EXPECT_EQ(IntAt(bytes, 0), 5);
    EXPECT_EQ(IntAt(bytes, 4), 12);
    // Free id slots hold -1. Two monsters fill offsets 0 and 4, so the free ones run from 8 to the
    // last of the 1000 slots at 3996.
    EXPECT_EQ(IntAt(bytes, 8), -1);
    EXPECT_EQ(IntAt(bytes, 3996), -1);
    EXPECT_EQ(IntAt(bytes, 4000), 3);
    EXPECT_EQ(IntAt(bytes, 4004), 7);
    EXPECT_EQ(IntAt(bytes, 4008), 250);
    // Three titles fill 4000 to 4011, and the next slot is free.
    EXPECT_EQ(IntAt(bytes, 4012), -1);
    // Names in ascending byte order, 25 bytes each; the 30-byte name cut to
    // 25 with no terminator.
    EXPECT_EQ(std::string(bytes.data() + 4400, 13), std::string("gameEndCount\0", 13));
    // Name slots stand at 4400 + 25 * i, here "gameEndCount", the long name and "zeta", in that
    // order whatever the order of the calls. A name that fills its slot has no end mark, so a
    // reader must stop at 25 bytes.
    EXPECT_EQ(std::string(bytes.data() + 4425, 25), longName.substr(0, 25));
    EXPECT_EQ(std::string(bytes.data() + 4450, 5), std::string("zeta\0", 5));
    // The fourth slot is unused and all zero, unlike the free id slots.
    EXPECT_EQ(std::string(bytes.data() + 4475, 25), std::string(25, '\0'));
    // Values stand at 6400 + 4 * i in the order of the names, not of the calls: 1 for
    // "gameEndCount", 77 for the long name, -4 for "zeta".
    EXPECT_EQ(IntAt(bytes, 6400), 1);
    EXPECT_EQ(IntAt(bytes, 6404), 77);
    EXPECT_EQ(IntAt(bytes, 6408), -4);
    EXPECT_EQ(IntAt(bytes, 6412), 0);
    EXPECT_EQ(IntAt(bytes, 6800), 3);

    CCollectionData again;
    // The -1 of the free slots must not come back as collected ids.
    EXPECT_EQ(again.GetCollectedMonsters(), (std::set<int32_t>{5, 12}));
    EXPECT_EQ(again.GetCollectedTitles(), (std::set<int32_t>{3, 7, 250}));
    EXPECT_EQ(again.GetGameRecord("zeta"), -4);
    // The full 30-letter name still finds the record, although the file holds 25 letters of it.
    EXPECT_EQ(again.GetGameRecord(longName), 77) << "the name reads back as it was used";
    EXPECT_EQ(again.GetGameRecords().size(), 3u);
    EXPECT_TRUE(again.GetDamagedCopyPath().empty());
}

TEST_F(CollectionDataTest, CollectingWritesOnceAndRecordsWaitForASave)
{
    CCollectionData records;
    // Collecting writes the file by itself, without a call of SaveEternalRecord.
    records.AddNameTitleRecord(3);
    const std::string first = TestSupport::ReadFileBytes(RecordFile());
    ASSERT_EQ(first.size(), 6804u);
    // Changing a game record touches memory alone; it reaches the disk with the next collection or
    // save.
    records.AddOneToGameRecord("gameEndCount");
    records.AddNameTitleRecord(3);   // already collected: no write
    EXPECT_TRUE(TestSupport::ReadFileBytes(RecordFile()) == first);
    records.AddMonsterRecord(5);
    // The write made for the monster takes the waiting game record along, so the number of records
    // is 1.
    EXPECT_EQ(IntAt(TestSupport::ReadFileBytes(RecordFile()), 6800), 1) << "the next collection keeps the record";
}

TEST_F(CollectionDataTest, ANewTitleCallsTheNameTitleScriptOnce)
{
    // The script is stored as NameTitle.out while it is loaded under its .lua name. It counts its
    // calls and keeps the last id, so a second call or a wrong id would show.
    root.Write("Data/Lua/NameTitle.out", "calls = 0 last = -1 function GetTitle(id) calls = calls + 1 last = id end");
    CLuaScriptManager scripts;
    ASSERT_EQ(scripts.LoadScript(ScriptSlot::kNameTitle, "../Data/Lua/NameTitle.lua"), ScriptSlot::kNameTitle);
    // The records are not given the script manager; they reach the loaded script by its slot, and
    // the script must be loaded before a title is collected.
    CCollectionData records;
    records.AddNameTitleRecord(7);
    records.AddNameTitleRecord(7);
    EXPECT_EQ(scripts.GetIntVariable(ScriptSlot::kNameTitle, "calls"), 1);
    EXPECT_EQ(scripts.GetIntVariable(ScriptSlot::kNameTitle, "last"), 7);
}

TEST_F(CollectionDataTest, EachNewTitleOrPictureIsAnnouncedOnceWithItsSound)
{
    struct Notice {
        std::string text, attached;
        int32_t sound;
        // Needed to compare the two lists of notices as whole vectors, order included.
        bool operator==(const Notice& o) const { return text == o.text && attached == o.attached && sound == o.sound; }
    };
    // Declared before the records, so it outlives the sink that holds a reference to it.
    std::vector<Notice> notices;
    CCollectionData records;
    records.SetNoticeSink([&](const std::string& text, const std::string& attached, int32_t sound) {
        notices.push_back({text, attached, sound});
    });
    records.AddMonsterRecord(12);
    records.AddMonsterRecord(12);
    records.AddMonsterRecord(40);   // no name in the table: not collected, not announced
    records.AddNameTitleRecord(7);
    records.AddNameTitleRecord(7);
    // Without a string table the formats are "%s": the notice is the name.
    EXPECT_EQ(notices, (std::vector<Notice>{{"Bat", "", CCollectionData::kMonsterNoticeSound},
                                            {"Runner", "Swift", CCollectionData::kTitleNoticeSound}}));
    // An empty sink is allowed: collecting goes on and nothing is announced.
    records.SetNoticeSink(nullptr);
    records.AddMonsterRecord(5);
    EXPECT_TRUE(records.HasMonsterRecord(5)) << "collected without a game to announce it in";
    EXPECT_EQ(notices.size(), 2u);
}

TEST_F(CollectionDataTest, ShortOrDamagedFilesAreReadAndKeptAside)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::set<int32_t> monsters, titles;
        size_t records;
    };
    std::string badCount = WriteEternalRecord(EternalRecord::Empty());
    // Puts 5000 over the number of records. Reading stops at 80 names; all are empty and fall
    // together into one record, hence the 1 in the case below.
    std::memcpy(&badCount[6800], Ints({5000}).data(), 4);
    // Five bytes too long, 6809 in all, with monster 12 in the first slot to show that the regular
    // part is still read.
    std::string longFile = WriteEternalRecord(EternalRecord::Empty()) + "extra";
    std::memcpy(&longFile[0], Ints({12}).data(), 4);
    // The file ends after 4004 bytes. Its one title is 2, and the absent title slots read as 0,
    // which makes the titles {0, 2}; the number of records reads as 0 too.
    std::string shortFile = Ints({5, 9});
    shortFile.resize(4000, '\xff');   // the remaining monster slots -1
    shortFile += Ints({2});           // one title, then the file ends
    const Case cases[] = {
        // Missing ids read as 0; a count beyond 80 reads 80 (empty) names.
        {"short", shortFile, {5, 9}, {0, 2}, 0},
        {"count beyond the record", badCount, {}, {}, 1},
        {"too long", longFile, {12}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        root.Write("Save/eternal.dat", c.bytes);
        // Clears the copy left by the case before, which would otherwise push this one to a
        // numbered name.
        std::remove((RecordFile() + ".damaged").c_str());
        CCollectionData records;
        EXPECT_EQ(records.GetCollectedMonsters(), c.monsters);
        EXPECT_EQ(records.GetCollectedTitles(), c.titles);
        EXPECT_EQ(records.GetGameRecords().size(), c.records);
        EXPECT_TRUE(records.SaveEternalRecord());
        EXPECT_EQ(records.GetDamagedCopyPath(), "../Save/eternal.dat.damaged");
        // The copy holds the damaged bytes unchanged, while the save puts a file of full size in
        // their place.
        EXPECT_TRUE(TestSupport::ReadFileBytes(RecordFile() + ".damaged") == c.bytes);
        EXPECT_EQ(TestSupport::ReadFileBytes(RecordFile()).size(), 6804u);
    }
    // An earlier copy is never overwritten.
    root.Write("Save/eternal.dat", "xy");
    CCollectionData records;
    records.SaveEternalRecord();
    // The copy of the last case still stands, so the new one gets the number 1 behind its name.
    EXPECT_EQ(records.GetDamagedCopyPath(), "../Save/eternal.dat.damaged1");
    EXPECT_EQ(TestSupport::ReadFileBytes(RecordFile() + ".damaged1"), "xy");
}

TEST_F(CollectionDataTest, AWriteThatFailsHalfWayKeepsTheOldFile)
{
    CCollectionData records;
    records.AddNameTitleRecord(3);
    const std::string before = TestSupport::ReadFileBytes(RecordFile());
    ASSERT_EQ(before.size(), 6804u);
    // Not written yet, so the old file and the memory differ when the write fails.
    records.SetGameRecord("gameEndCount", 2);
    // Files of this process may not grow beyond 3000 bytes: the write stops
    // part-way as on a full disk.
    bool saved = true;
    {
        // The limit is below the 6804 bytes of the file and ends with this block, so the later
        // save has room again.
        const TestSupport::FileSizeLimit disk(3000);
        ASSERT_TRUE(disk.IsSet());
        saved = records.SaveEternalRecord();
    }
    EXPECT_FALSE(saved);
    EXPECT_TRUE(TestSupport::ReadFileBytes(RecordFile()) == before) << "the old file is whole";
    EXPECT_FALSE(TestSupport::PathExistsForTest(RecordFile() + ".tmp"));
    // A failed save loses nothing in memory: the same object can try again, and the value 2
    // arrives.
    EXPECT_TRUE(records.SaveEternalRecord());
    EXPECT_EQ(IntAt(TestSupport::ReadFileBytes(RecordFile()), 6400), 2);
}

TEST_F(CollectionDataTest, AFolderThatCannotHoldTheFileIsAFailedSave)
{
    // A plain file takes the name of the folder, so the folder cannot be made and the save has
    // nowhere to go.
    root.Write("Save", "not a folder");
    CCollectionData records;
    EXPECT_FALSE(records.SaveEternalRecord());
    // The save must not remove what stands in its way.
    EXPECT_EQ(TestSupport::ReadFileBytes(root / "Save"), "not a folder");
}

// A map script that writes the records in a loop on a full disk: the first
// failure of a cause is logged, those of a cause seen before are counted,
// and the counts are logged once a write succeeds or the records go. The
// player's file stays whole throughout.
TEST_F(CollectionDataTest, FailedWritesAreLoggedOncePerCauseWithTheirCount)
{
    // Made before the records and outside their scope, so it can still take the counts they log
    // when they go.
    TestSupport::OwnLog log;
    const std::string full = "was not written (cannot write";
    const std::string folder = "was not written (cannot replace";
    {
        CCollectionData records;
        records.AddNameTitleRecord(3);
        const std::string before = TestSupport::ReadFileBytes(RecordFile());
        int failed = 0;
        {
            const TestSupport::FileSizeLimit disk(3000);
            ASSERT_TRUE(disk.IsSet());
            for (int i = 0; i < 200; ++i) failed += records.SaveEternalRecord() ? 0 : 1;
        }
        EXPECT_EQ(failed, 200);
        // The cause is kept for callers, who get just false from the save itself.
        EXPECT_EQ(records.GetLastWriteFailure(), SaveFailure::NoRoom);
        EXPECT_EQ(log.Count(full), 1u) << log.Text();
        EXPECT_EQ(log.Count("more times"), 0u) << "the count waits for the failures to end";

        // Another cause: a folder where the file goes.
        std::filesystem::remove(RecordFile());
        std::filesystem::create_directories(RecordFile() + "/kept");
        for (int i = 0; i < 5; ++i) EXPECT_FALSE(records.SaveEternalRecord());
        EXPECT_EQ(log.Count(folder), 1u) << log.Text();
        EXPECT_EQ(log.Count("more times"), 0u) << "a cause that follows another ends no count";

        std::filesystem::remove_all(RecordFile());
        EXPECT_TRUE(records.SaveEternalRecord());
        // Of the 200 failures the first was logged as it happened, which leaves 199 to count. The
        // five of the other cause give 1 and 4 in the same way.
        EXPECT_EQ(log.Count("was not written 199 more times for the same cause (File too large) before a write "
                            "succeeded"),
                  1u)
            << log.Text();
        EXPECT_EQ(log.Count("was not written 4 more times for the same cause (Is a directory) before a write "
                            "succeeded"),
                  1u)
            << log.Text();
        // Nothing was changed since the first write, so the file written now has the same bytes.
        EXPECT_EQ(TestSupport::ReadFileBytes(RecordFile()), before);

        // Three failures with no success after them: one is logged at once, and the other two are
        // reported when the records go at the end of this block.
        const TestSupport::FileSizeLimit disk(3000);
        for (int i = 0; i < 3; ++i) EXPECT_FALSE(records.SaveEternalRecord());
    }
    // A write that succeeds closes the causes, so the same cause counts as new afterwards; without
    // that this would stay at 1.
    EXPECT_EQ(log.Count(full), 2u) << "failures after a write that succeeded are logged anew";
    EXPECT_EQ(log.Count("was not written 2 more times for the same cause (File too large) before the program ended"),
              1u)
        << log.Text();
}

// Two causes that take turns, however they interleave: the disk full (a file
// size limit fails the temporary file's write) and a folder in the file's
// way (the rename fails). Each cause is logged once, and once with its
// count when the failures end; nothing else of the records is logged.
TEST_F(CollectionDataTest, CausesThatTakeTurnsAreEachLoggedOnceWithTheirCount)
{
    const std::string full = "was not written (cannot write";
    const std::string folder = "was not written (cannot replace";
    const std::string fullCount = " for the same cause (File too large) before ";
    const std::string folderCount = " for the same cause (Is a directory) before ";
    // A cause's count is its failures less the first, which was logged in full. "DFFFDDF" three
    // times has 12 F and 9 D, so 11 and 8 remain; "DF" once leaves nothing to count, and "FDD"
    // leaves one D, worded "time" and not "times".
    const struct {
        const char* turns;   // F: the disk is full, D: a folder is in the way
        int rounds;          // how often the turns repeat
        bool succeeds;       // a write succeeds at the end, or the records go
        const char* fullLine;     // the count line of each cause; empty: none
        const char* folderLine;
    } kCases[] = {
        {"FD", 100, true,
         "was not written 99 more times for the same cause (File too large) before a write succeeded",
         "was not written 99 more times for the same cause (Is a directory) before a write succeeded"},
        {"FFD", 50, false,
         "was not written 99 more times for the same cause (File too large) before the program ended",
         "was not written 49 more times for the same cause (Is a directory) before the program ended"},
        {"DFFFDDF", 3, true,
         "was not written 11 more times for the same cause (File too large) before a write succeeded",
         "was not written 8 more times for the same cause (Is a directory) before a write succeeded"},
        {"DF", 1, true, "", ""},
        {"FDD", 1, false, "",
         "was not written 1 more time for the same cause (Is a directory) before the program ended"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.turns) + " x " + std::to_string(c.rounds));
        // Removes what the case before left here, a file or a folder with content; a path that
        // does not exist is no error.
        std::filesystem::remove_all(RecordFile());
        TestSupport::OwnLog log;
        {
            CCollectionData records;
            records.AddNameTitleRecord(7);
            ASSERT_TRUE(records.SaveEternalRecord());
            // The first save left a good file; the folder that takes its place stays for all the
            // turns of the case.
            std::filesystem::remove(RecordFile());
            std::filesystem::create_directories(RecordFile() + "/kept");
            for (int round = 0; round < c.rounds; ++round)
                for (const char* turn = c.turns; *turn; ++turn) {
                    // The limit lasts for one turn and is lifted when the pointer goes, so a D
                    // turn after an F turn can write its temporary file and fails at the rename.
                    std::unique_ptr<TestSupport::FileSizeLimit> disk;
                    if (*turn == 'F') {
                        disk = std::make_unique<TestSupport::FileSizeLimit>(3000);
                        ASSERT_TRUE(disk->IsSet());
                    }
                    ASSERT_FALSE(records.SaveEternalRecord());
                    // The folder is in the way in an F turn as well, but the write comes before
                    // the rename, so the full disk is the cause that is reported.
                    ASSERT_EQ(records.GetLastWriteFailure(), *turn == 'F' ? SaveFailure::NoRoom : SaveFailure::Other);
                }
            EXPECT_EQ(log.Count("for the same cause"), 0u) << "the counts wait for the failures to end";
            // Otherwise the records go out of scope while the writes still fail, and the counts
            // are logged with the other ending.
            if (c.succeeds) {
                std::filesystem::remove_all(RecordFile());
                ASSERT_TRUE(records.SaveEternalRecord());
            }
        }
        if (c.succeeds) {
            // Looked at in the cases that succeed, since in the others a folder still stands where
            // the file belongs.
            CCollectionData again;
            EXPECT_TRUE(again.HasNameTitleRecord(7)) << "the write that succeeded kept the title";
        }
        const std::string lines = log.Text();
        EXPECT_EQ(log.Count(full), 1u) << lines;
        EXPECT_EQ(log.Count(folder), 1u) << lines;
        // Searches for the part of the line without the number, so a second count line with any
        // other number would be found too.
        EXPECT_EQ(log.Count(fullCount), *c.fullLine ? 1u : 0u) << lines;
        EXPECT_EQ(log.Count(folderCount), *c.folderLine ? 1u : 0u) << lines;
        if (*c.fullLine) EXPECT_EQ(log.Count(c.fullLine), 1u) << lines;
        if (*c.folderLine) EXPECT_EQ(log.Count(c.folderLine), 1u) << lines;
        // One line for each of the two causes plus one for each count: 4 for "FD", 3 for "FDD", 2
        // for "DF". Any further line about the records file breaks the sum.
        EXPECT_EQ(log.Count("The records file"), 2u + (*c.fullLine ? 1u : 0u) + (*c.folderLine ? 1u : 0u))
            << "a line for each cause and its count, not one a failure\n"
            << lines;
    }
}

// Writes of the records and the settings killed before their rename leave
// temporary files: the game's start removes those of processes that ended,
// and nothing else.
TEST(CollectionDataStart, TheTemporariesOfKilledRecordsAndSettingsWritesGoAtTheStart)
{
    ListRoot lists;
    const TestSupport::ScratchDir& root = lists.root;
    const std::string gone = "4194305";   // above any process id
    // Removal needs both the name pattern of a temporary file and a process that has ended.
    // Process 1 runs for as long as the system does, so its files stay; the last two names do not
    // fit the pattern.
    const struct {
        const char* folder;
        std::string name;
        bool removed;
    } files[] = {
        {"Save/", "eternal.dat.tmp-" + gone + "-0123456789abcdef", true},
        {"", "GameCFG.vycfg.tmp-" + gone + "-00000000000000ff", true},
        {"Save/", "eternal.dat.tmp-1-0123456789abcdef", false},    // a process that runs
        {"", "GameCFG.vycfg.tmp-1-0123456789abcdef", false},
        {"Save/", "ZOLT3.sav.notes", false},
        {"", "GameCFG.vycfg.old", false},
    };
    // Written before any of the program's objects exist, because the cleaning is done while those
    // are made below.
    for (const auto& f : files) root.Write(std::string(f.folder) + f.name, "half a file");
    TestSupport::WorkingDir cwd(root / "bin");
    CPackFileSystem packs;
    CGameConfig config;
    CCollectionData records;
    for (const auto& f : files)
        EXPECT_EQ(TestSupport::PathExistsForTest(root / (std::string(f.folder) + f.name)), !f.removed) << f.name;
}

TEST_F(CollectionDataTest, TheRecordIsNeverOverrun)
{
    // The log goes to a folder under the working directory, which must exist before the log is
    // made.
    lists.root.Write("bin/log/.keep", "");
    CLogSystem log;
    CCollectionData records;
    // The names run from r100 to r189. The first 80, up to r179, are kept, and r180 is the first
    // to be refused.
    for (int32_t i = 0; i < 90; ++i) records.SetGameRecord("r" + std::to_string(100 + i), i);
    EXPECT_EQ(records.GetGameRecords().size(), 80u);
    // A refused record reads as 0, like one that was never set; had it been kept it would read 85.
    EXPECT_EQ(records.GetGameRecord("r185"), 0);
    records.AddOneToGameRecord("late");
    EXPECT_EQ(records.GetGameRecord("late"), 0);
    // The limit is on new names, so a full table still takes a new value for a name it has.
    records.SetGameRecord("r100", 5);   // a kept record still changes
    EXPECT_EQ(records.GetGameRecord("r100"), 5);
    // Ids 0 to 99 fill the 100 slots, and 100 is the first refused. They need not be in the table
    // of titles.
    for (int32_t id = 0; id < 120; ++id) records.AddNameTitleRecord(id);
    EXPECT_EQ(records.GetCollectedTitles().size(), 100u);
    EXPECT_FALSE(records.HasNameTitleRecord(100));
    records.AddNameTitleRecord(-1);
    // In the file -1 marks a free slot, so it must never count as a collected title.
    EXPECT_FALSE(records.HasNameTitleRecord(-1));
    // Each kind of refusal is logged once, however many there were.
    const std::string text = TestSupport::ReadFileBytes(log.GetFileName());
    for (const char* line : {"The game records are full (80); the record r180 is not kept, nor any other new one",
                             "The name-title records are full; title 100 is not kept, nor any other new one"}) {
        ASSERT_NE(text.find(line), std::string::npos) << text;
        // The one line names the first record or title refused; ten records and twenty titles were
        // refused without a line for each.
        EXPECT_EQ(text.find(line), text.rfind(line));
    }
    EXPECT_EQ(text.find("r181"), std::string::npos);
    EXPECT_EQ(text.find("title 101"), std::string::npos);
    // No save was called: collecting the titles wrote the file, and the 80 game records set before
    // went with it.
    CCollectionData again;
    EXPECT_EQ(again.GetGameRecords().size(), 80u);
    EXPECT_EQ(again.GetCollectedTitles().size(), 100u);
}

} // namespace
