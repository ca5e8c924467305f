// What the editor writes: each kind's elements in order, rectangles relative
// to the parent component, the root's absolute rectangle, what is left out,
// and every sample layout read, mirrored, written and read again into the
// same windows.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "gui/ButtonSubWindow.h"
#include "gui/EditBoxSubWindow.h"
#include "gui/ListBoxSubWindow.h"
#include "gui/MessageBoxSubWindow.h"
#include "gui/ScrollBarSubWindow.h"
#include "gui/editor/GuiEditorComponents.h"
#include "gui/editor/GuiEditorWindow.h"
#include "tests/gui/editor/EditorTestSupport.h"

namespace fs = std::filesystem;
using EditorTest::ChildNames;
using EditorTest::PropertyOf;
using VyLib::CGuiEditorComWindow;
using VyLib::CGuiEditorWindow;
using VyLib::IntRect;
using Names = std::vector<std::string>;

namespace {

// Builds live windows, lets the editor mirror them into components and checks the XML those
// components write. Most tests go through Write, which makes an editor over a window, takes the
// text of its root component and parses it back, so that assertions can be made on elements
// instead of raw text. The fixture keeps the editor, the text and the parsed document as members,
// because the element Write returns points into that document and lasts only until the next Write.
// Tests about files call Save instead and load the result into fresh windows to compare both
// trees.
class GuiEditorComponentsTest : public EditorTest::Fixture {
protected:
    // The list of skipped classes is static and outlives the editor, so a class one test registers
    // would otherwise be left out in the tests that follow.
    void TearDown() override { CGuiEditorWindow::ClearSkippedWindowClasses(); }

    // Mirrors the window as the editor does and parses what its root
    // component writes.
    const TiXmlElement* Write(CVyWindow& window)
    {
        m_editor = std::make_unique<CGuiEditorWindow>(&window);
        m_text = m_editor->GetRoot()->LayoutText();
        m_document.Clear();
        m_document.Parse(m_text.c_str());
        EXPECT_FALSE(m_document.Error()) << m_text;
        const TiXmlNode* declaration = m_document.FirstChild();
        // EXPECT is used because an ASSERT cannot leave a function that returns a value. The same
        // condition is therefore tested again before the declaration is read.
        EXPECT_TRUE(declaration && declaration->ToDeclaration()) << m_text;
        if (declaration && declaration->ToDeclaration()) {
            EXPECT_STREQ(declaration->ToDeclaration()->Version(), "1.0");
        }
        return m_document.RootElement();
    }

    std::unique_ptr<CGuiEditorWindow> m_editor;
    std::string m_text;
    TiXmlDocument m_document;
};

// Name and rectangle are set before the window joins its parent. The rectangle is relative to that
// parent, and the child is returned so a caller can nest into it or set more properties.
CVyWindow* AddWindow(CVyWindow& parent, CVyWindow* child, const std::string& name, const IntRect& rect)
{
    child->SetProperty("WndName", name);
    child->SetRect(rect);
    parent.AddChild(child, true);
    return child;
}

} // namespace

TEST_F(GuiEditorComponentsTest, AButtonWritesWndPosAndItsImagesAndNoVisible)
{
    CVyWindow screen;
    screen.SetRect(0, 0, 1024, 768);
    // Only a position is given, 40 and 30. The size comes from the image, so the writer can use
    // the short WndPos form and the reader will find the size again.
    auto* button = new CButtonSubWindow("OkBtn", "SampleBtn", "SampleBtnHover", "SampleBtnDown", 40, 30, false);
    screen.AddChild(button, true);
    const TiXmlElement* root = Write(screen);
    EXPECT_STREQ(m_document.FirstChild()->ToDeclaration()->Encoding(), "") << "plain ASCII declares none";
    EXPECT_STREQ(m_document.FirstChild()->ToDeclaration()->Standalone(), "");
    const TiXmlElement* written = root->FirstChildElement("Button");
    ASSERT_NE(written, nullptr) << m_text;
    // The exact list proves what is absent as well as what is there: neither WndRect nor Visible
    // may appear for a plain button.
    EXPECT_EQ(ChildNames(written), (Names{"WndName", "WndPos", "DefaultImage", "HoverImage", "DownImage"}));
    EXPECT_STREQ(PropertyOf(written, "WndName"), "OkBtn");
    EXPECT_STREQ(PropertyOf(written, "WndPos"), "40,30");
    EXPECT_STREQ(PropertyOf(written, "DefaultImage"), "SampleBtn");
    EXPECT_STREQ(PropertyOf(written, "HoverImage"), "SampleBtnHover");
    EXPECT_STREQ(PropertyOf(written, "DownImage"), "SampleBtnDown");
}

