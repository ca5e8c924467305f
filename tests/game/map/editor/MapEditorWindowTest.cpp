// The map editor over a map: opening it, painting and filling the walk grid
// with the mouse, undo, saving the grid through the input dialog and
// reloading it into the game (whose routes then go round the new wall), the
// menu, a map change under it, and the spawn and connection lists.
#include "game/map/editor/MapEditorWindow.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/files/ConfigFile.h"
#include "engine/files/TextTableReader.h"
#include "game/data/GameDataManager.h"
#include "game/map/MapConnectionTable.h"
#include "game/map/MapManager.h"
#include "game/map/ZOLTWalkHelpMap.h"
#include "game/map/editor/InputTextBoxSubWindow.h"
#include "game/map/editor/MapAutoDataListWindow.h"
#include "game/map/editor/MapCnnListWindow.h"
#include "game/map/editor/MapEditorSwitch.h"
#include "game/map/editor/WGMEditCustomWindow.h"
#include "game/map/editor/WalkRegionEdit.h"
#include "gui/ButtonSubWindow.h"
#include "gui/EditBoxSubWindow.h"
#include "gui/ListBoxSubWindow.h"
#include "tests/game/map/FakeMapHost.h"
#include "tests/game/map/MapTestSupport.h"
#include "tests/game/map/editor/MapEditorTestSupport.h"

namespace fs = std::filesystem;

namespace {

// The id under which SetUp files both the map list row and the map. The tests' table rows and
// expected log lines spell it out as a plain 4, so a new value here has to be carried into those
// strings as well.
constexpr int32_t kMapId = 4;

// A pointer position at the centre of a cell: the map's view starts at its
// top-left corner, so screen pixels are map pixels.
VyLib::IntPos At(int32_t cx, int32_t cy) { return VyLib::IntPos(cx * 10 + 5, cy * 10 + 5); }

// Reports no objects near any role, so the routes in these tests depend on the grid alone. The
// object's address matters too: after a reload the new walk help must still point at this same
// query.
class StandingObjects : public CWalkObjectQuery {
public:
    bool FindObjectsNear(const CWalkRole&, const VyLib::IntPos&, int, std::vector<const CWalkRole*>&) override
    {
        return false;
    }
};

// Puts one open map under a closed editor. Members are destroyed in reverse order, so the switch
// goes first, while the objects, the map manager and the host it was used with are still alive.
class MapEditorTestBase : public MapEditorTest::Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        MapListRow row;
        row.type = 3;
        // The grid's default file name comes from this: "testmap" becomes "testmap.wgm". A map
        // without a list row gets an empty path instead, as the map change test shows with map 7.
        row.mapName = "testmap";
        m_host.mapList[kMapId] = row;
        // 40 by 30 cells of 10 pixels make a map of 400 by 300 pixels, so each cell that At() is
        // asked for lies on the 1024 by 768 screen without scrolling.
        m_maps.AdoptMap(kMapId, MapTest::MapFromArt(MapTest::OpenArt(40, 30)));
        // Has to follow AdoptMap, because the walk help fetched here is the one that goes with the
        // current map.
        m_maps.GetCurrentWalkHelp()->SetObjectQuery(&m_objects);
        m_switch.SetConnectionTablePath("../Data/MapConnect.txt");
        fs::create_directories(m_dir / "Data");
    }
    // Toggles, so a second call in the same test would close the editor again. The result is null
    // when the switch found nothing to edit.
    CMapEditorWindow* Open()
    {
        m_switch.Toggle();
        return m_switch.GetEditorWindow();
    }
    // Press at one cell, drag through the others, release at the last.
    void Stroke(const std::vector<VyLib::IntPos>& cells)
    {
        // The pointer is brought to the first cell before the press. The loop then starts on that
        // same cell again, so a stroke of one cell still sends a move with the button held, and
        // the cell must not be counted twice for it. The moves pass 1 as their last argument while
        // the button is down.
        const VyLib::IntPos first = At(cells.front().x, cells.front().y);
        Move(first.x, first.y);
        Press(first.x, first.y);
        for (const VyLib::IntPos& c : cells) Move(At(c.x, c.y).x, At(c.x, c.y).y, 0, 1);
        const VyLib::IntPos last = At(cells.back().x, cells.back().y);
        Release(last.x, last.y);
    }
    std::string MapArtRow(const CWalkGrid& grid, int32_t y) const
    {
        std::string row;
        for (int32_t x = 0; x < grid.GetWidth(); ++x) row += grid.IsWalkable(x, y) ? '.' : '#';
        return row;
    }

    MapTest::FakeMapHost m_host;
    CMapManager m_maps;
    StandingObjects m_objects;
    CMapEditorSwitch m_switch;
};

