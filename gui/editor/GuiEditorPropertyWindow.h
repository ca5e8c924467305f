// VyLib::CGuiEditorPropertyWindow: the layout editor's property panel.
//
// Six rows of edit boxes ("WndName", "Visible", "DefaultImage",
// "HoverImage", "DownImage", "AcceptFocus") over a white board in a green
// frame, with OK and Cancel buttons. It shows one component's texts (the
// rows its kind has) and, on OK, gives the component what the rows hold;
// the live windows are not changed, only what the editor will write. It
// owns its buttons and edit boxes (children) and its frame; the component
// is the editor's. The panel is 346 by 443; positions are relative to it.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/math/IntGeometry.h"
#include "gui/VyWindow.h"

class CButtonSubWindow;
class CEditBoxSubWindow;
class CImageFrame;

namespace VyLib {

class CBaseComponent;

class CGuiEditorPropertyWindow : public CVyWindow {
public:
    enum Row : int32_t { kName = 0, kVisible, kDefaultImage, kHoverImage, kDownImage, kAcceptFocus, kRowCount };

    CGuiEditorPropertyWindow();
    ~CGuiEditorPropertyWindow() override;

    void SetComponent(CBaseComponent* component) { m_component = component; }
    CBaseComponent* GetComponent() const { return m_component; }
    // Empties the rows, then fills those of the component's kind.
    void Refresh();
    // The rows of the component's kind go to the component; then hides.
    void Apply();
    void Cancel();

    CEditBoxSubWindow* GetRow(int32_t row) const { return m_rows[row]; }
    CButtonSubWindow* GetOKButton() const { return m_okButton; }
    CButtonSubWindow* GetCancelButton() const { return m_cancelButton; }
    static IntRect RowRect(int32_t row);

    static constexpr const char* kRowNames[kRowCount] = {"WndName",   "Visible",   "DefaultImage",
                                                         "HoverImage", "DownImage", "AcceptFocus"};
    static constexpr int32_t kLabelX = 11;

private:
    void OnPaint(VyEventArg* arg);
    void OnHide(VyEventArg* arg);
    void OnOK(VyEventArg* arg);
    void OnCancel(VyEventArg* arg);

    CButtonSubWindow* m_okButton = nullptr;
    IntRect m_okRect{138, 412, 211, 431};
    CButtonSubWindow* m_cancelButton = nullptr;
    IntRect m_cancelRect{219, 412, 292, 431};
    CEditBoxSubWindow* m_rows[kRowCount] = {};
    std::unique_ptr<CImageFrame> m_frame;
    CBaseComponent* m_component = nullptr;
};

} // namespace VyLib
