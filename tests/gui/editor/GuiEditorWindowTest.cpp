// The layout editor over a live screen, driven through the window manager
// with the mouse and keyboard events OIS would send: selecting, moving,
// resizing, the context menu and its additions, the arrow keys, the
// property panel, saving to a typed path, and what the editor keeps from
// the screen underneath.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gui/ButtonSubWindow.h"
#include "gui/EditBoxSubWindow.h"
#include "gui/editor/GuiEditorComponents.h"
#include "gui/editor/GuiEditorPropertyWindow.h"
#include "gui/editor/GuiEditorSaveWindow.h"
#include "gui/editor/GuiEditorWindow.h"
#include "tests/gui/editor/EditorTestSupport.h"

using VyLib::CBaseComponent;
using VyLib::CGuiEditorWindow;
using VyLib::CLiveWindowComponent;
using VyLib::IntRect;

namespace {

// A screen of 1024 x 768 holding a panel (100, 100)-(500, 400) with a
// 160 x 40 button at (50, 50) in it, a hidden window, an edit box and a
// button of the screen's own that counts its clicks.
class GuiEditorWindowTest : public EditorTest::Fixture {
protected:
    void SetUp() override
    {
        EditorTest::Fixture::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function. Without this test the lines
        // below would go on with a screen that was not prepared.
        if (HasFatalFailure()) return;
        m_screen = m_manager.SetActiveScreen(1);
        ASSERT_NE(m_screen, nullptr);
        m_panel = new CVyWindow;
        m_panel->SetProperty("WndName", "Panel");
        m_panel->SetRect(100, 100, 500, 400);
        m_screen->AddChild(m_panel, true);
        // The size is taken from the image, 160 by 40, so only the position inside the panel is
        // passed.
        m_button = new CButtonSubWindow("Btn", "SampleBtn", "SampleBtnHover", "SampleBtnDown", 50, 50, true);
        m_panel->AddChild(m_button, true);
        // The hidden window covers a part of the screen that no other window uses, so a click
        // there can only find it or the screen.
        auto* hidden = new CVyWindow;
        hidden->SetProperty("WndName", "Hidden");
        hidden->SetRect(600, 100, 800, 300);
        hidden->Show(false, 0);
        m_screen->AddChild(hidden, true);
        m_counted = new CButtonSubWindow("Counted", "SampleBtn", "SampleBtnHover", "SampleBtnDown", 600, 600, true);
        m_screen->AddChild(m_counted, true);
        AddEventHandler(m_counted->buttonClickEvent, this, &GuiEditorWindowTest::OnCounted);
        // The panel's corner (100, 100) plus (50, 50) gives 150, and the image adds 160 and 40.
        // Many expected values below rest on this rectangle, so SetUp stops if the picture has
        // another size.
        ASSERT_EQ(m_button->GetAbsRect(), IntRect(150, 150, 310, 190));
    }

    void OnCounted(VyEventArg*) { ++m_clicks; }

    // Toggle closes an editor that is already open, so Open must be called only while none is.
    CGuiEditorWindow* Open()
    {
        m_switch.Toggle();
        return m_switch.GetEditorWindow();
    }
    // Finds a component by its own name, which the property panel can change apart from the live
    // window's. The first match wins, and an unknown name gives null.
    CBaseComponent* Component(CGuiEditorWindow& editor, const std::string& name) const
    {
        for (const auto& component : editor.GetComponents())
            if (component->GetName() == name) return component.get();
        return nullptr;
    }
    // The whole distance is covered in one mouse move, so limits that are checked per step see a
    // single large step.
    void Drag(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY)
    {
        Press(fromX, fromY);
        Move(toX, toY, 0, 1);
        Release(toX, toY);
    }
    void RightPress(int32_t x, int32_t y) { Press(x, y, OIS::MB_Right), Release(x, y, OIS::MB_Right); }
    // Opens the menu at (x, y) and presses its item.
    void Menu(int32_t x, int32_t y, int32_t item)
    {
        RightPress(x, y);
        // Items are 100 wide and 30 high and start at the pointer, so this hits the centre of the
        // item. It holds only where the menu fits: near the right or bottom edge the menu is
        // shifted and the click would miss.
        Click(x + 50, y + 30 * item + 15);
    }
    // Sends the press and the release to the manager, which passes them to the window holding the
    // focus. Tests check the focus first where that matters.
    void Key(OIS::KeyCode key, unsigned int text = 0)
    {
        m_manager.keyPressed(OIS::KeyEvent(nullptr, key, text));
        m_manager.keyReleased(OIS::KeyEvent(nullptr, key, text));
    }
    void Type(const std::string& text)
    {
        // The cast keeps a byte above 127 from becoming a negative number where char is signed.
        for (char c : text) m_manager.OnChar(static_cast<uint8_t>(c));
    }