TEST_F(GuiEditorComponentsTest, AButtonOfASizeItsImageDoesNotGiveWritesItsRectangleAndItsText)
{
    CVyWindow screen;
    screen.SetRect(0, 0, 1024, 768);
    auto* label = new CButtonSubWindow;
    label->SetProperty("WndName", "Label");
    // This rectangle is 110 by 24 and no image is named, so a position alone would lose the size.
    // The writer must fall back to WndRect.
    label->SetProperty("WndRect", "30,50,140,74");
    label->SetProperty("WindowText", "Display");
    label->SetProperty("ToolTip", "What the screen shows");
    // OnCreate is called once the properties are set, as the button was made without the
    // constructor that takes them.
    label->OnCreate();
    screen.AddChild(label, true);
    const TiXmlElement* written = Write(screen)->FirstChildElement("Button");
    ASSERT_NE(written, nullptr) << m_text;
    // The three image elements are written although the label names no image. Text and tooltip
    // come last, and they appear only here because the button in the test before had neither.
    EXPECT_EQ(ChildNames(written), (Names{"WndName", "WndRect", "DefaultImage", "HoverImage", "DownImage",
                                          "WindowText", "ToolTip"}));
    EXPECT_STREQ(PropertyOf(written, "WndRect"), "30,50,140,74");
    EXPECT_STREQ(PropertyOf(written, "WindowText"), "Display");
    EXPECT_STREQ(PropertyOf(written, "ToolTip"), "What the screen shows");
}

TEST_F(GuiEditorComponentsTest, EachControlWritesItsKindsPropertiesInOrder)
{
    CVyWindow screen;
    screen.SetRect(0, 0, 1024, 768);
    AddWindow(screen, new CEditBoxSubWindow, "Edit", IntRect(10, 10, 200, 40));
    AddWindow(screen, new CListBoxSubWindow, "List", IntRect(10, 50, 200, 150));
    AddWindow(screen, new CMessageBoxSubWindow, "Box", IntRect(300, 50, 600, 250));
    AddWindow(screen, new CScrollBarSubWindow, "Bar", IntRect(900, 200, 920, 500));
    // The panel is given focus explicitly, so that the value 1 can be checked below and not just
    // the presence of the element.
    AddWindow(screen, new CVyWindow, "Panel", IntRect(100, 300, 400, 500))->SetProperty("AcceptFocus", "1");
    const TiXmlElement* root = Write(screen);
    struct Expected {
        const char* element;
        Names properties;
    };
    const Expected expected[] = {
        {"EditBox", {"WndName", "WndRect", "Visible"}},
        {"ListBox", {"WndName", "WndRect", "Visible", "AcceptFocus"}},
        {"MessageBox", {"WndName", "WndRect", "Visible", "AcceptFocus"}},
        {"ScrollBar", {"WndName", "WndRect", "Visible"}},
        {"Window", {"WndName", "WndRect", "Visible", "AcceptFocus"}},
    };
    // The five controls keep the order in which they were added. A reader of the file therefore
    // meets the children before the root's own name and rectangle.
    EXPECT_EQ(ChildNames(root), (Names{"EditBox", "ListBox", "MessageBox", "ScrollBar", "Window", "WndName",
                                       "Visible", "WndRect", "AcceptFocus"}))
        << "children first, then the root's own properties";
    const TiXmlElement* element = root->FirstChildElement();
    for (const Expected& e : expected) {
        // A missing element has to end the test here, since the next lines read through the
        // pointer.
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(element->ValueStr(), e.element);
        EXPECT_EQ(ChildNames(element), e.properties) << e.element;
        element = element->NextSiblingElement();
    }
    const TiXmlElement* bar = root->FirstChildElement("ScrollBar");
    // The screen starts at (0, 0), so the written rectangle equals the one given. The next test
    // uses an offset parent to tell relative from absolute.
    EXPECT_STREQ(PropertyOf(bar, "WndRect"), "900,200,920,500");
    EXPECT_STREQ(PropertyOf(bar, "Visible"), "1");
    EXPECT_STREQ(PropertyOf(root->FirstChildElement("Window"), "AcceptFocus"), "1");
    EXPECT_STREQ(PropertyOf(root->FirstChildElement("EditBox"), "Visible"), "1");
}

