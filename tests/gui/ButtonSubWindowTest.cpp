// Buttons: states, clicks, hover, the disabled grey, and the scroll bar's
// arithmetic.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/ButtonSubWindow.h"
#include "gui/ScrollBarSubWindow.h"
#include "tests/gui/GuiTestSupport.h"

using GuiTest::g_tick;

namespace {

// Stands in as the active screen. All four handlers append to one vector, so a test can check the
// order of the events as well as which ones came.
class ButtonScreen : public CVyWindow {
public:
    void OnClick(VyEventArg*) { calls.push_back("click"); }
    void OnPress(VyEventArg*) { calls.push_back("press"); }
    void OnHover(VyEventArg*) { calls.push_back("hover"); }
    void OnHoverLong(VyEventArg*) { calls.push_back("hover long"); }
    std::vector<std::string> calls;
};

class ButtonTest : public GuiTest::Fixture {
protected:
    void SetUp() override
    {
        // The base set-up comes first, and the images are added before the button is made, because
        // the button is given image names and takes its size from them.
        Fixture::SetUp();
        AddImage("Btn", 80, 30);
        AddImage("BtnHover", 80, 30);
        AddImage("BtnDown", 80, 30);
        m_screen = new ButtonScreen;
        ASSERT_TRUE(m_manager.AddScreen(1, m_screen));
        m_manager.SetActiveScreen(1);
        // An image of 80 x 30 at 100,100 covers x 100 to 179 and y 100 to 129. The tests rely on
        // this: 120,110 is inside the button and 10,10 is outside.
        m_button = new CButtonSubWindow("OkBtn", "Btn", "BtnHover", "BtnDown", 100, 100, true);
        m_screen->AddChild(m_button, true);
        // Binding looks the button up by name among the screen's children, so AddChild has to come
        // before these four calls. A fatal failure here keeps the test body from running with half
        // the handlers bound.
        ASSERT_TRUE(BindChildEvent(m_screen, "OkBtn", "OnButtonClickEvent", &ButtonScreen::OnClick));
        ASSERT_TRUE(BindChildEvent(m_screen, "OkBtn", "OnButtonPressEvent", &ButtonScreen::OnPress));
        ASSERT_TRUE(BindChildEvent(m_screen, "OkBtn", "OnButtonHoverEvent", &ButtonScreen::OnHover));
        ASSERT_TRUE(BindChildEvent(m_screen, "OkBtn", "OnButtonHoverForAWhileEvent", &ButtonScreen::OnHoverLong));
    }

    ButtonScreen* m_screen = nullptr;
    CButtonSubWindow* m_button = nullptr;
};

} // namespace

TEST_F(ButtonTest, AButtonWithoutARectangleTakesItsImageSizeAndIsClickableAllOver)
{
    EXPECT_EQ(m_button->GetAbsRect(), VyLib::IntRect(100, 100, 180, 130));
    // The right and bottom edges are exclusive: 179,129 is the last pixel that counts, and x = 180
    // already misses. The single press and click in the list come from the first call alone.
    Click(179, 129);
    Click(180, 129);   // just outside
    EXPECT_EQ(m_screen->calls, (std::vector<std::string>{"press", "click"}));
}

TEST_F(ButtonTest, ClickNeedsOnlyTheReleaseInside)
{
    // A press that began outside does not matter: the release at 120,110 is enough for a click.
    // The other way round, a press inside with the release outside leaves a press and no click.
    Press(10, 10);
    Release(120, 110);
    EXPECT_EQ(m_screen->calls, (std::vector<std::string>{"click"}));
    m_screen->calls.clear();
    Press(120, 110);
    Release(10, 10);
    EXPECT_EQ(m_screen->calls, (std::vector<std::string>{"press"}));
}

TEST_F(ButtonTest, StatesFollowThePointerAndTheLeftButton)
{
    // The steps run in order on one button, each starting from the state the step before it left,
    // so the rows cannot be reordered. The last two rows need this: the pointer must be outside
    // and up before it is dragged in.
    struct Step {
        const char* what;
        int32_t x, y;
        int32_t state;
    } const steps[] = {
        {"move", 120, 110, CButtonSubWindow::kHover}, {"press", 120, 110, CButtonSubWindow::kDown},
        {"release", 120, 110, CButtonSubWindow::kHover}, {"move", 10, 10, CButtonSubWindow::kNormal},
        {"drag", 120, 110, CButtonSubWindow::kDown},   // entering with the left button held
    };
    for (const Step& s : steps) {
        const std::string what = s.what;
        if (what == "move") Move(s.x, s.y);
        else if (what == "drag") Move(s.x, s.y, 0, 1);
        else if (what == "press") Press(s.x, s.y);
        else Release(s.x, s.y);
        EXPECT_EQ(m_button->GetState(), s.state) << what;
    }
}

