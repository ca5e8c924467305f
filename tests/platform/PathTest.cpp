/*
 * Resolves paths written with either separator and in any letter case to the names that lie on a
 * case-sensitive disk, then checks the calls built around that. The fixture lays out a small data
 * tree, and most tests step into its bin folder, so that a leading ".." means the data root. The
 * last test asks a different question: not how a path is spelled but where it ends once links and
 * ".." are followed, and whether that is still under the root.
 */
#include "platform/Path.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// The data root as it lies on the disk:
//   Data/GUI/Main.xml
//   Data/GUI/Title.XML
//   Data/GUI/title.xml       (differs from the one above only in case)
//   Save/
//   bin/                     (the working directory of the game)
class PathTest : public testing::Test {
protected:
    // Runs before each test on a fixture object of its own, so a file made by one test is not
    // there in the next. Title.XML and title.xml are two files only on a case-sensitive file
    // system; elsewhere the second write would replace the first.
    void SetUp() override
    {
        m_root.Write("Data/GUI/Main.xml", "main");
        m_root.Write("Data/GUI/Title.XML", "title");
        m_root.Write("Data/GUI/title.xml", "lower");
        fs::create_directories(m_root / "Save");
        fs::create_directories(m_root / "bin");
    }

    TestSupport::ScratchDir m_root;
};

} // namespace

TEST(PathRulesTest, BothSeparatorsBecomeSlashes)
{
    // Only the separators change: the ".." stays, and so does the case of "gui".
    EXPECT_EQ(Sys::ToSlashes("..\\Data\\gui/Main.xml"), "../Data/gui/Main.xml");
    EXPECT_EQ(Sys::ToSlashes("plain"), "plain");
    EXPECT_EQ(Sys::ToSlashes(""), "");
}

