// The window manager: screens by id, focus, dragging, keys and characters,
// tooltips, and windows deleted while the manager still names them.
#include <gtest/gtest.h>

#include <ois/OISMouse.h>

#include <string>
#include <vector>

#include "gui/ButtonSubWindow.h"
#include "tests/gui/GuiTestSupport.h"

using GuiTest::g_tick;

namespace {

class FocusProbe : public CVyWindow {
public:
    FocusProbe(const std::string& name, std::vector<std::string>* log, const VyLib::IntRect& rect) : m_log(log)
    {
        m_name = name;
        SetRect(rect);
        SetAcceptFocus(true);
        AddEventHandler(getFocusEvent, this, &FocusProbe::OnGet);
        AddEventHandler(loseFocusEvent, this, &FocusProbe::OnLose);
        AddEventHandler(charEvent, this, &FocusProbe::OnChar);
        AddEventHandler(showEvent, this, &FocusProbe::OnShow);
        AddEventHandler(hideEvent, this, &FocusProbe::OnHide);
        AddKeyEventHandler(keyPressEvent, this, &FocusProbe::OnKey);
        AddMouseEventHandler(lButtonReleaseEvent, this, &FocusProbe::OnRelease);
        AddMouseEventHandler(rButtonReleaseEvent, this, &FocusProbe::OnRelease);
    }
    void OnGet(VyEventArg*) { m_log->push_back(m_name + " get"); }
    void OnLose(VyEventArg*) { m_log->push_back(m_name + " lose"); }
    void OnShow(VyEventArg*) { m_log->push_back(m_name + " show"); }
    void OnHide(VyEventArg*) { m_log->push_back(m_name + " hide"); }
    void OnChar(VyEventArg* arg) { m_log->push_back(m_name + " char " + std::to_string(arg->param)); }
    void OnKey(VyKeyEventArg* arg) { m_log->push_back(m_name + " key " + std::to_string(arg->key)); }
    void OnRelease(VyMouseEventArg* arg) { m_log->push_back(m_name + " release " + std::to_string(arg->button)); }

private:
    std::vector<std::string>* m_log;
};

struct GlobalKeys {
    std::vector<int> keys;
    void OnKey(VyKeyEventArg* arg)
    {
        keys.push_back(arg->key);
        arg->continueFlag = false;   // does not stop the focus window's delivery
    }
};

// A focus probe that also records its mouse events and the press of a
// window whose mouse input is locked.
class LockProbe : public FocusProbe {
public:
    LockProbe(const std::string& name, std::vector<std::string>* log, const VyLib::IntRect& rect)
        : FocusProbe(name, log, rect), m_log(log)
    {
        AddEventHandler(lockPressAnyKeyEvent, this, &LockProbe::OnLockPress);
        AddMouseEventHandler(mouseMoveEvent, this, &LockProbe::OnMouse);
        AddMouseEventHandler(mouseWheelEvent, this, &LockProbe::OnMouse);
        AddMouseEventHandler(lButtonPressEvent, this, &LockProbe::OnMouse);
        AddMouseEventHandler(rButtonPressEvent, this, &LockProbe::OnMouse);
    }
    void OnLockPress(VyEventArg* arg) { m_log->push_back(m_name + (arg->window == this ? " lock" : " lock from elsewhere")); }
    void OnMouse(VyMouseEventArg* arg)
    {
        m_log->push_back(m_name + " mouse " + std::to_string(arg->button) + " " + std::to_string(arg->wheel));
    }

private:
    std::vector<std::string>* m_log;
};

// A panel that closes itself: its button's click, or a key pressed in its
// edit field, takes it out of its parent, which deletes it.
class ClosingPanel : public CVyWindow {
public:
    ClosingPanel(std::vector<std::string>* log, const VyLib::IntRect& rect) : m_log(log)
    {
        SetRect(rect);
        AddChild(new CButtonSubWindow("CloseBtn", "", "", "", VyLib::IntRect(10, 10, 40, 30), true), true);
        auto* edit = new CVyWindow;
        edit->SetProperty("WndName", "Edit");
        edit->SetAcceptFocus(true);
        edit->SetRect(VyLib::IntRect(10, 40, 90, 60));
        AddChild(edit, true);
        EXPECT_TRUE(BindChildEvent(this, "CloseBtn", "OnButtonClickEvent", &ClosingPanel::OnClose));
        EXPECT_TRUE(BindChildKeyEvent(this, "Edit", "OnKeyPressEvent", &ClosingPanel::OnKey));
        AddMouseEventHandler(lButtonReleaseEvent, this, &ClosingPanel::OnRelease);
    }
    ~ClosingPanel() override { m_log->push_back("panel gone"); }

