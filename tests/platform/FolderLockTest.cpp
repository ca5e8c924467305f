#include "platform/FolderLock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "tests/support/LinkedDataRoot.h"
#include "tests/support/TestSupport.h"

namespace {

// A second holder of the same folder is refused while the first lives, and
// takes it once the first is gone; another folder is a lock of its own.
TEST(FolderLock, ASecondHolderOfTheSameFolderIsRefusedUntilTheFirstGoes)
{
    TestSupport::ScratchDir one;
    TestSupport::ScratchDir other;
    auto first = std::make_unique<Sys::CFolderLock>(one.Path());
    ASSERT_TRUE(first->IsHeld()) << first->Error();
    Sys::CFolderLock second(one.Path());
    EXPECT_FALSE(second.IsHeld());
    EXPECT_TRUE(second.IsTakenByAnother());
    EXPECT_NE(second.Error().find("held by another copy"), std::string::npos) << second.Error();
    Sys::CFolderLock elsewhere(other.Path());
    EXPECT_TRUE(elsewhere.IsHeld()) << elsewhere.Error();
    first.reset();
    Sys::CFolderLock third(one.Path());
    EXPECT_TRUE(third.IsHeld()) << third.Error();
    Sys::CFolderLock missing(one.Path() + "/no/such/folder");
    EXPECT_FALSE(missing.IsHeld());
    EXPECT_FALSE(missing.IsTakenByAnother());
    EXPECT_TRUE(std::filesystem::is_empty(one.Path())) << "nothing is written into the folder";
}

// The lock belongs to the folder, not to its files or to the path that
// names it: a data root made of hard links to a held root's files (what
// the tests and the play run on, its files those of the root a player's
// game holds, an old lock file among them) is free, while the held root
// reached through a symbolic link is still held.
TEST(FolderLock, ARootOfLinksToAHeldRootsFilesIsALockOfItsOwn)
{
    TestSupport::ScratchDir dir;
    const std::string held = dir.Write("held/GameCFG.vycfg", "[INT]\n");
    const std::filesystem::path root = std::filesystem::path(held).parent_path();
    dir.Write("held/ZOLT.lock", "");
    const Sys::CFolderLock game(root.string());
    ASSERT_TRUE(game.IsHeld()) << game.Error();

    const std::string linked = (std::filesystem::path(dir.Path()) / "linked").string();
    TestSupport::LinkTree(root.string(), linked);
    ASSERT_EQ(std::filesystem::hard_link_count(std::filesystem::path(linked) / "ZOLT.lock"), 2u);
    const Sys::CFolderLock play(linked);
    EXPECT_TRUE(play.IsHeld()) << play.Error();

    const std::filesystem::path alias = std::filesystem::path(dir.Path()) / "alias";
    std::filesystem::create_directory_symlink(root, alias);
    const Sys::CFolderLock again(alias.string());
    EXPECT_FALSE(again.IsHeld());
    EXPECT_TRUE(again.IsTakenByAnother());
}

} // namespace
