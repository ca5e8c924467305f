// The map editor's key in the program: with the layout editor's setting
// "LayoutEditor" = 1, F11 reaching the window manager opens the map editor
// over the active screen's current map and closes it again; the editor
// saves the connection table where the registry's "MapConnectDataFile"
// names it. Players' settings lack the setting.
#include <gtest/gtest.h>

#include <ois/OISKeyboard.h>

#include <string>

#include "game/flow/app/ZOLTApplication.h"
#include "game/map/MapManager.h"
#include "game/map/editor/MapEditorSwitch.h"
#include "game/map/editor/MapEditorWindow.h"
#include "gui/VyWindow.h"
#include "gui/VyWindowManager.h"
#include "tests/game/map/MapTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

// Checks the map editor's key with the setting off and then on, each run with a new data root and
// application. Opening depends on two conditions, the setting and a current map, so F11 is pressed
// once before a map exists and again after one is adopted. The events are handed directly to the
// window manager, and the switch comes from a global getter.
void PressKey(CVyWindowManager& manager, OIS::KeyCode key)
{
    manager.keyPressed(OIS::KeyEvent(nullptr, key, 0));
    manager.keyReleased(OIS::KeyEvent(nullptr, key, 0));
}

} // namespace

TEST(MapEditorKeyTest, F11OpensAndClosesTheMapEditorOverTheCurrentMapOnlyWhenTheSettingIsOne)
{
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on ? "setting on" : "setting off");
        TestSupport::ScratchDir dir;
        dir.Write("GameData.dat", TestSupport::SampleDataRoot() + "/ZOLTData.pak\n");
        // The parentheses are needed because ?: binds more loosely than +. When off, the file
        // holds just the two size lines.
        dir.Write("GameCFG.vycfg", std::string("[INT]ApplicationWidth = 1024\n[INT]ApplicationHeight = 768\n") +
                                       (on ? "[INT]LayoutEditor = 1\n" : ""));
        dir.Write("bin/log/.keep", "");
        TestSupport::WorkingDir cwd(dir / "bin");
        {
            CZOLTApplication application;
            CMapEditorSwitch* mapEditor = GetMapEditorSwitch();
            ASSERT_NE(mapEditor, nullptr) << "the application makes the switch";
            // The path is relative to bin, the working directory, and the settings written above
            // don't name it.
            EXPECT_EQ(mapEditor->GetConnectionTablePath(), "../Data/MapConnect.txt");
            CVyWindowManager* manager = application.GetWindowManager();
            auto* screen = new CVyWindow;
            screen->SetProperty("WndName", "GameScreen");
            ASSERT_TRUE(manager->AddScreen(70, screen));
            manager->SetScreenSize(1024, 768);
            manager->SetActiveScreen(70);

            PressKey(*manager, OIS::KC_F11);
            // Expected in both runs, so with the setting on this shows that the setting alone is
            // not enough.
            EXPECT_FALSE(mapEditor->IsOpen()) << "no map yet";
            // Declared after the application, so it is destroyed before it. It is never passed to
            // the switch, which has to find the current map by itself.
            CMapManager maps;
            // The id 3 given here is the one the editor window must report below.
            maps.AdoptMap(3, MapTest::MapFromArt(MapTest::OpenArt(20, 10)));
            PressKey(*manager, OIS::KC_F11);
            EXPECT_EQ(mapEditor->IsOpen(), on);
            if (on) {
                ASSERT_NE(mapEditor->GetEditorWindow(), nullptr);
                EXPECT_EQ(mapEditor->GetEditorWindow()->GetParent(), screen);
                EXPECT_EQ(mapEditor->GetEditorWindow()->GetMapId(), 3);
                // Closing here also means that the editor is no longer open when the map manager
                // goes at the end of the block.
                PressKey(*manager, OIS::KC_F11);
                EXPECT_FALSE(mapEditor->IsOpen());
                EXPECT_TRUE(screen->GetChildren().empty());
            } else {
                EXPECT_TRUE(screen->GetChildren().empty());
            }
        }
        // Has to stay outside the inner block, as the application is destroyed at that block's
        // end.
        EXPECT_EQ(GetMapEditorSwitch(), nullptr) << "deleted with the application";
    }
}
