/*
 * Lets a developer repaint the walk grid of the loaded map, look through its spawn rows and add
 * map connections, from one window laid over the screen. AttachMap copies the game's grid into
 * m_grid; mouse strokes change that copy through the operations the chosen tool returns, and the
 * game gets them after a save and a reload. Connections go straight into the map manager's table
 * instead. Keys and the right-button menu both end in RunAction. OnUpdate compares map and manager
 * with the attached ones and attaches anew when either differs, which drops unsaved grid edits and
 * the undo list.
 */
#include "game/map/editor/MapEditorWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine/files/LogSystem.h"
#include "engine/graphics/GraphicsManager.h"
#include "engine/text/Font.h"
#include "game/data/GameDataManager.h"
#include "game/map/MapHost.h"
#include "game/map/MapManager.h"
#include "game/map/WalkGrid.h"
#include "game/map/ZOLTMap.h"
#include "game/map/editor/InputTextBoxSubWindow.h"
#include "game/map/editor/MapAutoDataListWindow.h"
#include "game/map/editor/MapCnnListWindow.h"
#include "game/map/editor/MapEditFiles.h"
#include "game/map/editor/MapEditorSwitch.h"
#include "game/map/editor/WGMEditCustomWindow.h"
#include "game/map/editor/WalkRegionEdit.h"
#include "gui/ImageFrame.h"
#include "gui/VyWindowManager.h"

// Indexed by action, so the order must follow the action values that RunAction switches on. The
// letters in brackets are plain text: a key changed in OnKeyPress must be changed here and in the
// hint line of OnAfterPaint too.
const char* const CMapEditorWindow::kActionTexts[kActionCount] = {
    "Brush panel (B)",   "Fill panel (F)", "Undo (Z)",           "Save walk grid (S)",
    "Reload walk grid (R)", "Spawn rows (A)", "Connections (C)", "Save connections (T)",
};

// Indexed by m_spawnTable, in the order of the table values.
const char* const CMapEditorWindow::kSpawnTableNames[kSpawnTableCount] = {"enemies", "map objects", "characters",
                                                                          "enemy lairs"};

namespace {

constexpr uint32_t kBlack = 0xff000000;
constexpr uint32_t kPlate = 0xe0ffffff;

// Rounds toward minus infinity, where C++ division rounds toward zero. With a divisor of 32, -5
// gives -1 (plain division gives 0) and 37 gives 1, so pixels just left of or above the map do not
// fall into cell 0. The divisor must not be zero.
int32_t FloorDiv(int32_t value, int32_t divisor)
{
    const int32_t q = value / divisor;
    return (value % divisor != 0 && ((value < 0) != (divisor < 0))) ? q - 1 : q;
}

// A text on a light plate, its top-left corner at (x, y).
void DrawPlateText(CGraphicsManager& graphics, int32_t x, int32_t y, const std::string& text)
{
    const CFont* font = graphics.GetCurrentFont();
    const int32_t height = font ? font->GetCellHeight() : 12;
    const int32_t width = graphics.MeasureText(text.c_str());
    // The plate reaches 4 pixels past the text at the sides and 3 above and below. It is drawn
    // first, or it would cover the text.
    graphics.DrawImageByNameStretched("whitebg", VyLib::IntRect(x - 4, y - 3, x + width + 4, y + height + 3), kPlate);
    graphics.DrawText(x, y, text.c_str(), kBlack, 0, 0);
}

// The row of a spawn table, with the code it places; false when absent.
bool FindSpawnRow(int32_t table, int32_t rowId, MapSpawnRow& row, int32_t& code)
{
    // The four tables have different row types, so one generic lambda does the lookup and a small
    // function per table picks the code. The caller gets a copy of the part the tables share; row
    // and code stay as they were when the result is false.
    const CGameDataManager* data = CGameDataManager::GetSingletonPtr();
    if (!data) return false;
    auto find = [&](const auto& rows, auto codeOf) {
        const auto it = rows.find(rowId);
        if (it == rows.end()) return false;
        row = it->second;
        code = codeOf(it->second);
        return true;
    };
    switch (table) {
    case CMapEditorWindow::kEnemies: return find(data->GetMapEnemies(), [](const MapEnemyData& r) { return r.roleCode; });
    case CMapEditorWindow::kMapObjects:
        return find(data->GetMapAutoObjs(), [](const MapAutoObjData& r) { return r.objectCode; });
    case CMapEditorWindow::kCharacters: return find(data->GetMapNPCs(), [](const MapNPCData& r) { return r.roleCode; });
    case CMapEditorWindow::kLairs:
        return find(data->GetMapLairs(), [](const MapEnemyLairData& r) { return r.roleCode; });
    default: return false;
    }
}

std::string PointText(const VyLib::IntPos& p) { return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")"; }

} // namespace

// ---- Life ------------------------------------------------------------------------------