    void OnClose(VyEventArg*)
    {
        m_log->push_back("close");
        GetParent()->RemoveChild(this);
    }
    void OnKey(VyKeyEventArg*)
    {
        m_log->push_back("key close");
        GetParent()->RemoveChild(this);
    }
    void OnRelease(VyMouseEventArg*) { m_log->push_back("panel release"); }

private:
    std::vector<std::string>* m_log;
};

// Records the left releases that reach a window's own handlers.
struct ReleaseProbe {
    std::string name;
    std::vector<std::string>* log;
    void OnRelease(VyMouseEventArg*) { log->push_back(name + " release"); }
};

class ManagerTest : public GuiTest::Fixture {
protected:
    void KeyDown(OIS::KeyCode key, unsigned int text = 0) { m_manager.keyPressed(OIS::KeyEvent(nullptr, key, text)); }

    std::vector<std::string> m_calls;
};

} // namespace

TEST_F(ManagerTest, ScreensAreMadeOnceByIdAndSwitchingHidesTheOldOneAtOnce)
{
    EXPECT_EQ(m_manager.SetActiveScreen(-1), nullptr);
    CVyWindow* one = m_manager.SetActiveScreen(1);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->GetRect(), VyLib::IntRect(0, 0, 1024, 768));   // sized to the screen
    EXPECT_EQ(m_manager.GetFocusWindow(), one);                  // focus even without accepting it
    EXPECT_EQ(m_manager.SetActiveScreen(1), one);
    EXPECT_EQ(m_manager.SetActiveScreen(-1), nullptr);
    EXPECT_EQ(m_manager.GetActiveScreenId(), 1);

    CVyWindow* two = m_manager.SetActiveScreen(2);
    EXPECT_FALSE(one->IsVisible());
    EXPECT_TRUE(two->IsVisible());
    EXPECT_EQ(m_manager.GetScreen(1), one);
    EXPECT_EQ(m_factory.created, 2);

    EXPECT_EQ(m_manager.SetActiveScreen(100), nullptr);   // the factory knows no 100
    EXPECT_EQ(m_manager.GetScreen(100), nullptr);
    EXPECT_EQ(m_factory.created, 3);
}

TEST_F(ManagerTest, QueuedScreensGoAtTheNextUpdateButNeverTheActiveOne)
{
    m_manager.SetActiveScreen(1);
    m_manager.SetActiveScreen(2);
    EXPECT_FALSE(m_manager.QueueScreenDestroy(2));
    EXPECT_TRUE(m_manager.QueueScreenDestroy(1));
    EXPECT_TRUE(m_manager.QueueScreenDestroy(7));   // never made: dropped, does not block the queue
    EXPECT_NE(m_manager.FindScreen(1), nullptr);
    m_manager.Update(g_tick);
    EXPECT_EQ(m_manager.FindScreen(1), nullptr);
    EXPECT_NE(m_manager.FindScreen(2), nullptr);

    // Queued, then made active before the update: kept until it is not.
    m_manager.SetActiveScreen(3);
    EXPECT_TRUE(m_manager.QueueScreenDestroy(2));
    m_manager.SetActiveScreen(2);
    m_manager.Update(g_tick);
    EXPECT_NE(m_manager.FindScreen(2), nullptr);
    m_manager.SetActiveScreen(3);
    m_manager.Update(g_tick);
    EXPECT_EQ(m_manager.FindScreen(2), nullptr);
}

