// The role services the game area draws the hovered role through: the
// hover HUD fades with the role it describes and writes in the small base
// font, as do the texts over the roles' heads.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/files/LogSystem.h"
#include "engine/files/PackFileSystem.h"
#include "engine/files/TextTableReader.h"
#include "engine/text/Font.h"
#include "engine/text/TextTable.h"
#include "game/data/GameDataManager.h"
#include "game/flow/config/GameConfig.h"
#include "game/flow/session/services/RoleServices.h"
#include "game/roles/RoleKinds.h"
#include "game/roles/RoleManager.h"
#include "platform/ZipArchive.h"
#include "tests/game/roles/RoleTestSupport.h"
#include "tests/support/RecordingDisplay.h"
#include "tests/support/TestSupport.h"

namespace {

// Text written through a NamedFont, with the display's alpha at that moment; an alpha of -1 marks
// a write that was given no display.
struct Written {
    std::string font;
    std::string text;
    float alpha;
};
// Shared by all the NamedFonts, because the graphics manager owns the fonts its factory makes and
// the tests keep no pointer to them. It has to be cleared before each draw under test, or entries
// of an earlier draw would upset the counts and indices checked.
std::vector<Written> g_written;

// Writes nothing; notes which font wrote what, and the display's alpha.
class NamedFont : public CFont {
public:
    explicit NamedFont(std::string name) : m_name(std::move(name)) {}
    int32_t DrawGlyph(VyLib::CDisplay*, char16_t, int32_t, int32_t, uint32_t, float) override { return 8; }
    void DrawTextW(VyLib::CDisplay* display, const char16_t* text, size_t length, int32_t, int32_t, uint32_t, int32_t,
                   float) override
    {
        // Narrows the text one unit at a time, which keeps ASCII such as "Lv1" intact but would
        // mangle characters that do not fit in a char.
        g_written.push_back({m_name, std::string(text, text + length), display ? display->GetDrawValue() : -1.0f});
    }
    void DrawText(VyLib::CDisplay* display, const char* text, int32_t, int32_t, uint32_t, int32_t, float) override
    {
        g_written.push_back({m_name, text, display ? display->GetDrawValue() : -1.0f});
    }
    // The widths use the same 8 pixels a character that DrawGlyph returns, so measured and drawn
    // text agree.
    int32_t GetTextWidthW(const char16_t*, size_t length) override { return 8 * static_cast<int32_t>(length); }
    int32_t GetTextWidth(const char* text) override { return 8 * static_cast<int32_t>(std::strlen(text)); }
    int32_t GetCellHeight() const override { return 12; }

private:
    std::string m_name;
};

// Records the alpha each picture is drawn with.
class AlphaDisplay : public TestSupport::RecordingDisplay {
public:
    bool DrawSurface(int32_t x, int32_t y, VyLib::CSurface* surface, const VyLib::IntRect* source, float scaleX,
                     float scaleY, uint32_t colour, float depth) override
    {
        // The alpha is noted before the call is passed on, so the list keeps one entry a picture,
        // in drawing order.
        alphas.push_back(GetDrawValue());
        return RecordingDisplay::DrawSurface(x, y, surface, source, scaleX, scaleY, colour, depth);
    }
    std::vector<float> alphas;
};

// Lays out a data directory beside bin. The tests run inside bin, so paths that begin with ../Data
// lead to these files.
struct DataRoot {
    DataRoot()
    {
        dir.Write("Data/Action/test.txt", "// id animation speed sounds\n0 stand 1.0 -1\n20 die 1.0\n");
        dir.Write("Data/RoleParam.txt", RoleTest::kRoleParamTable);
        // Writing a file into bin is what makes the directory exist, so that WorkingDir can enter
        // it.
        dir.Write("bin/.keep", "");
    }
    TestSupport::ScratchDir dir;
};

// The order of the members matters: root is built before cwd, which needs its path, and cwd before
// the objects that open files. Destruction runs the other way, so the working directory is left
// before the scratch directory goes.
class HoverHud : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_written.clear();
        clock.graphics.SetDisplay(&display);
        for (const char* name : {"EnemyHealthBar", "EnemyBloodBar", "SelectRoleCircle"}) {
            // Pixels of three bytes each, 100 x 8 x 3 = 2,400 bytes; only the presence and the
            // size of the pictures matter here, not what they show.
            const std::vector<uint8_t> pixels(100 * 8 * 3, 200);
            ASSERT_TRUE(clock.graphics.AddImageFromPixels(pixels.data(), nullptr, 100, 8, name, "Default"));
        }
        // The fonts are told apart by their sizes.
        clock.graphics.SetFontFactory([](const std::string&, int32_t size) -> std::unique_ptr<CFont> {
            // The factory is handed a size and no slot name, so the size has to identify the font:
            // 12 and 20 are the sizes loaded just below.
            return std::make_unique<NamedFont>(size == 12 ? "BaseSmallTextType" : "BaseBigTextType");
        });
        ASSERT_TRUE(clock.graphics.LoadFont("BaseSmallTextType", "f", 12));
        ASSERT_TRUE(clock.graphics.LoadFont("BaseBigTextType", "f", 20));
        // The big font is made current on purpose. Text drawn without first choosing the small
        // font would then be recorded under the wrong name.
        clock.graphics.SetFont("BaseBigTextType");
        clock.graphics.LoadStrings("../NoSuchStrings.txt");
        CTextTableReader strings;
        // The strings are formats: level 1 put into "Lv%d" gives the "Lv1" that the test looks
        // for.
        strings.OpenFromString("480 %s NameText\n1002 Lv%d LevelText\n");
        clock.graphics.GetTextTable()->ReadStrings(strings);
        // The hover styles name no font slot: they write in the current font.
        CTextTableReader styles;
        styles.OpenFromString("1 NameText 0,-22 255,255,255 1 -1\n2 LevelText 6,0 255,255,255 0 -1\n");
        clock.graphics.GetTextTable()->ReadStyles(styles);
    }

    DataRoot root;
    TestSupport::WorkingDir cwd{root.dir / "bin"};
    CPackFileSystem files;
    RoleTest::Clock clock;
    RoleTest::RoleSetup setup;
    RoleTest::MapWorld world{MapTest::OpenArt(40, 30)};
    CRoleManager roles;
    AlphaDisplay display;
    CRoleServices services;
};