TEST_F(GuiEditorComponentsTest, TheRootKeepsItsAbsoluteRectangleAndANestedWindowItsPlaceInItsParent)
{
    CVyWindow host;
    host.SetRect(0, 0, 1024, 768);
    // The host gives the screen a parent and an offset of (100, 50), without which a relative and
    // an absolute rectangle would look alike.
    CVyWindow* screen = AddWindow(host, new CVyWindow, "Screen", IntRect(100, 50, 740, 470));
    screen->Show(false, 0);
    CVyWindow* outer = AddWindow(*screen, new CVyWindow, "Outer", IntRect(20, 30, 400, 300));
    CVyWindow* inner = AddWindow(*outer, new CVyWindow, "Inner", IntRect(5, 6, 105, 86));
    // The button has an empty rectangle and no image, so nothing is lost by writing its position
    // alone, and the check below expects WndPos.
    AddWindow(*inner, new CButtonSubWindow, "Deep", IntRect(1, 2, 1, 2));
    const TiXmlElement* root = Write(*screen);
    EXPECT_STREQ(PropertyOf(root, "WndName"), "Screen");
    // The root has no parent component to be measured from, so its absolute rectangle is written
    // unchanged.
    EXPECT_STREQ(PropertyOf(root, "WndRect"), "100,50,740,470");
    EXPECT_STREQ(PropertyOf(root, "Visible"), "0");
    EXPECT_STREQ(PropertyOf(root, "AcceptFocus"), "0");
    const TiXmlElement* writtenOuter = root->FirstChildElement("Window");
    EXPECT_STREQ(PropertyOf(writtenOuter, "WndRect"), "20,30,400,300");
    const TiXmlElement* writtenInner = writtenOuter->FirstChildElement("Window");
    ASSERT_NE(writtenInner, nullptr) << m_text;
    EXPECT_STREQ(PropertyOf(writtenInner, "WndName"), "Inner");
    // Components hold absolute places, so the writer subtracts the parent's corner. Outer lies at
    // (120, 80) and Inner at (125, 86), which gives back 5 and 6. Subtracting the root's corner
    // instead would give 25 and 36.
    EXPECT_STREQ(PropertyOf(writtenInner, "WndRect"), "5,6,105,86");
    EXPECT_STREQ(PropertyOf(writtenInner->FirstChildElement("Button"), "WndPos"), "1,2");
}

TEST_F(GuiEditorComponentsTest, AListControlIsLeftOutWithEverythingItHolds)
{
    // The class must be registered before Write, because the mirror is built when the editor is
    // made.
    CGuiEditorWindow::SkipWindowClass<EditorTest::CListControlSubWindow>();
    CVyWindow screen;
    screen.SetRect(0, 0, 1024, 768);
    CVyWindow* list = AddWindow(screen, new EditorTest::CListControlSubWindow, "Rows", IntRect(10, 10, 300, 300));
    // An ordinary window inside the skipped list. Its class alone would be mirrored, so its
    // absence shows that skipping ends the walk down that branch.
    AddWindow(*list, new CVyWindow, "RowWindow", IntRect(0, 0, 300, 20));
    AddWindow(screen, new CVyWindow, "Kept", IntRect(400, 10, 500, 100));
    const TiXmlElement* root = Write(screen);
    EXPECT_EQ(ChildNames(root), (Names{"Window", "WndName", "Visible", "WndRect", "AcceptFocus"}));
    EXPECT_STREQ(PropertyOf(root->FirstChildElement("Window"), "WndName"), "Kept");
    // The raw text is searched too, so the names cannot hide in an element that the list of child
    // names does not reach.
    EXPECT_EQ(m_text.find("Rows"), std::string::npos);
    EXPECT_EQ(m_text.find("RowWindow"), std::string::npos);
    EXPECT_EQ(m_editor->GetComponents().size(), 2u) << "the screen and the kept window";
}