    CVyWindow* m_screen = nullptr;
    CVyWindow* m_panel = nullptr;
    CButtonSubWindow* m_button = nullptr;
    CButtonSubWindow* m_counted = nullptr;
    int m_clicks = 0;
};

} // namespace

TEST_F(GuiEditorWindowTest, OpeningMirrorsTheScreenAndSitsInFrontOfItWithTheKeyFocus)
{
    CGuiEditorWindow* editor = Open();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetParent(), m_screen);
    EXPECT_EQ(editor->GetLayer(), 0);
    EXPECT_EQ(editor->GetAbsRect(), IntRect(0, 0, 1024, 768));
    EXPECT_EQ(m_manager.GetFocusWindow(), editor);
    EXPECT_EQ(editor->GetRoot()->GetName(), "Screen1");
    EXPECT_TRUE(editor->GetRoot()->IsShown());
    // The hidden window is mirrored as well, because it must be written when the layout is saved.
    ASSERT_EQ(editor->GetComponents().size(), 5u) << "screen, panel, button, hidden window, counted button";
    EXPECT_EQ(editor->GetComponents().back().get(), editor->GetRoot()) << "the root comes last";
    CBaseComponent* button = Component(*editor, "Btn");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetKind(), 1);
    // Components use absolute coordinates, unlike the live button, whose own rectangle starts at
    // (50, 50) in the panel.
    EXPECT_EQ(button->GetRect(), IntRect(150, 150, 310, 190));
    EXPECT_EQ(button->GetParent(), Component(*editor, "Panel"));
    EXPECT_FALSE(Component(*editor, "Hidden")->IsShown());
    EXPECT_EQ(Component(*editor, "Screen1"), editor->GetRoot());
    EXPECT_NE(Log().find("Layout editor: opened over \"Screen1\" with 5 components"), std::string::npos);
}

TEST_F(GuiEditorWindowTest, APressSelectsTheInnermostShownComponentUnderThePointerOnly)
{
    CGuiEditorWindow* editor = Open();
    // The point lies in the button, the panel and the screen at once, and the deepest of them must
    // win.
    Click(200, 170);
    EXPECT_EQ(editor->GetSelected(), Component(*editor, "Btn"));
    Click(400, 300);
    EXPECT_EQ(editor->GetSelected(), Component(*editor, "Panel"));
    EXPECT_FALSE(Component(*editor, "Btn")->IsSelected()) << "one selection at a time";
    Click(700, 200);   // only the hidden window lies here
    EXPECT_EQ(editor->GetSelected(), editor->GetRoot());
    // The log names the kind by its label as well as the component by its name.
    EXPECT_NE(Log().find("Layout editor: selected Button \"Btn\""), std::string::npos);
}

TEST_F(GuiEditorWindowTest, DraggingTheSelectedButtonMovesItsComponentAndItsLiveWindow)
{
    CGuiEditorWindow* editor = Open();
    Click(200, 170);
    // The click before only selected the button. This press lands on the component already
    // selected and away from its handles, so it starts a move.
    Press(200, 170);
    EXPECT_EQ(editor->GetState("EditState"), CGuiEditorWindow::kMoving);
    Move(230, 190, 0, 1);
    // Each step is measured from the one before: (+30, +20) and then (+20, +10) add up to (+50,
    // +30), taking the corner from (150, 150) to (200, 180).
    Move(250, 200, 0, 1);
    Release(250, 200);
    EXPECT_EQ(editor->GetState("EditState"), CGuiEditorWindow::kIdle);
    EXPECT_EQ(Component(*editor, "Btn")->GetRect(), IntRect(200, 180, 360, 220));
    EXPECT_EQ(m_button->GetRect(), IntRect(100, 80, 260, 120)) << "placed relative to the panel";
    EXPECT_EQ(m_button->GetAbsRect(), IntRect(200, 180, 360, 220));
    // The parent must not follow its child, or the button's relative place would be wrong too.
    EXPECT_EQ(m_panel->GetRect(), IntRect(100, 100, 500, 400));
    EXPECT_NE(Log().find("Layout editor: Button \"Btn\" placed at 200,180,360,220"), std::string::npos);
    // No click reached the screen's own button while the editor was dragging.
    EXPECT_EQ(m_clicks, 0);
}