using MapEditorWindowTest = MapEditorTestBase;

} // namespace

// The first toggle must hang the editor on the active screen, give it the focus and take its tool
// from the visible brush panel; the second must leave the screen without children.
TEST_F(MapEditorWindowTest, ItOpensOverTheActiveScreenWithACopyOfTheMapsGrid)
{
    CMapEditorWindow* editor = Open();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetParent(), m_screen);
    EXPECT_EQ(editor->GetMapId(), kMapId);
    EXPECT_EQ(editor->GetGridPath(), "testmap.wgm");
    ASSERT_NE(editor->GetGrid(), nullptr);
    // Different pointers mean the editor paints on a grid of its own, which is why strokes cannot
    // disturb the game's routes before a reload.
    EXPECT_NE(editor->GetGrid(), m_maps.GetCurrentMap()->GetWalkGrid());
    EXPECT_EQ(editor->GetGrid()->GetWidth(), 40);
    EXPECT_EQ(m_manager.GetFocusWindow(), editor);
    EXPECT_TRUE(editor->GetBrushPanel()->IsVisible());
    EXPECT_EQ(editor->GetTool(), editor->GetBrushPanel()->GetEditTool());
    EXPECT_NE(Log().find("Map editor: opened over \"EditScreen\" on map 4"), std::string::npos);
    m_switch.Toggle();
    EXPECT_FALSE(m_switch.IsOpen());
    EXPECT_TRUE(m_screen->GetChildren().empty());
}

TEST_F(MapEditorWindowTest, WithoutAMapNothingOpens)
{
    // Adopting null under the same id takes away the map that SetUp put there, so the switch is
    // asked to open with a manager that holds no map.
    m_maps.AdoptMap(kMapId, nullptr);
    EXPECT_EQ(Open(), nullptr);
    EXPECT_NE(Log().find("Map editor: no map to edit"), std::string::npos);
}

// The pointer jumps from row 3 to row 9, and the editor has to fill in rows 4 to 8 itself. Rows 2
// to 9 make the 8 cells of the log line, although the press and the first move both touch row 2.
// The whole drag is a single undo entry, not one for each mouse event.
TEST_F(MapEditorWindowTest, ADragPaintsAWallIntoTheCopyWithoutGapsAndUndoTakesTheWholeStroke)
{
    CMapEditorWindow* editor = Open();
    // A fast drag: from row 2 straight to row 9 in one step.
    Stroke({{5, 2}, {5, 3}, {5, 9}});
    for (int32_t y = 0; y < 30; ++y)
        EXPECT_EQ(editor->GetGrid()->IsWalkable(5, y), y < 2 || y > 9) << "row " << y;
    EXPECT_TRUE(m_maps.GetCurrentMap()->GetWalkGrid()->IsWalkable(5, 5)) << "the game's grid waits for a reload";
    EXPECT_EQ(editor->GetUndoDepth(), 1u);
    EXPECT_TRUE(editor->HasUnsavedEdits());
    EXPECT_NE(Log().find("Map editor: a stroke changed 8 cells of map 4"), std::string::npos);
    Stroke({{7, 7}});
    EXPECT_EQ(editor->GetUndoDepth(), 2u);
    // Undo works from the newest stroke back: the first Z reopens (7, 7) and leaves the wall in
    // column 5, the second removes that wall, and the third finds the history empty and only sets
    // the status.
    Key(OIS::KC_Z);
    EXPECT_TRUE(editor->GetGrid()->IsWalkable(7, 7));
    EXPECT_FALSE(editor->GetGrid()->IsWalkable(5, 5));
    Key(OIS::KC_Z);
    EXPECT_EQ(MapArtRow(*editor->GetGrid(), 5), std::string(40, '.'));
    Key(OIS::KC_Z);
    EXPECT_EQ(editor->GetStatus(), "Nothing to undo.");
}