TEST_F(ManagerTest, APressMovesTheFocusToTheDeepestWindowThatAcceptsIt)
{
    CVyWindow* screen = m_manager.SetActiveScreen(1);
    auto* panel = new FocusProbe("panel", &m_calls, VyLib::IntRect(0, 0, 200, 200));
    auto* edit = new FocusProbe("edit", &m_calls, VyLib::IntRect(10, 10, 60, 30));
    auto* other = new FocusProbe("other", &m_calls, VyLib::IntRect(300, 0, 400, 100));
    screen->AddChild(panel, true);
    panel->AddChild(edit, true);
    screen->AddChild(other, true);

    Press(20, 20);
    EXPECT_EQ(m_manager.GetFocusWindow(), edit);
    EXPECT_EQ(m_calls, (std::vector<std::string>{"edit get"}));
    m_calls.clear();
    Press(350, 50);
    EXPECT_EQ(m_calls, (std::vector<std::string>{"edit lose", "other get"}));
    m_calls.clear();
    Press(700, 700);   // empty space: no focus, no events
    EXPECT_EQ(m_manager.GetFocusWindow(), nullptr);
    EXPECT_TRUE(m_calls.empty());
}

// A page that opens over another (its key pressed, its buttons put in
// front): the next mouse event finds the windows in their new order, with
// no frame between, as each of the events that follow does.
TEST_F(ManagerTest, AWindowPutInFrontTakesTheNextClickWithoutAFrameBetween)
{
    CVyWindow* screen = m_manager.SetActiveScreen(1);
    auto* list = new FocusProbe("list", &m_calls, VyLib::IntRect(0, 0, 400, 400));
    auto* button = new FocusProbe("button", &m_calls, VyLib::IntRect(10, 10, 110, 50));
    screen->AddChild(list, true);
    screen->AddChild(button, true);
    list->SetZOrder(1);
    m_manager.Update(g_tick);
    ASSERT_EQ(screen->GetChildren().front(), list) << "the list in front";
    struct Case {
        const char* what;
        bool press;
    };
    for (const Case& c : {Case{"a press", true}, Case{"a release", false}}) {
        SCOPED_TRACE(c.what);
        // The button comes in front; then, at once, the mouse.
        button->SetZOrder(2);
        m_calls.clear();
        if (c.press)
            Press(50, 30);
        else
            Release(50, 30);
        EXPECT_EQ(screen->GetChildren().front(), button);
        if (c.press)
            EXPECT_EQ(m_manager.GetFocusWindow(), button) << "the button took the press";
        else
            EXPECT_EQ(m_calls, (std::vector<std::string>{"button release 0"})) << "the button took the release";
        // Back behind the list for the next case (the press put the list
        // back with the button's other siblings).
        button->SetZOrder(0);
        list->SetZOrder(1);
        m_manager.Update(g_tick);
        ASSERT_EQ(screen->GetChildren().front(), list);
    }
}

TEST_F(ManagerTest, KeysReachTheGlobalHandlersAndThenTheFocusWindowWithGbkCharacters)
{
    GlobalKeys global;
    AddKeyEventHandler(m_manager.globalKeyHandlers, &global, &GlobalKeys::OnKey);
    KeyDown(OIS::KC_SYSRQ);   // no focus window yet
    EXPECT_EQ(global.keys, std::vector<int>{0xB7});

    CVyWindow* screen = m_manager.SetActiveScreen(1);
    auto* edit = new FocusProbe("edit", &m_calls, VyLib::IntRect(0, 0, 100, 100));
    screen->AddChild(edit, true);
    m_manager.SetFocusWindow(edit);
    KeyDown(OIS::KC_A, 'a');
    KeyDown(OIS::KC_A, 0x4E2D);   // U+4E2D is GBK D6 D0
    EXPECT_EQ(m_calls, (std::vector<std::string>{"edit key 30", "edit char 97", "edit key 30", "edit char 214",
                                                 "edit char 208"}));
    EXPECT_EQ(global.keys.size(), 3u);

    m_calls.clear();
    m_manager.SetInputLock(true);
    KeyDown(OIS::KC_B, 'b');
    Press(10, 10);
    EXPECT_TRUE(m_calls.empty());
}