TEST_F(ButtonTest, ADisabledButtonIgnoresInputAndDrawsItsDefaultImageInGrey)
{
    // The alpha of 0x80 is set to show that disabling replaces only the colour part: 0x80ffffff
    // becomes 0x80666666.
    m_button->SetColor(0x80ffffff);
    m_button->SetEnabled(false);
    Move(120, 110);
    Click(120, 110);
    EXPECT_TRUE(m_screen->calls.empty());
    EXPECT_EQ(m_button->GetState(), CButtonSubWindow::kDisabled);
    EXPECT_EQ(m_button->GetStateImage(), m_button->GetDefaultImage());
    EXPECT_EQ(m_button->GetDrawColor(), 0x80666666u);
    // Draws recorded so far are dropped, so the one draw expected below belongs to this Render.
    m_display.draws.clear();
    m_manager.Render();
    ASSERT_EQ(m_display.draws.size(), 1u);
    EXPECT_EQ(m_display.draws[0].colour, 0x80666666u);
    // Enabling again gives kNormal, even though the last input was at 120,110, inside the button.
    // The hover state is not restored from the old pointer position.
    m_button->SetEnabled(true);
    EXPECT_EQ(m_button->GetState(), CButtonSubWindow::kNormal);
}

TEST_F(ButtonTest, HoverForAWhileFiresOncePerHoverOnTheGameClock)
{
    m_graphics.UpdateFrameTime(60, 10);
    Move(120, 110);
    // The waiting time is measured from this reading, so the loop does not depend on where the
    // game clock stood before the pointer entered.
    const int32_t entered = m_graphics.GetGameTime();
    // The game clock advances by the real time passed, at most 160 ms a step.
    while (m_graphics.GetGameTime() - entered <= 1000) {
        // A step of 50 stays under the cap of 160, so no time is lost. The loop ends once more
        // than 1000 has passed on the game clock.
        g_tick += 50;
        m_graphics.UpdateFrameTime(60, 10);
        m_manager.Update(g_tick);
    }
    g_tick += 50;
    m_graphics.UpdateFrameTime(60, 10);
    m_manager.Update(g_tick);
    // A second update at the same tick, after the time is already over, must not add another
    // "hover long".
    m_manager.Update(g_tick);
    EXPECT_EQ(m_screen->calls, (std::vector<std::string>{"hover", "hover long"}));
}

TEST_F(ButtonTest, LayoutPropertiesNameTheImagesAndTheText)
{
    // This button has no parent and no manager call behind it. SetProperty answers whether it took
    // the property, which is why the unknown name "Colour" gives false.
    CButtonSubWindow b;
    for (const char* name : {"DefaultImage", "HoverImage", "DownImage"}) EXPECT_TRUE(b.SetProperty(name, "Btn"));
    EXPECT_TRUE(b.SetProperty("ImageSetName", "Default"));
    EXPECT_TRUE(b.SetProperty("WindowText", "OK"));
    EXPECT_TRUE(b.SetProperty("WndPos", "5,5"));
    EXPECT_FALSE(b.SetProperty("Colour", "red"));
    b.OnCreate();
    b.OnCreate();   // once more: still one paint handler
    // The position 5,5 plus the 80 x 30 of "Btn" gives the right edge 85 and the bottom edge 35.
    EXPECT_EQ(b.GetAbsRect(), VyLib::IntRect(5, 5, 85, 35));
    EXPECT_EQ(b.paintEvent.Size(), 1u);
}

// ---- Scroll bar ------------------------------------------------------------

namespace {

class ScrollBarTest : public GuiTest::Fixture {
protected:
    // The picture sizes are part of the expected numbers: arrows of 16 x 16 and a thumb of 12 x 20
    // in a bar 20 wide and 152 high.
    void SetUp() override
    {
        Fixture::SetUp();
        AddImage("PubScrollUpBtn", 16, 16);
        AddImage("PubScrollUpBtnHover", 16, 16);
        AddImage("PubScrollDownBtn", 16, 16);
        AddImage("PubScrollDownBtnHover", 16, 16);
        AddImage("PubScrollBar", 12, 20);
        m_screen = m_manager.SetActiveScreen(1);
        m_bar = new CScrollBarSubWindow;
        m_screen->AddChild(m_bar, true);
        m_bar->SetRect(500, 100, 520, 252);   // track 152 - 16 - 16 - 20 = 100
        // The parts are laid out here. Tests that go on to use the thumb's place call Update again
        // after SetPosition or SetRange.
        m_manager.Update(g_tick);
    }
    CVyWindow* m_screen = nullptr;
    CScrollBarSubWindow* m_bar = nullptr;
};

} // namespace

