// CMapEditorWindow: the map editor, a surface over the screen of a running
// game that edits the current map's walk grid and opens the two
// map-editing lists.
//
// It edits a copy of the map's walk grid, drawn over the map (blocked cells
// red, the brush under the pointer yellow), with the tool of the brush or
// the fill panel: a left press applies the tool to the cell under the
// pointer and a drag paints along the way (one stroke, undone as one). The
// game reads the edited grid only once it is saved (a ".wgm" file, through
// the input dialog, which opens at the next frame with the map's own grid
// path) and reloaded
// from that file: the reload gives the map the file's grid and builds its
// walk help anew, so that routes follow the new walls at once. The spawn
// list shows the current map's rows of one spawn table at a time (Tab: the
// next table) and marks the chosen row's place; the connection list shows
// the map manager's connection table, marks the chosen connection's trigger
// area, adds a connection to the current map, and the table is saved as the
// map manager writes it. Saved files are written safely (MapEditFiles).
//
// Keys while it has the focus: B brush panel, F fill panel, Z undo, S save
// the grid, R reload it, A spawn list, C connection list, T save the
// connection table, Tab next spawn table, Escape closes the menu; a right
// press opens the same actions as a menu. It covers its screen as the
// screen's front top-most child, so the game under it hears no mouse
// event; the game goes on running. When the game moves to another map the
// editor takes the new map's grid (unsaved edits are dropped, and logged).
// Main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/IntGeometry.h"
#include "gui/VyWindow.h"

class CBrushEditCustomWindow;
class CFloodEditCustomWindow;
class CImageFrame;
class CInputTextBoxSubWindow;
class CMapAutoDataListWindow;
class CMapCnnListWindow;
class CMapManager;
class CWalkGrid;
class CWalkRegionEdit;
class CWGMEditCustomWindow;
class CZOLTMap;
struct WalkEditOp;

class CMapEditorWindow : public CVyWindow {
public:
    enum Action : int32_t {
        kBrushPanel = 0,
        kFillPanel,
        kUndo,
        kSaveGrid,
        kReloadGrid,
        kSpawnList,
        kConnectionList,
        kSaveConnections,
        kActionCount
    };
    // The spawn tables the spawn list shows, in Tab order.
    enum SpawnTable : int32_t { kEnemies = 0, kMapObjects, kCharacters, kLairs, kSpawnTableCount };

    // connectionTablePath: where the connection table is saved (the
    // registry's "MapConnectDataFile").
    CMapEditorWindow(CVyWindow* screen, const std::string& connectionTablePath);
    ~CMapEditorWindow() override;

    void OnUpdate(uint32_t time) override;

    void RunAction(int32_t action);
    void Undo();
    // The edited grid to the file; message says what happened.
    bool SaveGrid(const std::string& path, std::string& message);
    // The last saved file (the map's grid file before any save) into the map.
    bool ReloadGrid(std::string& message);
    bool SaveConnections(const std::string& path, std::string& message);
    // The cell under a screen point (cells left of or above the map are negative).
    VyLib::IntPos CellAt(int32_t x, int32_t y) const;

    int32_t GetMapId() const { return m_mapId; }
    const std::string& GetGridPath() const { return m_gridPath; }
    const std::string& GetSavedPath() const { return m_savedPath; }
    const CWalkGrid* GetGrid() const { return m_grid.get(); }
    CWalkRegionEdit* GetTool() const { return m_tool; }
    size_t GetUndoDepth() const { return m_undo.size(); }
    bool HasUnsavedEdits() const { return m_dirty; }
    const std::string& GetStatus() const { return m_status; }
    bool IsMenuOpen() const { return m_menuOpen; }
    VyLib::IntRect GetMenuItemRect(int32_t action) const;
    int32_t GetSpawnTable() const { return m_spawnTable; }
    int32_t GetMarkedConnection() const { return m_markedConnection; }
    bool HasSpawnMark() const { return m_hasSpawnMark; }
    const VyLib::IntPos& GetSpawnMark() const { return m_spawnMark; }
    CBrushEditCustomWindow* GetBrushPanel() const { return m_brushPanel; }
    CFloodEditCustomWindow* GetFloodPanel() const { return m_floodPanel; }
    CInputTextBoxSubWindow* GetInputDialog() const { return m_input; }
    CMapAutoDataListWindow* GetSpawnList() const { return m_spawnList; }
    CMapCnnListWindow* GetConnectionList() const { return m_connectionList; }