// The press lands on the map but the release lands on the brush panel. If the panel swallowed that
// release, the editor would think the button was still down and the two later moves would paint
// (5, 5) and (6, 5). The stroke must still be closed as one undo entry.
TEST_F(MapEditorWindowTest, AStrokeReleasedOverAPanelEndsThere)
{
    CMapEditorWindow* editor = Open();
    const VyLib::IntRect panel = editor->GetBrushPanel()->GetAbsRect();
    Move(At(35, 25).x, At(35, 25).y);
    Press(At(35, 25).x, At(35, 25).y);
    Move(panel.left + 20, panel.top + 20, 0, 1);
    Release(panel.left + 20, panel.top + 20);
    Move(At(5, 5).x, At(5, 5).y);
    Move(At(6, 5).x, At(6, 5).y);
    EXPECT_TRUE(editor->GetGrid()->IsWalkable(5, 5)) << "no painting with the button up";
    EXPECT_FALSE(editor->GetGrid()->IsWalkable(35, 25));
    EXPECT_EQ(editor->GetUndoDepth(), 1u);
}

// The outline runs through columns and rows 2 to 6, which leaves a hole of 3 by 3 cells, columns
// and rows 3 to 5. Filling it changes 9 cells and turns row 4 into a solid bar from column 2 to
// column 6, with the cells outside untouched.
TEST_F(MapEditorWindowTest, TheFillPanelsToolFillsTheRoomUnderThePress)
{
    CMapEditorWindow* editor = Open();
    // A closed room: rows 2 and 6, columns 2 and 6.
    Stroke({{2, 2}, {6, 2}, {6, 6}, {2, 6}, {2, 2}});
    // The key swaps the visible panel and the editor's tool together, so the next press goes to
    // the fill instead of the brush.
    Key(OIS::KC_F);
    EXPECT_TRUE(editor->GetFloodPanel()->IsVisible());
    EXPECT_FALSE(editor->GetBrushPanel()->IsVisible());
    EXPECT_EQ(editor->GetTool(), editor->GetFloodPanel()->GetEditTool());
    Stroke({{4, 4}});
    EXPECT_EQ(MapArtRow(*editor->GetGrid(), 4).substr(0, 9), "..#####..") << "filled inside the walls only";
    EXPECT_NE(Log().find("Map editor: a stroke changed 9 cells of map 4"), std::string::npos);
}

