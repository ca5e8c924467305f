/*
 * Copies the texts of one layout component into a column of edit boxes and, when confirmed, back
 * again. The caller sets the component and then calls Refresh; Apply later writes rows to that
 * same component and hides the panel, while Cancel hides it without writing. Both directions
 * choose rows by the component's kind and index them with the Row enum. The component pointer is
 * borrowed, so it has to stay valid while the panel may still read or write it.
 */
#include "gui/editor/GuiEditorPropertyWindow.h"

#include "engine/graphics/GraphicsManager.h"
#include "gui/ButtonSubWindow.h"
#include "gui/EditBoxSubWindow.h"
#include "gui/ImageFrame.h"
#include "gui/VyWindowManager.h"
#include "gui/editor/GuiEditorComponents.h"

namespace VyLib {

namespace {

// A row that had the key focus keeps it while hidden: the keys go back to
// the editor.
void GiveFocusBack(CVyWindow* panel)
{
    CVyWindowManager* manager = GetWindowManager();
    if (!manager) return;
    // Climbing from the focused window through its ancestors finds the focus on the panel itself
    // or on a control inside it, such as an edit box. When the focus is elsewhere the climb ends
    // at null and nothing changes.
    for (const CVyWindow* w = manager->GetFocusWindow(); w; w = w->GetParent()) {
        if (w == panel) {
            manager->SetFocusWindow(panel->GetParent());
            return;
        }
    }
}

} // namespace

// The default values of m_okRect and m_cancelRect are in place before this body runs, so the
// buttons can be built from them.
CGuiEditorPropertyWindow::CGuiEditorPropertyWindow() : m_frame(std::make_unique<CImageFrame>("greenrect", 1))
{
    m_name = "GuiEditorPropertyWindow";
    m_okButton = new CButtonSubWindow("GuiEditorOK", "OK_button", "OK_button_ho", "OK_button_down", m_okRect, true,
                                      "Default");
    m_cancelButton = new CButtonSubWindow("GuiEditorCancel", "Cancel_Button", "Cancel_button_ho",
                                          "Cancel_button_down", m_cancelRect, true, "Default");
    AddChild(m_okButton, true);
    AddChild(m_cancelButton, true);
    AddEventHandler(m_okButton->buttonClickEvent, this, &CGuiEditorPropertyWindow::OnOK);
    AddEventHandler(m_cancelButton->buttonClickEvent, this, &CGuiEditorPropertyWindow::OnCancel);
    for (int32_t row = 0; row < kRowCount; ++row) {
        auto* box = new CEditBoxSubWindow;
        box->SetRect(RowRect(row));
        box->SetFontName("BaseSmallTextType");
        box->SetDisplayParam(6);
        AddChild(box, true);
        m_rows[row] = box;
    }
    AddEventHandler(paintEvent, this, &CGuiEditorPropertyWindow::OnPaint);
    AddEventHandler(hideEvent, this, &CGuiEditorPropertyWindow::OnHide);
}

// Defined here because destroying the unique_ptr needs the complete CImageFrame, which the header
// just declares.
CGuiEditorPropertyWindow::~CGuiEditorPropertyWindow() = default;

// Boxes are 32 high and start every 37, leaving a gap of 5: row 0 spans 25 to 57, row 1 62 to 94
// and row 5, the last, 210 to 242.
IntRect CGuiEditorPropertyWindow::RowRect(int32_t row) { return IntRect(128, 25 + 37 * row, 322, 57 + 37 * row); }

void CGuiEditorPropertyWindow::Refresh()
{
    // Emptied first so that a row this kind does not fill cannot keep the previous component's
    // text.
    for (CEditBoxSubWindow* box : m_rows) box->Clear();
    if (!m_component) return;
    m_rows[kName]->SetText(m_component->GetName());
    const auto* live = dynamic_cast<const CLiveWindowComponent*>(m_component);
    if (!live) return;
    switch (m_component->GetKind()) {
    case CGuiEditorComWindow::kKind:
    case CGuiEditorComEditBox::kKind:
    case CGuiEditorComListBox::kKind:
    case CGuiEditorComMsgBox::kKind:
        m_rows[kVisible]->SetText(live->GetVisible());
        m_rows[kAcceptFocus]->SetText(live->GetAcceptFocus());
        break;
    case CGuiEditorComBtn::kKind: {
        // The cast is unchecked and rests on the kind: a component reporting this kKind must be a
        // CGuiEditorComBtn.
        const auto* button = static_cast<const CGuiEditorComBtn*>(m_component);
        m_rows[kDefaultImage]->SetText(button->GetDefaultImage());
        m_rows[kHoverImage]->SetText(button->GetHoverImage());
        m_rows[kDownImage]->SetText(button->GetDownImage());
        break;
    }
    case CGuiEditorComScrollBar::kKind:
        m_rows[kVisible]->SetText(live->GetVisible());
        break;
    default:
        break;
    }
}

void CGuiEditorPropertyWindow::Apply()
{
    if (m_component) {
        m_component->SetName(m_rows[kName]->GetText());
        auto* live = dynamic_cast<CLiveWindowComponent*>(m_component);
        // A component that is not live gets -1 in place of its kind and so has just its name
        // written. No kKind may be -1, since the cases use live without testing it.
        switch (live ? m_component->GetKind() : -1) {
        case CGuiEditorComWindow::kKind:
        case CGuiEditorComListBox::kKind:
        case CGuiEditorComMsgBox::kKind:
            live->SetVisible(m_rows[kVisible]->GetText());
            live->SetAcceptFocus(m_rows[kAcceptFocus]->GetText());
            break;
        case CGuiEditorComBtn::kKind: {
            auto* button = static_cast<CGuiEditorComBtn*>(m_component);
            button->SetDefaultImage(m_rows[kDefaultImage]->GetText());
            button->SetHoverImage(m_rows[kHoverImage]->GetText());
            button->SetDownImage(m_rows[kDownImage]->GetText());
            break;
        }
        case CGuiEditorComEditBox::kKind:
        case CGuiEditorComScrollBar::kKind:
            live->SetVisible(m_rows[kVisible]->GetText());
            break;
        default:
            break;
        }
    }
    Show(false, 0);
}

void CGuiEditorPropertyWindow::Cancel() { Show(false, 0); }

void CGuiEditorPropertyWindow::OnOK(VyEventArg*) { Apply(); }

void CGuiEditorPropertyWindow::OnCancel(VyEventArg*) { Cancel(); }

void CGuiEditorPropertyWindow::OnHide(VyEventArg*) { GiveFocusBack(this); }

void CGuiEditorPropertyWindow::OnPaint(VyEventArg*)
{
    CGraphicsManager* graphics = GetGraphicsManager();
    if (!graphics) return;
    graphics->DrawImageByNameStretched("whitebg", m_absRect, 0xffffffff);
    m_frame->Draw(m_absRect, 0xffffffff, 0, 4);
    for (int32_t row = 0; row < kRowCount; ++row) {
        // RowRect is relative to the panel, so the absolute corner is added: the label of row 2
        // starts 11 right of and 99 below it.
        graphics->DrawText(m_absRect.left + kLabelX, m_absRect.top + RowRect(row).top, kRowNames[row], 0xff000000, 0,
                           0);
    }
}

} // namespace VyLib