TEST_F(GuiEditorWindowTest, AComponentPastItsParentsEdgeGoesNoFurtherButComesBack)
{
    CGuiEditorWindow* editor = Open();
    Click(200, 170);
    Press(200, 170);
    // One fast step may carry it beyond the panel's left edge (100)...
    Move(120, 170, 0, 1);
    // The step is 80 to the left, so 150 becomes 70. The limit is tested before the step is taken,
    // which lets one step overshoot.
    EXPECT_EQ(Component(*editor, "Btn")->GetRect().left, 70);
    // ...but no further left, while moving right and down still works.
    Move(100, 175, 0, 1);
    // The left edge is already past the panel's, so the 20 pixels left are dropped. The 5 pixels
    // down still count, so the axes are judged apart.
    EXPECT_EQ(Component(*editor, "Btn")->GetRect(), IntRect(70, 155, 230, 195));
    Move(110, 175, 0, 1);
    Release(110, 175);
    EXPECT_EQ(Component(*editor, "Btn")->GetRect(), IntRect(80, 155, 240, 195));
    // Relative to the panel at (100, 100) the left edge 80 becomes -20. A negative place is passed
    // on to the live window as it is.
    EXPECT_EQ(m_button->GetRect(), IntRect(-20, 55, 140, 95));
}

TEST_F(GuiEditorWindowTest, WithTheRootSelectedAPressAnywhereMovesTheRootUntilTheSelectionIsCancelled)
{
    CGuiEditorWindow* editor = Open();
    // Nothing else lies at this point, so the click falls through to the root.
    Click(900, 700);
    ASSERT_EQ(editor->GetSelected(), editor->GetRoot());
    Drag(200, 170, 210, 175);
    EXPECT_EQ(editor->GetSelected(), editor->GetRoot()) << "the press over the button moved the root";
    EXPECT_EQ(editor->GetRoot()->GetRect(), IntRect(10, 5, 1034, 773));
    // The button's component moves along with the root by the same (+10, +5).
    EXPECT_EQ(Component(*editor, "Btn")->GetRect(), IntRect(160, 155, 320, 195));
    EXPECT_EQ(m_screen->GetRect(), IntRect(0, 0, 1024, 768)) << "the screen itself has no parent to be placed in";

    // While the root is selected any press inside it starts a move, so the menu is the way to get
    // back to selecting what lies in it.
    Menu(400, 300, CGuiEditorWindow::kCancelSelection);
    EXPECT_EQ(editor->GetSelected(), nullptr);
    // The button's component now starts at (160, 155), and this point lies inside it.
    Click(205, 175);
    EXPECT_EQ(editor->GetSelected(), Component(*editor, "Btn"));
}

TEST_F(GuiEditorWindowTest, TheMenuOpensOnlyOverASelectionAndClosesOnTheNextPress)
{
    CGuiEditorWindow* editor = Open();
    RightPress(400, 300);
    EXPECT_FALSE(editor->IsMenuOpen()) << "nothing selected";
    Click(400, 300);
    RightPress(400, 300);
    ASSERT_TRUE(editor->IsMenuOpen());
    // This is a reference to the editor's own items, so the rectangles read further down are the
    // current ones after the menu has been opened again.
    const auto& items = editor->GetMenuItems();
    ASSERT_EQ(items.size(), 10u);
    for (size_t i = 0; i < items.size(); ++i) {
        // Each item lies 30 pixels below the one before, so the tenth runs from 570 to 600.
        EXPECT_EQ(items[i].currentRect, IntRect(400, 300 + 30 * static_cast<int32_t>(i), 500, 330 + 30 * static_cast<int32_t>(i)));
        EXPECT_EQ(items[i].text, CGuiEditorWindow::kMenuTexts[i]);
    }
    EXPECT_EQ(items[7].text, "Save xml");
    RightPress(400, 300);
    EXPECT_FALSE(editor->IsMenuOpen()) << "a second right press closes it";
    RightPress(400, 300);
    Click(50, 50);   // outside the menu: closes it and selects anew
    EXPECT_FALSE(editor->IsMenuOpen());
    EXPECT_EQ(editor->GetSelected(), editor->GetRoot());
    // Near the bottom right the menu stays on the editor.
    RightPress(1000, 700);
    // Ten items need 100 by 300 pixels. From (1000, 700) they would run past 1024 and 768, so the
    // menu moves to 1024 - 100 = 924 and 768 - 300 = 468.
    EXPECT_EQ(items.front().currentRect, IntRect(924, 468, 1024, 498));
}

