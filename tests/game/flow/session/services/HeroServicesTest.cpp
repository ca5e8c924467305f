// What the hero services tell the game area about an item or a soul the
// hero gains: the name and the icon its notice and its shortcut show.
#include <gtest/gtest.h>

#include <string>

#include "game/data/GameDataTableLoader.h"
#include "game/flow/session/services/HeroServices.h"
#include "tests/game/data/GameDataTestSupport.h"

using Loader = CGameDataTableLoader;

TEST(HeroServices, ASoulAndAnItemAreDescribedByTheNameAndIconTheirRecordsName)
{
    GameDataFromText data;
    // soulCode name roleCode soulCol3(icon) textId soulType soulCol6 soulParams slot slotText effect...
    data.Read(&Loader::ReadSoulTable, "1 Wolf\xA1\xA1Spirit 101 61 701 0 1 20,0,0,0,0 5 Edge 1,6,5,0,0\n")
        // itemCode name mapMesh scale partMesh class classParams equipKind icon price textId grade
        .Read(&Loader::ReadItemTable, "4002 Wolf\xA1\xA1Pelt m 1 p 0 0,0,0,0,0 7 42 40 0 1\n");
    ASSERT_EQ(CGameDataManager::GetSingletonPtr(), &data.manager);
    const CHeroServices services;
    struct Case {
        bool soul;
        int32_t code;
        bool known;
        int32_t icon;
        const char* name;
    };
    for (const Case& c : {Case{true, 1, true, 61, "Wolf\xA1\xA1Spirit"}, Case{false, 4002, true, 42, "Wolf\xA1\xA1Pelt"},
                          Case{true, 9, false, -1, ""}, Case{false, 9, false, -1, ""}}) {
        SCOPED_TRACE(c.code);
        ShortcutObject object;
        EXPECT_EQ(c.soul ? services.DescribeSoul(c.code, object) : services.DescribeItem(c.code, object), c.known);
        EXPECT_EQ(object.icon, c.icon);
        EXPECT_EQ(object.name, c.name);
    }
}
