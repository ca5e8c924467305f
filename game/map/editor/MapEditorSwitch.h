// CMapEditorSwitch: opens and closes the map editor over the active screen
// while a map is loaded. The application makes the one instance
// (GetMapEditorSwitch), tells it where the connection table is saved, and
// deletes it at exit; a developer key of the program calls Toggle.
//
// The open editor is a child of the screen it covers, which owns it: when
// that screen goes, the editor goes with it and the switch forgets it.
// Closing takes the editor out of its screen. Main thread only.
#pragma once
#include <cstdint>
#include <string>

#include "engine/app/Singleton.h"

class CMapEditorWindow;

class CMapEditorSwitch : public Singleton<CMapEditorSwitch> {
public:
    CMapEditorSwitch() = default;
    ~CMapEditorSwitch();

    // Closed: opens the editor over the window manager's active screen when
    // the map manager has a current map (nothing otherwise, with a log
    // line). Open: closes it.
    void Toggle();
    bool IsOpen() const { return m_editorWindow != nullptr; }
    CMapEditorWindow* GetEditorWindow() const { return m_editorWindow; }
    // Called by the editor as it is deleted.
    void Forget(const CMapEditorWindow* window);

    void SetConnectionTablePath(const std::string& path) { m_connectionTablePath = path; }
    const std::string& GetConnectionTablePath() const { return m_connectionTablePath; }

    // The editor and its panels draw on the top 2-D draw layer.
    static constexpr int32_t kDrawLayer = 6;

private:
    CMapEditorWindow* m_editorWindow = nullptr;
    std::string m_connectionTablePath;
};

CMapEditorSwitch* GetMapEditorSwitch();