TEST_F(GuiEditorWindowTest, TheMenuAddsEachKindAsANewChildOfTheSelectionWithoutALiveWindow)
{
    struct Case {
        int32_t item;
        int32_t kind;
    };
    const Case cases[] = {{CGuiEditorWindow::kAddEditBox, 2},   {CGuiEditorWindow::kAddListBox, 3},
                          {CGuiEditorWindow::kAddMsgBox, 5},    {CGuiEditorWindow::kAddScrollBar, 6},
                          {CGuiEditorWindow::kNewWindow, 0},    {CGuiEditorWindow::kAddButton, 1}};
    CGuiEditorWindow* editor = Open();
    // This pointer stays good while the list of components grows, because the list holds pointers
    // to the components and not the components themselves.
    CBaseComponent* panel = Component(*editor, "Panel");
    for (const Case& c : cases) {
        // Adding does not keep the test on the panel by itself, so each pass clicks it again.
        // Additions start at x 470, so none of them covers this point.
        Click(400, 300);
        ASSERT_EQ(editor->GetSelected(), panel);
        const size_t before = editor->GetComponents().size();
        Menu(420, 280, c.item);
        ASSERT_EQ(editor->GetComponents().size(), before + 1) << "item " << c.item;
        // The root came last when the editor opened, but additions are appended after it. Code
        // must not assume that the last component is the root.
        const CBaseComponent* added = editor->GetComponents().back().get();
        EXPECT_EQ(added->GetKind(), c.kind);
        EXPECT_EQ(added->GetParent(), panel);
        EXPECT_EQ(panel->GetChildren().back(), added);
        EXPECT_TRUE(added->IsShown());
        const int32_t y = 280 + 30 * c.item + 15;
        // The new component has its top-left corner where the item was pressed, at x 420 + 50 =
        // 470, and is always 320 by 240. The menu starts at y 280 so that all ten items fit
        // without a shift.
        EXPECT_EQ(added->GetRect(), IntRect(470, y, 790, y + 240));
        // An added component exists only in the editor. It is written to the file, but no window
        // appears on the screen for it.
        EXPECT_EQ(dynamic_cast<const CLiveWindowComponent*>(added)->GetLiveWindow(), nullptr);
    }
    Click(400, 300);
    const size_t before = editor->GetComponents().size();
    Menu(420, 280, CGuiEditorWindow::kAddListCtrl);
    EXPECT_EQ(editor->GetComponents().size(), before) << "there is no list control to add";
}

TEST_F(GuiEditorWindowTest, AnAddedWindowIsSelectedInsideItsParentAndMovesNoLiveWindow)
{
    CGuiEditorWindow* editor = Open();
    Click(400, 300);
    Menu(150, 110, CGuiEditorWindow::kNewWindow);
    const CBaseComponent* added = editor->GetComponents().back().get();
    // The item was pressed at (200, 365), and adding 320 and 240 gives (520, 605). The panel ends
    // at (500, 400), so the addition sticks out on two sides from the start.
    ASSERT_EQ(added->GetRect(), IntRect(200, 365, 520, 605));
    // With the panel selected a press inside it moves the panel; once the
    // selection is cancelled the press finds the new window below it.
    Menu(300, 380, CGuiEditorWindow::kCancelSelection);
    Click(300, 380);
    ASSERT_EQ(editor->GetSelected(), added);
    // It already reaches past the panel's right and bottom edges: it moves
    // only back toward the panel.
    Drag(300, 380, 310, 390);
    EXPECT_EQ(added->GetRect(), IntRect(200, 365, 520, 605));
    Drag(300, 380, 290, 370);
    // A step left and up is allowed although the component is still past both edges, because it
    // does not take it any further out.
    EXPECT_EQ(added->GetRect(), IntRect(190, 355, 510, 595));
    EXPECT_EQ(m_panel->GetRect(), IntRect(100, 100, 500, 400));
    // Moving a component without a live window must leave the button next to it alone.
    EXPECT_EQ(m_button->GetAbsRect(), IntRect(150, 150, 310, 190));
    // Beyond the panel's edge it is not found.
    Click(505, 590);
    // The point lies within the component's own (190, 355)-(510, 595) but outside the panel. The
    // search enters a component only through its parent, so it ends at the root.
    EXPECT_EQ(editor->GetSelected(), editor->GetRoot());
}

TEST_F(GuiEditorWindowTest, ArrowKeysMoveTheSelectionWithItsChildrenAndTheirLiveWindows)
{
    CGuiEditorWindow* editor = Open();
    Click(400, 300);
    // Keys go to the window with the focus, so the rest of the test would do nothing if the click
    // had not left it with the editor.
    ASSERT_EQ(m_manager.GetFocusWindow(), editor);
    Key(OIS::KC_RIGHT);
    Key(OIS::KC_RIGHT);
    Key(OIS::KC_DOWN);
    Key(OIS::KC_UP);
    Key(OIS::KC_DOWN);
    Key(OIS::KC_LEFT);
    // Two steps right and one left, two down and one up, each of one pixel, leave (+1, +1).
    EXPECT_EQ(Component(*editor, "Panel")->GetRect(), IntRect(101, 101, 501, 401));
    EXPECT_EQ(Component(*editor, "Btn")->GetRect(), IntRect(151, 151, 311, 191));
    EXPECT_EQ(m_panel->GetRect(), IntRect(101, 101, 501, 401));
    // The live button keeps its place in the panel. Its absolute rectangle follows because the
    // panel moved, and moving it again for its own component would count the step twice.
    EXPECT_EQ(m_button->GetAbsRect(), IntRect(151, 151, 311, 191));
}