TEST_F(GuiEditorComponentsTest, ControlsAreToldApartByClassAndTheirOwnPartsAreNotMirrored)
{
    CGuiEditorWindow::SkipWindowClass<EditorTest::CListControlSubWindow>();
    // A class of the game derived from a control is still that control.
    class CGameButton : public CButtonSubWindow {};
    // The derived game button must give 1 like its base, which an exact comparison of types would
    // miss, and a plain CVyWindow must still give 0 although the controls derive from it.
    const std::pair<CVyWindow*, int32_t> cases[] = {
        {new CVyWindow, 0},           {new CButtonSubWindow, 1},    {new CGameButton, 1},
        {new CEditBoxSubWindow, 2},   {new CListBoxSubWindow, 3},   {new CMessageBoxSubWindow, 5},
        {new CScrollBarSubWindow, 6}, {new EditorTest::CListControlSubWindow, CGuiEditorWindow::kSkipped},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CGuiEditorWindow::ComponentKindOf(c.first), c.second) << typeid(*c.first).name();
        // These windows never join a parent, so the test deletes them itself once the kind has
        // been checked.
        delete c.first;
    }

    CVyWindow screen;
    screen.SetRect(0, 0, 1024, 768);
    AddWindow(screen, new CScrollBarSubWindow, "Bar", IntRect(900, 200, 920, 500));
    AddWindow(screen, new CListBoxSubWindow, "List", IntRect(10, 50, 200, 150));
    auto* box = new CMessageBoxSubWindow("Sure?", 2, "", false, false, "", "");
    AddWindow(screen, box, "Box", IntRect(300, 50, 600, 250));
    const TiXmlElement* root = Write(screen);
    // A component writes its children before its own properties. If the first element is WndName,
    // no part of the control was written as a child.
    for (const char* control : {"ScrollBar", "ListBox", "MessageBox"})
        EXPECT_EQ(ChildNames(root->FirstChildElement(control)).front(), "WndName") << control << " holds no parts";
    // The screen and the three controls make four. Any mirrored part, such as a button of the
    // message box, would raise the count.
    EXPECT_EQ(m_editor->GetComponents().size(), 4u);
}

// No live window stands behind these components, so there is nothing to read the flags from and
// the strings stay empty until someone sets them.
TEST_F(GuiEditorComponentsTest, AComponentAddedFromTheMenuWritesEmptyFlagsUntilTheyAreSet)
{
    CGuiEditorComWindow root;
    root.SetOwnRect(IntRect(0, 0, 1024, 768));
    VyLib::CGuiEditorComWindow added;
    VyLib::CGuiEditorComEditBox edit;
    added.SetOwnRect(IntRect(50, 60, 370, 300));
    edit.SetOwnRect(IntRect(60, 80, 380, 320));
    root.AddChild(&added);
    // Both links are needed: the child list decides what is written, and the parent supplies the
    // corner that rectangles are measured from.
    added.SetParent(&root);
    added.AddChild(&edit);
    edit.SetParent(&added);
    TiXmlDocument document;
    document.Parse(root.LayoutText().c_str());
    const TiXmlElement* window = document.RootElement()->FirstChildElement("Window");
    EXPECT_STREQ(PropertyOf(window, "WndRect"), "50,60,370,300");
    // An empty value is not a missing element. PropertyOf returns null when the element is absent,
    // and comparing null with an empty string would fail.
    EXPECT_STREQ(PropertyOf(window, "Visible"), "");
    EXPECT_STREQ(PropertyOf(window, "AcceptFocus"), "");
    // The corner (60, 80) less the window's (50, 60) gives 10 and 20, and the far corner (380,
    // 320) gives 330 and 260.
    EXPECT_STREQ(PropertyOf(window->FirstChildElement("EditBox"), "WndRect"), "10,20,330,260");
    EXPECT_STREQ(PropertyOf(window->FirstChildElement("EditBox"), "Visible"), "");

    added.SetVisible("1");
    // LayoutText builds its text anew on each call, so the changed flag shows up, but the document
    // has to be emptied before it parses again.
    document.Clear();
    document.Parse(root.LayoutText().c_str());
    EXPECT_STREQ(PropertyOf(document.RootElement()->FirstChildElement("Window"), "Visible"), "1");
}

