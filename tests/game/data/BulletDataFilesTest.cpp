/*
 * Checks how trajectory, bullet and barrage tables are read from text, written back and loaded
 * together. Three helpers turn literal text or XML into a table, and the tests compare its
 * records, the lines gathered in a CLoadReport and, for the round trips, whole tables. The refusal
 * test passes records made in code straight to the bullet writer. The last two tests go through
 * BulletTables::Load, which finds its file names in a registry.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/files/ConfigFile.h"
#include "engine/files/PackFileSystem.h"
#include "engine/files/TextTableReader.h"
#include "game/data/BulletDataFiles.h"
#include "game/data/TableRowReader.h"
#include "game/flow/config/GameConfig.h"
#include "tests/support/TestSupport.h"

namespace {

TrajectoryTable Trajectories(const std::string& text, CLoadReport& report)
{
    CTextTableReader table;
    table.OpenFromString(text);
    TrajectoryTable out;
    ReadTrajectoryTable(table, out, report);
    return out;
}

BulletTable Bullets(const std::string& text, CLoadReport& report)
{
    CTextTableReader table;
    table.OpenFromString(text);
    BulletTable out;
    ReadBulletTable(table, out, report);
    return out;
}

// A refused text is a nonfatal failure here, because gtest's ASSERT macros only work in functions
// that return void. The test then goes on with whatever was read.
BarrageTable Barrages(const std::string& text, CLoadReport* report = nullptr)
{
    BarrageTable out;
    std::string error;
    EXPECT_TRUE(ReadBarrageXml(text, "barrage.xml", out, report, &error)) << error;
    return out;
}

} // namespace

TEST(BulletDataFiles, TrajectoryRowsOfFourteenColumnsAreReadAndOthersSkipped)
{
    CLoadReport report;
    // Rows 1 and 4 have fourteen columns and are kept; row 2 has one too few and row 3 one too
    // many. A comma list counts as one column, and the comment ending row 4 adds none.
    const TrajectoryTable table = Trajectories(
        "// code vx vy vz ax ay az decay rotate spin spin spin spinSpeed flags\n"
        "1 600 0 0 0 0 -300 0.5 0,90,-45 0 0 1 720 5\n"
        "2 1 2 3 4 5 6 7 8 9 10 11 12\n"            // 13 columns
        "3 1 2 3 4 5 6 7 8 9 10 11 12 13 14\n"      // 15 columns
        "4 100 0 0 0 0 0 1 90 0 0 0 0 0 // only the rotation's first number\n",
        report);
    ASSERT_EQ(table.size(), 2u);
    const TrajectoryData& t = table.at(1);
    EXPECT_EQ(t.velocity[0], 600.0f);
    EXPECT_EQ(t.acceleration[2], -300.0f);
    EXPECT_EQ(t.decay, 0.5f);
    EXPECT_EQ(t.initialRotation[1], 90);
    EXPECT_EQ(t.initialRotation[2], -45);
    EXPECT_FLOAT_EQ(t.InitialRotationRadians(1), 3.1415927f / 2.0f);
    EXPECT_EQ(t.spinAxis[2], 1.0f);
    EXPECT_EQ(t.spinSpeed, 720);
    EXPECT_EQ(t.flags, 5);
    EXPECT_EQ(table.at(4).initialRotation[0], 90);
    EXPECT_EQ(table.at(4).initialRotation[1], 0) << "missing list values are 0";
    EXPECT_EQ(report.Lines().size(), 2u) << "the two rows of a wrong width";
}

TEST(BulletDataFiles, ALaterRowOfACodeOverwritesTheFieldsItCarries)
{
    CLoadReport report;
    // The second row stops after the rotation column, so type to rotation are replaced while
    // hitEffect, playName and hitPlay keep the first row's values. The three-column row makes no
    // record, only a report line.
    const BulletTable table = Bullets("1 1 arrow 1.5 6 0 0,0,90 hit_a fly hit\n"
                                      "1 4 ../Effect/fireball.effect 2 8 40 0\n"
                                      "2 4 short\n",   // too short to read
                                      report);
    ASSERT_EQ(table.size(), 1u);
    const BulletData& b = table.at(1);
    EXPECT_EQ(b.type, 4);
    EXPECT_EQ(b.name, "../Effect/fireball.effect");
    EXPECT_EQ(b.scale, 2.0f);
    EXPECT_EQ(b.halfSize, 8);
    EXPECT_EQ(b.splashRadius, 40);
    EXPECT_EQ(b.rotation[2], 0) << "the second row's list replaced the first's";
    EXPECT_EQ(b.hitEffect, "hit_a");
    EXPECT_EQ(b.playName, "fly");
    EXPECT_EQ(b.hitPlay, "hit");
    EXPECT_EQ(report.Lines().size(), 1u);
}

TEST(BulletDataFiles, FloatsThatAreNoFiniteNumberKeepTheirValueAndAreReported)
{
    CLoadReport report;
    // 1e39 is beyond the largest float, about 3.4e38, so it is treated like inf and nan. Such a
    // column leaves the field's starting value: 0 for velocity and acceleration, 1 for decay.
    const TrajectoryTable table = Trajectories("1 inf 0 0 0 nan 0 1e39 0 0 0 0 0 0\n", report);
    EXPECT_EQ(table.at(1).velocity[0], 0.0f);
    EXPECT_EQ(table.at(1).acceleration[1], 0.0f);
    EXPECT_EQ(table.at(1).decay, 1.0f);
    EXPECT_GE(report.Lines().size(), 3u);
}

TEST(BulletDataFiles, BarrageKeywordsMakeTheMode)
{
    const BarrageTable table = Barrages(R"(<ZOLTBarrageData>
        <BarrageData barrageCode="1" emission="burst" lineup="row"/>
        <BarrageData barrageCode="2" emission="random" lineup="sphere"/>
        <BarrageData barrageCode="3" emission="Burst" lineup="ring"/>
        <BarrageData barrageCode="4"/>
    </ZOLTBarrageData>)");
    // The mode is the emission's number plus 16 times the lineup's: burst is 2 and row is 1, so 2
    // + 16 = 18. Emission() and Lineup() split it again.
    EXPECT_EQ(table.at(1).mode, 18);
    EXPECT_EQ(table.at(2).mode, 4 + 16 * 4);
    EXPECT_EQ(table.at(3).mode, 0) << "keywords are compared exactly";
    EXPECT_EQ(table.at(4).mode, 0);
    EXPECT_EQ(table.at(1).Emission(), kEmitBurst);
    EXPECT_EQ(table.at(1).Lineup(), kLineRow);
}

TEST(BulletDataFiles, ASecondBarrageOfACodeOverwritesItsAttributesAndAppendsItsPhases)
{
    // The second element has no barrageCode, yet it goes to record 5, the code of the element
    // before it. Phases are appended in file order, so its phase gets index 2.
    const BarrageTable table = Barrages(R"(<r>
        <BarrageData barrageCode="5" lifeTime="900" shotPosX="30" targetHeight="-999" param="12,0,1,0">
            <BulletPhase startTime="0" trajectory="1"/><BulletPhase startTime="300"/>
        </BarrageData>
        <BarrageData lifeTime="1200" lineup="row"><BulletPhase startTime="500" trajectory="2"/></BarrageData>
    </r>)");
    ASSERT_EQ(table.size(), 1u);
    const BarrageData& b = table.at(5);
    EXPECT_EQ(b.lifeTime, 1200);
    EXPECT_EQ(b.shotPosX, 30) << "an attribute the second element lacks stays";
    EXPECT_EQ(b.targetHeight, -999.0f);
    EXPECT_EQ(b.param, "12,0,1,0");
    EXPECT_EQ(b.Lineup(), kLineRow);
    ASSERT_EQ(b.phases.size(), 3u);
    EXPECT_EQ(b.phases[1].trajectory, -1);
    EXPECT_EQ(b.phases[2].startTime, 500);
}

TEST(BulletDataFiles, TheWritersGiveTextThatReadsBackToTheSameRecords)
{
    CLoadReport report;
    // 0.1 and 1e-07 have no exact float form, so the tables are equal only if the writer puts out
    // enough digits to restore the same values.
    const TrajectoryTable trajectories =
        Trajectories("7 0.1 -2.5 1e-07 3 0 0 0.25 -30,15,7 0.5 0 1 -90 15\n2 1 0 0 0 0 0 1 0 0 0 0 0 0\n", report);
    std::string text;
    ASSERT_TRUE(WriteTrajectoryTable(trajectories, text));
    EXPECT_EQ(Trajectories(text, report), trajectories);

    // Bullet 4 needs "null" for its hit effect because a play name follows, and bullet 5 gives
    // only one number of its rotation. Both forms must survive the writer's own layout.
    const BulletTable bullets = Bullets("3 1 arrow 0.75 6 0 0,0,0\n4 4 fire.effect 1 9 30 0,0,0 null loop 0.5\n"
                                        "5 4 x 1 1 1 1 hit\n",
                                        report);
    ASSERT_TRUE(WriteBulletTable(bullets, text));
    EXPECT_EQ(Bullets(text, report), bullets);
    // One report served all four reads, so a complaint about the written text fails here too. The
    // message is evaluated only on failure, so Lines()[0] is not touched when the list is empty.
    EXPECT_TRUE(report.Lines().empty()) << report.Lines()[0];

    // The & in param must be escaped again on writing, or the text would not be valid XML.
    const BarrageTable barrages = Barrages(R"(<r><BarrageData barrageCode="1" lifeTime="700" shotPosY="-3"
        shotHeight="2.5" param="a &amp; b" emission="radiate" lineup="circle"><BulletPhase trajectory="4"/>
        </BarrageData><BarrageData barrageCode="-2"/></r>)");
    EXPECT_EQ(Barrages(WriteBarrageXml(barrages)), barrages);
}

TEST(BulletDataFiles, RecordsThatNoTableLineCanHoldAreRefused)
{
    BulletTable bullets;
    // operator[] makes bullet 1 with default values, so the name alone decides each refusal. A
    // blank would split it into two columns and shift the later fields.
    bullets[1].name = "two words";
    std::string text, error;
    EXPECT_FALSE(WriteBulletTable(bullets, text, &error));
    EXPECT_NE(error.find("bullet 1"), std::string::npos) << error;
    bullets[1].name = "";
    EXPECT_FALSE(WriteBulletTable(bullets, text, &error));
    bullets[1].name = std::string(900, 'a');
    EXPECT_FALSE(WriteBulletTable(bullets, text, &error));
    // The reader takes // as the start of a comment, so the rest of the row would be lost on
    // reading.
    bullets[1].name = "a//b";
    EXPECT_FALSE(WriteBulletTable(bullets, text, &error));
    // An empty text field before a later one is written "null".
    bullets[1].name = "arrow";
    bullets[1].hitPlay = "hit";
    ASSERT_TRUE(WriteBulletTable(bullets, text, &error)) << error;
    // hitEffect and playName are empty but stand before hitPlay, so each needs its "null" to keep
    // "hit" in the last column.
    EXPECT_NE(text.find("arrow\t1\t0\t0\t0,0,0\tnull\tnull\thit\n"), std::string::npos) << text;
}

TEST(BulletDataFiles, AMissingTableEndsTheLoadAndSkipsTheFilesAfterIt)
{
    TestSupport::ScratchDir dir;
    dir.Write("traj.txt", "1 100 0 0 0 0 0 1 0 0 0 0 0 0\n");
    dir.Write("barrage.xml", "<r><BarrageData barrageCode=\"1\"/></r>");
    CPackFileSystem files;
    CConfigFile registry;
    // The load takes trajectories, bullets and barrages in this order. The first and last files
    // are good, so their tables show where it stopped.
    registry.SetString("TrajectoryDataFile", dir / "traj.txt");
    registry.SetString("BulletDataFile", dir / "missing.txt");
    registry.SetString("BarrageDataXML", dir / "barrage.xml");
    BulletTables tables;
    CLoadReport report;
    EXPECT_FALSE(tables.Load(registry, report));
    EXPECT_EQ(tables.trajectories.size(), 1u);
    EXPECT_TRUE(tables.barrages.empty()) << "the barrage file after the missing table stays unread";
    ASSERT_EQ(report.Lines().size(), 1u);
    EXPECT_NE(report.Lines()[0].find("missing.txt"), std::string::npos) << report.Lines()[0];
    EXPECT_NE(report.Lines()[0].find("BulletDataFile"), std::string::npos) << report.Lines()[0];
}

TEST(BulletDataFiles, TheSampleGamesFilesLoadWithoutAProblem)
{
    TestSupport::OwnDataRoot cwd;
    CPackFileSystem files;
    CGameConfig config;
    BulletTables tables;
    CLoadReport report;
    ASSERT_TRUE(tables.Load(config.GetResourceFile(), report));
    // Each reported line becomes a failure of its own; ADD_FAILURE does not end the test, so they
    // are all shown.
    for (const std::string& line : report.Lines()) ADD_FAILURE() << line;
    // The archer's arrow (a mesh), the caster's fireball (an effect) and the bandit's knives.
    ASSERT_TRUE(tables.bullets.count(1) && tables.bullets.count(2) && tables.bullets.count(3));
    EXPECT_EQ(tables.bullets.at(1).type, BulletData::kMeshBullet);
    EXPECT_EQ(tables.bullets.at(2).type, BulletData::kEffectBullet);
    // The fan of five.
    ASSERT_TRUE(tables.barrages.count(3));
    EXPECT_EQ(tables.barrages.at(3).Lineup(), kLineRow);

    std::string text;
    ASSERT_TRUE(WriteTrajectoryTable(tables.trajectories, text));
    ASSERT_TRUE(WriteBulletTable(tables.bullets, text));
}