TEST_F(GuiEditorWindowTest, EveryHandleResizesFromItsOwnEdgesAndTheChildrenStayPut)
{
    struct Case {
        int32_t handle;
        int32_t x, y;
        IntRect expected;
    };
    // The button (150, 150)-(310, 190) dragged by (+10, +6) from each handle.
    const Case cases[] = {
        {0, 155, 155, {160, 156, 310, 190}}, {1, 155, 170, {160, 150, 310, 190}}, {2, 155, 185, {160, 150, 310, 196}},
        {3, 230, 185, {150, 150, 310, 196}}, {4, 305, 185, {150, 150, 320, 196}}, {5, 305, 170, {150, 150, 320, 190}},
        {6, 305, 155, {150, 156, 320, 190}}, {7, 230, 155, {150, 156, 310, 190}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("handle " + std::to_string(c.handle));
        // The pass before left a resized button on the screen. It is put back before Open, because
        // the editor copies the rectangles when it is made.
        m_button->SetRect(50, 50, 210, 90);
        CGuiEditorWindow* editor = Open();
        Click(200, 170);
        // Each press is at the centre of a handle's drawn box, for example (155, 155) for the box
        // (150, 150)-(160, 160).
        Press(c.x, c.y);
        EXPECT_EQ(editor->GetState("EditState"), CGuiEditorWindow::kResizing);
        EXPECT_EQ(editor->GetState("EditState_ScalePoint"), c.handle);
        Move(c.x + 10, c.y + 6, 0, 1);
        Release(c.x + 10, c.y + 6);
        // A corner changes two edges and a middle handle only one. Handle 1 on the left ignores
        // the +6 down, so only the left edge goes from 150 to 160.
        EXPECT_EQ(Component(*editor, "Btn")->GetRect(), c.expected);
        EXPECT_EQ(m_button->GetAbsRect(), c.expected);
        m_switch.Toggle();
    }

    // The panel's top-left corner dragged: its button stays where it is.
    m_button->SetRect(50, 50, 210, 90);
    CGuiEditorWindow* editor = Open();
    Click(400, 300);
    Drag(105, 105, 125, 115);
    // The corner moved by (+20, +10), while the right and bottom edges stayed.
    EXPECT_EQ(m_panel->GetRect(), IntRect(120, 110, 500, 400));
    EXPECT_EQ(Component(*editor, "Btn")->GetRect(), IntRect(150, 150, 310, 190));
    // The panel's corner is now (120, 110), so the live button must be placed anew at (30, 40)
    // inside it. Otherwise it would have shifted along with the corner.
    EXPECT_EQ(m_button->GetAbsRect(), IntRect(150, 150, 310, 190));
    // An edge dragged past the opposite one stops there.
    Drag(495, 255, 20, 255);
    // The right edge would go to 500 - 475 = 25, which is left of the left edge at 120. It stops
    // at 120, so the width becomes 0 and the rectangle does not turn inside out.
    EXPECT_EQ(m_panel->GetRect(), IntRect(120, 110, 120, 400));
}

TEST_F(GuiEditorWindowTest, TheEditorTakesEveryMouseEventOfTheScreen)
{
    // The button is first clicked without the editor, which shows that the point and the handler
    // work and that a later silence comes from the editor.
    Click(680, 620);
    ASSERT_EQ(m_clicks, 1);
    Open();
    Click(680, 620);
    EXPECT_EQ(m_clicks, 1) << "the screen's button heard nothing";
    m_switch.Toggle();
    // Once the editor is closed the same click must reach the button again.
    Click(680, 620);
    EXPECT_EQ(m_clicks, 2);
}

TEST_F(GuiEditorWindowTest, PropertiesOpenCentredWithTheButtonsRowsAndOkChangesOnlyTheComponent)
{
    CGuiEditorWindow* editor = Open();
    Click(200, 170);
    Menu(200, 170, CGuiEditorWindow::kProperties);
    VyLib::CGuiEditorPropertyWindow* panel = editor->GetPropertyWindow();
    ASSERT_TRUE(panel->IsVisible());
    // The panel is 346 by 442 and centred on the editor's 1024 by 768, so it extends 173 and 221
    // pixels to either side of (512, 384).
    EXPECT_EQ(panel->GetAbsRect(), IntRect(512 - 173, 384 - 221, 512 + 173, 384 + 221));
    EXPECT_EQ(panel->GetRow(0)->GetText(), "Btn");
    // The rows for the flags stay empty, since a button does not use them.
    EXPECT_EQ(panel->GetRow(1)->GetText(), "");
    EXPECT_EQ(panel->GetRow(2)->GetText(), "SampleBtn");
    EXPECT_EQ(panel->GetRow(3)->GetText(), "SampleBtnHover");
    EXPECT_EQ(panel->GetRow(4)->GetText(), "SampleBtnDown");
    EXPECT_EQ(panel->GetRow(5)->GetText(), "");

    // While the panel shows, a press elsewhere changes nothing.
    Click(900, 700);
    EXPECT_EQ(editor->GetSelected(), Component(*editor, "Btn"));
    // Typing goes to the row that was pressed.
    const IntRect nameRow = panel->GetRow(0)->GetAbsRect();
    // The press is close to the right end of the row, behind the text, so the typed character is
    // added at the end and gives "Btn2".
    Click(nameRow.right - 4, (nameRow.top + nameRow.bottom) / 2);
    ASSERT_EQ(m_manager.GetFocusWindow(), panel->GetRow(0));
    Type("2");
    // This row is filled directly, as typing is already covered by the name.
    panel->GetRow(2)->SetText("OtherBtn");
    const IntRect ok = panel->GetOKButton()->GetAbsRect();
    Click((ok.left + ok.right) / 2, (ok.top + ok.bottom) / 2);
    EXPECT_FALSE(panel->IsVisible());
    auto* component = dynamic_cast<VyLib::CGuiEditorComBtn*>(editor->GetSelected());
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->GetName(), "Btn2");
    EXPECT_EQ(component->GetDefaultImage(), "OtherBtn");
    // Properties are for the file that will be written. Rectangles are passed on to the live
    // window during a move, but names and images are not.
    EXPECT_EQ(m_button->GetName(), "Btn") << "the live window keeps its name";
    EXPECT_EQ(m_button->GetDefaultImageName(), "SampleBtn");
    EXPECT_EQ(m_manager.GetFocusWindow(), editor) << "the hidden rows give the keys back";
}