// A key the application keeps (Print Screen) reaches its global handler
// only: the focus window hears neither its press, its character nor its
// release, and other keys still reach it.
TEST_F(ManagerTest, AReservedKeyReachesOnlyTheGlobalHandlers)
{
    GlobalKeys global;
    AddKeyEventHandler(m_manager.globalKeyHandlers, &global, &GlobalKeys::OnKey);
    CVyWindow* screen = m_manager.SetActiveScreen(1);
    auto* edit = new FocusProbe("edit", &m_calls, VyLib::IntRect(0, 0, 100, 100));
    struct Releases {
        int count = 0;
        void On(VyKeyEventArg*) { ++count; }
    } releases;
    AddKeyEventHandler(edit->keyReleaseEvent, &releases, &Releases::On);
    screen->AddChild(edit, true);
    m_manager.SetFocusWindow(edit);
    m_calls.clear();

    m_manager.ReserveKey(OIS::KC_SYSRQ);
    KeyDown(OIS::KC_SYSRQ, 'p');
    m_manager.keyReleased(OIS::KeyEvent(nullptr, OIS::KC_SYSRQ, 0));
    EXPECT_EQ(global.keys, std::vector<int>{0xB7});
    EXPECT_TRUE(m_calls.empty());
    EXPECT_EQ(releases.count, 0);

    KeyDown(OIS::KC_A, 'a');
    m_manager.keyReleased(OIS::KeyEvent(nullptr, OIS::KC_A, 0));
    EXPECT_EQ(m_calls, (std::vector<std::string>{"edit key 30", "edit char 97"}));
    EXPECT_EQ(releases.count, 1);
}

// A question (a shown modal window) holds the keys as it holds the mouse:
// its press, characters and release go to it, not to the focus window
// behind it, while the global handlers still hear the press. A focus inside
// the question keeps its keys; a question that fades out (answered) holds
// nothing, and the focus window hears the keys again.
TEST_F(ManagerTest, AShownQuestionHearsTheKeysInsteadOfTheFocusWindowUntilItFadesOut)
{
    GlobalKeys global;
    AddKeyEventHandler(m_manager.globalKeyHandlers, &global, &GlobalKeys::OnKey);
    CVyWindow* screen = m_manager.SetActiveScreen(1);
    auto* game = new FocusProbe("game", &m_calls, VyLib::IntRect(0, 0, 1024, 768));
    auto* page = new FocusProbe("page", &m_calls, VyLib::IntRect(100, 100, 500, 500));
    auto* question = new FocusProbe("question", &m_calls, VyLib::IntRect(50, 50, 250, 150));
    auto* edit = new FocusProbe("edit", &m_calls, VyLib::IntRect(10, 10, 100, 30));
    screen->AddChild(game, true);
    game->AddChild(page, true);
    page->AddChild(question, true);
    question->AddChild(edit, true);
    question->SetTopMost(true);
    question->SetModal(true);
    struct Releases {
        std::vector<std::string>* log;
        std::string name;
        void On(VyKeyEventArg* arg) { log->push_back(name + " up " + std::to_string(arg->key)); }
    } gameUp{&m_calls, "game"}, questionUp{&m_calls, "question"};
    AddKeyEventHandler(game->keyReleaseEvent, &gameUp, &Releases::On);
    AddKeyEventHandler(question->keyReleaseEvent, &questionUp, &Releases::On);
    auto key = [this](OIS::KeyCode code, unsigned int text) {
        KeyDown(code, text);
        m_manager.keyReleased(OIS::KeyEvent(nullptr, code, 0));
    };
    question->Show(false, 0);
    m_manager.SetFocusWindow(game);
    m_calls.clear();

    key(OIS::KC_T, 't');
    EXPECT_EQ(m_calls, (std::vector<std::string>{"game key 20", "game char 116", "game up 20"})) << "no question";

    question->Show(true, 200);
    m_manager.Update(g_tick);
    m_calls.clear();
    key(OIS::KC_T, 't');
    key(OIS::KC_ESCAPE, 27);
    EXPECT_EQ(m_calls, (std::vector<std::string>{"question key 20", "question char 116", "question up 20",
                                                 "question key 1", "question char 27", "question up 1"}))
        << "the question fading in already asks: the game hears nothing";
    EXPECT_EQ(m_manager.GetKeyWindow(), question);
    EXPECT_EQ(global.keys, (std::vector<int>{0x14, 0x14, 0x01}));

    m_manager.SetFocusWindow(edit);
    m_calls.clear();
    KeyDown(OIS::KC_A, 'a');
    EXPECT_EQ(m_calls, (std::vector<std::string>{"edit key 30", "edit char 97"})) << "the focus inside it keeps it";
    m_manager.SetFocusWindow(game);

    g_tick += 300;
    m_manager.Update(g_tick);
    question->Show(false, 200);
    m_calls.clear();
    key(OIS::KC_I, 'i');
    EXPECT_EQ(m_calls, (std::vector<std::string>{"game key 23", "game char 105", "game up 23"}))
        << "answered and fading out, it holds nothing";
    EXPECT_EQ(m_manager.GetKeyWindow(), game);
}

