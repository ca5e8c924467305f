// VyLib::CGuiEditorSaveWindow: where the layout editor asks for the file to
// save a window component to. The path is typed (relative to the working
// folder, "\" or "/" alike) into an edit box that opens holding a proposal;
// OK or Enter saves through the editor, Cancel or Escape closes. A failed
// save keeps the panel open with the reason under the path. It owns its
// edit box and buttons (children) and its frame; the editor outlives it.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/math/IntGeometry.h"
#include "gui/VyWindow.h"

class CButtonSubWindow;
class CEditBoxSubWindow;
class CImageFrame;

namespace VyLib {

class CGuiEditorWindow;

class CGuiEditorSaveWindow : public CVyWindow {
public:
    explicit CGuiEditorSaveWindow(CGuiEditorWindow* editor);
    ~CGuiEditorSaveWindow() override;

    // Fills the path, places the panel in the middle of its parent, shows
    // it and gives the path's box the key focus with the caret at the end.
    void Open(const std::string& path);
    void Confirm();
    void Cancel();

    CEditBoxSubWindow* GetPathBox() const { return m_pathBox; }
    CButtonSubWindow* GetOKButton() const { return m_okButton; }
    CButtonSubWindow* GetCancelButton() const { return m_cancelButton; }
    const std::string& GetMessage() const { return m_message; }

    static constexpr int32_t kWidth = 420;
    static constexpr int32_t kHeight = 132;
    static constexpr uint8_t kEnterKey = 28;
    static constexpr uint8_t kEscapeKey = 1;
    // The file dialog's filter, shown as the panel's heading.
    static constexpr const char* kHeading = "xml files (*.xml)";

private:
    void OnPaint(VyEventArg* arg);
    void OnHide(VyEventArg* arg);
    void OnOK(VyEventArg* arg);
    void OnCancel(VyEventArg* arg);
    void OnPathKey(VyKeyEventArg* arg);

    CGuiEditorWindow* m_editor = nullptr;
    CEditBoxSubWindow* m_pathBox = nullptr;
    CButtonSubWindow* m_okButton = nullptr;
    CButtonSubWindow* m_cancelButton = nullptr;
    std::unique_ptr<CImageFrame> m_frame;
    std::string m_message;
};

} // namespace VyLib