TEST_F(GuiEditorWindowTest, SaveXmlAsksForAPathOnlyForAWindowAndWritesTheMovedLayout)
{
    CGuiEditorWindow* editor = Open();
    // A drag that goes nowhere acts as a click, so it only selects, and the next one moves the
    // button by (+60, +20).
    Drag(200, 170, 200, 170);   // select the button
    Drag(200, 170, 260, 190);
    Menu(260, 190, CGuiEditorWindow::kSaveXml);
    VyLib::CGuiEditorSaveWindow* save = editor->GetSaveWindow();
    EXPECT_FALSE(save->IsVisible()) << "a button is not saved";

    Click(50, 50);
    ASSERT_EQ(editor->GetSelected(), editor->GetRoot());
    Menu(50, 50, CGuiEditorWindow::kSaveXml);
    ASSERT_TRUE(save->IsVisible());
    // The proposal is made from the root's name, one folder above the working folder.
    EXPECT_EQ(save->GetPathBox()->GetText(), "../Screen1.xml");
    EXPECT_EQ(m_manager.GetFocusWindow(), save->GetPathBox());
    // The window is 420 by 132 and centred, so it starts at 512 - 210 = 302 and 384 - 66 = 318.
    EXPECT_EQ(save->GetAbsRect(), IntRect(302, 318, 722, 450));

    // Erase the proposal, type a path, confirm with Enter.
    for (int i = 0; i < 30; ++i) m_manager.OnChar(8);
    Type("..\\Moved.xml");
    Key(OIS::KC_RETURN);
    EXPECT_FALSE(save->IsVisible()) << save->GetMessage();
    EXPECT_NE(Log().find("Layout editor: saved \"Screen1\" to ..\\Moved.xml"), std::string::npos) << Log();

    CVyWindow reloaded;
    ASSERT_TRUE(reloaded.LoadLayout(m_dir / "Moved.xml"));
    const CVyWindow* button = reloaded.FindChild("Btn");
    ASSERT_NE(button, nullptr);
    // The button started at (150, 150) and was dragged by (+60, +20). The file holds its place
    // relative to the panel, and loading adds the panel's corner again.
    EXPECT_EQ(button->GetAbsRect(), IntRect(210, 170, 370, 210)) << "the move is in the file";
    ASSERT_NE(reloaded.FindChild("Hidden"), nullptr);
    EXPECT_FALSE(reloaded.FindChild("Hidden")->IsVisible());
    // The editor's window is a child of the very screen it edits, so it has to leave itself out of
    // the mirror.
    EXPECT_EQ(reloaded.FindChild("GuiEditorWindow"), nullptr) << "the editor is not part of the screen";
}