CMapEditorWindow::CMapEditorWindow(CVyWindow* screen, const std::string& connectionTablePath)
    : m_connectionTablePath(connectionTablePath), m_menuFrame(std::make_unique<CImageFrame>("greenrecta", 1)),
      m_markFrame(std::make_unique<CImageFrame>("bulerect", 1))
{
    m_name = "MapEditorWindow";
    // The editor covers its whole screen. Without a usable screen size it takes the window
    // manager's, and 1024 by 768 when that is missing too.
    int32_t width = screen ? screen->GetRect().Width() : 0, height = screen ? screen->GetRect().Height() : 0;
    if (width <= 0 || height <= 0) {
        const CVyWindowManager* manager = GetWindowManager();
        width = manager && manager->GetScreenWidth() > 0 ? manager->GetScreenWidth() : 1024;
        height = manager && manager->GetScreenHeight() > 0 ? manager->GetScreenHeight() : 768;
    }
    SetRect(0, 0, width, height);
    m_acceptFocus = true;
    SetTopMost(true);
    SetZOrder(kFrontOrder);

    m_brushPanel = new CBrushEditCustomWindow;
    m_floodPanel = new CFloodEditCustomWindow;
    // Both panels stand on the same spot, which works because ShowPanel hides the one it does not
    // show.
    for (CWGMEditCustomWindow* panel : {static_cast<CWGMEditCustomWindow*>(m_brushPanel),
                                        static_cast<CWGMEditCustomWindow*>(m_floodPanel)}) {
        // Above the game's bottom bar.
        panel->MoveTo(width - CWGMEditCustomWindow::kWidth - 10, height - CWGMEditCustomWindow::kHeight - 70);
        panel->Show(false, 0);
        AddChild(panel, true);
        AddEventHandler(panel->OnToolChanged, this, &CMapEditorWindow::OnToolChanged);
    }
    m_spawnList = new CMapAutoDataListWindow;
    m_spawnList->MoveTo(10, 70);
    m_spawnList->Show(false, 0);
    AddChild(m_spawnList, true);
    AddEventHandler(m_spawnList->RowSelectedEvents, this, &CMapEditorWindow::OnSpawnSelected);
    AddEventHandler(m_spawnList->RowActivatedEvents, this, &CMapEditorWindow::OnSpawnActivated);
    AddEventHandler(m_spawnList->RowDeletedEvents, this, &CMapEditorWindow::OnSpawnDeleted);
    AddEventHandler(m_spawnList->SelectionClearedEvents, this, &CMapEditorWindow::OnSpawnCleared);
    m_connectionList = new CMapCnnListWindow;
    // Placed from the right edge: on a screen 1024 wide the 200 wide list starts at x = 814.
    m_connectionList->MoveTo(width - CMapCnnListWindow::kWidth - 10, 70);
    m_connectionList->Show(false, 0);
    AddChild(m_connectionList, true);
    AddEventHandler(m_connectionList->onSelect, this, &CMapEditorWindow::OnConnectionSelected);
    AddEventHandler(m_connectionList->onActivate, this, &CMapEditorWindow::OnConnectionActivated);
    AddEventHandler(m_connectionList->onAdd, this, &CMapEditorWindow::OnConnectionAdd);
    // Modal while shown: the editor's top-most child.
    m_input = new CInputTextBoxSubWindow;
    m_input->SetTopMost(true);
    m_input->Show(false, 0);
    AddChild(m_input, true);
    AddEventHandler(m_input->OnConfirm, this, &CMapEditorWindow::OnInputConfirm);
    AddEventHandler(m_input->OnCancel, this, &CMapEditorWindow::OnInputCancel);

    AddEventHandler(paintEvent, this, &CMapEditorWindow::OnPaint);
    AddEventHandler(afterSubWndPaintEvent, this, &CMapEditorWindow::OnAfterPaint);
    AddMouseEventHandler(lButtonPressEvent, this, &CMapEditorWindow::OnLeftPress);
    AddMouseEventHandler(lButtonReleaseEvent, this, &CMapEditorWindow::OnLeftRelease);
    AddMouseEventHandler(mouseMoveEvent, this, &CMapEditorWindow::OnMouseMove);
    AddMouseEventHandler(rButtonPressEvent, this, &CMapEditorWindow::OnRightPress);
    AddKeyEventHandler(keyPressEvent, this, &CMapEditorWindow::OnKeyPress);

    // Last, because AttachMap fills the spawn and connection lists and ShowPanel needs both tool
    // panels. ShowPanel also gives m_tool its first value.
    AttachMap();
    ShowPanel(m_brushPanel);
}

CMapEditorWindow::~CMapEditorWindow()
{
    // The switch may already be gone at exit, hence the test. Forget clears its pointer only if it
    // is this window.
    if (CMapEditorSwitch* editorSwitch = GetMapEditorSwitch()) editorSwitch->Forget(this);
}

CZOLTMap* CMapEditorWindow::CurrentMap() const
{
    // The stored manager is compared with the present one before it is used, so a manager that has
    // been replaced since AttachMap is not called. Callers must be ready for null.
    return m_maps && m_maps == GetMapManager() ? m_maps->GetCurrentMap() : nullptr;
}

