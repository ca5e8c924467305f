/*
 * Opens one layout editor over the active screen or closes the one that is open. The switch holds
 * a borrowed pointer that doubles as the open flag, while the screen owns the editor. The pointer
 * is cleared either by Toggle or by the editor's destructor through Forget, so it does not outlive
 * the window.
 */
#include "gui/editor/GuiEditorSwitch.h"

#include "engine/files/LogSystem.h"
#include "gui/VyWindowManager.h"
#include "gui/editor/GuiEditorWindow.h"

CGuiEditorSwitch* GetGuiEditorSwitch() { return CGuiEditorSwitch::GetSingletonPtr(); }

CGuiEditorSwitch::~CGuiEditorSwitch()
{
    // The editor belongs to its screen; it only stops reporting to us.
    m_editorWindow = nullptr;
}

void CGuiEditorSwitch::Toggle()
{
    CVyWindowManager* manager = GetWindowManager();
    if (m_editorWindow) {
        VyLib::CGuiEditorWindow* editor = m_editorWindow;
        m_editorWindow = nullptr;
        editor->Show(false, 0);
        // Without a parent nobody else owns the editor, so it is deleted here.
        if (CVyWindow* screen = editor->GetParent()) screen->RemoveChild(editor);
        else delete editor;
        LogLine("Layout editor: closed");
        return;
    }
    CVyWindow* screen = manager ? manager->GetActiveScreen() : nullptr;
    if (!screen) {
        LogLine("Layout editor: no active screen to edit");
        return;
    }
    auto* editor = new VyLib::CGuiEditorWindow(screen);
    editor->SetDisplayParam(kDrawLayer);
    screen->AddChild(editor, true);
    // In front of the screen's other top-most windows from the first event on.
    screen->SortChildren();
    editor->Show(true, 0);
    // A screen was found, so manager cannot be null here.
    manager->SetFocusWindow(editor);
    m_editorWindow = editor;
    LogLine("Layout editor: opened over \"%s\" with %d components", screen->GetName().c_str(),
            static_cast<int>(editor->GetComponents().size()));
}

void CGuiEditorSwitch::Forget(const VyLib::CGuiEditorWindow* window)
{
    // The comparison matters when a closed editor is deleted late: if another has been opened by
    // then, its pointer must stay.
    if (m_editorWindow == window) m_editorWindow = nullptr;
}
