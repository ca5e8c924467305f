// The window manager's mouse dispatch allocates nothing once warm. Every
// allocation of this program is counted, so it is a program of its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "tests/gui/GuiTestSupport.h"

using GuiTest::g_tick;

// GCC sees the replaced pair inlined and takes free() for a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
static long g_allocations = 0;
void* operator new(std::size_t size)
{
    ++g_allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// The whole family is replaced, so that every delete meets a new of ours
// (the standard library's stable_sort takes its buffer with the nothrow form).
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    ++g_allocations;
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return operator new(size, std::nothrow); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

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
    const long before = g_allocations;
    for (int i = 0; i < 1000; ++i) Move(i % 300, i % 50, i % 7 == 0 ? 120 : 0);
    EXPECT_EQ(g_allocations - before, 0);
}
