// The window base: geometry, mouse dispatch, double clicks, fades, hover,
// drawing order and layout files.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gui/ButtonSubWindow.h"
#include "tests/gui/GuiTestSupport.h"

using GuiTest::g_tick;

namespace {

// A window that records its own events.
class Probe : public CVyWindow {
public:
    Probe(const std::string& name, std::vector<std::string>* log, const VyLib::IntRect& rect) : m_log(log)
    {
        m_name = name;
        SetRect(rect);
        AddMouseEventHandler(mouseMoveEvent, this, &Probe::OnMove);
        AddMouseEventHandler(lButtonPressEvent, this, &Probe::OnPress);
        AddMouseEventHandler(lButtonReleaseEvent, this, &Probe::OnRelease);
        AddMouseEventHandler(mouseWheelEvent, this, &Probe::OnWheel);
        AddMouseEventHandler(doubleClickEvent, this, &Probe::OnDouble);
        AddEventHandler(paintEvent, this, &Probe::OnPaint);
        AddEventHandler(hoverForAWhileEvent, this, &Probe::OnHover);
        AddEventHandler(showEvent, this, &Probe::OnShow);
        AddEventHandler(hideEvent, this, &Probe::OnHide);
    }
    void OnMove(VyMouseEventArg* arg)
    {
        Note("move", arg);
        if (stopMoves) arg->continueFlag = false;
    }
    void OnPress(VyMouseEventArg* arg)
    {
        Note("press", arg);
        if (hideOnPress) Show(false, 200);
    }
    void OnRelease(VyMouseEventArg* arg) { Note("release", arg); }
    void OnWheel(VyMouseEventArg* arg) { Note("wheel", arg); }
    void OnDouble(VyMouseEventArg* arg) { Note("double", arg); }
    void OnPaint(VyEventArg*) { m_log->push_back(m_name + " paint"); }
    void OnHover(VyEventArg*) { m_log->push_back(m_name + " hover"); }
    void OnShow(VyEventArg*) { m_log->push_back(m_name + " show"); }
    void OnHide(VyEventArg*) { m_log->push_back(m_name + " hide"); }
    void Note(const char* what, VyMouseEventArg* arg)
    {
        m_log->push_back(m_name + " " + what + " " + std::to_string(arg->x) + "," + std::to_string(arg->y));
    }

    bool stopMoves = false;
    // Put away by a press, as a board that a click closes.
    bool hideOnPress = false;

private:
    std::vector<std::string>* m_log;
};

class WindowTest : public GuiTest::Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        m_screen = new Probe("screen", &m_calls, VyLib::IntRect(0, 0, 1024, 768));
        ASSERT_TRUE(m_manager.AddScreen(1, m_screen));
        m_manager.SetActiveScreen(1);
        m_calls.clear();
    }
    Probe* AddProbe(CVyWindow* parent, const std::string& name, const VyLib::IntRect& rect)
    {
        auto* p = new Probe(name, &m_calls, rect);
        parent->AddChild(p, true);
        return p;
    }

    std::vector<std::string> m_calls;
    Probe* m_screen = nullptr;
};

} // namespace

TEST_F(WindowTest, AbsoluteRectanglesFollowTheParentThroughMovesAndReparenting)
{
    Probe* panel = AddProbe(m_screen, "panel", VyLib::IntRect(100, 50, 300, 250));
    Probe* child = AddProbe(panel, "child", VyLib::IntRect(10, 20, 40, 60));
    EXPECT_EQ(child->GetAbsRect(), VyLib::IntRect(110, 70, 140, 110));
    panel->MoveTo(200, 100);
    EXPECT_EQ(child->GetAbsRect(), VyLib::IntRect(210, 120, 240, 160));
    EXPECT_EQ(child->GetRect(), VyLib::IntRect(10, 20, 40, 60));
    panel->Resize(50, 60);
    EXPECT_EQ(panel->GetAbsRect(), VyLib::IntRect(200, 100, 250, 160));
    panel->RemoveChild(child);   // owned: deleted
    EXPECT_TRUE(panel->GetChildren().empty());
}