TEST_F(HoverHud, TheBarsAndTextsOfAHoveredWolfFadeWithItAndUseTheSmallFont)
{
    CEnemyRole* wolf = roles.CreateEnemy(101, 1, -1);
    ASSERT_NE(wolf, nullptr);
    wolf->SetMapPosition(VyLib::IntPos(200, 150));
    wolf->GetAttributes().maxHP = 200;
    wolf->SetHP(100);
    // The last case shows the upper bound: a model alpha of 1.7 is drawn as 1.0. At 0.0 the
    // pictures and texts are still issued, so the counts below hold for that case too.
    struct Case {
        float modelAlpha;
        float drawn;
    } cases[] = {{1.0f, 1.0f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {1.7f, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modelAlpha);
        // The role created last has the last model in the list; the fourth diffuse component is
        // its alpha.
        setup.models.back()->diffuse[3] = c.modelAlpha;
        display.alphas.clear();
        g_written.clear();
        // Taken before the draw, so that an alpha pushed and not popped shows up as a difference
        // afterwards.
        const size_t depth = clock.graphics.GetAlphaDepth();
        EXPECT_TRUE(services.DrawHoveredRoleHud(wolf->GetId()));
        // The health bar, its blood and the selection circle.
        ASSERT_EQ(display.alphas.size(), 3u);
        for (float alpha : display.alphas) EXPECT_FLOAT_EQ(alpha, c.drawn);
        ASSERT_EQ(g_written.size(), 2u) << "the level and the name";
        for (const Written& w : g_written) {
            EXPECT_EQ(w.font, "BaseSmallTextType") << w.text;
            EXPECT_FLOAT_EQ(w.alpha, c.drawn) << w.text;
        }
        // The level is written before the name, so it is entry 0.
        EXPECT_EQ(g_written[0].text, "Lv1");
        EXPECT_EQ(clock.graphics.GetAlphaDepth(), depth) << "the alpha is given back";
    }
}

// A character gets neither health bars nor texts: one picture is drawn, at the model's alpha of
// 0.25, and no font is used.
TEST_F(HoverHud, ACharacterUnderTheCursorGetsOnlyTheSelectionCircleAtItsAlpha)
{
    CNPCRole* elder = roles.CreateNPC(301, -1);
    ASSERT_NE(elder, nullptr);
    elder->SetMapPosition(VyLib::IntPos(300, 150));
    setup.models.back()->diffuse[3] = 0.25f;
    EXPECT_TRUE(services.DrawHoveredRoleHud(elder->GetId()));
    ASSERT_EQ(display.alphas.size(), 1u);
    EXPECT_FLOAT_EQ(display.alphas[0], 0.25f);
    EXPECT_TRUE(g_written.empty());
}

TEST_F(HoverHud, TextsOverTheRolesHeadsWriteInTheSmallFontWhateverWasDrawnLast)
{
    CEnemyRole* wolf = roles.CreateEnemy(101, 1, -1);
    ASSERT_NE(wolf, nullptr);
    wolf->SetMapPosition(VyLib::IntPos(200, 150));
    roles.ShowRoleText(wolf, "Ouch", 0xffffffff, 0, 0);
    clock.graphics.SetFont("BaseBigTextType");   // a window wrote in the big font before
    services.DrawRoleTexts();
    ASSERT_EQ(g_written.size(), 1u);
    EXPECT_EQ(g_written[0].text, "Ouch");
    EXPECT_EQ(g_written[0].font, "BaseSmallTextType");
}

// The role parameter list cut in half, before the elder: the data load
// names in the log each role that the spawn tables name and the list now
// lacks (the village's elder, trader and smith), once, with a row that
// names it; the roles the list holds are not named.
TEST(RoleServices, ARoleTheSpawnTablesNameAndTheRoleListLacksIsNamedAtTheDataLoad)
{
    // Uses the sample data pack rather than the small DataRoot, since the check needs spawn tables
    // that name roles.
    TestSupport::ScratchDir root;
    std::string full;
    {
        CZipArchive sample;
        sample.Open(TestSupport::SampleDataRoot() + "/ZOLTData.pak");
        ASSERT_TRUE(sample.OpenFile(sample.FindFile("Data/RoleParam.txt")));
        char buffer[4096];
        // ReadFile hands out the entry in pieces of up to 4,096 bytes, and a return of 0 ends the
        // loop.
        for (uint32_t n; (n = sample.ReadFile(buffer, sizeof buffer)) > 0;) full.append(buffer, n);
    }
    // The line break before 301 and the tab after it tie the match to a whole id at the start of a
    // row, so 1301 or 3010 would not match.
    const size_t elder = full.find("\n301\t");
    ASSERT_NE(elder, std::string::npos);
    CZipWriter cut;
    // The + 1 keeps the line break that ends the last row before the elder.
    cut.AddEntry("Data/RoleParam.txt", full.substr(0, elder + 1));
    ASSERT_TRUE(cut.Save(root / "Cut.pak"));
    // The cut pack is listed first and its role list wins over the full one in the sample pack;
    // the other data still comes from the sample. With the order swapped, role 301 would be found.
    root.Write("GameData.dat", root / "Cut.pak\n" + TestSupport::SampleDataRoot() + "/ZOLTData.pak\n");
    root.Write("bin/.keep", "");
    TestSupport::WorkingDir cwd(root / "bin");
    CLogSystem log;
    CPackFileSystem files;
    CGameConfig config;
    CGameDataManager data;
    ASSERT_TRUE(data.LoadAll());
    // The config is not passed in, yet it is the one filled, so it must already exist at this
    // call.
    CRoleServices().LoadRoleParams();
    EXPECT_NE(config.GetRoleParam(101), nullptr);
    EXPECT_EQ(config.GetRoleParam(301), nullptr);
    const std::string text = TestSupport::ReadFileBytes(root / ("bin/" + log.GetFileName()));
    for (const char* line : {"Role 301, named by row 1 of the NPC table of map 1, is not in the role parameter list "
                             "../Data/RoleParam.txt: it is not placed",
                             "Role 302, named by row 2 of the NPC table of map 1,",
                             "Role 303, named by row 3 of the NPC table of map 1,"}) {
        const size_t at = text.find(line);
        EXPECT_NE(at, std::string::npos) << line << "\n" << text;
        // The first nine characters are the "Role 301," part. Searching again from one place past
        // the first hit finds a second mention, whatever row that one names.
        EXPECT_EQ(text.find(std::string(line).substr(0, 9), at + 1), std::string::npos) << "once";
    }
    // Role 101 is still in the cut list, so the log must not complain of it.
    EXPECT_EQ(text.find("Role 101,"), std::string::npos) << text;
}

} // namespace