    static const char* const kActionTexts[kActionCount];
    static const char* const kSpawnTableNames[kSpawnTableCount];
    static constexpr int32_t kMenuItemWidth = 150;
    static constexpr int32_t kMenuItemHeight = 24;
    static constexpr uint32_t kBlockedColour = 0x70ff2020;
    static constexpr uint32_t kBrushColour = 0x90ffe040;
    static constexpr uint32_t kMarkColour = 0xff20e0ff;
    static constexpr uint32_t kStatusTime = 8000;
    static constexpr int32_t kFrontOrder = 1 << 20;
    // OIS key codes.
    static constexpr uint8_t kKeyEscape = 0x01, kKeyTab = 0x0F, kKeyR = 0x13, kKeyT = 0x14, kKeyA = 0x1E,
                             kKeyS = 0x1F, kKeyF = 0x21, kKeyZ = 0x2C, kKeyC = 0x2E, kKeyB = 0x30;

private:
    enum class Pending { kNone, kSaveGrid, kSaveConnections };

    void OnPaint(VyEventArg* arg);
    void OnAfterPaint(VyEventArg* arg);
    void OnLeftPress(VyMouseEventArg* arg);
    void OnLeftRelease(VyMouseEventArg* arg);
    void OnMouseMove(VyMouseEventArg* arg);
    void OnRightPress(VyMouseEventArg* arg);
    void OnKeyPress(VyKeyEventArg* arg);
    void OnToolChanged(VyEventArg* arg);
    void OnInputConfirm(VyEventArg* arg);
    void OnInputCancel(VyEventArg* arg);
    void OnSpawnSelected(VyEventArg* arg);
    void OnSpawnActivated(VyEventArg* arg);
    void OnSpawnDeleted(VyEventArg* arg);
    void OnSpawnCleared(VyEventArg* arg);
    void OnConnectionSelected(VyEventArg* arg);
    void OnConnectionActivated(VyEventArg* arg);
    void OnConnectionAdd(VyEventArg* arg);

    // Takes the current map of the map manager (its grid, name and lists).
    void AttachMap();
    CZOLTMap* CurrentMap() const;
    void ShowPanel(CWGMEditCustomWindow* panel);
    void AskPath(Pending pending, const std::string& prompt, const std::string& path);
    void Apply(std::unique_ptr<WalkEditOp> edit);
    void EndStroke();
    void PaintTo(const VyLib::IntPos& cell);
    bool OverChild(int32_t x, int32_t y) const;
    bool LeftButtonReleased() const;
    void FillSpawnList();
    void SetStatus(const std::string& text);
    void DrawGrid(CZOLTMap& map);
    void DrawBrush(CZOLTMap& map);
    void DrawMarks(CZOLTMap& map);
    void FillCells(CZOLTMap& map, int32_t x0, int32_t x1, int32_t y, uint32_t colour);

    std::string m_connectionTablePath;
    CMapManager* m_maps = nullptr;
    const CZOLTMap* m_map = nullptr;
    int32_t m_mapId = -1;
    std::string m_gridPath;
    std::string m_savedPath;
    std::unique_ptr<CWalkGrid> m_grid;
    CWalkRegionEdit* m_tool = nullptr;
    // Strokes, each the edits of one press-drag-release, oldest first.
    std::vector<std::vector<std::unique_ptr<WalkEditOp>>> m_undo;
    std::vector<std::unique_ptr<WalkEditOp>> m_stroke;
    int32_t m_strokeCells = 0;
    bool m_painting = false;
    bool m_dirty = false;
    VyLib::IntPos m_lastCell;
    VyLib::IntPos m_hoverCell{-1, -1};
    bool m_hovering = false;

    CBrushEditCustomWindow* m_brushPanel = nullptr;   // children
    CFloodEditCustomWindow* m_floodPanel = nullptr;
    CInputTextBoxSubWindow* m_input = nullptr;
    CMapAutoDataListWindow* m_spawnList = nullptr;
    CMapCnnListWindow* m_connectionList = nullptr;
    Pending m_pending = Pending::kNone;
    bool m_askQueued = false;
    int32_t m_spawnTable = kEnemies;
    bool m_hasSpawnMark = false;
    VyLib::IntPos m_spawnMark;
    int32_t m_markedConnection = -1;

    bool m_menuOpen = false;
    VyLib::IntPos m_menuOrigin;
    std::unique_ptr<CImageFrame> m_menuFrame;
    std::unique_ptr<CImageFrame> m_markFrame;
    std::string m_status;
    uint32_t m_statusTime = 0;
};