TEST_F(GuiEditorWindowTest, AFailedSaveKeepsThePanelOpenWithTheReason)
{
    CGuiEditorWindow* editor = Open();
    Click(50, 50);
    Menu(50, 50, CGuiEditorWindow::kSaveXml);
    VyLib::CGuiEditorSaveWindow* save = editor->GetSaveWindow();
    save->GetPathBox()->SetText("../no/such/folder/x.xml");
    const IntRect ok = save->GetOKButton()->GetAbsRect();
    Click((ok.left + ok.right) / 2, (ok.top + ok.bottom) / 2);
    EXPECT_TRUE(save->IsVisible());
    // Searching backwards from position 0 can match only at the start, so this tests for the
    // prefix and leaves the reason after it open.
    EXPECT_EQ(save->GetMessage().rfind("Not written: ", 0), 0u) << save->GetMessage();
    EXPECT_NE(Log().find("Layout editor: ../no/such/folder/x.xml could not be written"), std::string::npos);

    // The panel is still open after the failure, so the user can correct the path and press OK
    // again without going through the menu.
    save->GetPathBox()->SetText("");
    Click((ok.left + ok.right) / 2, (ok.top + ok.bottom) / 2);
    EXPECT_TRUE(save->IsVisible()) << "an empty path writes nothing";
    const IntRect cancel = save->GetCancelButton()->GetAbsRect();
    Click((cancel.left + cancel.right) / 2, (cancel.top + cancel.bottom) / 2);
    EXPECT_FALSE(save->IsVisible());
    // Hiding the panel must hand the focus back, or the arrow keys would go on to a box nobody
    // sees.
    EXPECT_EQ(m_manager.GetFocusWindow(), editor);

    // Escape in the path closes the panel too, and the keys are the
    // editor's again.
    Menu(50, 50, CGuiEditorWindow::kSaveXml);
    ASSERT_TRUE(save->IsVisible());
    ASSERT_EQ(m_manager.GetFocusWindow(), save->GetPathBox());
    Key(OIS::KC_ESCAPE);
    EXPECT_FALSE(save->IsVisible());
    EXPECT_EQ(m_manager.GetFocusWindow(), editor);
    Key(OIS::KC_RIGHT);
    // The key moved the root by one pixel, which shows that the editor really receives keys and
    // does not just hold the focus.
    EXPECT_EQ(editor->GetRoot()->GetRect(), IntRect(1, 0, 1025, 768));
}

TEST_F(GuiEditorWindowTest, TheSwitchForgetsAnEditorWhoseScreenIsDeleted)
{
    CGuiEditorWindow* editor = Open();
    ASSERT_NE(editor, nullptr);
    // Another screen is made active first, and then the screen under the editor is queued for
    // deletion. The deletion itself happens in Update.
    m_manager.SetActiveScreen(2);
    ASSERT_TRUE(m_manager.QueueScreenDestroy(1));
    m_manager.Update(2000);
    // The editor's window went with the screen that held it, so the switch must drop its pointer.
    // The local one is stale as well and is set again before its next use.
    EXPECT_FALSE(m_switch.IsOpen());
    // The next toggle opens over the screen that is active now.
    editor = Open();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetRoot()->GetName(), "Screen2");
    m_switch.Toggle();
    EXPECT_FALSE(m_switch.IsOpen());
    // Closing takes the editor's window out of the screen, and this screen had no other child.
    EXPECT_TRUE(m_manager.GetActiveScreen()->GetChildren().empty());
    EXPECT_NE(Log().find("Layout editor: closed"), std::string::npos);
}

TEST_F(GuiEditorWindowTest, AScreenStretchedOverTheViewPortIsEditedInItsLayoutsPixels)
{
    // The view port is set before the screen is added. From 1024 by 768 to 1280 by 960 the factor
    // is 1.25 both ways.
    m_manager.SetScreenSize(1280, 960);
    auto* stretched = new CVyWindow;
    stretched->SetProperty("WndName", "Stretched");
    stretched->SetProperty("WindowScaleToViewPort", "1");
    stretched->SetRect(0, 0, 1024, 768);
    auto* corner = new CVyWindow;
    corner->SetProperty("WndName", "Corner");
    corner->SetRect(900, 650, 1000, 750);
    stretched->AddChild(corner, true);
    ASSERT_TRUE(m_manager.AddScreen(60, stretched));
    m_manager.SetActiveScreen(60);
    ASSERT_FLOAT_EQ(stretched->GetScaleX(), 1.25f);
    CGuiEditorWindow* editor = Open();
    EXPECT_EQ(editor->GetAbsRect(), IntRect(0, 0, 1024, 768));
    // The editor sits inside the stretched screen and inherits its stretch through the parent. A
    // factor of its own would scale the picture twice.
    EXPECT_FLOAT_EQ(editor->GetScaleX(), 1.0f);
    // (950, 700) in the layout is (1187, 875) on the view port.
    Click(1187, 875);
    // The pointer is divided by 1.25 before the search, which gives about (950, 700), the middle
    // of the corner window. Undivided, the point would lie outside the 1024 by 768 editor.
    EXPECT_EQ(editor->GetSelected(), Component(*editor, "Corner"));
}