TEST_F(MapEditorWindowTest, ASavedAndReloadedGridSendsRoutesRoundTheNewWall)
{
    CMapEditorWindow* editor = Open();
    std::vector<VyLib::IntPos> wall;
    // The wall stands in column 20 from row 0 to row 22 of 30, so the only way from the left half
    // to the right one is through rows 23 to 29.
    for (int32_t y = 0; y <= 22; ++y) wall.push_back({20, y});
    Stroke(wall);

    // The key arrives with its character, as from a real keyboard. The dialog's text is then
    // checked against the bare file name, so the 's' that opened it must not end up in the edit
    // box.
    Key(OIS::KC_S, 's');
    Frame();
    CInputTextBoxSubWindow* dialog = editor->GetInputDialog();
    ASSERT_TRUE(dialog->IsVisible());
    EXPECT_EQ(dialog->GetText(), "testmap.wgm");
    Key(OIS::KC_RETURN);
    EXPECT_FALSE(dialog->IsVisible());
    EXPECT_FALSE(editor->HasUnsavedEdits());
    // The path in the dialog has no folder, and the file is expected in bin. That is also why the
    // data paths elsewhere in these tests begin with "../Data".
    const std::string saved = m_dir / "bin/testmap.wgm";
    ASSERT_TRUE(fs::exists(saved)) << editor->GetStatus();
    EXPECT_FALSE(fs::exists(m_dir / "bin/testmap.wgm.tmp"));
    std::string bytes;
    // The file is checked twice: its bytes must equal what the grid serialises to, and a grid
    // built from the file must show the same cells row by row.
    ASSERT_TRUE(editor->GetGrid()->Serialize(0, 0, bytes));
    EXPECT_EQ(TestSupport::ReadFileBytes(saved), bytes);
    CWalkGrid back(saved, 0, 0);
    for (int32_t y = 0; y < 30; ++y) EXPECT_EQ(MapArtRow(back, y), MapArtRow(*editor->GetGrid(), y)) << y;

    Key(OIS::KC_R);
    EXPECT_EQ(editor->GetStatus(), "Reloaded the walk grid from testmap.wgm: routes follow it now.");
    EXPECT_FALSE(m_maps.GetCurrentMap()->GetWalkGrid()->IsWalkable(20, 10));
    // Fetched only after the reload, since the walk help is built anew over the new grid and a
    // pointer taken earlier would belong to the old one.
    CZOLTWalkHelpMap* help = m_maps.GetCurrentWalkHelp();
    ASSERT_NE(help, nullptr);
    EXPECT_FALSE(help->IsPassable(20, 10, 1)) << "built over the new grid";
    EXPECT_EQ(help->GetObjectQuery(), &m_objects) << "the new walk help finds the same objects";
    // From (10, 10) to (30, 10) the straight line crosses the wall at column 20, so a route that
    // ignored the reloaded grid would run right through it.
    MapTest::TestRole hero(MapTest::Centre(10, 10));
    WaypointList route;
    ASSERT_TRUE(help->FindRegionPath(&hero, MapTest::Centre(30, 10), route, VyLib::IntRect(-1, -1, -1, -1), false));
    bool below = false;
    // Each leg is tested from the previous waypoint to the next, beginning at the hero's own cell.
    // Checking the waypoints alone would miss a leg that cuts through the wall between two open
    // cells.
    VyLib::IntPos from = help->PixelToCell(hero.GetPosition());
    for (const VyLib::IntPos& point : route) {
        const VyLib::IntPos cell = help->PixelToCell(point);
        below = below || cell.y > 22;
        EXPECT_TRUE(MapTest::LegKeepsClear([&](int x, int y) { return help->IsPassable(x, y, 1); }, from, cell))
            << "leg to " << cell.x << "," << cell.y;
        from = cell;
    }
    EXPECT_TRUE(below) << "the route goes round the wall's end";
}

TEST_F(MapEditorWindowTest, AFailedSaveKeepsTheDialogAndTheOldFile)
{
    CMapEditorWindow* editor = Open();
    // A file is put at the default path before anything is saved, so the test can tell that a save
    // which fails elsewhere has not touched it.
    m_dir.Write("bin/testmap.wgm", "old");
    Stroke({{3, 3}});
    Key(OIS::KC_S, 's');
    Frame();
    CInputTextBoxSubWindow* dialog = editor->GetInputDialog();
    dialog->SetText("missing/folder/testmap.wgm");
    Key(OIS::KC_RETURN);
    Frame();
    EXPECT_TRUE(dialog->IsVisible()) << "open again to mend the path";
    // Finding the text at position 0 means the status starts with it; what follows is the reason
    // and is left open.
    EXPECT_EQ(editor->GetStatus().rfind("Not saved: ", 0), 0u) << editor->GetStatus();
    EXPECT_TRUE(editor->HasUnsavedEdits());
    Key(OIS::KC_ESCAPE);
    EXPECT_FALSE(dialog->IsVisible());
    EXPECT_EQ(TestSupport::ReadFileBytes(m_dir / "bin/testmap.wgm"), "old");
    // Three bytes of text cannot be read as a grid, so the reload is refused and the game keeps
    // the grid it had: (3, 3) is blocked only in the editor's copy.
    Key(OIS::KC_R);
    EXPECT_EQ(editor->GetStatus().rfind("Not reloaded: ", 0), 0u) << "the old file is no walk grid";
    EXPECT_TRUE(m_maps.GetCurrentMap()->GetWalkGrid()->IsWalkable(3, 3));
}