TEST_F(ManagerTest, LockedInputIsRefusedByEveryListenerUntilUnlocked)
{
    CVyWindow* screen = m_manager.SetActiveScreen(1);
    auto* dialog = new LockProbe("dialog", &m_calls, VyLib::IntRect(100, 100, 300, 300));
    dialog->SetProperty("Caption", "1");
    screen->AddChild(dialog, true);
    GlobalKeys global;
    AddKeyEventHandler(m_manager.globalKeyHandlers, &global, &GlobalKeys::OnKey);
    Move(150, 150);
    Press(150, 110);   // on the caption band: the drag starts
    ASSERT_EQ(m_manager.GetFocusWindow(), dialog);
    ASSERT_EQ(m_manager.GetDragWindow(), dialog);
    m_calls.clear();

    m_manager.SetInputLock(true);
    OIS::MouseState state;
    state.X.abs = 200;
    state.Y.abs = 200;
    state.Z.rel = 120;
    const OIS::MouseEvent mouse(nullptr, state);
    const OIS::KeyEvent key(nullptr, OIS::KC_A, 'a');
    EXPECT_FALSE(m_manager.mouseMoved(mouse));
    EXPECT_FALSE(m_manager.mousePressed(mouse, OIS::MB_Right));
    EXPECT_FALSE(m_manager.mouseReleased(mouse, OIS::MB_Left));
    EXPECT_FALSE(m_manager.keyPressed(key));
    EXPECT_FALSE(m_manager.keyReleased(key));
    m_manager.OnChar('b');
    EXPECT_TRUE(m_calls.empty());
    EXPECT_TRUE(global.keys.empty()) << "not even the global key handlers hear a locked key";
    EXPECT_EQ(m_manager.GetMousePos(), VyLib::IntPos(150, 110)) << "a refused move is not remembered";
    EXPECT_EQ(m_manager.GetFocusWindow(), dialog) << "a refused press does not clear the focus";
    EXPECT_EQ(m_manager.GetDragWindow(), dialog) << "a refused release does not end the drag";
    EXPECT_EQ(dialog->GetRect(), VyLib::IntRect(100, 100, 300, 300));

    m_manager.SetInputLock(false);
    EXPECT_TRUE(m_manager.mouseReleased(mouse, OIS::MB_Left));
    EXPECT_EQ(m_manager.GetDragWindow(), nullptr);
    EXPECT_TRUE(m_manager.keyPressed(key));
    EXPECT_TRUE(m_manager.mouseMoved(mouse));
    EXPECT_EQ(m_calls, (std::vector<std::string>{"dialog key 30", "dialog char 97", "dialog mouse 0 0",
                                                 "dialog mouse 0 120"}));
    EXPECT_EQ(global.keys, std::vector<int>{30});
}

