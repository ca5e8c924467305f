// What the layout editor's tests share: the window framework's fixture with
// the editor's switch, the sample game's interface pictures (so buttons take
// their images' sizes as in the game), a stand-in list control, and helpers
// to read what the editor writes.
#pragma once
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <ostream>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/math/IntGeometry.h"
#include "gui/ButtonSubWindow.h"
#include "gui/EditBoxSubWindow.h"
#include "gui/editor/GuiEditorSwitch.h"
#include "tests/gui/GuiTestSupport.h"

namespace VyLib {
inline void PrintTo(const IntRect& r, std::ostream* os)
{
    *os << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
}
} // namespace VyLib

namespace EditorTest {

// The list control the editor leaves out: no control of that class exists
// in the framework, so the tests bring their own.
class CListControlSubWindow : public CVyWindow {};

class Fixture : public GuiTest::Fixture {
protected:
    void SetUp() override
    {
        GuiTest::Fixture::SetUp();
        ASSERT_TRUE(m_files.AddArchive(TestSupport::SampleDataRoot() + "/ZOLTData.pak"));
        ASSERT_TRUE(m_graphics.LoadImageSet("../Image/PublicGUI.imageData", "Default"));
        CEditBoxSubWindow::ResetPendingByte();
    }

    CGuiEditorSwitch m_switch;
};

// The value attribute of the first property element named `name` directly
// inside the element; null when there is none.
inline const char* PropertyOf(const TiXmlElement* element, const char* name)
{
    const TiXmlElement* property = element ? element->FirstChildElement(name) : nullptr;
    return property ? property->Attribute("value") : nullptr;
}

// The element names directly inside the element, in order.
inline std::vector<std::string> ChildNames(const TiXmlElement* element)
{
    std::vector<std::string> names;
    for (const TiXmlElement* e = element ? element->FirstChildElement() : nullptr; e; e = e->NextSiblingElement())
        names.push_back(e->ValueStr());
    return names;
}

// Two window trees the layout reader made alike: class, name, rectangles,
// flags, tooltip, a button's images and text, and the same for every child.
inline void ExpectSameWindows(const CVyWindow& a, const CVyWindow& b, const std::string& where)
{
    SCOPED_TRACE(where);
    EXPECT_EQ(typeid(a), typeid(b));
    EXPECT_EQ(a.GetName(), b.GetName());
    EXPECT_EQ(a.GetRect(), b.GetRect());
    EXPECT_EQ(a.GetAbsRect(), b.GetAbsRect());
    EXPECT_EQ(a.IsVisible(), b.IsVisible());
    EXPECT_EQ(a.AcceptsFocus(), b.AcceptsFocus());
    EXPECT_EQ(a.GetToolTip(), b.GetToolTip());
    const auto* buttonA = dynamic_cast<const CButtonSubWindow*>(&a);
    const auto* buttonB = dynamic_cast<const CButtonSubWindow*>(&b);
    if (buttonA && buttonB) {
        EXPECT_EQ(buttonA->GetDefaultImageName(), buttonB->GetDefaultImageName());
        EXPECT_EQ(buttonA->GetHoverImageName(), buttonB->GetHoverImageName());
        EXPECT_EQ(buttonA->GetDownImageName(), buttonB->GetDownImageName());
        EXPECT_EQ(buttonA->GetImageSetName(), buttonB->GetImageSetName());
        EXPECT_EQ(buttonA->GetWindowText(), buttonB->GetWindowText());
        EXPECT_EQ(buttonA->GetDefaultImage(), buttonB->GetDefaultImage());
    }
    ASSERT_EQ(a.GetChildren().size(), b.GetChildren().size());
    for (size_t i = 0; i < a.GetChildren().size(); ++i)
        ExpectSameWindows(*a.GetChildren()[i], *b.GetChildren()[i], where + "/" + a.GetChildren()[i]->GetName());
}

} // namespace EditorTest