TEST_F(MapEditorWindowTest, TheRightButtonOpensTheMenuOfTheSameActions)
{
    CMapEditorWindow* editor = Open();
    Press(300, 200, OIS::MB_Right);
    ASSERT_TRUE(editor->IsMenuOpen());
    const VyLib::IntRect fill = editor->GetMenuItemRect(CMapEditorWindow::kFillPanel);
    // The menu's top-left corner is the press at (300, 200). Items are 150 wide and 24 high, and
    // this one is the second, so it spans 224 to 248.
    EXPECT_EQ(fill, VyLib::IntRect(300, 224, 450, 248));
    Click(fill.left + 10, fill.top + 10);
    EXPECT_FALSE(editor->IsMenuOpen());
    EXPECT_TRUE(editor->GetFloodPanel()->IsVisible());
    EXPECT_EQ(editor->GetUndoDepth(), 0u) << "the click on the menu paints nothing";
    // A menu hung from (1020, 760) would run off the 1024 by 768 screen, so it is shifted up until
    // its bottom edge meets 768.
    Press(1020, 760, OIS::MB_Right);
    EXPECT_EQ(editor->GetMenuItemRect(CMapEditorWindow::kSaveConnections).bottom, 768) << "kept on the screen";
    Key(OIS::KC_ESCAPE);
    EXPECT_FALSE(editor->IsMenuOpen());
}

TEST_F(MapEditorWindowTest, WhenTheGameChangesMapTheEditorTakesTheNewMap)
{
    CMapEditorWindow* editor = Open();
    Stroke({{1, 1}});
    m_maps.AdoptMap(7, MapTest::MapFromArt(MapTest::OpenArt(12, 8)));
    // The editor takes over the new map during a frame. The undo entries go with the old grid,
    // since their cells belong to a map of 40 by 30 and the new one has 12 by 8.
    Frame();
    EXPECT_EQ(editor->GetMapId(), 7);
    EXPECT_EQ(editor->GetGrid()->GetWidth(), 12);
    EXPECT_EQ(editor->GetUndoDepth(), 0u);
    EXPECT_EQ(editor->GetGridPath(), "") << "map 7 is not in the map list";
    EXPECT_NE(Log().find("unsaved edits of map 4 are dropped"), std::string::npos);
}

TEST_F(MapEditorWindowTest, TheConnectionListAddsAConnectionToTheMapAndTheTableIsSavedAsTheManagerWritesIt)
{
    CTextTableReader reader;
    // Each row starts with the connection's id and the map it lies on. Connection 9 lies on map 2
    // and is still listed beside connection 3 of map 4.
    reader.OpenFromString("3 4 100,100 0,0,50,50 -1 0,0 9\n9 2 10,10 -1,-1,-1,-1\n");
    for (const auto& row : ReadMapConnectionRows(reader)) m_maps.SetConnection(row.first, row.second);
    CMapEditorWindow* editor = Open();
    Key(OIS::KC_C);
    CMapCnnListWindow* list = editor->GetConnectionList();
    ASSERT_TRUE(list->IsVisible());
    EXPECT_EQ(list->GetIds(), (std::vector<int32_t>{3, 9}));
    const VyLib::IntRect add = list->GetAddButton()->GetAbsRect();
    Click(add.left + 5, add.top + 5);
    // The new connection takes the id after the highest in use, 10 after 9, and not the first gap,
    // 4. It belongs to the edited map, has no trigger yet, and is selected and marked at once.
    ASSERT_NE(m_maps.GetConnection(10), nullptr);
    EXPECT_EQ(m_maps.GetConnection(10)->ownerMap, kMapId);
    EXPECT_FALSE(m_maps.GetConnection(10)->HasTrigger());
    EXPECT_EQ(list->GetIds(), (std::vector<int32_t>{3, 9, 10}));
    EXPECT_EQ(list->GetSelectedId(), 10);
    EXPECT_EQ(editor->GetMarkedConnection(), 10);
    const VyLib::IntRect row0 = list->GetList()->GetAbsRect();
    Click(row0.left + 20, row0.top + 8);
    EXPECT_EQ(editor->GetMarkedConnection(), 3);

    Key(OIS::KC_T, 't');
    Frame();
    ASSERT_TRUE(editor->GetInputDialog()->IsVisible());
    EXPECT_EQ(editor->GetInputDialog()->GetText(), "../Data/MapConnect.txt");
    Key(OIS::KC_RETURN);
    const std::string saved = m_dir / "Data/MapConnect.txt";
    ASSERT_TRUE(fs::exists(saved)) << editor->GetStatus();
    EXPECT_EQ(TestSupport::ReadFileBytes(saved), FormatMapConnectionTable(m_maps.GetConnections()));
    // A fresh manager reads the saved file and formats it again. Equal text shows that nothing is
    // lost between writing and reading, the added row without a trigger included.
    CMapManager reread;
    ASSERT_TRUE(reread.LoadConnectionTable(saved));
    EXPECT_EQ(FormatMapConnectionTable(reread.GetConnections()), FormatMapConnectionTable(m_maps.GetConnections()));
}

