/*
 * Exercises the cursor manager against a recording device in place of the window system. The tests
 * run on a scratch data tree written by SetUp: cursor files, and an id table that names them by
 * relative path. Each test enters the tree's bin directory and creates the file system object
 * before the manager, which loads the table as it is constructed. The device then shows the
 * outcome: which cursors are live, which handle is set and how often one was set.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/app/CursorManager.h"
#include "engine/files/PackFileSystem.h"
#include "platform/CursorFile.h"
#include "tests/support/TestSupport.h"

namespace {

// Remembers what the manager asked of the window.
class FakeCursorDevice : public ICursorDevice {
public:
    Handle CreateCursor(const Sys::CursorImage& image) override
    {
        const Handle handle = ++m_next;
        // Keyed by handle and holding the picture's width, 16 for the arrow and 24 for the hand,
        // so a test can tell which file a handle came from. Handles start at 101, which leaves 0
        // to mean no cursor.
        m_live[handle] = image.width;
        return handle;
    }
    void FreeCursor(Handle cursor) override { m_live.erase(cursor); }
    void SetCursor(Handle cursor) override
    {
        m_shown = cursor;
        ++m_sets;
    }
    Handle GetCursor() const override { return m_shown; }

    Handle m_next = 100;
    std::map<Handle, int32_t> m_live;
    Handle m_shown = 0;
    int m_sets = 0;
};

std::string CursorBytes(int32_t side)
{
    Sys::CursorImage image;
    image.width = image.height = side;
    image.argb.assign(static_cast<size_t>(side * side), 0xff000000u);
    return Sys::WriteCursorFile(image);
}

class CursorManagerTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_dir.Write("Gui/arrow.cur", CursorBytes(16));
        m_dir.Write("Gui/hand.cur", CursorBytes(24));
        m_dir.Write("Gui/broken.cur", "ZCUR?");
        // The rows mix both slashes and letter cases. The row with only an id adds no entry, hence
        // a count of four and not five.
        m_dir.Write("Data/Cursors.txt",
                    "// id file\n"
                    "0 ..\\Gui\\arrow.cur\n"
                    "1 ../GUI/Hand.CUR\n"
                    "2 ..\\Gui\\broken.cur\n"
                    "3 ..\\Gui\\missing.cur\n"
                    "4\n"
                    "1 ..\\Gui\\arrow.cur   // a later row replaces an id\n");
        m_dir.Write("bin/.keep", "");
    }

    TestSupport::ScratchDir m_dir;
};

TEST_F(CursorManagerTest, LoadsTheTableAndShowsCursorsById)
{
    TestSupport::WorkingDir cwd(m_dir / "bin");
    CPackFileSystem fs;
    FakeCursorDevice device;
    {
        CCursorManager cursors("../Data/Cursors.txt", device);
        EXPECT_EQ(CCursorManager::GetSingletonPtr(), &cursors);
        // Ids 0 to 3: two good files and two that give no cursor; the replaced
        // cursor of id 1 was freed.
        EXPECT_EQ(cursors.GetCursorCount(), 4u);
        EXPECT_EQ(device.m_live.size(), 2u);

        cursors.SetCursor(0);
        EXPECT_NE(device.m_shown, 0u);
        EXPECT_EQ(device.m_live[device.m_shown], 16);

        cursors.SetCursor(1);
        // Width 16 rather than 24 proves that id 1 now gives the arrow of its later row.
        EXPECT_EQ(device.m_live[device.m_shown], 16);
    }
    EXPECT_EQ(CCursorManager::GetSingletonPtr(), nullptr);
    EXPECT_TRUE(device.m_live.empty());
}

TEST_F(CursorManagerTest, UnknownOrBrokenIdHidesThePointerAndRefreshKeepsItHidden)
{
    TestSupport::WorkingDir cwd(m_dir / "bin");
    CPackFileSystem fs;
    FakeCursorDevice device;
    CCursorManager cursors("../Data/Cursors.txt", device);
    for (int32_t id : {2, 3, 99}) {
        // Starting each round from a visible cursor makes the 0 read below the work of the id
        // under test, not a leftover of the round before.
        cursors.SetCursor(0);
        cursors.SetCursor(id);
        EXPECT_EQ(device.m_shown, 0u) << id;
        cursors.Refresh();
        EXPECT_EQ(device.m_shown, 0u) << id;
    }
}

TEST_F(CursorManagerTest, RefreshPutsTheChosenCursorBack)
{
    TestSupport::WorkingDir cwd(m_dir / "bin");
    CPackFileSystem fs;
    FakeCursorDevice device;
    CCursorManager cursors("../Data/Cursors.txt", device);
    cursors.SetCursor(0);
    const auto chosen = device.m_shown;
    const int sets = device.m_sets;
    cursors.Refresh();
    EXPECT_EQ(device.m_sets, sets) << "nothing changed, nothing set";
    // 7 is below the handles the device gives out, so it cannot be mistaken for one of the
    // manager's own.
    device.m_shown = 7;   // someone else changed it
    cursors.Refresh();
    EXPECT_EQ(device.m_shown, chosen);
}

TEST_F(CursorManagerTest, MissingTableGivesNoCursors)
{
    TestSupport::WorkingDir cwd(m_dir / "bin");
    CPackFileSystem fs;
    FakeCursorDevice device;
    CCursorManager cursors("../Data/NoSuchTable.txt", device);
    EXPECT_EQ(cursors.GetCursorCount(), 0u);
}

} // namespace
