#include "platform/FolderLock.h"

#include <gtest/gtest.h>

#include <memory>

#include "tests/support/TestSupport.h"

namespace {

// A second holder of the same folder is refused while the first lives, and
// takes it once the first is gone; another folder is a lock of its own.
TEST(FolderLock, ASecondHolderOfTheSameFolderIsRefusedUntilTheFirstGoes)
{
    TestSupport::ScratchDir one;
    TestSupport::ScratchDir other;
    auto first = std::make_unique<Sys::CFolderLock>(one.Path(), "ZOLT.lock");
    ASSERT_TRUE(first->IsHeld()) << first->Error();
    Sys::CFolderLock second(one.Path(), "ZOLT.lock");
    EXPECT_FALSE(second.IsHeld());
    EXPECT_TRUE(second.IsTakenByAnother());
    EXPECT_NE(second.Error().find("held by another copy"), std::string::npos) << second.Error();
    Sys::CFolderLock elsewhere(other.Path(), "ZOLT.lock");
    EXPECT_TRUE(elsewhere.IsHeld()) << elsewhere.Error();
    first.reset();
    Sys::CFolderLock third(one.Path(), "ZOLT.lock");
    EXPECT_TRUE(third.IsHeld()) << third.Error();
    Sys::CFolderLock missing(one.Path() + "/no/such/folder", "ZOLT.lock");
    EXPECT_FALSE(missing.IsHeld());
    EXPECT_FALSE(missing.IsTakenByAnother());
}

} // namespace
