/*
 * Asks for a path and hands it to the editor's SaveTarget, staying up until a save succeeds or the
 * user cancels. Open resets the message and the path, centres the panel and takes the key focus.
 * Confirm, reached by the OK button or the Enter key, either hides the panel or leaves a message
 * that OnPaint draws. The panel knows the path but not what is saved, so the editor has to choose
 * its target before it calls Open.
 */
#include "gui/editor/GuiEditorSaveWindow.h"

#include "engine/graphics/GraphicsManager.h"
#include "gui/ButtonSubWindow.h"
#include "gui/EditBoxSubWindow.h"
#include "gui/ImageFrame.h"
#include "gui/VyWindowManager.h"
#include "gui/editor/GuiEditorWindow.h"

namespace VyLib {

namespace {

// Relative to the panel. The path box keeps a margin of 12 on both sides (420 - 408), and the two
// buttons together are centred: 126 is free to the left of OK and 420 - 294 = 126 to the right of
// Cancel.
const IntRect kPathRect(12, 36, 408, 68);
const IntRect kOKRect(126, 104, 199, 123);
const IntRect kCancelRect(221, 104, 294, 123);
constexpr int32_t kTextX = 12, kHeadingY = 10, kMessageY = 76;

// A row that had the key focus keeps it while hidden: the keys go back to
// the editor.
void GiveFocusBack(CVyWindow* panel)
{
    CVyWindowManager* manager = GetWindowManager();
    if (!manager) return;
    for (const CVyWindow* w = manager->GetFocusWindow(); w; w = w->GetParent()) {
        if (w == panel) {
            manager->SetFocusWindow(panel->GetParent());
            return;
        }
    }
}

} // namespace

CGuiEditorSaveWindow::CGuiEditorSaveWindow(CGuiEditorWindow* editor)
    : m_editor(editor), m_frame(std::make_unique<CImageFrame>("greenrect", 1))
{
    m_name = "GuiEditorSaveWindow";
    SetRect(0, 0, kWidth, kHeight);
    m_pathBox = new CEditBoxSubWindow;
    m_pathBox->SetRect(kPathRect);
    m_pathBox->SetFontName("BaseSmallTextType");
    // Paths may be long; the box keeps the usual GBK byte limit of a line.
    m_pathBox->SetMaxLength(255);
    m_okButton =
        new CButtonSubWindow("GuiEditorSaveOK", "OK_button", "OK_button_ho", "OK_button_down", kOKRect, true, "Default");
    m_cancelButton = new CButtonSubWindow("GuiEditorSaveCancel", "Cancel_Button", "Cancel_button_ho",
                                          "Cancel_button_down", kCancelRect, true, "Default");
    AddChild(m_pathBox, true);
    AddChild(m_okButton, true);
    AddChild(m_cancelButton, true);
    AddEventHandler(m_okButton->buttonClickEvent, this, &CGuiEditorSaveWindow::OnOK);
    AddEventHandler(m_cancelButton->buttonClickEvent, this, &CGuiEditorSaveWindow::OnCancel);
    // Open puts the focus in the path box, so Enter and Escape are listened for there and not on
    // the panel.
    AddKeyEventHandler(m_pathBox->keyPressEvent, this, &CGuiEditorSaveWindow::OnPathKey);
    AddEventHandler(paintEvent, this, &CGuiEditorSaveWindow::OnPaint);
    AddEventHandler(hideEvent, this, &CGuiEditorSaveWindow::OnHide);
}

// The unique_ptr needs the complete CImageFrame to destroy it, hence a definition in this file.
CGuiEditorSaveWindow::~CGuiEditorSaveWindow() = default;

void CGuiEditorSaveWindow::Open(const std::string& path)
{
    // The reason for an earlier failure must not appear under a new proposal.
    m_message.clear();
    m_pathBox->Clear();
    m_pathBox->SetText(path);
    // The box has no caret setter: its own right-arrow handling walks the
    // caret to the end, where the developer goes on typing.
    for (size_t i = 0; i < m_pathBox->GetWideText().size(); ++i) m_pathBox->OnKeyPress(CEditBoxSubWindow::kKeyRight);
    if (const CVyWindow* parent = GetParent()) {
        const IntRect& area = parent->GetRect();
        // Only the parent's size counts, as a child's rectangle is relative to its parent. In a
        // parent of 1024 by 768 the corner is (1024 - 420) / 2 = 302 and (768 - 132) / 2 = 318.
        const int32_t x = (area.Width() - kWidth) / 2, y = (area.Height() - kHeight) / 2;
        SetRect(x, y, x + kWidth, y + kHeight);
    }
    Show(true, 0);
    if (CVyWindowManager* manager = GetWindowManager()) manager->SetFocusWindow(m_pathBox);
}

void CGuiEditorSaveWindow::Confirm()
{
    const std::string path = m_pathBox->GetText();
    if (path.empty()) {
        m_message = "Type the path of the file to write.";
        return;
    }
    // SaveTarget writes its result straight into m_message. On false the panel stays up with that
    // text and the typed path, ready for another try.
    if (m_editor && m_editor->SaveTarget(path, m_message)) Show(false, 0);
}

void CGuiEditorSaveWindow::Cancel() { Show(false, 0); }

void CGuiEditorSaveWindow::OnOK(VyEventArg*) { Confirm(); }

void CGuiEditorSaveWindow::OnCancel(VyEventArg*) { Cancel(); }

void CGuiEditorSaveWindow::OnPathKey(VyKeyEventArg* arg)
{
    if (!arg) return;
    if (arg->key == kEnterKey) Confirm();
    else if (arg->key == kEscapeKey) Cancel();
}

void CGuiEditorSaveWindow::OnHide(VyEventArg*) { GiveFocusBack(this); }

void CGuiEditorSaveWindow::OnPaint(VyEventArg*)
{
    CGraphicsManager* graphics = GetGraphicsManager();
    if (!graphics) return;
    graphics->DrawImageByNameStretched("whitebg", m_absRect, 0xffffffff);
    m_frame->Draw(m_absRect, 0xffffffff, 0, 4);
    graphics->DrawText(m_absRect.left + kTextX, m_absRect.top + kHeadingY, kHeading, 0xff000000, 0, 0);
    // The width passed is 420 - 2 * 12 = 396, the same as that of the path box above.
    if (!m_message.empty())
        graphics->DrawText(m_absRect.left + kTextX, m_absRect.top + kMessageY, m_message.c_str(), 0xffc00000,
                           kWidth - 2 * kTextX, 0);
}

} // namespace VyLib