TEST_F(ManagerTest, AWindowWithLockedMouseInputOnlyTakesTheFocusAndReportsLeftPresses)
{
    CVyWindow* screen = m_manager.SetActiveScreen(1);
    auto* panel = new LockProbe("panel", &m_calls, VyLib::IntRect(100, 100, 300, 300));
    auto* button = new LockProbe("button", &m_calls, VyLib::IntRect(10, 10, 60, 30));   // at 110,110 on screen
    auto* other = new LockProbe("other", &m_calls, VyLib::IntRect(400, 0, 500, 100));
    panel->SetProperty("Caption", "1");
    screen->AddChild(panel, true);
    panel->AddChild(button, true);
    screen->AddChild(other, true);
    panel->SetInputLocked(true);

    // Moves, wheel steps and releases end at the locked window: neither it
    // nor its children hear them.
    Move(120, 115, 120);
    Release(120, 115);
    Release(120, 115, OIS::MB_Right);
    EXPECT_TRUE(m_calls.empty());

    // The locked window tests the pointer as of the last update, as it does
    // in a frame, where the update follows the input.
    m_manager.Update(g_tick);
    Press(120, 115);   // over the child and on the caption band
    EXPECT_EQ(m_calls, (std::vector<std::string>{"panel lock", "panel get"}));
    EXPECT_EQ(m_manager.GetFocusWindow(), panel) << "the focus stays with the locked window, not its child";
    EXPECT_EQ(m_manager.GetDragWindow(), nullptr) << "no drag by the caption either";

    m_calls.clear();
    KeyDown(OIS::KC_A, 'a');
    EXPECT_EQ(m_calls, (std::vector<std::string>{"panel key 30", "panel char 97"})) << "keys are not locked";

    m_calls.clear();
    Press(450, 50);
    Move(200, 200);
    m_manager.Update(g_tick);
    Press(200, 200, OIS::MB_Right);
    EXPECT_EQ(m_calls, (std::vector<std::string>{"other mouse 0 0", "panel lose", "other get", "other lose",
                                                 "panel get"}))
        << "a right press takes the focus without the lock event";

    m_calls.clear();
    panel->SetAcceptFocus(false);
    Press(200, 200);
    EXPECT_EQ(m_calls, (std::vector<std::string>{"panel lock"}));
    EXPECT_EQ(m_manager.GetFocusWindow(), nullptr);

    m_calls.clear();
    panel->SetInputLocked(false);
    Press(120, 115);
    EXPECT_EQ(m_calls, (std::vector<std::string>{"button mouse 0 0", "panel mouse 0 0", "button get"}))
        << "unlocked: the child and the window hear the press again";
}

TEST_F(ManagerTest, ACaptionDragMovesTheWindowAndSwallowsOnlyTheLeftRelease)
{
    CVyWindow* screen = m_manager.SetActiveScreen(1);
    auto* dialog = new FocusProbe("dialog", &m_calls, VyLib::IntRect(100, 100, 300, 300));
    dialog->SetProperty("Caption", "1");
    screen->AddChild(dialog, true);
    Press(150, 139);   // inside the 40-pixel band
    EXPECT_EQ(m_manager.GetDragWindow(), dialog);
    Move(170, 149);
    EXPECT_EQ(dialog->GetRect(), VyLib::IntRect(120, 110, 320, 310));
    m_calls.clear();
    Release(170, 149, OIS::MB_Right);
    EXPECT_EQ(m_calls, (std::vector<std::string>{"dialog release 1"}));
    m_calls.clear();
    Release(170, 149);
    EXPECT_TRUE(m_calls.empty());
    EXPECT_EQ(m_manager.GetDragWindow(), nullptr);

    Press(150, 150 + 40);   // below the band
    EXPECT_EQ(m_manager.GetDragWindow(), nullptr);
}

TEST_F(ManagerTest, TooltipsSitAboveTheirWindowInsideTheScreenOrBelowAtTheTop)
{
    struct Case {
        VyLib::IntRect owner;
        int32_t w, h;
        VyLib::IntRect box;
    } const cases[] = {
        {{100, 100, 200, 120}, 40, 12, {127, 86, 173, 99}},
        {{1004, 300, 1024, 320}, 100, 12, {918, 286, 1024, 299}},   // centre 10 px from the right edge
        {{0, 300, 20, 320}, 100, 12, {0, 286, 106, 299}},
        {{300, 0, 400, 30}, 40, 12, {327, 31, 373, 44}},            // at the top: below
    };
    for (const Case& c : cases)
        EXPECT_EQ(CVyWindowManager::PlaceTooltip(c.owner, c.w, c.h, 1024), c.box) << c.owner.left;
}

TEST_F(ManagerTest, ATooltipShowsAfterTheRestAndGoesWhenThePointerLeaves)
{
    m_manager.SetTooltipFrame("PublicSimpleBoard");
    CVyWindow* screen = m_manager.SetActiveScreen(1);
    auto* w = new CVyWindow;
    w->SetRect(100, 100, 200, 200);
    w->SetProperty("ToolTip", "Hint");
    screen->AddChild(w, true);
    Move(150, 150);
    m_manager.Update(20000);
    m_manager.Update(20601);
    EXPECT_EQ(m_manager.GetTooltipOwner(), w);
    EXPECT_EQ(m_manager.GetTooltipText(), "Hint");
    Move(50, 50);
    EXPECT_EQ(m_manager.GetTooltipOwner(), nullptr);
}

