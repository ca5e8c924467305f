// The property panel's rows for each kind of component: which rows it
// fills, which rows OK gives back, and Cancel giving back none.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gui/EditBoxSubWindow.h"
#include "gui/editor/GuiEditorComponents.h"
#include "gui/editor/GuiEditorPropertyWindow.h"
#include "tests/gui/editor/EditorTestSupport.h"

using VyLib::CGuiEditorPropertyWindow;
using VyLib::CLiveWindowComponent;

namespace {

using Panel = CGuiEditorPropertyWindow;

// Runs the same script over one component of each kind, driven by a table that says which rows the
// panel fills and which it reads back. For each kind the test gives the component known values,
// refreshes the panel, types into all rows, cancels, then shows it again and applies. Held reads
// the component row by row, so one loop can compare panel and component after every step. A last
// test fixes where the rows and buttons sit.
struct KindCase {
    const char* label;
    std::unique_ptr<CLiveWindowComponent> (*make)();
    // Rows Refresh fills and rows Apply reads, as "N V D H W A" letters.
    const char* filled;
    const char* applied;
};

// Each instance is a plain function returning the base type, so its address fits the table and
// every pass gets a fresh component.
template <class T>
std::unique_ptr<CLiveWindowComponent> Make()
{
    return std::make_unique<T>();
}

// The edit box is the one kind whose two columns differ: the focus flag is shown but never taken
// back. A button has no flag rows at all, although its component can hold both flags.
const KindCase kCases[] = {
    {"Window", Make<VyLib::CGuiEditorComWindow>, "NVA", "NVA"},
    {"Button", Make<VyLib::CGuiEditorComBtn>, "NDHW", "NDHW"},
    {"EditBox", Make<VyLib::CGuiEditorComEditBox>, "NVA", "NV"},
    {"ListBox", Make<VyLib::CGuiEditorComListBox>, "NVA", "NVA"},
    {"MsgBox", Make<VyLib::CGuiEditorComMsgBox>, "NVA", "NVA"},
    {"ScrollBar", Make<VyLib::CGuiEditorComScrollBar>, "NV", "NV"},
};

// The index is the row number, so the order here must match the panel's row constants. Swapping
// two letters would check the wrong rows.
const char kRowLetters[Panel::kRowCount] = {'N', 'V', 'D', 'H', 'W', 'A'};

// What the component holds for each row, the name and flags first.
std::string Held(const CLiveWindowComponent& c, int32_t row)
{
    // The cast gives null for the other kinds, and their image rows then count as empty.
    const auto* button = dynamic_cast<const VyLib::CGuiEditorComBtn*>(&c);
    switch (row) {
    case Panel::kName: return c.GetName();
    case Panel::kVisible: return c.GetVisible();
    case Panel::kDefaultImage: return button ? button->GetDefaultImage() : "";
    case Panel::kHoverImage: return button ? button->GetHoverImage() : "";
    case Panel::kDownImage: return button ? button->GetDownImage() : "";
    case Panel::kAcceptFocus: return c.GetAcceptFocus();
    default: return "";
    }
}

class GuiEditorPropertyWindowTest : public EditorTest::Fixture {};

} // namespace

TEST_F(GuiEditorPropertyWindowTest, EachKindShowsAndTakesBackItsOwnRowsOnly)
{
    for (const KindCase& c : kCases) {
        SCOPED_TRACE(c.label);
        std::unique_ptr<CLiveWindowComponent> component = c.make();
        component->SetName("Name");
        component->SetVisible("1");
        component->SetAcceptFocus("0");
        if (auto* button = dynamic_cast<VyLib::CGuiEditorComBtn*>(component.get())) {
            button->SetDefaultImage("Def");
            button->SetHoverImage("Hov");
            button->SetDownImage("Down");
        }
        Panel panel;
        panel.SetComponent(component.get());
        // Stale text in every row shows that Refresh also clears the rows the kind does not use.
        // Otherwise values of the component shown before could linger.
        for (int32_t row = 0; row < Panel::kRowCount; ++row) panel.GetRow(row)->SetText("stale");
        panel.Refresh();
        for (int32_t row = 0; row < Panel::kRowCount; ++row) {
            const bool filled = std::string(c.filled).find(kRowLetters[row]) != std::string::npos;
            EXPECT_EQ(panel.GetRow(row)->GetText(), filled ? Held(*component, row) : "") << Panel::kRowNames[row];
        }

        // The component's values are kept before anything is typed. They are what Cancel must
        // leave behind, and what rows outside the applied column must still hold after Apply.
        std::string before[Panel::kRowCount];
        for (int32_t row = 0; row < Panel::kRowCount; ++row) {
            before[row] = Held(*component, row);
            panel.GetRow(row)->SetText("typed" + std::to_string(row));
        }
        panel.Cancel();
        for (int32_t row = 0; row < Panel::kRowCount; ++row) EXPECT_EQ(Held(*component, row), before[row]);
        EXPECT_FALSE(panel.IsVisible());

        // Cancel has hidden the panel, so it is shown again, otherwise the check that Apply hides
        // it would prove nothing. The typed texts are still in the rows.
        panel.Show(true, 0);
        panel.Apply();
        EXPECT_FALSE(panel.IsVisible());
        for (int32_t row = 0; row < Panel::kRowCount; ++row) {
            const bool applied = std::string(c.applied).find(kRowLetters[row]) != std::string::npos;
            // For an edit box row 5 holds "typed5", yet the component keeps "0", while row 0
            // changes its name to "typed0".
            EXPECT_EQ(Held(*component, row), applied ? "typed" + std::to_string(row) : before[row])
                << Panel::kRowNames[row];
        }
    }
}

TEST_F(GuiEditorPropertyWindowTest, ThePanelsRowsAndButtonsSitWhereTheLayoutSays)
{
    Panel panel;
    panel.SetRect(100, 50, 446, 493);
    EXPECT_EQ(panel.GetRow(0)->GetAbsRect(), VyLib::IntRect(228, 75, 422, 107));
    // The panel's corner is (100, 50), so row 0 starts at (128, 25) inside it. Five rows further
    // down, 260 - 75 = 185 pixels, gives a spacing of 37 for rows 32 high.
    EXPECT_EQ(panel.GetRow(5)->GetAbsRect(), VyLib::IntRect(228, 260, 422, 292));
    EXPECT_EQ(panel.GetOKButton()->GetAbsRect(), VyLib::IntRect(238, 462, 311, 481));
    EXPECT_EQ(panel.GetCancelButton()->GetAbsRect(), VyLib::IntRect(319, 462, 392, 481));
    EXPECT_EQ(panel.GetOKButton()->GetDefaultImageName(), "OK_button");
    EXPECT_EQ(panel.GetCancelButton()->GetDownImageName(), "Cancel_button_down");
}
