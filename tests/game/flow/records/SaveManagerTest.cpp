// The save manager's play clock and load slot.
#include "game/flow/records/SaveManager.h"

#include <gtest/gtest.h>

namespace {

TEST(SaveManager, PlaySecondsCountWholeSecondsSinceTheClockStartedAcrossAWrap)
{
    struct Case {
        uint32_t start, now;
        int32_t seconds;
    };
    const Case cases[] = {
        {1000, 1000, 0},
        {1000, 1999, 0},
        {1000, 2000, 1},
        {1000, 61500, 60},
        {0xFFFFF000u, 0x00001000u, 8},   // the real-time counter wrapped
    };
    for (const Case& c : cases) {
        CSaveManager saves;
        saves.StartPlayClock(c.start);
        saves.ResetPlayedSeconds();
        EXPECT_EQ(saves.GetPlaySeconds(c.now), c.seconds) << c.start << " " << c.now;
    }
}

TEST(SaveManager, OneInstanceANewGameByDefaultAndNoSlotWrittenYet)
{
    EXPECT_EQ(GetSaveManager(), nullptr);
    {
        CSaveManager saves;
        EXPECT_EQ(GetSaveManager(), &saves);
        EXPECT_EQ(saves.GetLoadSlot(), -1);
        EXPECT_FALSE(saves.SaveGame(0)) << "saving is not built: nothing is claimed";
    }
    EXPECT_EQ(GetSaveManager(), nullptr);
}

} // namespace