TEST_F(ManagerTest, DeletedWindowsLeaveNoFocusDragOrTooltipBehind)
{
    m_manager.SetTooltipFrame("PublicSimpleBoard");
    CVyWindow* screen = m_manager.SetActiveScreen(1);
    auto* dialog = new FocusProbe("dialog", &m_calls, VyLib::IntRect(100, 100, 300, 300));
    dialog->SetProperty("Caption", "1");
    screen->AddChild(dialog, true);
    Press(150, 110);
    ASSERT_EQ(m_manager.GetFocusWindow(), dialog);
    ASSERT_EQ(m_manager.GetDragWindow(), dialog);
    m_manager.ShowTooltip("Hint", dialog);
    ASSERT_EQ(m_manager.GetTooltipOwner(), dialog);

    screen->RemoveChild(dialog);   // owned: deleted
    EXPECT_EQ(m_manager.GetFocusWindow(), screen);
    EXPECT_EQ(m_manager.GetDragWindow(), nullptr);
    EXPECT_EQ(m_manager.GetTooltipOwner(), nullptr);
    Move(160, 120);   // nothing to move, nothing dangling
    Release(160, 120);
    KeyDown(OIS::KC_A, 'a');

    // A whole screen deleted from the queue, with the window being dragged
    // and the focus inside it.
    auto* other = new FocusProbe("other", &m_calls, VyLib::IntRect(0, 0, 100, 100));
    screen->AddChild(other, true);
    m_manager.SetActiveScreen(2);
    m_manager.SetFocusWindow(other);
    m_manager.SetDragWindow(other);
    m_manager.ShowTooltip("Hint", other);
    ASSERT_TRUE(m_manager.QueueScreenDestroy(1));
    m_manager.Update(g_tick);
    EXPECT_EQ(m_manager.GetFocusWindow(), nullptr);
    EXPECT_EQ(m_manager.GetDragWindow(), nullptr);
    EXPECT_EQ(m_manager.GetTooltipOwner(), nullptr);
}

TEST_F(ManagerTest, RemovingAnUnownedSubtreeHandsItsFocusToTheParent)
{
    CVyWindow* screen = m_manager.SetActiveScreen(1);
    FocusProbe panel("panel", &m_calls, VyLib::IntRect(0, 0, 100, 100));
    auto* edit = new FocusProbe("edit", &m_calls, VyLib::IntRect(0, 0, 50, 50));
    panel.AddChild(edit, true);
    screen->AddChild(&panel, false);
    m_manager.SetFocusWindow(edit);
    screen->RemoveChild(&panel);
    EXPECT_EQ(m_manager.GetFocusWindow(), screen);
    EXPECT_EQ(panel.GetParent(), nullptr);
}

TEST_F(ManagerTest, HidingTheFocusWindowPassesTheFocusUpToAnAncestorThatAcceptsIt)
{
    CVyWindow* screen = m_manager.SetActiveScreen(1);
    auto* panel = new FocusProbe("panel", &m_calls, VyLib::IntRect(0, 0, 100, 100));
    auto* plain = new CVyWindow;
    auto* edit = new FocusProbe("edit", &m_calls, VyLib::IntRect(0, 0, 50, 50));
    screen->AddChild(panel, true);
    panel->AddChild(plain, true);
    plain->AddChild(edit, true);
    m_manager.SetFocusWindow(edit);
    edit->Show(false, 0);
    EXPECT_EQ(m_manager.GetFocusWindow(), panel);
    panel->Show(false, 0);
    EXPECT_EQ(m_manager.GetFocusWindow(), nullptr);
}