TEST_F(PathTest, RelativePathsResolveWhateverTheCaseAndSeparator)
{
    // Has to stand before the calls, because the cases are relative to bin. It is a named variable
    // so that it lives until the test ends.
    TestSupport::WorkingDir cwd(m_root / "bin");
    const struct {
        const char* written;
        const char* onDisk;
    } cases[] = {
        {"..\\data\\gui\\main.xml", "../Data/GUI/Main.xml"},
        {"../DATA/Gui/TITLE.xml", "../Data/GUI/Title.XML"},
        {"..\\Data/GUI\\Main.xml", "../Data/GUI/Main.xml"},
        {"./../save", "./../Save"},
        {"..\\Data\\GUI\\..\\gui\\main.XML", "../Data/GUI/../GUI/Main.xml"},
        // An exact match wins over a name that differs only in case; among
        // several inexact ones the choice does not depend on directory order.
        {"../Data/GUI/title.xml", "../Data/GUI/title.xml"},
        {"../data/gui/TITLE.XML", "../Data/GUI/Title.XML"},
        // What does not exist keeps the caller's spelling below the last match.
        {"..\\save\\NewSlot\\ZOLT1.sav", "../Save/NewSlot/ZOLT1.sav"},
        {"..\\Save\\", "../Save/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        // The result keeps the shape of what was written: "." and ".." are not folded away, so
        // "..\Data\GUI\..\gui" gives "../Data/GUI/../GUI", with each folder name matched on its
        // own. TITLE.XML fits both title files only inexactly, and Title.XML is the one expected.
        EXPECT_EQ(Sys::ResolvePath(c.written), c.onDisk);
    }
}

TEST_F(PathTest, AbsolutePathsResolveFromTheRoot)
{
    EXPECT_EQ(Sys::ResolvePath(m_root.Path() + "\\DATA\\gui\\MAIN.XML"), m_root.Path() + "/Data/GUI/Main.xml");
    // A doubled separator comes out as one.
    EXPECT_EQ(Sys::ResolvePath(m_root.Path() + "//Save"), m_root.Path() + "/Save");
    EXPECT_EQ(Sys::ResolvePath("/"), "/");
}

TEST_F(PathTest, FilesOpenAndExistWithoutRegardToCase)
{
    TestSupport::WorkingDir cwd(m_root / "bin");
    std::FILE* file = Sys::OpenFile("..\\DATA\\Gui\\MAIN.xml", "rb");
    ASSERT_NE(file, nullptr);
    // Zero-filled and longer than the four bytes of the file, so the text is still terminated when
    // it is compared as a string. Asking for eight and getting four also shows that the file ends
    // there.
    char text[8] = {};
    EXPECT_EQ(std::fread(text, 1, sizeof(text), file), 4u);
    std::fclose(file);
    EXPECT_STREQ(text, "main");

    EXPECT_TRUE(Sys::PathExists("../data/gui/main.xml"));
    EXPECT_TRUE(Sys::PathExists("..\\SAVE"));
    EXPECT_FALSE(Sys::PathExists("../Data/GUI/Missing.xml"));
    EXPECT_FALSE(Sys::PathExists(""));
    EXPECT_EQ(Sys::OpenFile("../Data/GUI/Missing.xml", "rb"), nullptr);
}

TEST_F(PathTest, NewFilesTakeTheExistingFoldersAndTheCallersName)
{
    TestSupport::WorkingDir cwd(m_root / "bin");
    // The folder is matched to Save, while the file name has no match and is kept as written.
    std::FILE* file = Sys::OpenFile("..\\save\\ZOLT3.sav", "wb");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    EXPECT_TRUE(fs::exists(m_root / "Save/ZOLT3.sav"));
    // A folder "save" beside "Save" would mean that the caller's spelling had been used for the
    // folder too.
    EXPECT_FALSE(fs::exists(m_root / "save"));
}

TEST_F(PathTest, MakeDirectoryCreatesOneLevelAndReusesAFolderOfAnotherCase)
{
    TestSupport::WorkingDir cwd(m_root / "bin");
    EXPECT_TRUE(Sys::MakeDirectory("log"));
    EXPECT_TRUE(fs::is_directory(m_root / "bin/log"));
    // A folder that is already there counts as success, with or without the slash at the end.
    EXPECT_TRUE(Sys::MakeDirectory("log/"));

    EXPECT_TRUE(Sys::MakeDirectory("..\\SAVE"));
    EXPECT_FALSE(fs::exists(m_root / "SAVE"));

    EXPECT_FALSE(Sys::MakeDirectory("../Data/GUI/Main.xml")) << "a file is not a directory";
    EXPECT_FALSE(Sys::MakeDirectory("../missing/deeper")) << "only one level is made";
}

TEST_F(PathTest, CurrentDirectoryHasNoTrailingSeparator)
{
    TestSupport::WorkingDir cwd(m_root / "bin");
    const std::string current = Sys::CurrentDirectory();
    EXPECT_EQ(current, fs::current_path().string());
    // Stops the test here on an empty text, since back() must not be called on one.
    ASSERT_FALSE(current.empty());
    EXPECT_NE(current.back(), '/');
}

// Paths named by data, confined to the data root (the folder above bin/):
//   Data/GUI/...            the data
//   Data/outside -> /etc    a link out of the root
//   Data/inside -> Save     a link that stays inside
//   Data/dangling -> /nonexistent-zolt-target
TEST_F(PathTest, DataPathsStayInsideTheDataRoot)
{
    fs::create_symlink("/etc", m_root / "Data/outside");
    fs::create_symlink(m_root / "Save", m_root / "Data/inside");
    fs::create_symlink("/nonexistent-zolt-target", m_root / "Data/dangling");
    m_root.Write("Save/ZOLT1.sav", "save");
    TestSupport::WorkingDir cwd(m_root / "bin");
    // Asked only after the change into bin, as the root is the folder above the working directory.
    const std::string root = Sys::DataRoot();
    ASSERT_EQ(root, fs::canonical(m_root.Path()).string());
    // A missing folder followed by ".." cancels out, so "../Data/missing/../GUI/Main.xml" is
    // allowed. "../Data/outside/../passwd" would by its text alone fold to a name inside Data, yet
    // it is refused, because it passes through the link that leaves the root.
    const struct {
        const char* path;
        bool allowed;
        const char* real;   // under the root, when allowed
    } cases[] = {
        {"..\\Data\\gui\\main.xml", true, "/Data/GUI/Main.xml"},
        {"../Data/GUI/../GUI/./Title.XML", true, "/Data/GUI/Title.XML"},
        {"../Save/new-file.txt", true, "/Save/new-file.txt"},
        {"../Data/missing/../GUI/Main.xml", true, "/Data/GUI/Main.xml"},
        {"../Data/inside/ZOLT1.sav", true, "/Save/ZOLT1.sav"},
        {"../../../../../../../../etc/passwd", false, ""},
        {"../../outside.txt", false, ""},
        {"/etc/passwd", false, ""},
        {"../Data/outside/passwd", false, ""},
        {"../Data/outside/../passwd", false, ""},
        {"../Data/dangling", false, ""},
        {"../Data/dangling/x", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string real;
        std::string why;
        EXPECT_EQ(Sys::ConfinePath(c.path, root, real, &why), c.allowed) << why;
        // The path handed back has its links resolved: Data/inside/ZOLT1.sav comes out as
        // Save/ZOLT1.sav. A refusal must give a reason instead.
        if (c.allowed) EXPECT_EQ(real, root + c.real);
        else EXPECT_FALSE(why.empty());
    }
}