TEST_F(GuiEditorComponentsTest, EverySampleLayoutReadWrittenAndReadAgainGivesTheSameWindows)
{
    std::vector<fs::path> layouts;
    for (const auto& entry : fs::directory_iterator(ZOLT_SAMPLE_LAYOUT_DIR))
        if (entry.path().extension() == ".xml") layouts.push_back(entry.path());
    // A directory iterator gives files in no fixed order. Sorting makes every run visit them
    // alike.
    std::sort(layouts.begin(), layouts.end());
    // Without this an empty sample folder would skip the loop and let the test pass having checked
    // nothing.
    ASSERT_GE(layouts.size(), 2u);
    for (const fs::path& layout : layouts) {
        SCOPED_TRACE(layout.filename().string());
        CVyWindow original;
        ASSERT_TRUE(original.LoadLayout(layout.string()));
        ASSERT_FALSE(original.GetChildren().empty());
        CGuiEditorWindow editor(&original);
        // The copy goes to the test's own folder, so the sample layouts stay untouched.
        const std::string written = m_dir / ("written_" + layout.filename().string());
        std::string error;
        ASSERT_TRUE(editor.GetRoot()->Save(written, &error)) << error;
        CVyWindow reloaded;
        ASSERT_TRUE(reloaded.LoadLayout(written));
        EditorTest::ExpectSameWindows(original, reloaded, layout.filename().string());

        // Written again from the reloaded windows, the file is the same.
        CGuiEditorWindow again(&reloaded);
        // Comparing windows would miss a difference the reader ignores. Writing the reloaded tree
        // once more and matching the bytes shows that saving is stable, so an unchanged layout
        // does not drift from one save to the next.
        EXPECT_EQ(again.GetRoot()->LayoutText(), TestSupport::ReadFileBytes(written));
    }
    EXPECT_EQ(Log().find("kept as it was"), std::string::npos) << Log();
}

TEST_F(GuiEditorComponentsTest, SavingReplacesTheFileWholeAndAFailedSaveLeavesNoTrace)
{
    CVyWindow screen;
    screen.SetProperty("WndName", "Screen");
    screen.SetRect(0, 0, 1024, 768);
    CGuiEditorWindow editor(&screen);
    const std::string path = m_dir.Write("bin/Old.xml", "old bytes");
    std::string error;
    // Relative to the working folder, with the game's separators.
    ASSERT_TRUE(editor.GetRoot()->Save("..\\bin\\Old.xml", &error)) << error;
    // Comparing all bytes with LayoutText shows that nothing of the longer or shorter old content
    // survives.
    EXPECT_EQ(TestSupport::ReadFileBytes(path), editor.GetRoot()->LayoutText());
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(m_dir / "bin")) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    // Strings sort by byte value, so the capital O comes before the small l. The log is the test's
    // own and belongs in that folder.
    EXPECT_EQ(names, (Names{"Old.xml", "log"})) << "no temporary file is left";

    // The folder does not exist, so the save must return false and give a reason, and the check
    // after it shows that Save does not create folders on the way.
    EXPECT_FALSE(editor.GetRoot()->Save(m_dir / "missing/folder/New.xml", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(TestSupport::PathExistsForTest(m_dir / "missing"));
}

TEST_F(GuiEditorComponentsTest, GbkTextsAreDeclaredSoTheReaderGetsThemBackByteForByte)
{
    // "保存" ends in 0xE6, which a UTF-8 reader takes for the lead byte of a
    // three-byte character.
    const std::string save = "\xb1\xa3\xb4\xe6", start = "\xbf\xaa\xca\xbc";
    CVyWindow screen;
    screen.SetProperty("WndName", "Screen");
    screen.SetRect(0, 0, 1024, 768);
    // The same bytes serve as name and tooltip, so both ways of storing text are tried with a
    // final byte that could swallow the quote after it.
    CVyWindow* panel = AddWindow(screen, new CVyWindow, save, IntRect(10, 10, 300, 200));
    panel->SetProperty("ToolTip", save);
    auto* button = new CButtonSubWindow("Start", "SampleBtn", "SampleBtnHover", "SampleBtnDown", 20, 20, true);
    button->SetProperty("WindowText", start);
    panel->AddChild(button, true);

    const TiXmlElement* root = Write(screen);
    // The encoding is declared only when the text needs it. The plain ASCII layout in the first
    // test declares none.
    EXPECT_STREQ(m_document.FirstChild()->ToDeclaration()->Encoding(), "GBK");
    const std::string written = m_dir / "Gbk.xml";
    // Write kept the editor in a member, so this saves the same tree that was just parsed. Null is
    // accepted when the caller does not want the reason.
    ASSERT_TRUE(m_editor->GetRoot()->Save(written, nullptr));
    CVyWindow reloaded;
    ASSERT_TRUE(reloaded.LoadLayout(written)) << Log();
    EditorTest::ExpectSameWindows(screen, reloaded, "Screen");
    // The lookup uses the raw GBK bytes, so it finds the panel only if the reader returned the
    // name unchanged.
    EXPECT_EQ(reloaded.FindChild(save)->GetToolTip(), save);
    ASSERT_NE(root, nullptr);
}
