// VyLib::CGuiEditorWindow: the layout editor, a transparent surface over a
// screen that mirrors the screen's window tree as components.
//
// A left press selects the innermost shown component under the pointer, or,
// on the selected one, grabs it to move it or, on one of its eight handles,
// to resize it; the arrow keys move it a pixel. A right press with a
// selection opens the context menu (properties, cancel the selection, add a
// control or a window, save a window as a layout file). Moving and resizing
// place the live windows too, as a preview; names and properties change
// only the components, and so the saved file.
//
// It covers its screen in the screen's own coordinates (so a screen that
// stretches over the view port is edited in its layout's pixels) and sits in
// the screen's top-most layer: every mouse event of the screen is the
// editor's, and it keeps every key it is given. Its property panel and its
// save panel are top-most children of its own, modal while shown. It owns
// every component it made. Windows of classes registered with
// SkipWindowClass are left out of the mirror with all they hold, and so are
// the parts a control builds for itself (a scroll bar's buttons, a list
// box's scroll bar, a message box's buttons): the control makes them again
// when its layout is read. Main thread only.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/IntGeometry.h"
#include "gui/VyWindow.h"

class CImageFrame;

namespace VyLib {

class CBaseComponent;
class CGuiEditorComWindow;
class CGuiEditorPropertyWindow;
class CGuiEditorSaveWindow;

struct GuiEditorMenuItem {
    bool hovered = false;
    std::string text;
    IntRect baseRect;      // relative to the menu's top-left
    IntRect currentRect;   // on the screen
    const CImageFrame* frame = nullptr;
};

class CGuiEditorWindow : public CVyWindow {
public:
    enum MenuAction : int32_t {
        kProperties = 0,
        kCancelSelection,
        kAddEditBox,
        kAddListBox,
        kAddListCtrl,
        kAddMsgBox,
        kAddScrollBar,
        kSaveXml,
        kNewWindow,
        kAddButton,
        kMenuItemCount
    };
    enum EditState : int32_t { kIdle = 0, kMoving = 1, kResizing = 2 };

    explicit CGuiEditorWindow(CVyWindow* screen);
    ~CGuiEditorWindow() override;

    void OnUpdate(uint32_t time) override;

    // Mirrors the window's children (not the window itself) below the
    // component, recursively, and hands every new component to the list.
    void BuildFromWindow(CBaseComponent* component, CVyWindow* window);
    // The kind code of the component that mirrors the window, told apart by
    // the window's class; kSkipped for a window left out.
    static int32_t ComponentKindOf(const CVyWindow* window);
    static constexpr int32_t kSkipped = -1;
    template <class T>
    static void SkipWindowClass()
    {
        AddSkippedWindowTest([](const CVyWindow* window) { return dynamic_cast<const T*>(window) != nullptr; });
    }
    static void ClearSkippedWindowClasses();

    void RunMenuAction(int32_t index);
    // Saves the window component the save panel was opened for; message
    // says what happened. True when the file was written.
    bool SaveTarget(const std::string& path, std::string& message);

    CGuiEditorComWindow* GetRoot() const { return m_root; }
    CBaseComponent* GetSelected() const;
    const std::vector<std::unique_ptr<CBaseComponent>>& GetComponents() const { return m_components; }
    int32_t GetState(const std::string& key) const;
    bool IsMenuOpen() const { return GetState("RBD") == 1; }
    const std::vector<GuiEditorMenuItem>& GetMenuItems() const { return m_menuItems; }
    CGuiEditorPropertyWindow* GetPropertyWindow() const { return m_propertyWindow; }
    CGuiEditorSaveWindow* GetSaveWindow() const { return m_saveWindow; }
    const std::string& GetStatus() const { return m_status; }

    static constexpr int32_t kMenuItemWidth = 100;
    static constexpr int32_t kMenuItemHeight = 30;
    static constexpr int32_t kNewComponentWidth = 320;
    static constexpr int32_t kNewComponentHeight = 240;
    static constexpr uint8_t kKeyUp = 200;
    static constexpr uint8_t kKeyDown = 208;
    static constexpr uint8_t kKeyLeft = 203;
    static constexpr uint8_t kKeyRight = 205;
    static constexpr uint32_t kWashColour = 0x22ffffff;
    static constexpr uint32_t kStatusTime = 6000;
    // Ahead of every sibling in the top-most layer.
    static constexpr int32_t kFrontOrder = 1 << 20;
    static const char* const kMenuTexts[kMenuItemCount];

private:
    using SkipTest = bool (*)(const CVyWindow*);
    static void AddSkippedWindowTest(SkipTest test);
    static std::vector<SkipTest>& SkippedWindowTests();
    static std::unique_ptr<CBaseComponent> MakeComponent(int32_t kind);

    void OnPaint(VyEventArg* arg);
    void OnMouseMove(VyMouseEventArg* arg);
    void OnLeftPress(VyMouseEventArg* arg);
    void OnLeftRelease(VyMouseEventArg* arg);
    void OnRightPress(VyMouseEventArg* arg);
    void OnKeyPress(VyKeyEventArg* arg);
    void OnKeyRelease(VyKeyEventArg* arg);

    void CollectHits(CBaseComponent* component, const IntPos& point, std::vector<CBaseComponent*>& hits) const;
    void AddComponent(int32_t kind);
    void MoveSelected(CBaseComponent* component, int32_t dx, int32_t dy);
    void ResizeSelected(CBaseComponent* component, int32_t handle, int32_t dx, int32_t dy);
    void OpenProperties();
    void OpenSave();
    void SetStatus(const std::string& text);

    IntRect m_menuItemSize{0, 0, kMenuItemWidth, kMenuItemHeight};
    std::vector<GuiEditorMenuItem> m_menuItems;
    std::map<std::string, int32_t> m_state;
    std::unique_ptr<CImageFrame> m_componentFrame;   // "bulerect"
    std::unique_ptr<CImageFrame> m_menuFrame;        // "greenrecta"
    std::map<std::string, IntRect> m_rects;
    // Every component made; children before their parents for the imported
    // tree, menu additions appended.
    std::vector<std::unique_ptr<CBaseComponent>> m_components;
    IntPos m_lastMouse;
    IntRect m_newComponentRect{0, 0, kNewComponentWidth, kNewComponentHeight};
    CGuiEditorPropertyWindow* m_propertyWindow = nullptr;   // child
    IntRect m_panelSize{0, 0, 346, 443};
    CGuiEditorComWindow* m_root = nullptr;
    CGuiEditorSaveWindow* m_saveWindow = nullptr;   // child
    CGuiEditorComWindow* m_saveTarget = nullptr;
    bool m_changed = false;   // a move or resize since the press
    std::string m_status;
    uint32_t m_statusTime = 0;
};

} // namespace VyLib
