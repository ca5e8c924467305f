// The game-data dumper on the sample game and on a damaged data root.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/ZipArchive.h"
#include "tests/support/TestSupport.h"
#include "tools/datadump/DataDump.h"

// On a failure the text is evaluated a second time for the message, so a Dump call passed as the
// text runs again.
#define EXPECT_CONTAINS(text, part) EXPECT_NE(std::string(text).find(part), std::string::npos) << (text)

namespace {

struct DumpResult {
    int status;
    std::string out;
    std::string err;
};

// Runs the dumper inside the test process with two separate streams, so a test can tell what was
// printed as a result from what was reported as a problem.
DumpResult Dump(const std::vector<std::string>& args)
{
    std::ostringstream out, err;
    int status = RunDataDump(args, out, err);
    return {status, out.str(), err.str()};
}

TEST(DataDump, PrintsRecordsOfTheSampleGame)
{
    const std::string root = TestSupport::SampleDataRoot();
    // The output must begin with first, while field may stand anywhere in it.
    struct Case {
        std::vector<std::string> args;
        const char* first;
        const char* field;
    };
    // The last argument of a role or skill is the level asked for, which need not be the level
    // printed: role 101 asked at 2 is expected as level 1, and skill 2 asked at 3 as level 2. The
    // values are those of the sample game, so a change to its data has to be followed here.
    const std::vector<Case> cases = {
        {{root, "role", "101", "2"}, "role 101 level 1", "dropItems = 4002,4002,3002,2001"},
        {{root, "item", "1003"}, "item 1003", "textureScale = 1.5"},
        {{root, "skill", "2", "3"}, "skill 2 level 2", "attackTypeFlag = true"},
        {{root, "shop", "1", "1"}, "shop 1 level 1", "item 2001 stock 10 of 10"},
        // A name's words parted by the ideographic space, printed as UTF-8.
        {{root, "soul", "1"}, "soul 1", "slot 7: \"Pack\u3000Sense\""},
        {{root, "item", "2001"}, "item 2001", "name = \"Healing\u3000Potion\""},
        {{root, "spawn", "1"}, "spawns of map 1", "npc row 1"},
        {{root, "defaultmod", "2", "1"}, "defaultmod 2 level 1", "modifier = 6,0,-2,2,1000"},
        {{root, "counts"}, "roles ", "map lair rows 2"},
    };
    for (const Case& c : cases) {
        DumpResult result = Dump(c.args);
        EXPECT_EQ(result.status, 0) << c.args[1] << "\n" << result.err;
        // rfind with position 0 can match only at the very start, which makes this a prefix test.
        EXPECT_EQ(result.out.rfind(c.first, 0), 0u) << result.out;
        EXPECT_CONTAINS(result.out, c.field);
        EXPECT_EQ(result.err, "");
    }
}

// Separates two kinds of failure: status 1 for a well-formed request whose record does not exist,
// and status 2 for a missing id, an id that is no number, an unknown kind of record or no kind at
// all.
TEST(DataDump, ReportsMissingRecordsAndBadArguments)
{
    const std::string root = TestSupport::SampleDataRoot();
    EXPECT_EQ(Dump({root, "item", "999"}).status, 1);
    EXPECT_CONTAINS(Dump({root, "item", "999"}).err, "no item 999");
    EXPECT_EQ(Dump({root, "item"}).status, 2);
    EXPECT_EQ(Dump({root, "item", "x"}).status, 2);
    EXPECT_EQ(Dump({root, "weapon", "1"}).status, 2);
    EXPECT_EQ(Dump({root}).status, 2);
}

TEST(DataDump, ADamagedTableIsReportedByFileRowAndColumn)
{
    TestSupport::ScratchDir root;
    root.Write("GameData.dat", "");
    // Write creates parent folders, so this small file is what brings the bin/log folder into
    // being.
    root.Write("bin/log/.keep", "");
    // Pairs of a registry key and the file it names. The loop below writes a registry line and an
    // empty file for each.
    const char* const keys[][2] = {
        {"RoleDataFile", "Role.txt"},          {"ItemDataFile", "Item.txt"},     {"ItemEffectFile", "Effect.txt"},
        {"PublicDropItemFile", "Drop.txt"},    {"SkillDataFile", "Skill.txt"},   {"AttackSetDataFile", "Attack.txt"},
        {"ShopDataXML", "Shop.xml"},           {"PrescriptionDataFile", "P.txt"}, {"ItemComponentFile", "C.txt"},
        {"SoulDataFile", "Soul.txt"},          {"DefaultModDataFile", "D.txt"},  {"MapObjectDataFile", "O.txt"},
        {"EquipSkillDataFile", "E.txt"},       {"MapEnemyDataFile", "ME.txt"},   {"MapAutoObjDataFile", "MA.txt"},
        {"MapNPCDataFile", "MN.txt"},          {"MapEnemyLairFile", "ML.txt"},
    };
    std::string registry;
    for (const auto& key : keys) {
        registry += std::string("[STR]") + key[0] + " = ../Data/" + key[1] + "\n";
        root.Write(std::string("Data/") + key[1], "");
    }
    root.Write("GameResource.vycfg", registry);
    // This and the next write replace empty files made by the loop, so they must come after it.
    // The shop table is XML and gets a root element, which leaves it well-formed but without
    // shops.
    root.Write("Data/Shop.xml", "<Shops/>");
    // The comment line counts as row 1, so the record is row 2. Columns count from 0: in "1 1 10 8
    // ten" the word is the fifth value and is reported as column 4.
    root.Write("Data/Role.txt", "// header\n"
                                "1 1 10 8 ten 6 8 100 0 0 0,0 0 0 0,0,0 0,0,0 1200 0 0 300 -1\n");

    DumpResult result = Dump({root.Path(), "report"});
    EXPECT_EQ(result.status, 1);
    EXPECT_CONTAINS(result.err, "../Data/Role.txt row 2 column 4 (vit): \"ten\" is not a whole number; read as 0");

    // The damaged field does not cost the record: the role still prints with status 0, and the bad
    // value shows as 0.
    DumpResult role = Dump({root.Path(), "role", "1"});
    EXPECT_EQ(role.status, 0);
    EXPECT_CONTAINS(role.out, "vit = 0");
}

TEST(DataDump, AnArchiveEntryThatCannotBeReadIsAProblemNamedWithItsCause)
{
    TestSupport::ScratchDir root;
    root.Write("bin/log/.keep", "");
    // Names the archive that holds the role table. No loose Data/Role.txt is written, so the table
    // can come only from the archive.
    root.Write("GameData.dat", "..\\Data.pak\n");
    // Differs from the password the entry is stored with below, while the row inside is
    // well-formed: the password is the only thing wrong.
    root.Write("GameCFG.vycfg", "[STR]ArchivePassword = Wrong16charsPass\n");
    root.Write("GameResource.vycfg", "[STR]RoleDataFile = ../Data/Role.txt\n");
    CZipWriter archive;
    archive.AddEntry("Data\\Role.txt", "1 1 10 8 10 6 8 100 0 0 0,0 0 0 0,0,0 0,0,0 1200 0 0 300 -1\n", true,
                     "Right16charsPass");
    archive.Save(root / "Data.pak");

    DumpResult result = Dump({root.Path(), "report"});
    EXPECT_EQ(result.status, 1);
    // The verdict is expected on the output stream and the cause on the error stream. The cause
    // names both the registry's path with slashes and the archive's entry with a backslash.
    EXPECT_CONTAINS(result.out, "the game data has problems");
    EXPECT_CONTAINS(result.err, "cannot read \"../Data/Role.txt\" (registry key \"RoleDataFile\"): Data\\Role.txt in ");
    EXPECT_CONTAINS(result.err, "password");
}

// A registry path that climbs out of the data root (eight "../" reach the
// system's root) is refused: the dump prints nothing of the file.
TEST(DataDump, ARegistryPathThatLeavesTheDataRootIsRefused)
{
    TestSupport::ScratchDir elsewhere;
    // A well-formed role row, so that an empty output below comes from the refusal and not from a
    // table that could not be parsed.
    const std::string outside =
        elsewhere.Write("Role.txt", "1 1 10 8 10 6 8 100 0 0 0,0 0 0 0,0,0 0,0,0 1200 0 0 300 -1\n");
    TestSupport::ScratchDir root;
    root.Write("bin/log/.keep", "");
    root.Write("GameData.dat", "");
    // The outside path is absolute, so its leading slash joins it to the last "..". Steps beyond
    // the system's root stay at the root, so eight are enough for any folder up to eight levels
    // deep.
    root.Write("GameResource.vycfg", "[STR]RoleDataFile = ../../../../../../../.." + outside + "\n");

    DumpResult role = Dump({root.Path(), "role", "1"});
    // The same status as for a record that does not exist; the error text is what tells the two
    // apart.
    EXPECT_EQ(role.status, 1);
    EXPECT_EQ(role.out, "");
    EXPECT_CONTAINS(role.err, "outside the data root");
}

} // namespace
