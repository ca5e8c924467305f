// The save slot file as bytes: where every part lies, the defaults, the
// upgrade of older versions and the refusal of damaged files.
#include "game/flow/records/SaveSlotFile.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "tests/game/flow/records/SaveFileSamples.h"

namespace {

using SaveSamples::FloatAt;
using SaveSamples::IntAt;
using SaveSamples::SetIntAt;

// Builds save files in memory and checks them against literal byte offsets and values. A sample
// block and its arrays go through the writer into a string; the tests look into those bytes, patch
// or cut them, and hand them to the reader. Array positions come from the counts in the block, so
// a block has to keep the counts its file was written with for as long as offsets are worked out
// from it. Older files are made by patching a current one and appending records of the old sizes.
constexpr size_t kBlock = SaveFormat::kBlockOffset;

// The pointer leads into the string's own buffer: it holds only until that string is resized or
// destroyed.
const uint8_t* Bytes(const std::string& bytes) { return reinterpret_cast<const uint8_t*>(bytes.data()); }

// Where an array starts in a file of the current version.
size_t ArrayStart(const SaveGameBlock& block, SaveArray array)
{
    // Adds up count × element size of the arrays before the one asked for, so the enum's values
    // must follow the file order and index the size table. With 2 roles of 64 bytes, for example,
    // the array after the roles starts 128 bytes behind them.
    size_t at = SaveFormat::kArraysOffset;
    for (size_t i = 0; i < size_t(array); ++i) at += size_t(CountOf(block, SaveArray(i))) * kSaveArrayElementSize[i];
    return at;
}

// Fills the caller's block and arrays rather than its own, because the tests need the same counts
// afterwards to find the arrays in the returned bytes. The 99 ends up as the header's play
// seconds.
std::string SampleFile(SaveGameBlock& block, SaveArrays& arrays)
{
    SaveSamples::FillGame(block, arrays);
    return WriteSaveFile(SaveSamples::Header(99), block, arrays);
}

// Literal offsets catch a field that moved in writer and reader alike, which a round trip would
// not notice.
TEST(SaveSlotFile, TheBlockLiesAt40016AndTheArraysFollowAt67420)
{
    SaveGameBlock block;
    SaveArrays arrays;
    const std::string file = SampleFile(block, arrays);
    ASSERT_EQ(SaveFormat::kArraysOffset, 67420u);

    // Arrays in file order, each count × element size, nothing between.
    const auto start = [&](SaveArray a) { return ArrayStart(block, a); };
    // Two dialog locks of 12 bytes close the file, so a stray byte or a wrong element size in an
    // earlier array shows up here.
    EXPECT_EQ(file.size(), start(SaveArray::DialogLocks) + 2 * 12) << "the file ends right after the last array";

    struct Field {
        const char* what;
        size_t offset;
        int32_t value;
    };
    // Sums are written as field start, then index × stride, then place in the element. Bag entry
    // 1's item is 2184 + 12 + 4: past one 12-byte entry, then its second int. Story flag 999 is
    // 18052 + 999 × 4.
    const Field fields[] = {
        {"header: game level", 0, 2},
        {"header: hero level", 4, 14},
        {"header: map", 8, 1001},
        {"header: play seconds", 12, 99},
        {"version", kBlock + 0, 9},
        {"game time", kBlock + 8, 600000},
        {"hero code", kBlock + 12, 501},
        {"money", kBlock + 40, 12345},
        {"hp", kBlock + 52, 310},
        {"equipment slot 6", kBlock + 116 + 24, 17},
        {"skill-set count", kBlock + 196, 1},
        {"skill-set parameter 4", kBlock + 596 + 12, 4},
        {"bag count", kBlock + 2180, 2},
        {"bag entry 1 item", kBlock + 2184 + 12 + 4, 11},
        {"skill count", kBlock + 14172, 2},
        {"skill level", kBlock + 14976, 4},
        {"left skill", kBlock + 15776, 3001},
        {"skill experience 1", kBlock + 17028 + 4, 70},
        {"story flag 999", kBlock + 18052 + 3996, 42},
        {"shortcut 0 id", kBlock + 26244, 2001},
        {"shortcut 0 kind", kBlock + 26644, 1},
        {"can save", kBlock + 27044, 1},
        {"role count", kBlock + 27164, 2},
        {"item count", kBlock + 27168, 3},
        {"dialog lock count", kBlock + 27252, 2},
        {"music count", kBlock + 27284, 2},
        {"music id", kBlock + 27288, 7},
        {"base red", kBlock + 27292, 200},
        {"game level", kBlock + 27304, 2},
        {"music 1", start(SaveArray::Music) + 4, 8},
        {"role 1 id", start(SaveArray::Roles) + 64, 101},
        {"role 0 combat type", start(SaveArray::Roles) + 44, 2},
        {"item 2 id", start(SaveArray::Items) + 2 * 416, 13},
        {"item 0 effect 0 parameter 1", start(SaveArray::Items) + 16 + 4, 25},
        {"hero buff 0 end", start(SaveArray::HeroBuffs) + 20, -1},
        {"global var 1 value", start(SaveArray::GlobalVars) + 44 + 40, 11},
        {"mission 0 activated value", start(SaveArray::Missions) + 32, 8},
        {"spawner 0 role 1", start(SaveArray::Spawners) + 68 + 4, 101},
        {"partner 0 code", start(SaveArray::Partners) + 4, 701},
        {"dialog lock 1 dialog", start(SaveArray::DialogLocks) + 12 + 8, 10078},
    };
    for (const Field& f : fields) EXPECT_EQ(IntAt(file, f.offset), f.value) << f.what << " at " << f.offset;
    // 1.25 has an exact binary form, so a plain comparison is enough.
    EXPECT_EQ(FloatAt(file, start(SaveArray::Roles) + 40), 1.25f);
    EXPECT_EQ(uint8_t(file[16 + 3]), uint8_t(21)) << "thumbnail byte 3";
    // The explicit length keeps the zero byte in the expected string, so the terminator in the
    // file is compared too.
    EXPECT_EQ(file.substr(kBlock + 17844, 5), std::string("dust\0", 5));
    EXPECT_EQ(file.substr(kBlock + 17936, 11), std::string("OnHeroDies\0", 11));
    EXPECT_EQ(file.substr(start(SaveArray::MapVars), 8), "g_count0");
}

TEST(SaveSlotFile, ANewBlockCarriesTheFormatsDefaults)
{
    const SaveGameBlock block;
    const std::string file = WriteSaveFile(SaveSlotHeader(), block, SaveArrays());
    ASSERT_EQ(file.size(), SaveFormat::kArraysOffset) << "no array has elements";
    struct Range {
        size_t offset, bytes;
        int32_t value;
    };
    // Offsets count from the block's start and everything is read as 4-byte ints, so text and
    // padding show as zeros. The last range ends at 27304 + 100 = 27404, which is the block's
    // size: 67420 - 40016. A new field has to be carved out of the range it lies in if its default
    // differs.
    const Range ranges[] = {
        {4, 48, 0},        {52, 8, 1},          {116, 80, -1},      {196, 400, 0},     {596, 1584, -1},
        {2180, 4, 0},      {14172, 4, 0},       {14176, 800, -1},   {14976, 800, 0},   {15776, 8, -1},
        {15788, 400, -1},  {16188, 800, 0},     {16988, 40, -1},    {17028, 800, 0},   {17828, 8, -1},
        {17836, 88, 0},    {17924, 12, -1},     {17936, 8308, 0},   {26244, 400, -1},  {26644, 644, 0},
        {27288, 4, 0},     {27292, 12, 255},    {27304, 100, 0},
    };
    // ASSERT stops at the first wrong offset; a shifted block would otherwise report hundreds of
    // them.
    for (const Range& r : ranges)
        for (size_t at = r.offset; at < r.offset + r.bytes; at += 4)
            ASSERT_EQ(IntAt(file, kBlock + at), r.value) << "block offset " << at;
    // Bag entries mix two values (-1, -1, 0), so they cannot be a range above. The 999 entries of
    // 12 bytes fill 2184 to 14172, where the skill count begins.
    for (size_t entry = 0; entry < 999; ++entry) {
        const size_t at = kBlock + 2184 + entry * 12;
        ASSERT_EQ(IntAt(file, at), -1);
        ASSERT_EQ(IntAt(file, at + 4), -1);
        ASSERT_EQ(IntAt(file, at + 8), 0);
    }
    EXPECT_EQ(IntAt(file, kBlock), 9);
}

// Comparing the rewritten bytes covers fields that no test names: one the reader drops or alters
// makes the files differ.
TEST(SaveSlotFile, AFileReadBackWritesTheSameBytes)
{
    SaveGameBlock block;
    SaveArrays arrays;
    const std::string file = SampleFile(block, arrays);
    SaveGameBlock read;
    SaveArrays readArrays;
    std::string why;
    ASSERT_TRUE(ReadSaveFile(Bytes(file), file.size(), read, readArrays, &why)) << why;
    // ReadSaveFile does not hand out the header, so it is read apart; without it the rewritten
    // file could not match in its first bytes.
    SaveSlotHeader header;
    ASSERT_TRUE(ReadSaveHeader(Bytes(file), file.size(), header));
    EXPECT_EQ(WriteSaveFile(header, read, readArrays), file);
    EXPECT_EQ(FieldText(read.dyingFunction), "OnHeroDies");
    // The sample's open end stands in the file as -1 and has to come back as the constant.
    EXPECT_EQ(readArrays.heroBuffs[0].endTime, SaveFormat::kNoEndTime);
    EXPECT_EQ(FieldText(readArrays.registeredGlobalVars[1].name), "g_count1");
}

TEST(SaveSlotFile, ABagOf1200EntriesKeeps999InTheBlockAnd201BehindIt)
{
    SaveGameBlock block;
    SaveArrays arrays;
    std::vector<SavedBagEntry> bag;
    // The code 2000 + i tells an entry's place in the bag: entry 998 is 2998, the last in the
    // block, and entry 999 is 2999, the first of the overflow.
    for (int32_t i = 0; i < 1200; ++i) bag.push_back({2000 + i, -1, 1 + i % 9});
    StoreBag(bag, block, arrays);
    // The writer goes by the counts in the block, so they are synced once StoreBag has split the
    // bag.
    arrays.SyncCounts(block);
    const std::string file = WriteSaveFile(SaveSlotHeader(), block, arrays);
    EXPECT_EQ(IntAt(file, kBlock + 2180), 999);
    EXPECT_EQ(IntAt(file, kBlock + 27236), 201);
    EXPECT_EQ(IntAt(file, kBlock + 2184 + 998 * 12), 2998) << "the block's last entry";
    // The other arrays are empty, so the overflow begins right where the arrays do.
    EXPECT_EQ(IntAt(file, SaveFormat::kArraysOffset), 2999) << "the overflow goes on in bag order";
    EXPECT_EQ(file.size(), SaveFormat::kArraysOffset + 201 * 12);

    SaveGameBlock read;
    SaveArrays readArrays;
    ASSERT_TRUE(ReadSaveFile(Bytes(file), file.size(), read, readArrays));
    const std::vector<SavedBagEntry> back = GatherBag(read, readArrays);
    ASSERT_EQ(back.size(), 1200u);
    for (size_t i = 0; i < back.size(); ++i) ASSERT_EQ(back[i].baseCode, bag[i].baseCode) << i;
}

// A file of an older version: a current block with its version field set,
// then `roles` role records and `missions` mission records of the sizes
// that version wrote (every other array empty, so missions follow roles).
std::string OldFile(int32_t version, int32_t roles, int32_t missions)
{
    SaveGameBlock block;
    // These values differ from both the defaults and the upgrade values, so a field that was kept
    // can be told from one that was replaced.
    block.technicalSkill = 77;
    block.rageSkill = 78;
    block.baseRed = block.baseGreen = block.baseBlue = 12;
    SetFieldText(block.stepEffectName, "fx");
    block.partnerCode = 5;
    block.lockedPartnerCode = 6;
    block.combatPaused = 1;
    block.initiativeTechnicalSkill = 66;
    block.gameLevel = 3;
    SetFieldText(block.dyingFunction, "onDie");
    // The writer refuses counts its arrays cannot fill, so the file is written with empty arrays
    // first; version and counts are then patched into the bytes and the records appended.
    std::string file = WriteSaveFile(SaveSlotHeader(), block, SaveArrays());
    SetIntAt(file, kBlock, version);
    SetIntAt(file, kBlock + 27164, roles);
    SetIntAt(file, kBlock + 27204, missions);
    for (int32_t r = 0; r < roles; ++r) {
        // id, code, x, y, AI, temporary AI, kind, level, director value
        SaveSamples::AppendInts(file, {200 + r, 601, 10 * r, 20, 3, 4, 1, 9, r});
        // Up to version 5 a role is 9 ints, 36 bytes; these 7 more make the current 64. The first
        // three are visible, facing (as float bits) and combat type, at bytes 36, 40 and 44.
        if (version > 5) SaveSamples::AppendInts(file, {0, 0x3f800000 /* 1.0f */, 5, 0, 0, 0, 0});
    }
    for (int32_t m = 0; m < missions; ++m) {
        SaveSamples::AppendInts(file, {40 + m, 2, 1, 3, 5, 100, 200, 300});
        // Up to version 7 a mission is 8 ints, 32 bytes; from 8 on it has 64, with the activated
        // and paid values first in the added part.
        if (version > 7) SaveSamples::AppendInts(file, {7, 8, 0, 0, 0, 0, 0, 0});
    }
    return file;
}

// Upgrades depend on the version alone, and the fields change at different versions, so one file
// per version is read and compared with its row.
TEST(SaveSlotFile, OlderVersionsAreUpgradedLineByLine)
{
    struct Case {
        // The version the block holds after reading: it is not raised to 9, and 12 stays 12, but
        // -5 comes back as -1.
        int32_t version, stored;
        // The dying function is no plain "older than" case: version 6 gets the upgrade value, 7
        // keeps its text, 8 gets the upgrade value again and 9 keeps it.
        bool skills, steps, paused, initiative, level, dying;
    };
    // Which fields take their upgrade value: technical and rage skills with
    // the base colour; step effect with both partners; combat paused;
    // initiative skill; game level; dying function.
    const Case cases[] = {
        {-5, -1, true, true, true, true, true, true},
        {-1, -1, true, true, true, true, true, true},
        {2, 2, true, true, true, true, true, true},
        {3, 3, false, true, true, true, true, true},
        {4, 4, false, false, true, true, true, true},
        {5, 5, false, false, false, true, true, true},
        {6, 6, false, false, false, false, true, true},
        {7, 7, false, false, false, false, false, false},
        {8, 8, false, false, false, false, false, true},
        {9, 9, false, false, false, false, false, false},
        {12, 12, false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        // More than one record of each kind, because a wrong record size only shows from the
        // second record on.
        const std::string file = OldFile(c.version, 3, 2);
        SaveGameBlock b;
        SaveArrays a;
        std::string why;
        ASSERT_TRUE(ReadSaveFile(Bytes(file), file.size(), b, a, &why)) << why;
        EXPECT_EQ(b.version, c.stored);
        EXPECT_EQ(b.technicalSkill, c.skills ? -1 : 77);
        EXPECT_EQ(b.rageSkill, c.skills ? -1 : 78);
        EXPECT_EQ(b.baseGreen, c.skills ? 255 : 12);
        EXPECT_EQ(FieldText(b.stepEffectName), c.steps ? "null" : "fx");
        EXPECT_EQ(b.partnerCode, c.steps ? -1 : 5);
        EXPECT_EQ(b.lockedPartnerCode, c.steps ? -1 : 6);
        EXPECT_EQ(b.combatPaused, c.paused ? -1 : 1);
        EXPECT_EQ(b.initiativeTechnicalSkill, c.initiative ? -1 : 66);
        EXPECT_EQ(b.gameLevel, c.level ? 0 : 3);
        EXPECT_EQ(FieldText(b.dyingFunction), c.dying ? "null" : "onDie");

        ASSERT_EQ(a.roles.size(), 3u);
        for (int32_t r = 0; r < 3; ++r) {
            const SavedRole& role = a.roles[size_t(r)];
            EXPECT_EQ(role.id, 200 + r);
            EXPECT_EQ(role.x, 10 * r);
            EXPECT_EQ(role.level, 9);
            EXPECT_EQ(role.directorValue, r);
            EXPECT_EQ(role.visible, c.version <= 5 ? 1 : 0);
            EXPECT_FLOAT_EQ(role.facing, c.version <= 5 ? float(-M_PI / 2) : 1.0f);
            // Versions 6 to 8 do carry a 5 at this place, yet it must read as -1: the stored value
            // counts only from version 9.
            EXPECT_EQ(role.combatType, c.version < 9 ? -1 : 5);
        }
        ASSERT_EQ(a.missions.size(), 2u);
        // Right only if both old sizes were used: in version 5 the roles take 3 × 36 = 108 bytes,
        // so mission 1 starts at byte 140 of the arrays.
        EXPECT_EQ(a.missions[1].code, 41);
        EXPECT_EQ(a.missions[1].conditionTime, 300);
        EXPECT_EQ(a.missions[1].activatedValue, c.version <= 7 ? 0 : 7);
        EXPECT_EQ(a.missions[1].paidValue, c.version <= 7 ? 0 : 8);
    }
}

TEST(SaveSlotFile, DamagedFilesAreRefusedAndLeaveWhatWasLoaded)
{
    SaveGameBlock block;
    SaveArrays arrays;
    const std::string good = SampleFile(block, arrays);
    const size_t arraysAt = SaveFormat::kArraysOffset;
    // Taken from the undamaged counts; the damage overwrites values in place and does not move the
    // arrays.
    const size_t itemsAt = ArrayStart(block, SaveArray::Items);
    const size_t spawnersAt = ArrayStart(block, SaveArray::Spawners);
    struct Damage {
        const char* what;
        size_t cut;      // keep this many bytes (0: all)
        size_t offset;   // then store `value` here (0: nothing)
        int32_t value;
    };
    // INT32_MAX items of 416 bytes no longer fit a 32-bit product, so the size sum has to be
    // wider. The bag, skill, effect and spawner role counts sit in parts of fixed size: the file's
    // length still fits, and only a range check can refuse them.
    const Damage damages[] = {
        {"empty file", 1, 0, 0},
        {"header only", SaveFormat::kHeaderSize, 0, 0},
        {"block cut short", arraysAt - 1, 0, 0},
        {"last array cut short", good.size() - 1, 0, 0},
        {"negative role count", 0, kBlock + 27164, -1},
        {"role count beyond the file", 0, kBlock + 27164, 1000},
        {"absurd item count", 0, kBlock + 27168, INT32_MAX},
        {"negative music count", 0, kBlock + 27284, INT32_MIN},
        {"bag count beyond 999", 0, kBlock + 2180, 1000},
        {"negative bag count", 0, kBlock + 2180, -1},
        {"skill count beyond 200", 0, kBlock + 14172, 201},
        {"skill-set count beyond 99", 0, kBlock + 196, 100},
        {"equipment-skill count beyond 100", 0, kBlock + 15784, 101},
        {"item with 21 effects", 0, itemsAt + 8, 21},
        {"item with negative effects", 0, itemsAt + 8, -3},
        {"spawner with 101 roles", 0, spawnersAt + 64, 101},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        std::string file = good;
        // 0 already means "no cut", so 1 stands for the empty file.
        if (d.cut) file.resize(d.cut == 1 ? 0 : d.cut);
        if (d.offset) SetIntAt(file, d.offset, d.value);
        SaveGameBlock loaded;
        // Marks that differ from the sample's 12345 money and two music entries, so a reader that
        // fills its outputs before all checks have passed is caught.
        loaded.money = 777;
        SaveArrays loadedArrays;
        loadedArrays.music.push_back({5});
        std::string why;
        EXPECT_FALSE(ReadSaveFile(Bytes(file), file.size(), loaded, loadedArrays, &why));
        EXPECT_FALSE(why.empty());
        EXPECT_EQ(loaded.money, 777) << "the block is untouched";
        ASSERT_EQ(loadedArrays.music.size(), 1u) << "the arrays are untouched";
    }
    // Every cut inside the arrays is refused, by the layout check alone too.
    for (size_t cut = arraysAt; cut < good.size(); cut += 7) {
        SaveGameBlock loaded;
        SaveArrays loadedArrays;
        // The layout check gets the length up to the arrays and, separately, the file size to
        // judge. Steps of 7 put the cuts at changing places within the 4-byte fields.
        ASSERT_FALSE(CheckSaveLayout(Bytes(good), arraysAt, cut)) << cut;
        ASSERT_FALSE(ReadSaveFile(Bytes(good), cut, loaded, loadedArrays)) << cut;
    }
    // The same call with the full size passes, so the refusals above come from the cut.
    EXPECT_TRUE(CheckSaveLayout(Bytes(good), arraysAt, good.size()));
}

// A refusal shows as an empty string, with the reason in the optional last argument.
TEST(SaveSlotFile, TheWriterRefusesCountsItsArraysCannotFillAndCutsLongTexts)
{
    SaveGameBlock block;
    SaveArrays arrays;
    SaveSamples::FillGame(block, arrays);
    const struct {
        const char* what;
        int32_t* count;
        int32_t value;
    } counts[] = {
        {"more roles than there are", &block.roleCount, 3},
        {"negative missions", &block.missionCount, -1},
        {"a bag beyond 999", &block.bagCount, 1000},
        {"more skills than the block holds", &block.skillCount, 201},
    };
    for (const auto& c : counts) {
        // Each count is put back after its case, so only one is wrong at a time.
        const int32_t was = *c.count;
        *c.count = c.value;
        std::string why;
        EXPECT_TRUE(WriteSaveFile(SaveSlotHeader(), block, arrays, &why).empty()) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
        *c.count = was;
    }
    arrays.spawners[0].roleIdCount = 101;
    EXPECT_TRUE(WriteSaveFile(SaveSlotHeader(), block, arrays).empty()) << "a spawner of 101 roles";
    // Back to a count that fits, or the write further down would be refused too.
    arrays.spawners[0].roleIdCount = 2;

    // Terminated texts lose one byte to the zero: the step effect's 80 bytes (17844 to 17924) keep
    // 79 characters, the dying function's 116 (17936 to 18052) keep 115. With false as third
    // argument the name may fill its field, so 41 characters become 40.
    SetFieldText(block.stepEffectName, std::string(200, 's'));
    SetFieldText(block.dyingFunction, std::string(200, 'd'));
    SetFieldText(arrays.mapVars[0].name, std::string(41, 'v'), false);
    EXPECT_EQ(FieldText(block.stepEffectName), std::string(79, 's'));
    EXPECT_EQ(FieldText(block.dyingFunction), std::string(115, 'd'));
    const std::string file = WriteSaveFile(SaveSlotHeader(), block, arrays);
    SaveGameBlock read;
    SaveArrays readArrays;
    ASSERT_TRUE(ReadSaveFile(Bytes(file), file.size(), read, readArrays));
    // FieldText must stop at the field's end here, as there is no zero byte to stop it.
    EXPECT_EQ(FieldText(readArrays.mapVars[0].name), std::string(40, 'v')) << "a 40-byte name has no terminator";
    EXPECT_EQ(FieldText(read.dyingFunction), std::string(115, 'd'));
}

// The number is written without padding, and the path is relative to the working directory.
TEST(SaveSlotFile, SlotFilesAreNamedBySlotNumber)
{
    EXPECT_EQ(SaveSlotFileName(0), "../Save/ZOLT0.sav");
    EXPECT_EQ(SaveSlotFileName(100), "../Save/ZOLT100.sav");
}

} // namespace