namespace {

class MapEditorSpawnTest : public MapEditorTestBase {
protected:
    void SetUp() override
    {
        MapEditorTestBase::SetUp();
        // From the left: row id, map, flag (-1 for none), the flag's range, position, data id. Row
        // 3 gives its range as "3,1", larger number first, and the status line later shows it as
        // "1 to 3". Row 2 lies on map 2 to prove that the list filters by map.
        m_dir.Write("Data/enemy.txt", "1 4 -1 0,0 100,120 101 2 1,1 0 0 0\n2 2 -1 0,0 5,5 101\n3 4 7 3,1 60,70 102\n");
        m_dir.Write("Data/object.txt", "5 4 -1 0,0 30,40 900\n");
        m_dir.Write("Data/npc.txt", "");
        m_dir.Write("Data/lair.txt", "");
        CConfigFile registry;
        ASSERT_TRUE(registry.LoadFromString("[STR]MapEnemyDataFile = ../Data/enemy.txt\n"
                                            "[STR]MapAutoObjDataFile = ../Data/object.txt\n"
                                            "[STR]MapNPCDataFile = ../Data/npc.txt\n"
                                            "[STR]MapEnemyLairFile = ../Data/lair.txt\n",
                                            true));
        // Reads the four files through the paths in the registry, so they have to be written
        // before this call; the NPC and lair tables are present but empty.
        ASSERT_TRUE(m_data.LoadMapData(registry));
    }

    CGameDataManager m_data;
};

} // namespace

TEST_F(MapEditorSpawnTest, TheSpawnListShowsTheMapsRowsOfOneTableAndMarksTheChosenRow)
{
    CMapEditorWindow* editor = Open();
    Key(OIS::KC_A);
    CMapAutoDataListWindow* list = editor->GetSpawnList();
    ASSERT_TRUE(list->IsVisible());
    EXPECT_EQ(list->GetVisibleIds(), (std::vector<int32_t>{1, 3})) << "row 2 lies on map 2";
    EXPECT_EQ(list->GetRows().at(3).flagId, 7);
    EXPECT_EQ(list->GetRows().at(3).dataId, 102);
    EXPECT_EQ(list->GetRows().at(3).value, CMapEditorWindow::kEnemies);
    const VyLib::IntRect rows = list->GetList()->GetAbsRect();
    // Rows are 16 pixels high here, so this is the middle of the second row, id 3. The mark then
    // moves to that row's position, (60, 70).
    DoubleClick(rows.left + 40, rows.top + 16 + 8);
    EXPECT_TRUE(editor->HasSpawnMark());
    EXPECT_EQ(editor->GetSpawnMark(), VyLib::IntPos(60, 70));
    EXPECT_EQ(editor->GetStatus(), "enemies row 3: data 102 at (60, 70), while flag 7 is 1 to 3");
    const VyLib::IntRect del = list->GetDeleteButton()->GetAbsRect();
    Frame();
    Click(del.left + 5, del.top + 5);
    // Deleting the marked row clears its mark as well, so the editor does not point at a row that
    // is gone. Only the list loses it; the game's data still finds row 3.
    EXPECT_FALSE(editor->HasSpawnMark());
    EXPECT_EQ(list->GetVisibleIds(), (std::vector<int32_t>{1}));
    EXPECT_NE(m_data.FindMapEnemyData(3), nullptr) << "the spawn tables are not written";
    // Tab goes on to the next table, where row 5 is the single object on this map.
    Key(OIS::KC_TAB);
    EXPECT_EQ(editor->GetSpawnTable(), CMapEditorWindow::kMapObjects);
    EXPECT_EQ(list->GetVisibleIds(), (std::vector<int32_t>{5}));
    EXPECT_EQ(list->GetRows().at(5).dataId, 900);
}