TEST_F(GuiEditorWindowTest, TheEditorDrawsItsWashTheSelectionAndTheMenuOnTopOfTheScreen)
{
    CGuiEditorWindow* editor = Open();
    Click(200, 170);
    RightPress(600, 400);
    ASSERT_TRUE(editor->IsMenuOpen());
    // Draws recorded before this point are dropped, so the counts below come from one Render.
    m_display.draws.clear();
    m_manager.Render();
    const ImageRecord* wash = m_graphics.FindImage("PublicBoard4");
    const ImageRecord* corner = m_graphics.FindImage("bulerect0");
    const ImageRecord* item = m_graphics.FindImage("greenrecta0");
    ASSERT_TRUE(wash && corner && item);
    // Pictures may share a surface, so the source rectangle is compared too. The colour then tells
    // opaque frames from faint ones made of the same picture.
    auto drawsOf = [this](const ImageRecord* image, uint32_t colour) {
        std::vector<std::pair<int32_t, int32_t>> at;
        for (const auto& draw : m_display.draws)
            if (draw.surface == image->surface.get() && draw.source == image->source && draw.colour == colour)
                at.emplace_back(draw.x, draw.y);
        return at;
    };
    EXPECT_EQ(drawsOf(wash, CGuiEditorWindow::kWashColour).size(), 1u);
    const auto selected = drawsOf(corner, 0xffffffff);
    ASSERT_EQ(selected.size(), 9u) << "the button's frame and its eight handles";
    EXPECT_EQ(selected.front(), std::make_pair(150, 150));
    // Five components exist. The selected button draws opaque and the hidden window draws nothing,
    // which leaves three.
    EXPECT_EQ(drawsOf(corner, 0x55ffffff).size(), 3u) << "the screen, the panel and the counted button";
    const auto items = drawsOf(item, 0xffffffff);
    ASSERT_EQ(items.size(), 10u);
    EXPECT_EQ(items.front(), std::make_pair(600, 400));
    // The tenth item lies 9 * 30 = 270 below the first, so 400 becomes 670. The menu ends at 700
    // and needed no shift.
    EXPECT_EQ(items.back(), std::make_pair(600, 670));
    // Draws after the screen's own button: the editor is on top.
    size_t counted = 0, firstEditor = m_display.draws.size();
    // Both buttons of the screen use this picture, so the loop ends with the last draw of either
    // one. It must come before the first draw of the wash.
    const ImageRecord* sample = m_graphics.FindImage("SampleBtn");
    for (size_t i = 0; i < m_display.draws.size(); ++i) {
        if (m_display.draws[i].surface == sample->surface.get() && m_display.draws[i].source == sample->source)
            counted = i;
        if (m_display.draws[i].surface == wash->surface.get() && m_display.draws[i].source == wash->source)
            firstEditor = std::min(firstEditor, i);
    }
    EXPECT_LT(counted, firstEditor);
}

TEST_F(GuiEditorWindowTest, AWindowTheScreenClosesWhileTheEditorIsOpenIsNeverTouchedAgain)
{
    CGuiEditorWindow* editor = Open();
    Click(200, 170);
    ASSERT_EQ(editor->GetSelected(), Component(*editor, "Btn"));
    // The button is taken out behind the editor's back while its component is selected, as a
    // screen might do when it closes a window of its own.
    m_panel->RemoveChild(m_button);
    m_button = nullptr;
    Drag(200, 170, 230, 180);
    Key(OIS::KC_DOWN);
    // The drag adds (+30, +10) and the key one pixel more, so the top is 150 + 10 + 1 = 161. The
    // component holds its own rectangle and needs no live window to move.
    EXPECT_EQ(Component(*editor, "Btn")->GetRect(), IntRect(180, 161, 340, 201)) << "the component still moves";
    // The component must find out whether its window is still in the tree before it passes a
    // rectangle on. The panel was not removed, so its component still answers true.
    EXPECT_FALSE(dynamic_cast<CLiveWindowComponent*>(Component(*editor, "Btn"))->LiveWindowInTree());
    EXPECT_TRUE(dynamic_cast<CLiveWindowComponent*>(Component(*editor, "Panel"))->LiveWindowInTree());
}