TEST_F(ManagerTest, AWindowClosedByItsOwnHandlerGoesWhenTheEventHasTravelled)
{
    CVyWindow* screen = m_manager.SetActiveScreen(1);
    ReleaseProbe screenProbe{"screen", &m_calls};
    AddMouseEventHandler(screen->lButtonReleaseEvent, &screenProbe, &ReleaseProbe::OnRelease);
    auto* panel = new ClosingPanel(&m_calls, VyLib::IntRect(100, 100, 300, 300));
    screen->AddChild(panel, true);
    // Behind the panel and under the same point: the panel covers it, also
    // with the click that closes the panel.
    auto* backdrop = new CVyWindow;
    backdrop->SetRect(VyLib::IntRect(0, 0, 400, 400));
    ReleaseProbe backdropProbe{"backdrop", &m_calls};
    AddMouseEventHandler(backdrop->lButtonReleaseEvent, &backdropProbe, &ReleaseProbe::OnRelease);
    screen->AddChild(backdrop, true);

    Click(120, 120);
    // The panel left the tree at once, heard nothing more, and was deleted
    // only after the release had been through every window it reaches.
    EXPECT_EQ(m_calls, (std::vector<std::string>{"close", "screen release", "panel gone"}));
    EXPECT_EQ(screen->GetChildren(), std::vector<CVyWindow*>{backdrop});
    Click(120, 120);
    EXPECT_EQ(m_calls, (std::vector<std::string>{"close", "screen release", "panel gone", "backdrop release",
                                                 "screen release"}))
        << "with the panel gone, the backdrop takes the click";

    // A key pressed in the panel's focused field closes it the same way; the
    // focus goes back to the screen, which hears the character.
    m_calls.clear();
    panel = new ClosingPanel(&m_calls, VyLib::IntRect(100, 100, 300, 300));
    screen->AddChild(panel, true);
    m_manager.SetFocusWindow(panel->FindChild("Edit"));
    m_manager.keyPressed(OIS::KeyEvent(nullptr, OIS::KC_ESCAPE, 27));
    EXPECT_EQ(m_calls, (std::vector<std::string>{"key close", "panel gone"}));
    EXPECT_EQ(m_manager.GetFocusWindow(), screen);
    EXPECT_EQ(screen->GetChildren(), std::vector<CVyWindow*>{backdrop});
}

namespace {

// The mouse device itself is never asked anything: it only marks the events
// as the input library's.
class DeviceMouse : public OIS::Mouse {
public:
    DeviceMouse() : OIS::Mouse("test", true, 0, nullptr) {}
    void setBuffered(bool) override {}
    void capture() override {}
    OIS::Interface* queryInterface(OIS::Interface::IType) override { return nullptr; }
    void _initialize() override {}
};

class PointerTest : public GuiTest::Fixture {};

} // namespace

TEST_F(PointerTest, TheDevicesEventsTakeTheWindowLayersPointAndTheProgramsKeepTheirOwn)
{
    DeviceMouse device;
    int32_t pointerX = 482, pointerY = 512;
    bool known = true;
    m_manager.SetPointerSource([&](int32_t& x, int32_t& y) {
        if (!known) return false;
        x = pointerX;
        y = pointerY;
        return true;
    });
    // The input library's own sum of motions started six pixels off.
    OIS::MouseState state;
    state.width = 1024;
    state.height = 768;
    state.X.abs = 476;
    state.Y.abs = 506;
    m_manager.mouseMoved(OIS::MouseEvent(&device, state));
    EXPECT_EQ(m_manager.GetMousePos(), VyLib::IntPos(482, 512));
    m_manager.mousePressed(OIS::MouseEvent(&device, state), OIS::MB_Left);
    EXPECT_EQ(m_manager.GetMousePos(), VyLib::IntPos(482, 512));
    // Beyond the window the point stays on the screen's edge.
    pointerX = -40;
    pointerY = 900;
    m_manager.mouseReleased(OIS::MouseEvent(&device, state), OIS::MB_Left);
    EXPECT_EQ(m_manager.GetMousePos(), VyLib::IntPos(0, 768));
    // A source that cannot tell, and the program's own moves, keep the event's point.
    known = false;
    m_manager.mouseMoved(OIS::MouseEvent(&device, state));
    EXPECT_EQ(m_manager.GetMousePos(), VyLib::IntPos(476, 506));
    known = true;
    state.X.abs = 10;
    state.Y.abs = 20;
    m_manager.mouseMoved(OIS::MouseEvent(nullptr, state));
    EXPECT_EQ(m_manager.GetMousePos(), VyLib::IntPos(10, 20));
}