// Binds the editor to whatever map is current and resets everything tied to the former one: undo
// list, running stroke, marks and paths. Also runs without a map: the id is then -1, there is no
// grid, and the painting and drawing methods return early.
void CMapEditorWindow::AttachMap()
{
    m_maps = GetMapManager();
    CZOLTMap* map = m_maps ? m_maps->GetCurrentMap() : nullptr;
    m_map = map;
    m_mapId = map ? m_maps->GetCurrentMapId() : -1;
    m_gridPath.clear();
    MapListRow row;
    // A map without a list row or name leaves the path empty, and ReloadGrid refuses an empty
    // path. m_savedPath starts as the same file and moves to another one when SaveGrid succeeds
    // elsewhere.
    if (map && GetMapHost().GetMapListRow(m_mapId, row) && !row.mapName.empty()) m_gridPath = row.mapName + ".wgm";
    m_savedPath = m_gridPath;
    const CWalkGrid* grid = map ? map->GetWalkGrid() : nullptr;
    // A copy of its own, so half-finished edits do not disturb the routes of the running game.
    m_grid = grid ? std::make_unique<CWalkGrid>(*grid) : nullptr;
    m_undo.clear();
    m_stroke.clear();
    m_painting = false;
    m_dirty = false;
    m_hasSpawnMark = false;
    m_markedConnection = -1;
    // Needs m_mapId, set above, to pick the rows of this map.
    FillSpawnList();
    m_connectionList->Refresh(m_maps ? &m_maps->GetConnections() : nullptr);
    if (m_grid)
        LogLine("Map editor: editing map %d (%s, %d x %d cells of %d x %d pixels)", m_mapId, m_gridPath.c_str(),
                m_grid->GetWidth(), m_grid->GetHeight(), m_grid->GetCellSize().x, m_grid->GetCellSize().y);
    else
        LogLine("Map editor: no map to edit");
}

void CMapEditorWindow::OnUpdate(uint32_t)
{
    // Carries out the request AskPath left, one frame later.
    if (m_askQueued) {
        m_askQueued = false;
        m_input->Show(true, 0);
    }
    // Catches a button release that no mouse event brought to this window; otherwise the stroke
    // would stay open.
    if (m_painting && LeftButtonReleased()) EndStroke();
    CMapManager* maps = GetMapManager();
    const CZOLTMap* map = maps ? maps->GetCurrentMap() : nullptr;
    // Two nulls compare equal as well, so a game without a map does not attach again every frame.
    if (maps == m_maps && map == m_map) return;
    // Logged before AttachMap, which overwrites m_mapId and clears m_dirty.
    if (m_dirty) LogLine("Map editor: the unsaved edits of map %d are dropped: the game left the map", m_mapId);
    AttachMap();
}

void CMapEditorWindow::SetStatus(const std::string& text)
{
    m_status = text;
    const uint32_t now = CurrentRealTime();
    m_statusTime = now != 0 ? now : 1;
}

// ---- Actions ----------------------------------------------------------------------------

void CMapEditorWindow::RunAction(int32_t action)
{
    // Menu clicks and keys both come here, so a key pressed while the menu is open closes it too.
    m_menuOpen = false;
    switch (action) {
    case kBrushPanel: ShowPanel(m_brushPanel); break;
    case kFillPanel: ShowPanel(m_floodPanel); break;
    case kUndo: Undo(); break;
    case kSaveGrid:
        // The prompt offers the file last saved, or the map's own file when nothing was saved
        // since AttachMap.
        if (!m_grid) SetStatus("No walk grid to save.");
        else AskPath(Pending::kSaveGrid, "Save the walk grid to:", m_savedPath);
        break;
    case kReloadGrid: {
        std::string message;
        // Reads m_savedPath without asking. On success the unsaved edits and the undo list are
        // gone.
        ReloadGrid(message);
        SetStatus(message);
        break;
    }
    case kSpawnList:
        if (m_spawnList->IsVisible()) {
            m_spawnList->Show(false, 0);
            // The mark shows the list's selection, so it goes when the list is hidden. The
            // connection list below does the same with its own mark.
            m_hasSpawnMark = false;
        } else {
            FillSpawnList();
            m_spawnList->Show(true, 0);
        }
        break;
    case kConnectionList:
        if (m_connectionList->IsVisible()) {
            m_connectionList->Show(false, 0);
            m_markedConnection = -1;
        } else {
            // The list is handed the table again on each opening, so connections changed while it
            // was hidden appear.
            m_connectionList->Refresh(m_maps ? &m_maps->GetConnections() : nullptr);
            m_connectionList->Show(true, 0);
        }
        break;
    case kSaveConnections:
        if (!m_maps) SetStatus("No connection table to save.");
        else AskPath(Pending::kSaveConnections, "Save the connection table to:", m_connectionTablePath);
        break;
    default: break;
    }
}

void CMapEditorWindow::ShowPanel(CWGMEditCustomWindow* panel)
{
    for (CWGMEditCustomWindow* other : {static_cast<CWGMEditCustomWindow*>(m_brushPanel),
                                        static_cast<CWGMEditCustomWindow*>(m_floodPanel)})
        if (other != panel) other->Show(false, 0);
    // Showing a panel also makes its tool the current one, so the panel on view and m_tool agree.
    panel->Show(true, 0);
    m_tool = panel->GetEditTool();
    SetStatus("Tool: " + panel->GetDescription());
}

void CMapEditorWindow::OnToolChanged(VyEventArg* arg)
{
    // Both tool panels report here, and arg->window tells which one did. A null argument or
    // another kind of window fails the cast and changes nothing.
    auto* panel = dynamic_cast<CWGMEditCustomWindow*>(arg ? arg->window : nullptr);
    if (!panel) return;
    m_tool = panel->GetEditTool();
    SetStatus("Tool: " + panel->GetDescription());
}

// Only records the question. The answer comes back through OnInputConfirm or OnInputCancel, and
// m_pending tells the first of them which save was meant.
void CMapEditorWindow::AskPath(Pending pending, const std::string& prompt, const std::string& path)
{
    m_pending = pending;
    m_input->SetPrompt(prompt);
    m_input->SetText(path);
    // Shown at the next frame: the character of the key that asked (the
    // "s" of S) follows the key to the focus window, and must not land in
    // the path.
    m_askQueued = true;
}