TEST_F(WindowTest, AWindowGivenToASecondParentLeavesTheFirstAndItsOwnershipGoesWithIt)
{
    Probe* first = AddProbe(m_screen, "first", VyLib::IntRect(0, 0, 200, 200));
    Probe* second = AddProbe(m_screen, "second", VyLib::IntRect(300, 0, 500, 200));
    // Shared, owned by no one.
    Probe shared("shared", &m_calls, VyLib::IntRect(10, 10, 50, 50));
    first->AddChild(&shared, false);
    second->AddChild(&shared, false);
    EXPECT_TRUE(first->GetChildren().empty());
    ASSERT_EQ(second->GetChildren().size(), 1u);
    EXPECT_EQ(shared.GetParent(), second);
    EXPECT_EQ(shared.GetAbsRect(), VyLib::IntRect(310, 10, 350, 50));
    first->RemoveChild(&shared);   // not there: nothing happens
    EXPECT_EQ(shared.GetParent(), second);
    second->RemoveChild(&shared);
    EXPECT_EQ(shared.GetParent(), nullptr);

    // An owned child moves with its ownership: the new parent deletes it.
    Probe* owned = AddProbe(first, "owned", VyLib::IntRect(0, 0, 10, 10));
    second->AddChild(owned, false);
    EXPECT_TRUE(first->GetChildren().empty());
    m_screen->RemoveChild(first);   // deletes the first, which no longer holds it
    EXPECT_EQ(owned->GetParent(), second);
    m_screen->RemoveChild(second);   // deletes the second and, with it, the child
}

TEST_F(WindowTest, OverlappingChildrenBothReceiveAMoveFrontFirstThenTheParent)
{
    Probe* back = AddProbe(m_screen, "back", VyLib::IntRect(0, 0, 100, 100));
    Probe* front = AddProbe(m_screen, "front", VyLib::IntRect(50, 50, 150, 150));
    front->SetZOrder(1);
    m_screen->SortChildren();
    Move(60, 60);
    EXPECT_EQ(m_calls, (std::vector<std::string>{"front move 60,60", "back move 60,60", "screen move 60,60"}));

    m_calls.clear();
    front->stopMoves = true;   // a cleared flag stops the event's travel, not the front's own list
    Move(70, 70);
    EXPECT_EQ(m_calls, (std::vector<std::string>{"front move 70,70"}));
    (void)back;
}

