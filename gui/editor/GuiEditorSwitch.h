// CGuiEditorSwitch: opens and closes the layout editor over the active
// screen. The application makes the one instance (GetGuiEditorSwitch) and
// deletes it at exit; a developer key of the program calls Toggle.
//
// The open editor is a child of the screen it edits, which owns it: when
// that screen goes, the editor goes with it and the switch forgets it.
// Closing takes the editor out of its screen (deleted once the event that
// closed it has been handled). Main thread only.
#pragma once
#include <cstdint>

#include "engine/app/Singleton.h"

namespace VyLib {
class CGuiEditorWindow;
}

class CGuiEditorSwitch : public Singleton<CGuiEditorSwitch> {
public:
    CGuiEditorSwitch() = default;
    ~CGuiEditorSwitch();

    // Closed: opens the editor over the window manager's active screen (none
    // without one). Open: closes it.
    void Toggle();
    bool IsOpen() const { return m_editorWindow != nullptr; }
    VyLib::CGuiEditorWindow* GetEditorWindow() const { return m_editorWindow; }
    // Called by the editor as it is deleted.
    void Forget(const VyLib::CGuiEditorWindow* window);

    // The editor and its panels draw on the top 2-D draw layer.
    static constexpr int32_t kDrawLayer = 6;

private:
    VyLib::CGuiEditorWindow* m_editorWindow = nullptr;
};

CGuiEditorSwitch* GetGuiEditorSwitch();
