// The sample game's cursor table against the program's code: every cursor id
// the code sets (a literal passed to SetCursor, assigned to a `cursor`
// variable or to a kCursor constant) has a cursor in the table that the
// registry names, read the way the program reads it, and no two ids share a
// picture. An id the table lacks hides the pointer in the game.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "engine/app/CursorManager.h"
#include "engine/files/ConfigFile.h"
#include "engine/files/PackFileSystem.h"
#include "platform/CursorFile.h"
#include "tests/support/TestSupport.h"
#include "tests/tools/CodeScan.h"

namespace {

// Keeps each cursor's picture by the handle it was given.
class PictureDevice : public ICursorDevice {
public:
    Handle CreateCursor(const Sys::CursorImage& image) override
    {
        m_pictures[++m_next] = image;
        return m_next;
    }
    void FreeCursor(Handle cursor) override { m_pictures.erase(cursor); }
    void SetCursor(Handle cursor) override { m_shown = cursor; }
    Handle GetCursor() const override { return m_shown; }

    std::map<Handle, Sys::CursorImage> m_pictures;
    Handle m_next = 0;
    Handle m_shown = 0;
};

} // namespace

TEST(SampleCursors, EveryCursorIdTheCodeSetsHasItsOwnPictureInTheSampleTable)
{
    // The platform layer's SetCursor takes native handles, not ids.
    const std::vector<CodeScan::Use> uses =
        CodeScan::FindNumbers(CodeScan::GameCodeFolders(), {std::regex(R"(SetCursor\(\s*(\d+)\s*\))"),
                                                            std::regex(R"(\bcursor\s*=\s*(\d+)\s*;)"),
                                                            std::regex(R"(\bkCursor\w*\s*=\s*(\d+)\b)")});
    std::set<int32_t> ids;
    for (const CodeScan::Use& use : uses) ids.insert(use.id);
    // The cursor choice of the running game is found, so the scan works.
    for (int32_t known : {0, 12, 14, 17}) EXPECT_EQ(ids.count(known), 1u) << "cursor " << known << " not found";

    TestSupport::OwnDataRoot cwd;
    CPackFileSystem files;
    std::vector<std::string> problems;
    RegisterArchiveList(files, "../GameData.dat", "../GameCFG.vycfg", &problems);
    CConfigFile registry;
    ASSERT_TRUE(registry.Load("../GameResource.vycfg", true));
    std::string table;
    ASSERT_TRUE(registry.GetStringTo("CursorFile", table));
    PictureDevice device;
    CCursorManager cursors(table, device);

    std::map<int32_t, ICursorDevice::Handle> shown;
    for (const CodeScan::Use& use : uses) {
        cursors.SetCursor(use.id);
        EXPECT_NE(device.m_shown, 0u) << "cursor " << use.id << " (" << use.where << ") is not in " << table;
        if (device.m_shown != 0) shown[use.id] = device.m_shown;
    }
    for (auto a = shown.begin(); a != shown.end(); ++a)
        for (auto b = std::next(a); b != shown.end(); ++b)
            EXPECT_NE(device.m_pictures[a->second].argb, device.m_pictures[b->second].argb)
                << "cursors " << a->first << " and " << b->first << " look the same";
}