void CMapEditorWindow::OnInputConfirm(VyEventArg*)
{
    const Pending pending = m_pending;
    const std::string path = m_input->GetText();
    std::string message;
    bool done = true;
    if (path.empty()) {
        message = "Type the path of the file to write.";
        done = false;
    } else if (pending == Pending::kSaveGrid) {
        // The save methods fill message whether they succeed or fail, so SetStatus below has a
        // text in both cases.
        done = SaveGrid(path, message);
    } else if (pending == Pending::kSaveConnections) {
        done = SaveConnections(path, message);
    }
    SetStatus(message);
    // After a failure m_pending keeps its value, so the next confirmation tries the same save
    // again.
    if (!done && pending != Pending::kNone) {
        // The developer mends the path and tries again.
        m_input->Show(true, 0);
        return;
    }
    m_pending = Pending::kNone;
    // Focus returns to the editor, or the single-letter keys would no longer reach OnKeyPress.
    if (CVyWindowManager* manager = GetWindowManager()) manager->SetFocusWindow(this);
}

void CMapEditorWindow::OnInputCancel(VyEventArg*)
{
    m_pending = Pending::kNone;
    if (CVyWindowManager* manager = GetWindowManager()) manager->SetFocusWindow(this);
}

// ---- The grid's edits ----------------------------------------------------------------------

VyLib::IntPos CMapEditorWindow::CellAt(int32_t x, int32_t y) const
{
    // Goes from screen to map pixels and then to cells. The result is not clamped to the grid:
    // with cells 32 wide, map x = -5 gives column -1, so a tool can be handed cells outside the
    // grid. Without a map or grid the answer is (-1, -1).
    const CZOLTMap* map = CurrentMap();
    if (!map || !m_grid) return VyLib::IntPos(-1, -1);
    const VyLib::IntPos& size = m_grid->GetCellSize();
    return VyLib::IntPos(FloorDiv(map->ScreenXToMapX(x), size.x), FloorDiv(map->ScreenYToMapY(y), size.y));
}

// Every change a tool makes to the grid passes through here. The operation is applied and then
// kept in m_stroke, which owns it until Undo. One that changed no cell is dropped, so it neither
// marks the grid as edited nor takes up an undo step.
void CMapEditorWindow::Apply(std::unique_ptr<WalkEditOp> edit)
{
    if (!edit || !m_grid) return;
    const int32_t count = edit->Apply(*m_grid);
    if (count <= 0) return;
    m_strokeCells += count;
    m_stroke.push_back(std::move(edit));
    m_dirty = true;
}

// Turns the operations since the press into one undo step. A stroke that changed nothing adds no
// step. Calling it again does no harm, which matters because OnUpdate, OnMouseMove, OnLeftRelease
// and Undo can each end a stroke.
void CMapEditorWindow::EndStroke()
{
    m_painting = false;
    if (m_stroke.empty()) return;
    LogLine("Map editor: a stroke changed %d cells of map %d", m_strokeCells, m_mapId);
    m_undo.push_back(std::move(m_stroke));
    m_stroke.clear();
    m_strokeCells = 0;
}

void CMapEditorWindow::PaintTo(const VyLib::IntPos& cell)
{
    if (!m_tool || cell == m_lastCell) return;
    // Every cell on the way, so that a fast drag leaves no gaps.
    const int32_t dx = cell.x - m_lastCell.x, dy = cell.y - m_lastCell.y;
    // The longer axis sets the number of steps, so neighbouring cells on the way touch at least at
    // a corner. It is at least 1 here, because equal cells returned above. From (2, 3) to (6, 5)
    // there are 4 steps: (3, 4), (4, 4), (5, 5), (6, 5).
    const int32_t steps = std::max(std::abs(dx), std::abs(dy));
    for (int32_t i = 1; i <= steps; ++i) {
        const int32_t x = m_lastCell.x + static_cast<int32_t>(std::lround(static_cast<double>(dx) * i / steps));
        const int32_t y = m_lastCell.y + static_cast<int32_t>(std::lround(static_cast<double>(dy) * i / steps));
        Apply(m_tool->OnDrag(x, y, true, m_grid.get()));
    }
    // Moved only after the loop, which measures each step from the old cell.
    m_lastCell = cell;
}

void CMapEditorWindow::Undo()
{
    // A stroke still being painted is closed first and so becomes the one that is undone.
    if (m_painting) EndStroke();
    if (m_undo.empty() || !m_grid) {
        SetStatus("Nothing to undo.");
        return;
    }
    std::vector<std::unique_ptr<WalkEditOp>> stroke = std::move(m_undo.back());
    m_undo.pop_back();
    // Newest first: where two operations of a stroke changed the same cell, the value from before
    // the first one must be the last put back.
    for (auto it = stroke.rbegin(); it != stroke.rend(); ++it) (*it)->Undo(*m_grid);
    // Set even when the last stroke is undone, since the grid may have been saved with that stroke
    // in it.
    m_dirty = true;
    SetStatus("Undone: " + std::to_string(m_undo.size()) + " strokes left to undo.");
}

