// The two 2-D effect tables: what a row gives an element, the events kept
// together, and the resource rows.
#include <gtest/gtest.h>

#include <string>

#include "effects/screen/Effect2DTables.h"
#include "engine/files/TextTableReader.h"

namespace {

// Runs the real reader over text given in the test, so columns and separators are handled as in a
// file.
Effect2DEventTable ReadEvents(const std::string& text)
{
    CTextTableReader table;
    table.OpenFromString(text);
    Effect2DEventTable events;
    ReadEffect2DList(table, events);
    return events;
}

} // namespace

TEST(Effect2DTablesTest, ARowFillsEveryColumnOfItsElement)
{
    // The third parameter is empty and must count as 0 without shifting those after it. The 99 is
    // a ninth value and is dropped. The last column is 0, which turns the game clock off.
    const Effect2DEventTable events =
        ReadEvents("// id name kind res params dur loop looptime sx sy ex ey delay clock\n"
                   "7 Spark 1 30 5,-2,,9,1,2,3,4,99 250 1 900 10 20 30 40 60 0\n");
    ASSERT_EQ(events.count(7), 1u);
    ASSERT_EQ(events.at(7).size(), 1u);
    const Effect2DElement& e = events.at(7)[0];
    EXPECT_EQ(e.eventId, 7);
    EXPECT_EQ(e.kind, 1);
    EXPECT_EQ(e.resourceId, 30);
    const int32_t expected[8] = {5, -2, 0, 9, 1, 2, 3, 4};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(e.p[i], expected[i]) << "parameter " << i;
    EXPECT_EQ(e.duration, 250);
    EXPECT_TRUE(e.loop);
    EXPECT_EQ(e.loopTime, 900);
    EXPECT_EQ(e.start, VyLib::IntPos(10, 20));
    EXPECT_EQ(e.end, VyLib::IntPos(30, 40));
    EXPECT_EQ(e.delay, 60);
    EXPECT_FALSE(e.gameTime);
}

TEST(Effect2DTablesTest, MissingColumnsKeepTheirDefaults)
{
    // The row ends after the resource column. Everything behind it has to come from the element's
    // defaults, of which only the clock flag is true.
    const Effect2DEventTable events = ReadEvents("3 Short 2 -1\n");
    const Effect2DElement& e = events.at(3)[0];
    EXPECT_EQ(e.kind, 2);
    EXPECT_EQ(e.resourceId, -1);
    for (int32_t p : e.p) EXPECT_EQ(p, 0);
    EXPECT_EQ(e.duration, 0);
    EXPECT_FALSE(e.loop);
    EXPECT_TRUE(e.gameTime) << "the game clock unless the row says 0";
}

TEST(Effect2DTablesTest, TheRowsOfAnEventStayInFileOrder)
{
    // Each row has a different kind, so the kinds show the order. Code that takes element 0 of an
    // event, as the number styles do, relies on it.
    const Effect2DEventTable events = ReadEvents("5 a 0 1\n5 b 3 2\n5 c 7 3\n6 d 1 4\n");
    ASSERT_EQ(events.at(5).size(), 3u);
    EXPECT_EQ(events.at(5)[0].kind, 0);
    EXPECT_EQ(events.at(5)[1].kind, 3);
    EXPECT_EQ(events.at(5)[2].kind, 7);
    EXPECT_EQ(events.at(6).size(), 1u);
}

TEST(Effect2DTablesTest, AnEventWhoseRowsAreSplitByAnotherIsRefusedWithTheTableName)
{
    // Event 6 closes event 5, so the third row can't be added to it any more.
    const std::string text = "5 a 0 1\n6 b 0 1\n5 c 0 1\n";
    CTextTableReader table;
    table.OpenFromString(text);
    Effect2DEventTable events;
    try {
        // The reader throws a plain string, so a handler for std::exception would not catch it.
        // The message is searched for a fragment, since other text may surround it.
        ReadEffect2DList(table, events);
        FAIL() << "a split event is refused";
    } catch (const char* message) {
        EXPECT_NE(std::string(message).find("wrong, use a same Event ID 5!"), std::string::npos) << message;
    }
}

TEST(Effect2DTablesTest, ParametersAreReadUpToTheirLengthLimitAndEightValues)
{
    std::string params = "1,2,3,4,5,6,7,8,9,10";
    Effect2DEventTable events = ReadEvents("1 a 0 -1 " + params + "\n");
    EXPECT_EQ(events.at(1)[0].p[7], 8) << "the ninth and tenth values are dropped";
    // A value past the first hundred characters is not read.
    std::string padded = std::string(98, '0') + "1,7";
    // 98 zeros and the 1 fill 99 characters and the comma is the hundredth, so the 7 is cut off.
    // The first value is still read as 1 and the second stays 0.
    events = ReadEvents("1 a 0 -1 " + padded + "\n");
    EXPECT_EQ(events.at(1)[0].p[0], 1);
    EXPECT_EQ(events.at(1)[0].p[1], 0);
}

TEST(Effect2DTablesTest, NumbersBeyondTheIntRangeAreSaturated)
{
    // Both numbers need more than 32 bits. They are held at the nearest limit, so a huge duration
    // can't wrap round to a negative one.
    const Effect2DEventTable events = ReadEvents("1 a 0 -1 0 99999999999 0 -99999999999\n");
    EXPECT_EQ(events.at(1)[0].duration, INT32_MAX);
    EXPECT_EQ(events.at(1)[0].loopTime, INT32_MIN);
}

TEST(Effect2DTablesTest, ResourceRowsNeedANameAndTheLaterOfTwoWins)
{
    CTextTableReader table;
    table.OpenFromString("// id kind preload name\n"
                         "1 0 1 ../Effect/a.Sprite\n"
                         "2 3 0\n"
                         "3 2 0 Dmg[10\n"
                         "1 1 0 ../Effect/b.effect\n");
    Effect2DResourceTable resources;
    std::vector<std::string> preloaded;
    // The callback gets a row as it is read, if its preload column is 1. That is why a.Sprite is
    // preloaded although a later row with the same id replaces it in the table.
    ReadEffect2DResList(table, resources, [&](const Effect2DResource& r) { preloaded.push_back(r.name); });
    EXPECT_EQ(resources.count(2), 0u) << "a row without a name defines nothing";
    ASSERT_EQ(resources.count(1), 1u);
    EXPECT_EQ(resources.at(1).name, "../Effect/b.effect");
    EXPECT_EQ(resources.at(1).kind, 1);
    EXPECT_EQ(resources.at(3).kind, 2);
    EXPECT_EQ(preloaded, std::vector<std::string>{"../Effect/a.Sprite"});
}
