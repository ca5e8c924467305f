// The save manager's play clock, load slot and slot files on the disk.
#include "game/flow/records/SaveManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <limits>
#include <thread>
#include <unistd.h>

#include "game/flow/records/SaveSlotFile.h"
#include "tests/game/flow/records/SaveFileSamples.h"
#include "tests/game/flow/records/WriteGate.h"
#include "engine/files/LogSystem.h"
#include "engine/graphics/GraphicsManager.h"
#include "tests/support/OwnLog.h"
#include "tests/support/RecordingDisplay.h"
#include "tests/support/TestSupport.h"

namespace {

// The seconds played before (a loaded slot's time) add on; the sum stays at
// the largest count, and a time below 0 counts as none.
TEST(SaveManager, PlaySecondsCountWholeSecondsSinceTheClockStartedAcrossAWrapAndStayAtTheLargestCount)
{
    constexpr int32_t kMost = std::numeric_limits<int32_t>::max();
    struct Case {
        uint32_t start, now;
        int32_t before, seconds;
    };
    const Case cases[] = {
        {1000, 1000, 0, 0},
        {1000, 1999, 0, 0},
        {1000, 2000, 0, 1},
        {1000, 61500, 0, 60},
        {0xFFFFF000u, 0x00001000u, 0, 8},   // the real-time counter wrapped
        {1000, 61500, 100, 160},
        {1000, 61500, kMost - 60, kMost},
        {1000, 62500, kMost - 60, kMost},
        {0, 0xFFFFFFFFu, kMost, kMost},
        {1000, 61500, -5, 60},
        {1000, 61500, std::numeric_limits<int32_t>::min(), 60},
    };
    for (const Case& c : cases) {
        CSaveManager saves;
        saves.StartPlayClock(c.start);
        saves.SetPlayedSecondsBefore(c.before);
        EXPECT_EQ(saves.GetPlaySeconds(c.now), c.seconds) << c.start << " " << c.now << " " << c.before;
    }
}

TEST(SaveManager, OneInstanceANewGameByDefaultAndNoSlotWrittenYet)
{
    EXPECT_EQ(GetSaveManager(), nullptr);
    {
        CSaveManager saves;
        EXPECT_EQ(GetSaveManager(), &saves);
        EXPECT_EQ(saves.GetLoadSlot(), -1);
        EXPECT_EQ(saves.GetSaveSlot(), -1);
        EXPECT_FALSE(saves.SaveGame(0)) << "without a running game nothing is saved";
    }
    EXPECT_EQ(GetSaveManager(), nullptr);
}

// A data root without a "Save" folder.
struct EmptyRoot {
    EmptyRoot() { root.Write("bin/.keep", ""); }
    TestSupport::ScratchDir root;
};

// The save manager, run from the root's bin/ folder; its writes pass a
// gate, open unless a test closes it, on their way to the disk.
class SaveSlotsTest : public ::testing::Test {
protected:
    void TearDown() override { gate.Set(true); }