// Writes the editor's copy; the running game keeps its own grid until ReloadGrid.
bool CMapEditorWindow::SaveGrid(const std::string& path, std::string& message)
{
    if (!m_grid) {
        message = "No walk grid to save.";
        return false;
    }
    std::string error;
    if (!MapEditFiles::SaveWalkGrid(*m_grid, path, &error)) {
        LogLine("Map editor: the walk grid of map %d could not be written to %s: %s", m_mapId, path.c_str(),
                error.c_str());
        message = "Not saved: " + error;
        return false;
    }
    // Taken over only after a successful write, so a reload never turns to a path that failed.
    m_savedPath = path;
    m_dirty = false;
    LogLine("Map editor: saved the walk grid of map %d to %s", m_mapId, path.c_str());
    message = "Saved the walk grid to " + path + ". R reloads it into the game.";
    // A warning only: the disk file is written and the result stays true. R still finds it,
    // because ReloadGrid reads the disk and passes the archives by.
    if (MapEditFiles::ArchiveHolds(path)) {
        LogLine("Map editor: an archive holds %s too; the game reads the archive's copy when it opens the map",
                path.c_str());
        message += " (An archive holds it too: a new game reads the archive's.)";
    }
    return true;
}

// Brings the saved file into both the running game and the editor. The file is loaded into a
// separate grid first, so a missing or bad file leaves the edits, the undo list and the game as
// they were.
bool CMapEditorWindow::ReloadGrid(std::string& message)
{
    CZOLTMap* map = CurrentMap();
    if (!map || !m_maps) {
        message = "No map to reload.";
        return false;
    }
    if (m_savedPath.empty()) {
        message = "The map has no walk-grid file.";
        return false;
    }
    auto grid = std::make_unique<CWalkGrid>(0, 0, 0, 0);
    if (!MapEditFiles::LoadSavedWalkGrid(*grid, m_savedPath)) {
        message = "Not reloaded: " + MapEditFiles::DiskPathOf(m_savedPath) + " is missing or not a walk grid.";
        return false;
    }
    // Copied before the move below hands the loaded grid to the map. Editor and game each hold a
    // grid of their own again.
    m_grid = std::make_unique<CWalkGrid>(*grid);
    map->SetWalkGrid(std::move(grid));
    // Must follow SetWalkGrid, so that the routing data is built from the new grid.
    m_maps->RebuildWalkHelp();
    // The kept operations belong to the grid just replaced; undoing them on the new one would
    // write old values into it.
    m_undo.clear();
    m_stroke.clear();
    m_painting = false;
    m_dirty = false;
    LogLine("Map editor: reloaded the walk grid of map %d from %s", m_mapId, m_savedPath.c_str());
    message = "Reloaded the walk grid from " + m_savedPath + ": routes follow it now.";
    return true;
}

// Saves the manager's live table, with connections of every map and not just this one. Unlike
// SaveGrid it does not remember the path: the next prompt offers m_connectionTablePath again.
bool CMapEditorWindow::SaveConnections(const std::string& path, std::string& message)
{
    if (!m_maps) {
        message = "No connection table to save.";
        return false;
    }
    std::string error;
    if (!MapEditFiles::SaveConnectionTable(m_maps->GetConnections(), path, &error)) {
        LogLine("Map editor: the connection table could not be written to %s: %s", path.c_str(), error.c_str());
        message = "Not saved: " + error;
        return false;
    }
    LogLine("Map editor: saved %d connections to %s", static_cast<int>(m_maps->GetConnections().size()),
            path.c_str());
    message = "Saved the connection table to " + path + ".";
    if (MapEditFiles::ArchiveHolds(path)) message += " (An archive holds it too: a new game reads the archive's.)";
    return true;
}

// ---- The lists ----------------------------------------------------------------------------

void CMapEditorWindow::FillSpawnList()
{
    // Rebuilds the list from the game data for the present map and table. The old rows and the
    // mark go first, so without data or a map the list ends up empty.
    m_spawnList->ClearRows();
    m_hasSpawnMark = false;
    const CGameDataManager* data = CGameDataManager::GetSingletonPtr();
    if (data && m_mapId != -1) {
        auto add = [this](const auto& rows, auto codeOf) {
            for (const auto& entry : rows)
                if (entry.second.mapId == m_mapId)
                    m_spawnList->AddRow(entry.first, m_spawnTable, entry.second.flagIndex, codeOf(entry.second));
        };
        switch (m_spawnTable) {
        case kEnemies: add(data->GetMapEnemies(), [](const MapEnemyData& r) { return r.roleCode; }); break;
        case kMapObjects: add(data->GetMapAutoObjs(), [](const MapAutoObjData& r) { return r.objectCode; }); break;
        case kCharacters: add(data->GetMapNPCs(), [](const MapNPCData& r) { return r.roleCode; }); break;
        case kLairs: add(data->GetMapLairs(), [](const MapEnemyLairData& r) { return r.roleCode; }); break;
        default: break;
        }
    }
    m_spawnList->Refresh();
}

void CMapEditorWindow::OnSpawnSelected(VyEventArg* arg)
{
    MapSpawnRow row;
    int32_t code = 0;
    // The event carries only the row id, so the row is looked up in m_spawnTable. That works while
    // the list shows this same table, which is why Tab changes the number and refills the list
    // together.
    if (!arg || !FindSpawnRow(m_spawnTable, arg->param, row, code)) return;
    m_spawnMark = VyLib::IntPos(row.posX, row.posY);
    m_hasSpawnMark = true;
    SetStatus(std::string("Spawn row ") + std::to_string(arg->param) + " of the " + kSpawnTableNames[m_spawnTable] +
              " at " + PointText(m_spawnMark));
}

