// The layout editor's key in the program: the application reads the
// setting "LayoutEditor" from the data root's settings, and F12 reaching the
// window manager opens the editor over the active screen and closes it
// again only when the setting is 1. Players' settings lack it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <ois/OISKeyboard.h>

#include <memory>
#include <string>

#include "game/flow/app/ZOLTApplication.h"
#include "gui/VyWindow.h"
#include "gui/VyWindowManager.h"
#include "gui/editor/GuiEditorComponents.h"
#include "gui/editor/GuiEditorSwitch.h"
#include "gui/editor/GuiEditorWindow.h"
#include "tests/support/TestSupport.h"

namespace {

// Runs the whole application once per settings text, each time in a data root of its own, and
// compares the editor switch's state with what the case expects. The key events go straight into
// the window manager, so neither a keyboard nor a running main loop takes part. The switch is
// reached through a global getter, which must give null again once the application's scope has
// ended.
struct KeyCase {
    const char* setting;
    bool opens;
};

const KeyCase kCases[] = {
    {"", false},
    {"[INT]LayoutEditor = 0\n", false},
    {"[INT]LayoutEditor = 2\n", false},
    {"[INT]LayoutEditor = 1\n", true},
};

// The null device stands in for an OIS keyboard, so the handlers reached from here must not use
// the event's device. Press and release are sent as a pair, so no key is left down between two
// calls.
void PressKey(CVyWindowManager& manager, OIS::KeyCode key)
{
    manager.keyPressed(OIS::KeyEvent(nullptr, key, 0));
    manager.keyReleased(OIS::KeyEvent(nullptr, key, 0));
}

} // namespace

TEST(LayoutEditorKeyTest, F12OpensAndClosesTheEditorOverTheActiveScreenOnlyWhenTheSettingIsOne)
{
    for (const KeyCase& c : kCases) {
        SCOPED_TRACE(std::string("settings: ") + c.setting);
        TestSupport::ScratchDir dir;
        dir.Write("GameData.dat", TestSupport::SampleDataRoot() + "/ZOLTData.pak\n");
        dir.Write("GameCFG.vycfg", std::string("[INT]ApplicationWidth = 1024\n[INT]ApplicationHeight = 768\n") +
                                       c.setting);
        // Creates bin and bin/log as a side effect, so it has to come before the change of working
        // directory into bin.
        dir.Write("bin/log/.keep", "");
        TestSupport::WorkingDir cwd(dir / "bin");
        {
            CZOLTApplication application;
            EXPECT_EQ(application.IsLayoutEditorKeyOn(), c.opens);
            CGuiEditorSwitch* editorSwitch = GetGuiEditorSwitch();
            ASSERT_NE(editorSwitch, nullptr) << "the application makes the switch";
            CVyWindowManager* manager = application.GetWindowManager();
            auto* screen = new CVyWindow;
            screen->SetProperty("WndName", "KeyScreen");
            ASSERT_TRUE(manager->AddScreen(70, screen));
            manager->SetScreenSize(1024, 768);
            // The screen must be active before the first F12, since the editor is expected as a
            // child of the active screen.
            manager->SetActiveScreen(70);

            PressKey(*manager, OIS::KC_F12);
            EXPECT_EQ(editorSwitch->IsOpen(), c.opens);
            // With setting 1 the key is pressed three times: open, closed, open. The other cases
            // press it once and expect the screen to stay without children.
            if (c.opens) {
                ASSERT_NE(editorSwitch->GetEditorWindow(), nullptr);
                EXPECT_EQ(editorSwitch->GetEditorWindow()->GetParent(), screen);
                EXPECT_EQ(editorSwitch->GetEditorWindow()->GetRoot()->GetName(), "KeyScreen");
                PressKey(*manager, OIS::KC_F12);
                EXPECT_FALSE(editorSwitch->IsOpen());
                EXPECT_TRUE(screen->GetChildren().empty());
                // Opened again, it is still open when the program ends.
                PressKey(*manager, OIS::KC_F12);
                EXPECT_TRUE(editorSwitch->IsOpen());
            } else {
                EXPECT_TRUE(screen->GetChildren().empty());
            }
        }
        EXPECT_EQ(GetGuiEditorSwitch(), nullptr) << "deleted with the application";
    }
}
