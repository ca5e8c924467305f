// The window manager's mouse dispatch allocates nothing once warm. Every
// allocation of this program is counted, so it is a program of its own.
#include <gtest/gtest.h>

#include "tests/gui/GuiTestSupport.h"
#include "tests/support/AllocationCounter.h"

using GuiTest::g_tick;

namespace {

using AllocationTest = GuiTest::Fixture;

} // namespace

TEST_F(AllocationTest, MouseMovesAllocateNothingOnceWarm)
{
    CVyWindow* screen = m_manager.SetActiveScreen(1);
    for (int i = 0; i < 20; ++i) {
        auto* w = new CVyWindow;
        w->SetRect(i * 10, 0, i * 10 + 50, 50);
        w->SetCaptureMouseOutside(i % 2 == 0);
        screen->AddChild(w, true);
    }
    Move(1, 1);
    m_manager.Update(g_tick);
    const int64_t before = TestSupport::AllocationCount();
    for (int i = 0; i < 1000; ++i) Move(i % 300, i % 50, i % 7 == 0 ? 120 : 0);
    EXPECT_EQ(TestSupport::AllocationCount() - before, 0);
}