void CMapEditorWindow::OnSpawnActivated(VyEventArg* arg)
{
    MapSpawnRow row;
    int32_t code = 0;
    if (!arg || !FindSpawnRow(m_spawnTable, arg->param, row, code)) return;
    std::string text = std::string(kSpawnTableNames[m_spawnTable]) + " row " + std::to_string(arg->param) +
                       ": data " + std::to_string(code) + " at " + PointText(VyLib::IntPos(row.posX, row.posY));
    // A flag index of -1 means the row has no condition; otherwise the text gives the flag and the
    // range its value must lie in.
    text += row.flagIndex == -1 ? std::string(", always")
                                : ", while flag " + std::to_string(row.flagIndex) + " is " +
                                      std::to_string(row.flagMin) + " to " + std::to_string(row.flagMax);
    SetStatus(text);
}

void CMapEditorWindow::OnSpawnDeleted(VyEventArg* arg)
{
    // Only the mark and the status change here. The game data keeps the row, so it is back when
    // FillSpawnList next lists its table.
    m_hasSpawnMark = false;
    // The spawn tables have no writer: the row leaves the list only.
    SetStatus(AutoDataResultText(0) + " (row " + std::to_string(arg ? arg->param : -1) +
              " left the list; the spawn tables are not written)");
}

void CMapEditorWindow::OnSpawnCleared(VyEventArg*) { m_hasSpawnMark = false; }

void CMapEditorWindow::OnConnectionSelected(VyEventArg* arg)
{
    if (!arg || !m_maps) return;
    // The id is kept rather than a pointer, and DrawMarks looks it up on each paint, so changes to
    // the table cannot leave the mark pointing at a connection that is gone.
    m_markedConnection = arg->param;
    const MapConnection* connection = m_maps->GetConnection(arg->param);
    SetStatus("Connection " + std::to_string(arg->param) +
              (connection ? " on map " + std::to_string(connection->ownerMap) : std::string()));
}

void CMapEditorWindow::OnConnectionActivated(VyEventArg* arg)
{
    if (!arg || !m_maps) return;
    const MapConnection* c = m_maps->GetConnection(arg->param);
    if (!c) return;
    const VyLib::IntRect& t = c->trigger;
    SetStatus("Connection " + std::to_string(arg->param) + ": map " + std::to_string(c->ownerMap) + ", arrival " +
              PointText(c->arrival) + ", trigger (" + std::to_string(t.left) + ", " + std::to_string(t.top) + ", " +
              std::to_string(t.right) + ", " + std::to_string(t.bottom) + "), " +
              std::to_string(c->destinationGroups.size()) + " destination groups");
}

// Adds a connection that has only an owner and an arrival point, taken from the map's current
// point. It enters the game's table at once, but is on disk only after the table is saved. m_dirty
// stays as it is, since it stands for the walk grid alone.
void CMapEditorWindow::OnConnectionAdd(VyEventArg*)
{
    const CZOLTMap* map = CurrentMap();
    if (!m_maps || !map) {
        SetStatus("No map to add a connection to.");
        return;
    }
    const auto& table = m_maps->GetConnections();
    // The map is sorted by id, so its last entry has the highest one.
    const int32_t last = table.empty() ? 0 : table.rbegin()->first;
    // Tested before the addition below, which would overflow.
    if (last == std::numeric_limits<int32_t>::max()) {
        SetStatus("No connection id is left after " + std::to_string(last) + ".");
        return;
    }
    // One past the highest id, but at least 1: ids 3 and 7 give 8, an empty table gives 1, and a
    // highest id of -4 gives 1 as well. Gaps are not filled.
    const int32_t id = std::max(last + 1, 1);
    MapConnection connection;
    connection.ownerMap = m_mapId;
    connection.arrival = map->GetMapPoint();
    m_maps->SetConnection(id, connection);
    // The list must know the new connection before SelectId can find its row. The search
    // conditions may still hide it, so the mark is set here directly and does not wait for a
    // selection event.
    m_connectionList->Refresh(&table);
    m_connectionList->SelectId(id);
    m_markedConnection = id;
    LogLine("Map editor: added connection %d to map %d", id, m_mapId);
    SetStatus("Added connection " + std::to_string(id) + " to map " + std::to_string(m_mapId) + " (arrival " +
              PointText(connection.arrival) + ", no trigger area or destination yet). T saves the table.");
}

// ---- Mouse and keys ------------------------------------------------------------------------

bool CMapEditorWindow::OverChild(int32_t x, int32_t y) const
{
    for (const CVyWindow* child : m_children)
        if (child->IsVisible() && PointInRect(x, y, child->GetAbsRect())) return true;
    return false;
}

VyLib::IntRect CMapEditorWindow::GetMenuItemRect(int32_t action) const
{
    // Used both to draw the menu and to test clicks, so the two cannot drift apart. Rows stack
    // down from m_menuOrigin: action 2 starts two item heights below it.
    return VyLib::IntRect(m_menuOrigin.x, m_menuOrigin.y + kMenuItemHeight * action, m_menuOrigin.x + kMenuItemWidth,
                          m_menuOrigin.y + kMenuItemHeight * (action + 1));
}

void CMapEditorWindow::OnLeftPress(VyMouseEventArg*)
{
    const VyLib::IntPos mouse = GetMousePos();
    // A click on the map takes the focus back from the lists and their text boxes, so the editor's
    // keys work again.
    if (CVyWindowManager* manager = GetWindowManager()) manager->SetFocusWindow(this);
    // While the menu is open a click either picks an item or just closes the menu; it never
    // paints.
    if (m_menuOpen) {
        m_menuOpen = false;
        for (int32_t i = 0; i < kActionCount; ++i) {
            if (PointInRect(mouse.x, mouse.y, GetMenuItemRect(i))) {
                RunAction(i);
                return;
            }
        }
        return;
    }
    if (!m_grid || !m_tool || !CurrentMap()) return;
    const VyLib::IntPos cell = CellAt(mouse.x, mouse.y);
    m_stroke.clear();
    m_strokeCells = 0;
    m_painting = true;
    // The start point from which PaintTo draws the line to the next cell.
    m_lastCell = cell;
    Apply(m_tool->OnPress(cell.x, cell.y, m_grid.get()));
}

