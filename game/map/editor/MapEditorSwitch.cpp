/*
 * Opens the map editor as a child of the active screen and closes it again, one editor at a time.
 * The screen owns the window and m_editorWindow only tracks it, so the editor's destructor calls
 * Forget to keep that pointer from outliving the window.
 */
#include "game/map/editor/MapEditorSwitch.h"

#include "engine/files/LogSystem.h"
#include "game/map/MapManager.h"
#include "game/map/editor/MapEditorWindow.h"
#include "gui/VyWindowManager.h"

CMapEditorSwitch* GetMapEditorSwitch() { return CMapEditorSwitch::GetSingletonPtr(); }

CMapEditorSwitch::~CMapEditorSwitch()
{
    // The editor belongs to its screen; it only stops reporting to us.
    m_editorWindow = nullptr;
}

void CMapEditorSwitch::Toggle()
{
    CVyWindowManager* manager = GetWindowManager();
    if (m_editorWindow) {
        CMapEditorWindow* editor = m_editorWindow;
        // Cleared before the window goes, so that the Forget call from its destructor finds
        // nothing left to clear.
        m_editorWindow = nullptr;
        if (editor->HasUnsavedEdits())
            LogLine("Map editor: the unsaved edits of map %d are dropped", editor->GetMapId());
        editor->Show(false, 0);
        if (CVyWindow* screen = editor->GetParent()) screen->RemoveChild(editor);
        else delete editor;
        LogLine("Map editor: closed");
        return;
    }
    CVyWindow* screen = manager ? manager->GetActiveScreen() : nullptr;
    const CMapManager* maps = GetMapManager();
    if (!screen || !maps || !maps->GetCurrentMap()) {
        LogLine("Map editor: no map to edit on the active screen");
        return;
    }
    auto* editor = new CMapEditorWindow(screen, m_connectionTablePath);
    editor->SetDisplayParam(kDrawLayer);
    screen->AddChild(editor, true);
    screen->SortChildren();
    editor->Show(true, 0);
    manager->SetFocusWindow(editor);
    m_editorWindow = editor;
    LogLine("Map editor: opened over \"%s\" on map %d", screen->GetName().c_str(), editor->GetMapId());
}

void CMapEditorSwitch::Forget(const CMapEditorWindow* window)
{
    // Compared first, so that the end of another editor window leaves the tracked one alone.
    if (m_editorWindow == window) m_editorWindow = nullptr;
}