    std::string SlotFile(int32_t slot) const { return root / ("Save/ZOLT" + std::to_string(slot) + ".sav"); }
    std::vector<std::string> SaveFolder() const
    {
        std::vector<std::string> names;
        if (DIR* dir = opendir((root / "Save").c_str())) {
            while (dirent* entry = readdir(dir))
                if (entry->d_name[0] != '.') names.push_back(entry->d_name);
            closedir(dir);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    // Writes the sample game into a slot through the save manager, as a
    // save of the game does: the slot's header is put back if it fails.
    bool Save(int32_t slot, int32_t playSeconds, int32_t items = 3, SlotWriting writing = SlotWriting::Wait)
    {
        SaveGameBlock block;
        SaveSamples::FillGame(block, saves.GetArrays(), items);
        block.money = playSeconds * 10;
        auto previous = std::make_unique<SaveSlotHeader>(saves.GetSlotHeader(slot));
        saves.GetSlotHeader(slot) = SaveSamples::Header(playSeconds);
        return saves.WriteSlot(slot, block, writing, std::move(previous));
    }

    EmptyRoot made;
    const TestSupport::ScratchDir& root = made.root;
    TestSupport::WorkingDir cwd{made.root / "bin"};
    SaveSamples::WriteGate gate{true};
    CSaveManager saves{gate.Function(&CSaveManager::WriteSlotFile)};
};

TEST_F(SaveSlotsTest, AMissingSaveFolderMeansEmptySlotsAndIsMadeByTheFirstSave)
{
    saves.GetSlotHeader(4).playSeconds = 8;
    EXPECT_TRUE(saves.ReadSlotHeaders());
    for (int32_t slot = 0; slot < CSaveManager::kSlotCount; ++slot) {
        ASSERT_TRUE(saves.GetSlotHeader(slot).IsEmpty()) << slot;
        ASSERT_EQ(saves.GetSlotState(slot), SaveSlotState::Empty) << slot;
    }
    EXPECT_EQ(saves.ReadSlot(3), nullptr);

    ASSERT_TRUE(Save(3, 120));
    EXPECT_EQ(SaveFolder(), std::vector<std::string>{"ZOLT3.sav"}) << "no temporary or kept file is left";
    saves.GetSlotHeader(3) = SaveSlotHeader();
    saves.ReadSlotHeaders();
    EXPECT_EQ(saves.GetSlotState(3), SaveSlotState::Saved);
    EXPECT_EQ(saves.GetSlotHeader(3).playSeconds, 120);
    EXPECT_EQ(saves.GetSlotHeader(3).mapId, 1001);
    EXPECT_EQ(saves.GetSlotHeader(3).thumbnail[5], 35);
    const SaveGameBlock* block = saves.ReadSlot(3);
    ASSERT_EQ(block, &saves.GetBlock());
    EXPECT_EQ(block->money, 1200);
    EXPECT_EQ(saves.GetArrays().items.size(), 3u);
    EXPECT_EQ(saves.GetArrays().roles[1].id, 101);
    EXPECT_EQ(saves.GetSlotHeader(-1).playSeconds, 0) << "a slot outside 0 to 100 is empty";
    EXPECT_FALSE(saves.WriteSlot(101, SaveGameBlock()));
}

TEST_F(SaveSlotsTest, AWriteThatFailsHalfWayLeavesTheOldSaveAndKeepsItBeside)
{
    ASSERT_TRUE(Save(3, 60));
    // What killed saves (and a killed records write) left meanwhile.
    const std::string kRecordsTemporary = "eternal.dat.tmp-4194305-0123456789abcdef";
    root.Write("Save/ZOLT9.sav.tmp-4194305-0123456789abcdef", "half a save");
    root.Write("Save/" + kRecordsTemporary, "half a record");
    const std::string before = TestSupport::ReadFileBytes(SlotFile(3));
    ASSERT_LT(before.size(), 80000u);
    // Files of this process may not grow beyond 80000 bytes: the new save,
    // with its 300 items, stops part-way as on a full disk.
    bool saved = true;
    {
        const TestSupport::FileSizeLimit disk(80000);
        ASSERT_TRUE(disk.IsSet());
        saved = Save(3, 90, 300);
    }

    EXPECT_FALSE(saved);
    EXPECT_TRUE(TestSupport::ReadFileBytes(SlotFile(3)) == before) << "the old save is whole";
    EXPECT_TRUE(TestSupport::ReadFileBytes(SlotFile(3) + ".bak") == before) << "and kept beside it";
    EXPECT_EQ(SaveFolder(), (std::vector<std::string>{"ZOLT3.sav", "ZOLT3.sav.bak", kRecordsTemporary}))
        << "the failed write looked for what killed saves left, and left the records' own";
    saves.ReadSlotHeaders();
    EXPECT_EQ(saves.GetSlotHeader(3).playSeconds, 60);
    ASSERT_NE(saves.ReadSlot(3), nullptr);
    EXPECT_EQ(saves.GetBlock().money, 600);

    ASSERT_TRUE(Save(3, 90, 300));
    EXPECT_EQ(SaveFolder(), (std::vector<std::string>{"ZOLT3.sav", kRecordsTemporary}))
        << "the kept save goes once the new one is whole";
    ASSERT_NE(saves.ReadSlot(3), nullptr);
    EXPECT_EQ(saves.GetArrays().items.size(), 300u);
}

// A slot's file kept behind a link into the data root is written through
// the link: the save lands in the file it leads to, the link stays, and
// nothing else is left in either folder.
TEST_F(SaveSlotsTest, ASlotKeptBehindALinkIsWrittenThroughItAndTheLinkStays)
{
    ASSERT_TRUE(Save(5, 60));
    ASSERT_TRUE(std::filesystem::create_directories(root / "Shelf"));
    std::filesystem::rename(SlotFile(5), root / "Shelf/ZOLT5.sav");
    ASSERT_EQ(symlink("../Shelf/ZOLT5.sav", SlotFile(5).c_str()), 0);

    ASSERT_TRUE(Save(5, 90));
    EXPECT_TRUE(std::filesystem::is_symlink(SlotFile(5)));
    EXPECT_EQ(std::filesystem::read_symlink(SlotFile(5)).string(), "../Shelf/ZOLT5.sav");
    EXPECT_EQ(SaveFolder(), std::vector<std::string>{"ZOLT5.sav"});
    std::vector<std::string> shelf;
    for (const auto& entry : std::filesystem::directory_iterator(root / "Shelf"))
        shelf.push_back(entry.path().filename().string());
    EXPECT_EQ(shelf, std::vector<std::string>{"ZOLT5.sav"});
    saves.ReadSlotHeaders();
    EXPECT_EQ(saves.GetSlotHeader(5).playSeconds, 90);
    ASSERT_NE(saves.ReadSlot(5), nullptr);
    EXPECT_EQ(saves.GetBlock().money, 900);
}

// Saves killed mid-write leave their temporary files. The save manager's
// start (the program's start-up) removes, in one scan of the save folder,
// those of every slot that no running process writes, and nothing else; it
// logs one line per cause with the count. Reading and writing the slots
// afterwards scans nothing and removes nothing.
TEST(SaveManager, TheStartRemovesTheStaleTemporariesOfEverySlotAndNothingElse)
{
    EmptyRoot made;
    const TestSupport::ScratchDir& root = made.root;
    root.Write("bin/log/.keep", "");
    TestSupport::WorkingDir cwd{root / "bin"};
    const std::string gone = "4194305";   // above any process id
    const std::string mine = std::to_string(getpid());
    struct Entry {
        std::string name;
        bool removed;
    };
    std::vector<Entry> entries = {
        {"ZOLT3.sav.tmp-" + gone + "-0123456789abcdef", true},
        {"ZOLT3.sav.bak.tmp-" + gone + "-00000000000000ff", true},
        {"ZOLT3.sav.tmp-" + mine + "-fedcba9876543210", true},
        {"ZOLT4.sav.tmp-" + gone + "-0123456789abcdef", true},
        {"zolt5.SAV.tmp-" + gone + "-0123456789abcdef", true},     // the slot's name in another case
        {"ZOLT3.sav.tmp-1-0123456789abcdef", false},               // a process that runs
        {"ZOLT101.sav.tmp-" + gone + "-0123456789abcdef", false},  // no slot
        {"eternal.dat.tmp-" + gone + "-0123456789abcdef", false},  // the records' own
        {"ZOLT3.sav.tmp-" + gone + "-0123456789abcdeg", false},
        {"ZOLT3.sav.tmp-" + gone + "-0123456789abcdef0", false},
        {"ZOLT3.sav.tmp--0123456789abcdef", false},
        {"ZOLT3.sav.tmpnotes", false},
        {"notes.txt", false},
    };
    // Many of them: still one line.
    for (int32_t slot = 10; slot < 60; ++slot)
        entries.push_back({"ZOLT" + std::to_string(slot) + ".sav.tmp-" + gone + "-0123456789abcdef", true});
    std::vector<std::string> left;
    for (const Entry& e : entries) {
        root.Write("Save/" + e.name, "half a save");
        if (!e.removed) left.push_back(e.name);
    }
    // A link under a stale name is not a file of ours.
    const std::string link = "ZOLT3.sav.tmp-" + gone + "-1111111111111111";
    ASSERT_EQ(symlink((root / "Save/notes.txt").c_str(), (root / ("Save/" + link)).c_str()), 0);
    left.push_back(link);
    std::sort(left.begin(), left.end());
    auto folder = [&root] {
        std::vector<std::string> names;
        if (DIR* dir = opendir((root / "Save").c_str())) {
            while (dirent* entry = readdir(dir))
                if (entry->d_name[0] != '.') names.push_back(entry->d_name);
            closedir(dir);
        }
        std::sort(names.begin(), names.end());
        return names;
    };

    CLogSystem log;
    std::string late;
    {
        CSaveManager saves;
        EXPECT_EQ(folder(), left);
        EXPECT_EQ(TestSupport::ReadFileBytes(root / "Save/notes.txt"), "half a save");
        const std::string text = TestSupport::ReadFileBytes(log.GetFileName());
        EXPECT_NE(text.find("Removed 55 temporary files of saves that did not end from ../Save"), std::string::npos)
            << text;
        EXPECT_NE(text.find("1 names of temporary files of saves that did not end are no plain files"),
                  std::string::npos)
            << text;
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3) << "the log's first line and two\n" << text;

        // What a save killed now would leave stays through reading and
        // writing the slots: only the next start, or a failed write, looks.
        late = "ZOLT6.sav.tmp-" + gone + "-0123456789abcdef";
        root.Write("Save/" + late, "half a save");
        left.push_back(late);
        std::sort(left.begin(), left.end());
        SaveGameBlock block;
        SaveSamples::FillGame(block, saves.GetArrays(), 3);
        saves.GetSlotHeader(6) = SaveSamples::Header(60);
        ASSERT_TRUE(saves.WriteSlot(6, block));
        saves.ReadSlotHeaders();
        EXPECT_EQ(saves.GetSlotState(6), SaveSlotState::Saved);
        ASSERT_NE(saves.ReadSlot(6), nullptr);
        std::vector<std::string> withTheSave = left;
        withTheSave.push_back("ZOLT6.sav");
        std::sort(withTheSave.begin(), withTheSave.end());
        EXPECT_EQ(folder(), withTheSave);
    }
    CSaveManager again;
    left.erase(std::find(left.begin(), left.end(), late));
    left.push_back("ZOLT6.sav");
    std::sort(left.begin(), left.end());
    EXPECT_EQ(folder(), left);
}

// A slot file whose name differs from the slot's only by case, as a folder
// held it at the start, is that slot's file: it is listed, loaded and
// written over under its own name.
TEST(SaveManager, ASlotFileNamedInAnotherCaseIsTheSlotsFile)
{
    EmptyRoot made;
    const TestSupport::ScratchDir& root = made.root;
    TestSupport::WorkingDir cwd{root / "bin"};
    SaveGameBlock block;
    SaveArrays arrays;
    SaveSamples::FillGame(block, arrays, 3);
    block.money = 700;
    root.Write("Save/zolt7.SAV", WriteSaveFile(SaveSamples::Header(70), block, arrays));
    CSaveManager saves;
    saves.ReadSlotHeaders();
    EXPECT_EQ(saves.GetSlotState(7), SaveSlotState::Saved);
    EXPECT_EQ(saves.GetSlotHeader(7).playSeconds, 70);
    ASSERT_NE(saves.ReadSlot(7), nullptr);
    EXPECT_EQ(saves.GetBlock().money, 700);
    saves.GetSlotHeader(7) = SaveSamples::Header(80);
    ASSERT_TRUE(saves.WriteSlot(7, block));
    EXPECT_FALSE(TestSupport::PathExistsForTest(root / "Save/ZOLT7.sav"));
    saves.ReadSlotHeaders();
    EXPECT_EQ(saves.GetSlotHeader(7).playSeconds, 80);
}

// What the player is told of a write that failed, by its cause.
TEST(SaveManager, AFailedWriteIsToldByItsCause)
{
    const struct {
        int cause;
        SaveFailure told;
    } cases[] = {
        {ENOSPC, SaveFailure::NoRoom},   {EDQUOT, SaveFailure::NoRoom}, {EFBIG, SaveFailure::NoRoom},
        {EROFS, SaveFailure::ReadOnly},  {EACCES, SaveFailure::ReadOnly}, {EPERM, SaveFailure::ReadOnly},
        {EIO, SaveFailure::Other},       {EISDIR, SaveFailure::Other},  {0, SaveFailure::Other},
    };
    for (const auto& c : cases) EXPECT_EQ(SaveFailureOf(c.cause), c.told) << c.cause;
}

using BackgroundSaveTest = SaveSlotsTest;

TEST_F(BackgroundSaveTest, TheGameGoesOnWhileTheSlotIsWrittenAndIsToldOnceItIsOnTheDisk)
{
    ASSERT_TRUE(Save(3, 60));
    const std::string before = TestSupport::ReadFileBytes(SlotFile(3));
    gate.Set(false);
    ASSERT_TRUE(Save(3, 90, 3, SlotWriting::Background));
    EXPECT_FALSE(gate.TimedOut()) << "the save returned while its write waited";
    EXPECT_EQ(saves.GetSlotHeader(3).playSeconds, 90) << "the slot shows the new save at once";
    EXPECT_EQ(saves.GetSlotState(3), SaveSlotState::Saved);
    EXPECT_TRUE(saves.TakeSlotWrites().empty());
    EXPECT_TRUE(TestSupport::ReadFileBytes(SlotFile(3)) == before) << "the disk holds the old save meanwhile";

    gate.Set(true);
    saves.FinishSlotWrites();
    const std::vector<SlotWriteResult> done = saves.TakeSlotWrites();
    ASSERT_EQ(done.size(), 1u) << "a write the caller waited for is not told again";
    EXPECT_EQ(done[0].slot, 3);
    EXPECT_TRUE(done[0].written);
    EXPECT_TRUE(saves.TakeSlotWrites().empty());
    EXPECT_EQ(SaveFolder(), std::vector<std::string>{"ZOLT3.sav"});

    // Reading a slot waits for its write under way.
    gate.Set(false);
    ASSERT_TRUE(Save(4, 30, 3, SlotWriting::Background));
    std::thread opener = gate.OpenLater(std::chrono::milliseconds(100));
    const SaveGameBlock* read = saves.ReadSlot(4);
    opener.join();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->money, 300);
    ASSERT_NE(saves.ReadSlot(3), nullptr);
    EXPECT_EQ(saves.GetBlock().money, 900);
}

// The bytes of a save are made where those of the last one written were:
// saves smaller and larger than the one before them each write their own
// game, whole and nothing more.
TEST_F(BackgroundSaveTest, SavesOfEverySizeOneAfterTheOtherEachWriteTheirOwnGame)
{
    for (const int32_t items : {300, 3, 300, 40, 0}) {
        SCOPED_TRACE(items);
        ASSERT_TRUE(Save(6, items + 1, items, SlotWriting::Background));
        saves.FinishSlotWrites();
        SaveGameBlock block;
        SaveArrays arrays;
        SaveSamples::FillGame(block, arrays, items);
        block.money = (items + 1) * 10;
        EXPECT_TRUE(TestSupport::ReadFileBytes(SlotFile(6)) == WriteSaveFile(SaveSamples::Header(items + 1), block, arrays));
    }
}

// Autosaves asked for faster than a slow disk writes them: one is written,
// at most one waits (the newest), the save/load page reads the slots without
// waiting for either, and the end of the game waits only for the one under
// way.
TEST_F(BackgroundSaveTest, AtMostOneAutosaveWaitsAndNothingWaitsForIt)
{
    gate.Set(false);
    for (int32_t seconds = 10; seconds <= 100; seconds += 10) {
        ASSERT_TRUE(Save(0, seconds, 3, SlotWriting::Background));
        if (seconds == 10) {
            ASSERT_TRUE(gate.WaitHanded());
        }
    }
    ASSERT_TRUE(Save(5, 30, 3, SlotWriting::Background));   // the player's save comes after
    saves.ReadSlotHeaders();
    EXPECT_FALSE(gate.TimedOut()) << "reading the slots waited for a write";
    EXPECT_EQ(saves.GetSlotHeader(0).playSeconds, 100) << "the slot shows the newest autosave";
    EXPECT_EQ(saves.GetSlotState(0), SaveSlotState::Saved);
    EXPECT_EQ(gate.Handed().size(), 1u);

    gate.Set(true);
    saves.FinishSlotWrites();
    const std::vector<SlotWriteResult> done = saves.TakeSlotWrites();
    ASSERT_EQ(done.size(), 3u) << "the autosave under way, the newest one and the player's";
    EXPECT_EQ(done[0].slot, 0);
    EXPECT_EQ(done[1].slot, 0);
    EXPECT_EQ(done[2].slot, 5);
    EXPECT_EQ(gate.Handed().size(), 3u);
    saves.ReadSlotHeaders();
    EXPECT_EQ(saves.GetSlotHeader(0).playSeconds, 100);
    EXPECT_EQ(saves.GetSlotHeader(5).playSeconds, 30);
}

// The end of the game writes what the writer holds: the autosave under way,
// then the one that waits, the newest (those between were replaced): one
// write more, and the slot holds the newest autosave.
TEST(SaveManager, TheEndOfTheGameWritesTheAutosaveUnderWayAndThenTheNewestOne)
{
    EmptyRoot made;
    TestSupport::WorkingDir cwd{made.root / "bin"};
    SaveSamples::WriteGate gate{false};
    std::thread opener;
    {
        CSaveManager saves{gate.Function(&CSaveManager::WriteSlotFile)};
        for (int32_t seconds : {10, 20, 30}) {
            SaveGameBlock block;
            SaveSamples::FillGame(block, saves.GetArrays(), 3);
            saves.GetSlotHeader(0) = SaveSamples::Header(seconds);
            ASSERT_TRUE(saves.WriteSlot(0, block, SlotWriting::Background));
            if (seconds == 10) {
                ASSERT_TRUE(gate.WaitHanded());
            }
        }
        opener = gate.OpenLater(std::chrono::milliseconds(50));
    }
    opener.join();
    EXPECT_FALSE(gate.TimedOut());
    EXPECT_EQ(gate.Handed().size(), 2u) << "the write under way and the newest autosave";
    CSaveManager after;
    after.ReadSlotHeaders();
    EXPECT_EQ(after.GetSlotHeader(0).playSeconds, 30);
    EXPECT_EQ(after.GetSlotState(0), SaveSlotState::Saved);
    ASSERT_NE(after.ReadSlot(0), nullptr);
}

// The program ends while an autosave is under way and a newer one waits,
// which fails (a full disk): the end follows both to the disk, hands back
// how each ended and logs the failure once, whether the game configuration
// ends the writes or the save manager's own end does. The scripts hear of
// none: the game that made them is gone.
TEST(SaveManager, TheEndOfTheProgramLogsAndHandsBackTheAutosaveThatFailed)
{
    for (const bool ended : {true, false}) {
        SCOPED_TRACE(ended ? "the writes ended by the caller" : "the writes ended by the destructor");
        EmptyRoot made;
        TestSupport::WorkingDir cwd{made.root / "bin"};
        TestSupport::OwnLog log;
        SaveSamples::WriteGate gate{false};
        gate.Answer({true, false});
        gate.FailWith(ENOSPC);
        std::thread opener;
        std::vector<SlotWriteResult> done;
        {
            CSaveManager saves{gate.Function(&CSaveManager::WriteSlotFile)};
            for (int32_t seconds : {10, 20}) {
                SaveGameBlock block;
                SaveSamples::FillGame(block, saves.GetArrays(), 3);
                auto previous = std::make_unique<SaveSlotHeader>(saves.GetSlotHeader(0));
                saves.GetSlotHeader(0) = SaveSamples::Header(seconds);
                ASSERT_TRUE(saves.WriteSlot(0, block, SlotWriting::Background, std::move(previous)));
                if (seconds == 10) {
                    ASSERT_TRUE(gate.WaitHanded());
                }
            }
            opener = gate.OpenLater(std::chrono::milliseconds(50));
            if (ended) {
                done = saves.EndSlotWrites();
                EXPECT_EQ(saves.GetSlotHeader(0).playSeconds, 10) << "the slot shows what its file holds";
                EXPECT_TRUE(saves.EndSlotWrites().empty()) << "each write is handed back once";
            }
        }
        opener.join();
        EXPECT_FALSE(gate.TimedOut());
        if (ended) {
            ASSERT_EQ(done.size(), 2u);
            EXPECT_TRUE(done[0].written);
            EXPECT_FALSE(done[1].written);
            EXPECT_EQ(done[1].slot, 0);
            EXPECT_EQ(done[1].failure, SaveFailure::NoRoom);
        }
        EXPECT_EQ(log.Count("ZOLT0.sav was not written (the disk refused it)"), 1u) << log.Text();
        CSaveManager after;
        after.ReadSlotHeaders();
        EXPECT_EQ(after.GetSlotHeader(0).playSeconds, 10) << "the autosave before the newest is kept";
    }
}

// Two writes of a slot in the background, both queued before either ends:
// whatever fails, the slot ends showing what its file holds.
TEST_F(BackgroundSaveTest, AFailedWritePutsTheSlotBackAsItsFileHoldsIt)
{
    const struct Case {
        bool savedBefore;          // 60 seconds, written before
        std::deque<bool> answers;  // a write of 90 seconds, then one of 120
        int32_t shown;             // seconds played; 0: an empty slot
    } cases[] = {
        {true, {true}, 90},          {true, {false}, 60},         {true, {true, false}, 90},
        {true, {false, true}, 120},  {true, {false, false}, 60},  {false, {false}, 0},
        {false, {false, false}, 0},  {false, {true, false}, 90},
    };
    int32_t slot = 10;
    for (const Case& c : cases) {
        ++slot;
        if (c.savedBefore) {
            ASSERT_TRUE(Save(slot, 60));
        }
        gate.Set(false);
        gate.Answer(c.answers);
        ASSERT_TRUE(Save(slot, 90, 3, SlotWriting::Background));
        if (c.answers.size() > 1) {
            ASSERT_TRUE(Save(slot, 120, 3, SlotWriting::Background));
        }
        gate.Set(true);
        saves.FinishSlotWrites();
        const std::vector<SlotWriteResult> done = saves.TakeSlotWrites();
        ASSERT_EQ(done.size(), c.answers.size()) << slot;
        for (size_t i = 0; i < done.size(); ++i) {
            EXPECT_EQ(done[i].slot, slot);
            EXPECT_EQ(done[i].written, c.answers[i]) << slot << " " << i;
        }
        EXPECT_EQ(saves.GetSlotHeader(slot).playSeconds, c.shown) << slot;
        EXPECT_EQ(saves.GetSlotState(slot), c.shown ? SaveSlotState::Saved : SaveSlotState::Empty) << slot;
    }
    // What the disk holds agrees.
    saves.ReadSlotHeaders();
    slot = 10;
    for (const Case& c : cases) EXPECT_EQ(saves.GetSlotHeader(++slot).playSeconds, c.shown) << slot;
}

// The list reads each slot's header only: a file too short for a header and
// a block shows as damaged there; a file whose arrays are damaged shows its
// header until the slot is read whole, which finds the damage, loads
// nothing and marks the slot. The other slots are not affected.
TEST_F(SaveSlotsTest, ADamagedSlotShowsAsDamagedAndLoadsNothingWhileTheOthersStayUsable)
{
    for (int32_t slot : {1, 2, 3, 4, 5, 7}) ASSERT_TRUE(Save(slot, 10 * slot));
    std::string cut = TestSupport::ReadFileBytes(SlotFile(2));
    cut.resize(cut.size() - 10);
    root.Write("Save/ZOLT2.sav", cut);
    std::string negative = TestSupport::ReadFileBytes(SlotFile(4));
    SaveSamples::SetIntAt(negative, SaveFormat::kBlockOffset + 27164, -2);
    root.Write("Save/ZOLT4.sav", negative);
    root.Write("Save/ZOLT5.sav", "not a save");
    root.Write("Save/ZOLT6.sav", std::string(SaveFormat::kHeaderSize, '\x01'));
    // Whole in its layout, but its first item claims 21 effects of 20.
    std::string effects = TestSupport::ReadFileBytes(SlotFile(7));
    SaveSamples::SetIntAt(effects, SaveFormat::kArraysOffset + 2 * 4 + 2 * 64 + 8, 21);
    root.Write("Save/ZOLT7.sav", effects);
    // A header and a block, and no more than that block's counts need.
    SaveGameBlock bare;
    root.Write("Save/ZOLT8.sav", WriteSaveFile(SaveSamples::Header(80), bare, SaveArrays()));

    const SaveSlotState E = SaveSlotState::Empty, S = SaveSlotState::Saved, D = SaveSlotState::Damaged;
    const SaveSlotState listed[] = {E, S, S, S, S, D, D, S, S, E};
    const SaveSlotState read[] = {E, S, D, S, D, D, D, D, S, E};
    saves.ReadSlotHeaders();
    for (int32_t slot = 0; slot < 10; ++slot) {
        EXPECT_EQ(saves.GetSlotState(slot), listed[slot]) << slot;
        if (listed[slot] == D) {
            EXPECT_TRUE(saves.GetSlotHeader(slot).IsEmpty()) << "a damaged slot offers nothing to load: " << slot;
        }
    }
    EXPECT_EQ(saves.GetSlotHeader(2).playSeconds, 20) << "its header is whole";
    ASSERT_NE(saves.ReadSlot(3), nullptr);
    for (int32_t slot : {2, 4, 5, 6, 7}) {
        EXPECT_EQ(saves.ReadSlot(slot), nullptr) << slot;
        EXPECT_EQ(saves.GetBlock().money, 300) << "slot 3 stays loaded";
        EXPECT_EQ(saves.GetArrays().roles.size(), 2u);
    }
    for (int32_t slot = 0; slot < 10; ++slot) EXPECT_EQ(saves.GetSlotState(slot), read[slot]) << slot;
    for (int32_t slot : {2, 4, 7}) EXPECT_EQ(saves.CheckLoad(slot), LoadRefusal::Unreadable) << slot;
    ASSERT_NE(saves.ReadSlot(1), nullptr);
    EXPECT_EQ(saves.GetBlock().money, 100);
    ASSERT_NE(saves.ReadSlot(8), nullptr);

    ASSERT_TRUE(Save(2, 25)) << "a damaged slot can be saved over";
    saves.ReadSlotHeaders();
    EXPECT_EQ(saves.GetSlotState(2), SaveSlotState::Saved);
    EXPECT_EQ(saves.CheckLoad(2), LoadRefusal::None);
}

// The check before a load reads the chosen slot's header and file and no
// other slot's: a slot damaged since the list was read stays as listed.
TEST_F(SaveSlotsTest, TheCheckBeforeALoadReadsTheChosenSlotAlone)
{
    for (int32_t slot : {2, 3}) ASSERT_TRUE(Save(slot, 10 * slot));
    saves.ReadSlotHeaders();
    root.Write("Save/ZOLT2.sav", "not a save");
    SaveGameBlock block;
    SaveSamples::FillGame(block, saves.GetArrays(), 3);
    block.money = 4242;
    root.Write("Save/ZOLT3.sav", WriteSaveFile(SaveSamples::Header(33), block, saves.GetArrays()));
    EXPECT_EQ(saves.CheckLoad(3), LoadRefusal::None);
    EXPECT_EQ(saves.GetSlotHeader(3).playSeconds, 33) << "its header as the disk holds it now";
    EXPECT_EQ(saves.GetBlock().money, 4242);
    EXPECT_EQ(saves.GetSlotState(2), SaveSlotState::Saved) << "slot 2 was not read";
    EXPECT_EQ(saves.GetSlotHeader(2).playSeconds, 20);
    EXPECT_EQ(saves.CheckLoad(2), LoadRefusal::Unreadable);
    EXPECT_EQ(saves.GetSlotState(2), SaveSlotState::Damaged);
}

// A slot that shows as damaged is told in the log once, however often the
// list is read again.
TEST(SaveManager, ASlotDamagedInTheListIsLoggedOnce)
{
    EmptyRoot made;
    made.root.Write("bin/log/.keep", "");
    made.root.Write("Save/ZOLT5.sav", "not a save");
    TestSupport::WorkingDir cwd{made.root / "bin"};
    CLogSystem log;
    CSaveManager saves;
    for (int i = 0; i < 3; ++i) {
        saves.ReadSlotHeaders();
        EXPECT_EQ(saves.GetSlotState(5), SaveSlotState::Damaged);
    }
    const std::string text = TestSupport::ReadFileBytes(log.GetFileName());
    const std::string line = "ZOLT5.sav is damaged (it has 10 bytes, fewer than a save's header and block (67420))";
    ASSERT_NE(text.find(line), std::string::npos) << text;
    EXPECT_EQ(text.find(line), text.rfind(line)) << text;
}

TEST(SaveManager, AThumbnailShowsOnTheSurfaceSaveScreenSurAsItsHeaderHoldsIt)
{
    TestSupport::RecordingDisplay display;
    CGraphicsManager graphics;
    graphics.SetDisplay(&display);
    CSaveManager saves;
    saves.GetSlotHeader(5) = SaveSamples::Header(30);

    const std::shared_ptr<VyLib::CSurface> surface = saves.LoadThumbnail(5);
    ASSERT_NE(surface, nullptr);
    const auto* memory = static_cast<TestSupport::MemorySurface*>(surface.get());
    EXPECT_EQ(memory->name, "saveScreenSur");
    EXPECT_EQ(surface->GetWidth(), 100);
    ASSERT_EQ(memory->pixels.size() * 4, SaveFormat::kThumbnailBytes);
    EXPECT_EQ(std::memcmp(memory->pixels.data(), saves.GetSlotHeader(5).thumbnail.data(), SaveFormat::kThumbnailBytes), 0);

    EXPECT_EQ(saves.LoadThumbnail(6), surface) << "one surface for every slot";
    EXPECT_EQ(memory->pixels[4321], 0u) << "an empty slot shows no picture";
}

} // namespace