bool CMapEditorWindow::LeftButtonReleased() const
{
    const CVyWindowManager* manager = GetWindowManager();
    // Without a window manager the button's state is unknown and counts as not released, so a
    // stroke is not cut short.
    return manager && !manager->IsLeftButtonDown();
}

void CMapEditorWindow::OnMouseMove(VyMouseEventArg*)
{
    const VyLib::IntPos mouse = GetMousePos();
    // Off while the pointer is over a visible child, so that OnPaint shows no brush beneath a
    // panel.
    m_hovering = !OverChild(mouse.x, mouse.y);
    m_hoverCell = CellAt(mouse.x, mouse.y);
    // A release over a panel goes to the panel: the stroke ends here then.
    if (m_painting && LeftButtonReleased()) EndStroke();
    if (m_painting && m_grid) PaintTo(m_hoverCell);
}

void CMapEditorWindow::OnLeftRelease(VyMouseEventArg*)
{
    // A release without a stroke, such as the one after a menu click, does nothing.
    if (!m_painting) return;
    const VyLib::IntPos mouse = GetMousePos();
    if (m_tool && m_grid) {
        const VyLib::IntPos cell = CellAt(mouse.x, mouse.y);
        // First the stretch since the last mouse move, then the tool's own release step, then the
        // end of the stroke, so that all of it becomes one undo step.
        PaintTo(cell);
        Apply(m_tool->OnRelease(cell.x, cell.y, m_grid.get()));
    }
    EndStroke();
}

void CMapEditorWindow::OnRightPress(VyMouseEventArg*)
{
    if (m_menuOpen) {
        m_menuOpen = false;
        return;
    }
    const VyLib::IntPos mouse = GetMousePos();
    // At the pointer, moved up or left as far as it must to stay on the editor.
    const int32_t menuHeight = kMenuItemHeight * kActionCount;
    // If the menu were 180 wide on an editor 1024 wide, a click at x = 1000 would open it at 844.
    // The maximum is taken last, so on an editor smaller than the menu the top-left corner stays
    // in view.
    m_menuOrigin.x = std::max(m_absRect.left, std::min(mouse.x, m_absRect.right - kMenuItemWidth));
    m_menuOrigin.y = std::max(m_absRect.top, std::min(mouse.y, m_absRect.bottom - menuHeight));
    m_menuOpen = true;
}

void CMapEditorWindow::OnKeyPress(VyKeyEventArg* arg)
{
    if (!arg) return;
    // Cleared for every key, including those the switch below does not know.
    arg->continueFlag = false;
    switch (arg->key) {
    case kKeyB: RunAction(kBrushPanel); break;
    case kKeyF: RunAction(kFillPanel); break;
    case kKeyZ: RunAction(kUndo); break;
    case kKeyS: RunAction(kSaveGrid); break;
    case kKeyR: RunAction(kReloadGrid); break;
    case kKeyA: RunAction(kSpawnList); break;
    case kKeyC: RunAction(kConnectionList); break;
    case kKeyT: RunAction(kSaveConnections); break;
    case kKeyEscape: m_menuOpen = false; break;
    case kKeyTab:
        if (m_spawnList->IsVisible()) {
            // Goes round, from the last table back to the first. The refill must follow at once,
            // because the row handlers look ids up in m_spawnTable.
            m_spawnTable = (m_spawnTable + 1) % kSpawnTableCount;
            FillSpawnList();
        }
        break;
    default: break;
    }
}

// ---- Drawing -----------------------------------------------------------------------------------

void CMapEditorWindow::FillCells(CZOLTMap& map, int32_t x0, int32_t x1, int32_t y, uint32_t colour)
{
    CGraphicsManager* graphics = GetGraphicsManager();
    if (!graphics || !m_grid) return;
    const VyLib::IntPos& size = m_grid->GetCellSize();
    // x1 is the last column included, hence the + 1. With cells of 32 by 32, columns 2 to 4 of row
    // 1 give the map rectangle (64, 32, 160, 64), which is then turned into screen pixels.
    const VyLib::IntRect cells(x0 * size.x, y * size.y, (x1 + 1) * size.x, (y + 1) * size.y);
    graphics->DrawImageByNameStretched("whitebg", map.MapRectToScreen(cells), colour);
}