TEST_F(ScrollBarTest, LaysOutItsPartsAndPlacesTheThumbByPosition)
{
    EXPECT_EQ(m_bar->GetTrackLength(), 100);
    // The arrows are centred across the bar, (20 - 16) / 2 = 2, and the lower one ends at the
    // bar's height, 152 - 16 = 136.
    EXPECT_EQ(m_bar->GetUpButton()->GetRect(), VyLib::IntRect(2, 0, 18, 16));
    EXPECT_EQ(m_bar->GetDownButton()->GetRect(), VyLib::IntRect(2, 136, 18, 152));
    m_bar->SetPosition(50);
    m_manager.Update(g_tick);
    // Position 50 of 0 to 100 on a track of 100 puts the thumb 50 below the up arrow: 16 + 50 =
    // 66, and 66 + 20 = 86. Across, (20 - 12) / 2 = 4.
    EXPECT_EQ(m_bar->GetThumb()->GetRect(), VyLib::IntRect(4, 66, 16, 86));
    // With equal ends there is nothing to scroll, so the thumb is hidden.
    m_bar->SetRange(5, 5);
    m_manager.Update(g_tick);
    EXPECT_FALSE(m_bar->GetThumb()->IsVisible());
}

TEST_F(ScrollBarTest, StepsStayInsideTheRange)
{
    // The step is a member pointer, so one loop covers all four methods. A line is 1 and a page is
    // 10, cut at the ends: 95 + 10 stops at 100 and 5 - 10 stops at 0. The result tells whether
    // the position moved.
    struct Case {
        int32_t position;
        bool (CScrollBarSubWindow::*step)();
        bool changed;
        int32_t after;
    } const cases[] = {
        {0, &CScrollBarSubWindow::LineUp, false, 0},     {0, &CScrollBarSubWindow::LineDown, true, 1},
        {100, &CScrollBarSubWindow::LineDown, false, 100}, {95, &CScrollBarSubWindow::PageDown, true, 100},
        {5, &CScrollBarSubWindow::PageUp, true, 0},      {50, &CScrollBarSubWindow::PageUp, true, 40},
        {120, &CScrollBarSubWindow::LineDown, false, 120},   // set outside: no step
    };
    CScrollBarSubWindow& bar = *m_bar;
    for (const Case& c : cases) {
        // SetPosition does not clamp, which the last row needs: 120 stays 120, and LineDown leaves
        // it alone.
        bar.SetPosition(c.position);
        const bool changed = (bar.*c.step)();
        EXPECT_EQ(changed, c.changed) << c.position;
        EXPECT_EQ(bar.GetPosition(), c.after) << c.position;
    }
}

TEST_F(ScrollBarTest, DragArithmeticScalesTheTrackToTheRangeAndClamps)
{
    // The result is startPosition + (pointerY - startY) * (maxValue - minValue) / track, kept
    // inside the range. For 133 from 100 that is 33 * 10 / 100, cut to 3. For 110 from 100 it is
    // -5 + 10 * 20 / 40 = 0. A track of 0 leaves the start position, 7.
    struct Case {
        int32_t pointerY, startY, startPosition, minValue, maxValue, track, result;
    } const cases[] = {
        {150, 100, 10, 0, 100, 100, 60}, {90, 100, 5, 0, 100, 100, 0},    {300, 100, 0, 0, 100, 100, 100},
        {133, 100, 0, 0, 10, 100, 3},    {150, 100, 7, 0, 100, 0, 7},     {110, 100, -5, -10, 10, 40, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CScrollBarSubWindow::DragPosition(c.pointerY, c.startY, c.startPosition, c.minValue, c.maxValue,
                                                    c.track),
                  c.result)
            << c.pointerY << " from " << c.startY;
    }
}

TEST_F(ScrollBarTest, WheelArrowsAndTrackClicksMoveThePosition)
{
    Move(510, 150, 120);   // forward at 0: nothing
    EXPECT_EQ(m_bar->GetPosition(), 0);
    // The bar starts at y = 100, so 240 is 140 inside it, within the down arrow's 136 to 152. Each
    // click is one line.
    for (int i = 0; i < 3; ++i) Click(510, 240);   // the down arrow
    EXPECT_EQ(m_bar->GetPosition(), 3);
    m_bar->SetPosition(95);
    m_manager.Update(g_tick);   // thumb at 16 + 95 = 111..131 relative
    // Relative 133 lies in the narrow gap between the thumb's end at 131 and the arrow at 136, so
    // the click pages down: 95 + 10, cut to 100.
    Click(510, 100 + 133);      // below the thumb, in the track
    EXPECT_EQ(m_bar->GetPosition(), 100);
    Move(510, 150, -120);
    EXPECT_EQ(m_bar->GetPosition(), 100);
    Move(510, 150, 120);
    EXPECT_EQ(m_bar->GetPosition(), 99);

    // Drag the thumb down by half the track.
    m_bar->SetPosition(0);
    m_manager.Update(g_tick);
    // At position 0 the thumb covers 116 to 136 on screen, so y = 120 takes hold of it. Moving 50
    // pixels on a track of 100 then gives position 50.
    Press(510, 120);
    EXPECT_TRUE(m_bar->IsDragging());
    Move(510, 170, 0, 1);
    EXPECT_EQ(m_bar->GetPosition(), 50);
    Release(510, 170);
    EXPECT_FALSE(m_bar->IsDragging());
}
