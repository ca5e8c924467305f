/*
 * Checks the skill set window against a hero in memory: which combo skills it lists, how they
 * split over the sword and palm tabs, and how icons and experience bars are drawn. A test teaches
 * the hero some skills, shows the page, changes the tab by a click event or directly, and then
 * reads the page's lists and the draws recorded while rendering. Draws pile up from one render to
 * the next, so a test that counts them after a second render clears them first.
 */
#include "game/windows/skills/GameSkillSetWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/flow/config/GameConfig.h"
#include "gui/ButtonSubWindow.h"
#include "tests/game/windows/WindowsTestSupport.h"
#include "tests/game/windows/skills/SkillWindowTestSupport.h"

namespace {

using SkillWindowTest::Record;

class GameSkillSetWindowTest : public WindowsTest::Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        LoadPositions("372\t52,52\n373\t80,30\n374\t60,60\n377\t4,50\n378\t56,56\n");
        m_dir.Write("Strings.txt", "1\tLv%d\tLevelText\n");
        m_dir.Write("Styles.txt", "85\tLevelText\t4,2\t255,255,255\t0\t2\t1\n");
        ASSERT_TRUE(m_graphics.LoadStrings("..\\Strings.txt"));
        ASSERT_TRUE(m_graphics.LoadTextStyles("..\\Styles.txt"));
        AddImage("SkillSetWindowBack", 460, 130);
        for (const char* image : {"SwordSkill", "SwordSkillDown", "PalmSkill", "PalmSkillDown"}) AddImage(image, 44, 34);
        AddImage("SkillSetExpBar", 52, 6);
        // The icon number matches the 120 that Learn puts in its records, so each skill shown
        // leaves one draw of this image.
        AddImage("image120", 32, 32, "IconImageSet");
        page = new CGameSkillSetWindow(&hero);
        game->AddChild(page, true);
        page->Show(false, 0);
    }
    // Combo skills (case 10) at level 1 that gain a level in 50 uses.
    void Learn(std::initializer_list<int32_t> codes)
    {
        // The record describes the skill, while the entry in levels makes the hero know it; both
        // are needed for the skill to be listed.
        for (int32_t code : codes) {
            hero.Add(1, Record(code, 1, CGameSkillSetWindow::kComboCase, 0, 120, 0, 50));
            hero.levels[code] = 1;
        }
    }
    // Fires the button's event directly, so neither the mouse nor the button's place on the screen
    // matters.
    void ClickOn(CButtonSubWindow* button)
    {
        VyEventArg arg;
        arg.window = button;
        button->buttonClickEvent.Fire(&arg);
    }
    // Keeps the order of drawing, so index 0 belongs to the first skill shown. The name is the
    // image followed by its set, with Default where none was given.
    std::vector<TestSupport::SurfaceDraw> Draws(const std::string& surface) const
    {
        std::vector<TestSupport::SurfaceDraw> found;
        for (const auto& draw : m_display.draws)
            if (draw.name == surface) found.push_back(draw);
        return found;
    }

    CGameConfig config;
    SkillWindowTest::MemoryHero hero;
    CGameSkillSetWindow* page = nullptr;
};

TEST_F(GameSkillSetWindowTest, TheChosenTabShowsItsOwnSkillsAndItsButtonPressed)
{
    Learn({80, 85, 86, 87, 88, 89});
    hero.Add(1, Record(2, 1, 1, 0, 120));   // not a combo skill: never listed
    hero.levels[2] = 1;
    page->Show(true, 0);
    EXPECT_EQ(page->GetListedSkills(), (std::vector<int32_t>{80, 85, 86, 87, 88, 89}));
    // The button of the chosen tab carries its Down picture as default image. Palm comes first
    // because the page opens on the sword tab, so both clicks really change the tab.
    struct Case {
        CButtonSubWindow* button;
        int32_t tab;
        std::vector<int32_t> shown;
        const char* swordFace;
        const char* palmFace;
    } cases[] = {
        {page->GetPalmButton(), CGameSkillSetWindow::kPalmTab, {85, 86, 87, 88, 89}, "SwordSkill", "PalmSkillDown"},
        {page->GetSwordButton(), CGameSkillSetWindow::kSwordTab, {80}, "SwordSkillDown", "PalmSkill"},
    };
    for (const Case& c : cases) {
        sounds.clear();
        ClickOn(c.button);
        EXPECT_EQ(sounds, std::vector<int32_t>{3027});
        EXPECT_EQ(page->GetTab(), c.tab);
        EXPECT_EQ(page->GetTabSkills(), c.shown) << c.tab;
        EXPECT_EQ(page->GetSwordButton()->GetDefaultImage(), m_graphics.FindImage(c.swordFace)) << c.tab;
        EXPECT_EQ(page->GetPalmButton()->GetDefaultImage(), m_graphics.FindImage(c.palmFace)) << c.tab;
        m_display.draws.clear();
        m_manager.Render();
        EXPECT_EQ(Draws("image120IconImageSet").size(), c.shown.size()) << c.tab;
    }
    // Opening again starts on the sword tab.
    ClickOn(page->GetPalmButton());
    // Closed with the palm tab chosen, so the sword tab seen afterwards cannot be left over from
    // before.
    page->Show(false, 0);
    page->Show(true, 0);
    EXPECT_EQ(page->GetTab(), CGameSkillSetWindow::kSwordTab);
}

TEST_F(GameSkillSetWindowTest, MoreSkillsThanCellsShowTheFirstSixAndSayso)
{
    // Eight palm skills for a row of six: 91 and 92 drop out, and the log has to say so.
    Learn({85, 86, 87, 88, 89, 90, 91, 92});
    page->Show(true, 0);
    page->SelectTab(CGameSkillSetWindow::kPalmTab);
    EXPECT_EQ(page->GetTabSkills(), (std::vector<int32_t>{85, 86, 87, 88, 89, 90}));
    m_display.draws.clear();
    m_manager.Render();
    EXPECT_EQ(Draws("image120IconImageSet").size(), 6u);
    EXPECT_NE(Log().find("Skill sets: 8 palm skills, the row shows the first 6"), std::string::npos) << Log();
}

TEST_F(GameSkillSetWindowTest, BoundSkillsShowInFullColourAndTheBarFillsTowardTheThirdPower)
{
    Learn({80, 81});
    hero.left = 81;
    // Half of the 50 uses that Learn sets for a level. 81 gets no experience but still has its bar
    // drawn, hence two bars below.
    hero.exp[80] = 25;
    page->Show(true, 0);
    m_manager.Render();
    const auto icons = Draws("image120IconImageSet");
    ASSERT_EQ(icons.size(), 2u);
    EXPECT_EQ(icons[0].colour, CGameSkillSetWindow::kDimmed) << "80 is not bound";
    EXPECT_EQ(icons[1].colour, 0xffffffffu) << "81 is the left skill";
    const auto bars = Draws("SkillSetExpBarDefault");
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_EQ(bars[0].clip.left, 80 + 4);
    // The bar runs from 4 to 56 in its cell, 52 px when full; 52 * 25 / 50 = 26, so the clip goes
    // from 84 to 110.
    EXPECT_EQ(bars[0].clip.right, 80 + 4 + (56 - 4) * 25 / 50) << "25 of 50 uses";
}

} // namespace