// Tints the blocked cells in view. It reads the editor's copy, so unsaved edits show at once. The
// caller makes sure that there is a grid.
void CMapEditorWindow::DrawGrid(CZOLTMap& map)
{
    const VyLib::IntPos& size = m_grid->GetCellSize();
    const VyLib::IntRect& visible = map.GetVisibleRect();
    // The right and bottom edges are exclusive, hence the - 1. With cells 32 wide, a view from 100
    // to 736 covers columns 3 to 22; without it column 23 would be added. The limits keep
    // IsWalkable inside the grid, and a view wholly off the grid gives an empty range.
    const int32_t x0 = std::max(0, FloorDiv(visible.left, size.x));
    const int32_t x1 = std::min(m_grid->GetWidth() - 1, FloorDiv(visible.right - 1, size.x));
    const int32_t y0 = std::max(0, FloorDiv(visible.top, size.y));
    const int32_t y1 = std::min(m_grid->GetHeight() - 1, FloorDiv(visible.bottom - 1, size.y));
    // One quad per run of blocked cells in a row.
    for (int32_t y = y0; y <= y1; ++y) {
        int32_t x = x0;
        while (x <= x1) {
            if (m_grid->IsWalkable(x, y)) {
                ++x;
                continue;
            }
            int32_t end = x;
            while (end + 1 <= x1 && !m_grid->IsWalkable(end + 1, y)) ++end;
            // With cells 3 to 5 blocked and 6 free, this draws a single quad for 3 to 5 and goes
            // on at 6.
            FillCells(map, x, end, y, kBlockedColour);
            x = end + 1;
        }
    }
}

void CMapEditorWindow::DrawBrush(CZOLTMap& map)
{
    if (auto* brush = dynamic_cast<CBrushEdit*>(m_tool)) {
        // The brush is asked for its press operation without a grid, just to learn which cells it
        // would cover. The operation is never applied and is freed on return. Other tools show
        // only the cell under the pointer.
        const std::unique_ptr<WalkEditOp> cells = brush->OnPress(m_hoverCell.x, m_hoverCell.y, nullptr);
        if (!cells) return;
        for (const WalkCellChange& change : cells->changes) FillCells(map, change.x, change.x, change.y, kBrushColour);
    } else if (m_tool) {
        FillCells(map, m_hoverCell.x, m_hoverCell.x, m_hoverCell.y, kBrushColour);
    }
}

void CMapEditorWindow::DrawMarks(CZOLTMap& map)
{
    CGraphicsManager* graphics = GetGraphicsManager();
    if (!graphics) return;
    if (m_hasSpawnMark) {
        // The centre follows the map, but the mark itself is always 12 by 12 screen pixels.
        const VyLib::IntPos p = map.MapToScreen(m_spawnMark.x, m_spawnMark.y);
        graphics->DrawImageByNameStretched("whitebg", VyLib::IntRect(p.x - 6, p.y - 6, p.x + 6, p.y + 6), kMarkColour);
    }
    const MapConnection* connection = m_maps && m_markedConnection != -1 ? m_maps->GetConnection(m_markedConnection)
                                                                          : nullptr;
    // The list may show connections of other maps. Their triggers are positions on those maps, so
    // nothing is drawn for them here.
    if (connection && connection->ownerMap == m_mapId && connection->HasTrigger())
        m_markFrame->Draw(map.MapRectToScreen(connection->trigger), 0xffffffff, 0, 4);
}

void CMapEditorWindow::OnPaint(VyEventArg*)
{
    CZOLTMap* map = CurrentMap();
    if (!map || !m_grid || !GetGraphicsManager()) return;
    // Blocked cells first, the marks over them and the brush on top. The brush is left out while
    // the menu or the path box is open, as a click would not paint then.
    DrawGrid(*map);
    DrawMarks(*map);
    if (m_hovering && !m_menuOpen && !m_input->IsVisible()) DrawBrush(*map);
}

// Draws the texts and the menu after the child windows, so that the panels do not cover them.
void CMapEditorWindow::OnAfterPaint(VyEventArg*)
{
    CGraphicsManager* graphics = GetGraphicsManager();
    if (!graphics) return;
    graphics->SetFont("BaseSmallTextType");
    const CFont* font = graphics->GetCurrentFont();
    // The plate adds 6 pixels to the text height, which leaves 2 pixels of space. Without a font
    // the line is 12 + 8 = 20 pixels.
    const int32_t line = (font ? font->GetCellHeight() : 12) + 8;
    const int32_t left = m_absRect.left + 8, top = m_absRect.top + 6;
    DrawPlateText(*graphics, left, top,
                  "Map editor, map " + std::to_string(m_mapId) + " " + m_gridPath +
                      (m_dirty ? " (unsaved edits)" : "") +
                      "   B brush  F fill  Z undo  S save  R reload  A spawn rows  C connections  T save connections"
                      "  right button: menu");
    if (m_spawnList->IsVisible())
        DrawPlateText(*graphics, m_spawnList->GetAbsRect().left, m_spawnList->GetAbsRect().top - line,
                      std::string("Spawn rows: ") + kSpawnTableNames[m_spawnTable] + " (Tab: next table)");
    // Each SetStatus call starts the display time afresh.
    if (!m_status.empty() && CurrentRealTime() - m_statusTime < kStatusTime)
        DrawPlateText(*graphics, left, m_absRect.bottom - line - 4, m_status);
    // Drawn last, so the menu lies over the other texts.
    if (m_menuOpen) {
        const VyLib::IntPos mouse = GetMousePos();
        // Centres the text in its row. A font taller than the row would give a negative value, so
        // it stops at 0.
        const int32_t inset = font ? std::max(0, (kMenuItemHeight - font->GetCellHeight()) / 2) : 0;
        for (int32_t i = 0; i < kActionCount; ++i) {
            const VyLib::IntRect r = GetMenuItemRect(i);
            m_menuFrame->Draw(r, PointInRect(mouse.x, mouse.y, r) ? 0xff00ffff : 0xffffffff, 0, 4);
            graphics->DrawText(r.left + 6, r.top + inset, kActionTexts[i], kBlack, 0, 0);
        }
    }
}