// A board over a list: the click that puts the board away (its press) must
// not click the list beneath with its release. Fading out, the board holds
// nothing else: a click, or a wheel step, made once it fades is the list's.
TEST_F(WindowTest, AClickOrWheelOnOverlappingChildrenGoesToTheFrontOneAlone)
{
    using Calls = std::vector<std::string>;
    struct Case {
        const char* what;
        bool fadeFrontFirst;
        bool frontClosesOnPress;
        Calls expected;
    };
    const Case cases[] = {
        {"shown", false, false,
         {"front press 60,60", "screen press 60,60", "front release 60,60", "screen release 60,60",
          "front move 60,60", "back move 60,60", "screen move 60,60", "front wheel 60,60", "screen wheel 60,60"}},
        // It hears nothing and stands over nothing.
        {"fading out", true, false,
         {"back press 60,60", "screen press 60,60", "back release 60,60", "screen release 60,60", "back move 60,60",
          "screen move 60,60", "back wheel 60,60", "screen wheel 60,60"}},
        // Its press put it away: the release of that click ends on it, heard
        // by nothing beneath it and not by the screen.
        {"closed by the press", false, true,
         {"front press 60,60", "screen press 60,60", "back move 60,60", "screen move 60,60", "back wheel 60,60",
          "screen wheel 60,60"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Probe* back = AddProbe(m_screen, "back", VyLib::IntRect(0, 0, 100, 100));
        Probe* front = AddProbe(m_screen, "front", VyLib::IntRect(50, 50, 150, 150));
        front->SetZOrder(1);
        front->hideOnPress = c.frontClosesOnPress;
        m_screen->SortChildren();
        if (c.fadeFrontFirst) front->Show(false, 200);
        m_calls.clear();
        Press(60, 60);
        Release(60, 60);
        Move(60, 60, 120);
        EXPECT_EQ(m_calls, c.expected);

        // The next click there, while the front one is shown, is its own;
        // while it fades out, the back one's.
        g_tick += 400;   // no double click
        m_calls.clear();
        Click(60, 60);
        const Calls next = front->IsFadingOut()
                               ? Calls{"back press 60,60", "screen press 60,60", "back release 60,60",
                                       "screen release 60,60"}
                               : Calls{"front press 60,60", "screen press 60,60", "front release 60,60",
                                       "screen release 60,60"};
        EXPECT_EQ(m_calls, next);

        // Outside the front one, the back one takes the click.
        m_calls.clear();
        Press(10, 10);
        Release(10, 10);
        EXPECT_EQ(m_calls, (std::vector<std::string>{"back press 10,10", "screen press 10,10", "back release 10,10",
                                                     "screen release 10,10"}));
        m_screen->RemoveChild(front);
        m_screen->RemoveChild(back);
    }
}

TEST_F(WindowTest, AButtonBeneathABoardIsNotClickedThroughItButOneBesideItStillHearsTheMouse)
{
    struct Clicks {
        void OnClick(VyEventArg* arg) { names.push_back(arg->window->GetName()); }
        std::vector<std::string> names;
    } clicks;
    auto* beneath = new CButtonSubWindow("Beneath", "", "", "", VyLib::IntRect(20, 20, 60, 60), true, "Default");
    auto* beside = new CButtonSubWindow("Beside", "", "", "", VyLib::IntRect(300, 20, 340, 60), true, "Default");
    Probe* board = AddProbe(m_screen, "board", VyLib::IntRect(0, 0, 200, 200));
    m_screen->AddChild(beneath, true);
    m_screen->AddChild(beside, true);
    AddEventHandler(beneath->buttonClickEvent, &clicks, &Clicks::OnClick);
    AddEventHandler(beside->buttonClickEvent, &clicks, &Clicks::OnClick);
    m_screen->SortChildren();
    ASSERT_EQ(m_screen->GetChildren().front(), board);
    Click(30, 30);
    EXPECT_TRUE(clicks.names.empty()) << "the board covers the button";
    Click(310, 30);
    EXPECT_EQ(clicks.names, (std::vector<std::string>{"Beside"})) << "a button the board does not cover";
}

TEST_F(WindowTest, AVisibleTopMostChildSwallowsTheMouseEvenWhenThePointerIsOutside)
{
    AddProbe(m_screen, "normal", VyLib::IntRect(0, 0, 100, 100));
    Probe* top = AddProbe(m_screen, "top", VyLib::IntRect(500, 500, 600, 600));
    top->SetTopMost(true);
    m_screen->SortChildren();
    Move(10, 10);
    Press(10, 10);
    Release(10, 10);
    Move(10, 10, 120);
    EXPECT_TRUE(m_calls.empty()) << m_calls.front();

    // Fading out, it takes nothing: the click reaches the window beneath.
    top->Show(false, 200);
    Press(10, 10);
    Release(10, 10);
    EXPECT_EQ(m_calls, (std::vector<std::string>{"normal press 10,10", "screen press 10,10", "normal release 10,10",
                                                 "screen release 10,10"}));
    m_calls.clear();
    g_tick += 300;
    m_manager.Update(g_tick);
    Move(10, 10);
    EXPECT_EQ(m_calls, (std::vector<std::string>{"top hide", "normal move 10,10", "screen move 10,10"}));
}

// A question shown in a window that a sibling stands in front of (a page's
// button over the list that asks): while it shows, it holds every window
// above it up to the screen. Clicks, moves and wheels anywhere go to it and
// to nothing else, and it is drawn after the page's other windows; once it
// is hidden the button takes its clicks again.
TEST_F(WindowTest, AShownModalWindowHoldsEveryWindowAboveItForTheMouseAndTheDrawing)
{
    Probe* side = AddProbe(m_screen, "side", VyLib::IntRect(500, 0, 600, 100));
    Probe* page = AddProbe(m_screen, "page", VyLib::IntRect(0, 0, 400, 400));
    Probe* host = AddProbe(page, "host", VyLib::IntRect(0, 0, 300, 300));
    Probe* button = AddProbe(page, "button", VyLib::IntRect(10, 10, 40, 40));
    Probe* question = AddProbe(host, "question", VyLib::IntRect(100, 100, 200, 200));
    question->SetTopMost(true);
    question->SetModal(true);
    question->SetCaptureMouseOutside(true);
    button->SetZOrder(1);
    m_screen->SortChildren();
    question->Show(false, 0);
    EXPECT_FALSE(page->HoldsModal());

    m_calls.clear();
    Press(20, 20);
    Release(20, 20);
    EXPECT_EQ(m_calls, (std::vector<std::string>{"button press 20,20", "page press 20,20", "screen press 20,20",
                                                 "button release 20,20", "page release 20,20",
                                                 "screen release 20,20"}))
        << "no question: the button in front takes the click";

    question->Show(true, 0);
    EXPECT_TRUE(page->HoldsModal());
    EXPECT_TRUE(host->HoldsModal());
    EXPECT_FALSE(side->HoldsModal());
    EXPECT_EQ(m_screen->FindHeldModal(), question);
    EXPECT_EQ(side->FindHeldModal(), nullptr);
    for (const VyLib::IntPos& at : {VyLib::IntPos(20, 20), VyLib::IntPos(350, 350), VyLib::IntPos(550, 50),
                                    VyLib::IntPos(900, 700)}) {
        SCOPED_TRACE(std::to_string(at.x) + "," + std::to_string(at.y));
        m_calls.clear();
        Move(at.x, at.y);
        Press(at.x, at.y);
        Release(at.x, at.y);
        Move(at.x, at.y, 120);
        const std::string p = std::to_string(at.x) + "," + std::to_string(at.y);
        EXPECT_EQ(m_calls, (std::vector<std::string>{"question move " + p, "question press " + p,
                                                     "question release " + p, "question move " + p,
                                                     "question wheel " + p}))
            << "the question alone hears the mouse";
    }

    m_calls.clear();
    m_manager.Render();
    EXPECT_EQ(m_calls, (std::vector<std::string>{"screen paint", "side paint", "page paint", "button paint",
                                                 "host paint", "question paint"}))
        << "the page that holds it after its sibling, the host after the button";

    // Answered, it fades out: it holds nothing, though it is drawn in front
    // until it is gone.
    g_tick += 400;   // no double click with the presses above
    question->Show(false, 200);
    // The presses above brought the host in front of the button; the page
    // puts its button back in front (as the system page does its own).
    button->SetZOrder(2);
    EXPECT_FALSE(page->HoldsModal());
    EXPECT_TRUE(page->ShowsModal());
    EXPECT_EQ(m_screen->FindHeldModal(), nullptr);
    m_calls.clear();
    Press(20, 20);
    Release(20, 20);
    EXPECT_EQ(m_calls, (std::vector<std::string>{"button press 20,20", "page press 20,20", "screen press 20,20",
                                                 "button release 20,20", "page release 20,20",
                                                 "screen release 20,20"}))
        << "the question fading out, the button takes its clicks";
    m_calls.clear();
    m_manager.Render();
    EXPECT_EQ(m_calls, (std::vector<std::string>{"screen paint", "side paint", "page paint", "button paint",
                                                 "host paint", "question paint"}));

    question->Show(false, 0);
    m_calls.clear();
    Press(20, 20);
    EXPECT_EQ(m_calls.front(), "button press 20,20") << "the question gone, the button takes its clicks";
}

TEST_F(WindowTest, PressingAChildBringsItToTheFrontAfterTheNextSort)
{
    Probe* a = AddProbe(m_screen, "a", VyLib::IntRect(0, 0, 100, 100));
    Probe* b = AddProbe(m_screen, "b", VyLib::IntRect(150, 0, 250, 100));
    Probe* grandchild = AddProbe(b, "g", VyLib::IntRect(0, 0, 10, 10));
    EXPECT_EQ(m_screen->GetChildren().front(), a);   // stable: insertion order
    Press(155, 5);   // on b's child
    EXPECT_EQ(m_screen->GetChildren().front(), a) << "not while the press travels";
    Release(155, 5);
    EXPECT_EQ(m_screen->GetChildren().front(), b) << "sorted before the next event";
    m_manager.Update(g_tick);
    EXPECT_EQ(m_screen->GetChildren().front(), b);
    EXPECT_EQ(b->GetZOrder(), 1);
    EXPECT_EQ(a->GetZOrder(), 0);
    (void)grandchild;
}

TEST_F(WindowTest, DoubleClickNeedsTheSecondPressWithin300MsAnd4Pixels)
{
    struct Case {
        uint32_t delay;
        int32_t dx, dy;
        bool doubled;
    } const cases[] = {
        {299, 4, 0, true}, {299, 0, 4, true}, {300, 0, 0, false}, {100, 5, 0, false}, {100, 3, 3, false},
    };
    for (const Case& c : cases) {
        auto* w = new Probe("w", &m_calls, VyLib::IntRect(0, 0, 200, 200));
        m_screen->AddChild(w, true);
        g_tick = 5000;
        Press(50, 50);
        Release(50, 50);
        g_tick += c.delay;
        m_calls.clear();
        Press(50 + c.dx, 50 + c.dy);
        Release(50 + c.dx, 50 + c.dy);
        int doubles = 0;
        for (const std::string& call : m_calls) doubles += call.rfind("w double", 0) == 0;
        EXPECT_EQ(doubles, c.doubled ? 1 : 0) << c.delay << " ms, " << c.dx << "," << c.dy;
        m_screen->RemoveChild(w);
    }
}

TEST_F(WindowTest, FadesKeepTheWindowVisibleAndDeafUntilTheyEnd)
{
    Probe* w = AddProbe(m_screen, "w", VyLib::IntRect(0, 0, 100, 100));
    g_tick = 2000;
    w->Show(false, 200);
    EXPECT_TRUE(w->IsVisible());
    m_manager.Update(2100);
    EXPECT_EQ(w->GetAlpha(), 128);   // 255 - 255 * 100 / 200, truncated
    Move(10, 10);
    EXPECT_EQ(m_calls, (std::vector<std::string>{"screen move 10,10"}));
    m_manager.Update(2200);   // not yet past the end
    EXPECT_TRUE(w->IsVisible());
    m_manager.Update(2201);
    EXPECT_FALSE(w->IsVisible());
    EXPECT_EQ(w->GetAlpha(), 255);

    m_calls.clear();
    w->Show(true, 0);
    w->Show(true, 0);   // already visible: nothing
    EXPECT_EQ(m_calls, (std::vector<std::string>{"w show"}));
    w->Show(true, 200);   // visible, no fade running: again from alpha 0
    EXPECT_EQ(w->GetAlpha(), 0);
    EXPECT_EQ(m_calls.back(), "w show");
}

// A window that starts to fade out says so at once, while it still shows:
// what it holds for another can go back before the fade ends. A hide at
// once, a fade that runs already and a hidden window say nothing of it.
TEST_F(WindowTest, AFadeOutTellsItsStartAtOnceAndItsEndByTheHideEvent)
{
    struct Hiding {
        std::vector<std::string>* log;
        void OnHiding(VyEventArg* arg)
        {
            log->push_back(arg && arg->window ? arg->window->GetName() + " hiding" : "no window");
        }
    } hiding{&m_calls};
    Probe* w = AddProbe(m_screen, "w", VyLib::IntRect(0, 0, 100, 100));
    AddEventHandler(w->hidingEvent, &hiding, &Hiding::OnHiding);
    m_calls.clear();
    w->Show(false, 200);
    EXPECT_EQ(m_calls, (std::vector<std::string>{"w hiding"}));
    EXPECT_TRUE(w->IsVisible());
    w->Show(false, 200);   // the fade runs already
    m_manager.Update(g_tick + 300);
    EXPECT_EQ(m_calls, (std::vector<std::string>{"w hiding", "w hide"}));

    m_calls.clear();
    w->Show(false, 200);   // hidden already
    w->Show(true, 0);
    w->Show(false, 0);
    EXPECT_EQ(m_calls, (std::vector<std::string>{"w show", "w hide"}));
    RemoveEventHandler(w->hidingEvent, &hiding, &Hiding::OnHiding);
}

// A page shown takes nothing and covers nothing until a frame has drawn
// it where it can be seen: a click made before goes to the window beneath
// it, as the player saw the screen. A window that does not wait takes the
// click at once.
TEST_F(WindowTest, APageTakesNoClickUntilAFrameHasDrawnItAtAVisibleAlpha)
{
    using Pressed = std::vector<std::string>;
    struct Case {
        const char* what;
        bool waits;
        // The page stands in a holder (shown, a window that does not wait)
        // rather than on the screen.
        bool nested;
        // Shows the page and runs the frames before the click.
        std::function<void(CVyWindow& page, CVyWindow& holder, CVyWindowManager& manager)> show;
        Pressed first;
        // After a frame that drew it at a visible alpha.
        Pressed then;
    };
    const Case cases[] = {
        {"shown at once, no frame drawn yet", true, false,
         [](CVyWindow& page, CVyWindow&, CVyWindowManager&) { page.Show(true, 0); }, {"back"}, {"page"}},
        {"fading in, drawn at alpha 0", true, false,
         [](CVyWindow& page, CVyWindow&, CVyWindowManager& manager) {
             page.Show(true, 200);
             manager.Update(g_tick);
             manager.Render();
         },
         {"back"}, {"page"}},
        {"drawn, hidden and shown again", true, false,
         [](CVyWindow& page, CVyWindow&, CVyWindowManager& manager) {
             page.Show(true, 0);
             manager.Render();
             page.Show(false, 0);
             page.Show(true, 0);
         },
         {"back"}, {"page"}},
        // Drawn, but in a holder drawn at alpha 0: the holder takes the
        // click, the page nothing.
        {"drawn in a holder at alpha 0", true, true,
         [](CVyWindow& page, CVyWindow& holder, CVyWindowManager& manager) {
             holder.Show(false, 0);
             holder.Show(true, 200);
             page.Show(true, 0);
             manager.Update(g_tick);
             manager.Render();
         },
         {"holder"}, {"page", "holder"}},
        {"a window that does not wait", false, false,
         [](CVyWindow& page, CVyWindow&, CVyWindowManager&) { page.Show(true, 0); }, {"page"}, {"page"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Probe* back = AddProbe(m_screen, "back", VyLib::IntRect(0, 0, 100, 100));
        Probe* holder = AddProbe(m_screen, "holder", VyLib::IntRect(0, 0, 100, 100));
        Probe* page = AddProbe(c.nested ? static_cast<CVyWindow*>(holder) : m_screen, "page",
                               VyLib::IntRect(0, 0, 100, 100));
        if (!c.nested) holder->Show(false, 0);
        page->SetWaitsToBeDrawn(c.waits);
        page->Show(false, 0);
        c.show(*page, *holder, m_manager);
        EXPECT_EQ(page->IsWaitingToBeDrawn(), c.first != c.then);
        const auto pressed = [&] {
            // A press brings the window it reached to the front: the page
            // (or its holder) stands over the back one again for each click.
            back->SetZOrder(0);
            holder->SetZOrder(1);
            page->SetZOrder(1);
            m_screen->SortChildren();
            m_calls.clear();
            g_tick += 400;   // no double click
            Press(10, 10);
            Release(10, 10);
            Pressed names;
            for (const std::string& call : m_calls) {
                const size_t at = call.find(" press ");
                if (at != std::string::npos && call.compare(0, at, "screen") != 0) names.push_back(call.substr(0, at));
            }
            return names;
        };
        EXPECT_EQ(pressed(), c.first);
        m_manager.Update(g_tick);
        m_manager.Render();
        EXPECT_EQ(pressed(), c.then);
        m_screen->RemoveChild(page);
        m_screen->RemoveChild(holder);
        m_screen->RemoveChild(back);
    }
}

TEST_F(WindowTest, HoverFiresAfterTheRestTimeAndAgainForEveryFurtherRest)
{
    Probe* w = AddProbe(m_screen, "w", VyLib::IntRect(0, 0, 100, 100));
    Move(50, 50);
    m_calls.clear();
    m_manager.Update(10000);   // the rest begins
    Move(52, 50);              // 2 pixels: the rest goes on
    m_manager.Update(10600);
    EXPECT_TRUE(m_calls.empty() || m_calls.back() != "w hover");
    m_manager.Update(10601);
    EXPECT_EQ(std::count(m_calls.begin(), m_calls.end(), "w hover"), 1);
    m_manager.Update(10602);   // restarts
    m_manager.Update(11203);
    EXPECT_EQ(std::count(m_calls.begin(), m_calls.end(), "w hover"), 2);

    m_calls.clear();
    m_manager.Update(12000);
    Move(55, 50);   // 3 pixels from where the rest began: restart
    m_manager.Update(12400);
    m_manager.Update(12900);
    EXPECT_EQ(std::count(m_calls.begin(), m_calls.end(), "w hover"), 0);
    (void)w;
}

TEST_F(WindowTest, DrawsBackToFrontWithTopMostChildrenLast)
{
    Probe* a = AddProbe(m_screen, "a", VyLib::IntRect(0, 0, 10, 10));
    Probe* top = AddProbe(m_screen, "top", VyLib::IntRect(0, 0, 10, 10));
    Probe* b = AddProbe(m_screen, "b", VyLib::IntRect(0, 0, 10, 10));
    Probe* hidden = AddProbe(m_screen, "hidden", VyLib::IntRect(0, 0, 10, 10));
    top->SetTopMost(true);
    b->SetZOrder(1);
    hidden->SetProperty("Visible", "0");
    m_screen->SortChildren();
    m_manager.Render();
    EXPECT_EQ(m_calls, (std::vector<std::string>{"screen paint", "a paint", "b paint", "top paint"}));
    (void)a;
}

TEST_F(WindowTest, LayoutPropertiesAreReadAsWrittenAndBadValuesAreLoggedAndKept)
{
    CVyWindow w;
    struct Case {
        const char* name;
        const char* value;
        bool known;
    } const cases[] = {
        {"WndName", "Panel", true},   {"WndRect", "0,0,200,100", true}, {"WndRect", "1,2,3", true},
        {"WndRect", "1,x,3,4", true}, {"WndPos", "5", true},            {"AcceptFocus", "1", true},
        {"Caption", "yes", true},     {"ToolTip", "Hint", true},        {"ToolTipTime", "12ab", true},
        {"Colour", "red", false},
    };
    for (const Case& c : cases) EXPECT_EQ(w.SetProperty(c.name, c.value), c.known) << c.name;
    EXPECT_EQ(w.GetName(), "Panel");
    EXPECT_EQ(w.GetRect(), VyLib::IntRect(0, 0, 200, 100));   // the bad values left it as it was
    EXPECT_TRUE(w.AcceptsFocus());
    EXPECT_EQ(w.GetToolTip(), "Hint");
    EXPECT_EQ(w.GetToolTipTime(), 600u);
    const std::string log = Log();
    EXPECT_NE(log.find("\"WndRect\" has the value \"1,2,3\""), std::string::npos) << log;
    EXPECT_NE(log.find("\"WndRect\" has the value \"1,x,3,4\""), std::string::npos);
    EXPECT_NE(log.find("\"WndPos\" has the value \"5\""), std::string::npos);
    EXPECT_NE(log.find("\"ToolTipTime\" has the value \"12ab\""), std::string::npos);

    // "Visible" spelled out is not "1": it hides, and is reported.
    EXPECT_TRUE(w.SetProperty("Visible", "true"));
    EXPECT_FALSE(w.IsVisible());
    EXPECT_TRUE(w.SetProperty("Visible", "1"));
    EXPECT_TRUE(w.IsVisible());
}

TEST_F(WindowTest, LayoutFilesBuildChildrenInDocumentOrderAndSkipWhatTheyDoNotKnow)
{
    m_dir.Write("Data/gui/Panel.xml", R"(<?xml version="1.0" ?>
<Window>
    <WndRect value="10,20,410,320" />
    <Visible value="1" note="ignored" />
    <Button>
        <WndName value="OkBtn" />
        <WndPos value="5,6" />
        <WndRect value="5,6,85,36">
            <WndName value="Nested" />
        </WndRect>
    </Button>
    <Window>
        <WndName value="Inner" />
        <Window><WndName value="OkBtn" /></Window>
    </Window>
    <Label><Button><WndName value="Hidden" /></Button></Label>
    <Colour value="red" />
    <!-- a comment -->
</Window>
)");
    CVyWindow w;
    ASSERT_TRUE(w.LoadLayout("../Data/gui/Panel.xml"));
    EXPECT_EQ(w.GetRect(), VyLib::IntRect(10, 20, 410, 320));
    ASSERT_EQ(w.GetChildren().size(), 2u);
    CVyWindow* ok = w.FindChild("OkBtn");
    ASSERT_NE(ok, nullptr);
    EXPECT_NE(dynamic_cast<CButtonSubWindow*>(ok), nullptr);   // the first match, depth first
    EXPECT_EQ(ok->GetAbsRect(), VyLib::IntRect(15, 26, 95, 56));
    EXPECT_EQ(w.FindChild("Nested"), nullptr);
    EXPECT_EQ(w.FindChild("Hidden"), nullptr);
    EXPECT_NE(w.FindChild("Inner"), nullptr);
    const std::string log = Log();
    EXPECT_NE(log.find("Panel.xml, row 16, column 5: unknown window type \"Label\""), std::string::npos) << log;
    EXPECT_NE(log.find("Panel.xml, row 17, column 5: unknown property \"Colour\""), std::string::npos) << log;
}

TEST_F(WindowTest, MissingOrBrokenLayoutsLeaveTheWindowAsItIs)
{
    m_dir.Write("Data/gui/Broken.xml", "<?xml version=\"1.0\" ?>\n<Window>\n<WndRect value=\"1,1,2,2\">\n");
    m_dir.Write("Data/gui/Lonely.xml", "<Window><WndRect value=\"1,1,2,2\" /></Window>");
    CVyWindow w;
    w.SetRect(0, 0, 50, 50);
    EXPECT_FALSE(w.LoadLayout("../Data/gui/Missing.xml"));
    EXPECT_FALSE(w.LoadLayout("../Data/gui/Broken.xml"));
    EXPECT_FALSE(w.LoadLayout("../Data/gui/Lonely.xml"));
    EXPECT_EQ(w.GetRect(), VyLib::IntRect(0, 0, 50, 50));
    const std::string log = Log();
    EXPECT_NE(log.find("Missing.xml: cannot be read"), std::string::npos) << log;
    EXPECT_NE(log.find("Broken.xml, row"), std::string::npos) << log;
    EXPECT_NE(log.find("Lonely.xml: no root element"), std::string::npos) << log;
}

TEST_F(WindowTest, LayoutsNestedTooDeeplyAreRefusedBeforeParsing)
{
    std::string nested = "<?xml version=\"1.0\" ?>\n<Window>";
    for (int i = 0; i < 30000; ++i) nested += "<Window>";
    m_dir.Write("Data/gui/Deep.xml", nested);
    std::string tags = "<Window>";
    for (int i = 0; i < 100000; ++i) tags += "<a>";
    m_dir.Write("Data/gui/DeepTags.xml", tags);
    CVyWindow w;
    EXPECT_FALSE(w.LoadLayout("../Data/gui/Deep.xml"));
    EXPECT_FALSE(w.LoadLayout("../Data/gui/DeepTags.xml"));
    EXPECT_TRUE(w.GetChildren().empty());
    const std::string log = Log();
    EXPECT_NE(log.find("Deep.xml: elements are nested more than 256 deep"), std::string::npos) << log;
    EXPECT_NE(log.find("DeepTags.xml: elements are nested more than 256 deep"), std::string::npos) << log;
}

TEST_F(WindowTest, ScaledWindowsDivideMousePositionsAndFollowTheScreenSize)
{
    auto* scaled = new Probe("scaled", &m_calls, VyLib::IntRect(0, 0, 512, 384));
    scaled->SetProperty("WindowScaleToViewPort", "1");
    ASSERT_TRUE(m_manager.AddScreen(2, scaled));
    m_manager.SetActiveScreen(2);
    EXPECT_FLOAT_EQ(scaled->GetScaleX(), 2.0f);
    EXPECT_EQ(scaled->GetRect().Width(), 512);   // not resized to the screen
    m_calls.clear();
    Move(101, 51);
    EXPECT_EQ(m_calls, (std::vector<std::string>{"scaled move 50,25"}));
    m_manager.SetScreenSize(1536, 768);
    EXPECT_FLOAT_EQ(scaled->GetScaleX(), 3.0f);
}
