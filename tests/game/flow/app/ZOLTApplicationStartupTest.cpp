// The program's start-up without a window: a data root of the test's own
// (the sample game's archive, fonts from the sample root, settings written
// here), the application object built and initialised as the program does,
// drawing into a recording display. What the settings file says must show
// in what is drawn.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <ois/OISMouse.h>

#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "effects/effect/EffectManager.h"
#include "engine/app/EngineAdapter.h"
#include "engine/files/ConfigFile.h"
#include "engine/files/LogSystem.h"
#include "game/flow/records/CollectionData.h"
#include "game/flow/records/SaveManager.h"
#include "game/flow/config/GameConfig.h"
#include "engine/graphics/GraphicsManager.h"
#include "game/flow/app/ZOLTApplication.h"
#include "game/flow/app/ZOLTWindowFactory.h"
#include "game/flow/frontend/OptionWindow.h"
#include "game/flow/frontend/TitleVyWindow.h"
#include "gui/ButtonSubWindow.h"
#include "gui/RichTextBoard.h"
#include "gui/VyWindow.h"
#include "gui/VyWindowManager.h"
#include "script/LuaScriptManager.h"
#include "tests/support/RecordingDisplay.h"
#include "tests/support/TestSupport.h"

namespace {

const char kFontSizes[] = "[INT]FontType0 = 12\n[INT]FontType1 = 14\n[INT]FontType2 = 18\n";

// A data root whose settings are the given text; the sample game's archive
// and its loose fonts and code-page tables.
class DataRoot {
public:
    explicit DataRoot(const std::string& settings)
    {
        Write(settings);
        TestSupport::LinkTree(TestSupport::SampleDataRoot() + "/Gui", m_dir / "Gui");
    }
    // The same with a font file of the given bytes (the code-page tables
    // linked beside it).
    DataRoot(const std::string& settings, const std::string& fontBytes)
    {
        Write(settings);
        for (const char* table : {"GBtable.dat", "BIG5table.dat"})
            TestSupport::LinkTree(TestSupport::SampleDataRoot() + "/Gui/" + table, m_dir / ("Gui/" + std::string(table)));
        m_dir.Write("Gui/wqy-microhei.ttc", fontBytes);
    }
    std::string Bin() const { return m_dir / "bin"; }
    std::string operator/(const std::string& name) const { return m_dir / name; }

private:
    void Write(const std::string& settings)
    {
        m_dir.Write("GameData.dat", TestSupport::SampleDataRoot() + "/ZOLTData.pak\n");
        m_dir.Write("GameCFG.vycfg", "[INT]ApplicationWidth = 1024\n[INT]ApplicationHeight = 768\n" + settings);
        m_dir.Write("bin/log/.keep", "");
    }

    TestSupport::ScratchDir m_dir;
};

// The application as the program makes it, up to the end of Init, drawing
// into the recording display.
class Program {
public:
    explicit Program(const std::string& settings)
        : m_root(settings), m_cwd(m_root.Bin()), application(std::make_unique<CZOLTApplication>())
    {
        GetGraphicsManager()->SetDisplay(&display);
        application->Init();
        display.draws.clear();
    }
    ~Program() { application.reset(); }

    // The glyphs drawn: every draw from a font page.
    std::vector<TestSupport::SurfaceDraw> GlyphDraws() const
    {
        std::vector<TestSupport::SurfaceDraw> glyphs;
        for (const TestSupport::SurfaceDraw& draw : display.draws)
            if (draw.name.find("wqy-microhei") != std::string::npos) glyphs.push_back(draw);
        return glyphs;
    }

    const DataRoot& Root() const { return m_root; }

private:
    DataRoot m_root;
    TestSupport::WorkingDir m_cwd;

public:
    TestSupport::RecordingDisplay display;   // outlives the application's surfaces
    std::unique_ptr<CZOLTApplication> application;
};

TEST(ZOLTApplicationStartup, FontSettingsMoveEveryGlyphAndWidenItsAdvance)
{
    struct Drawn {
        std::vector<TestSupport::SurfaceDraw> glyphs;
        int32_t width;
    };
    auto draw = [](const std::string& adjust) {
        Program program(kFontSizes + adjust);
        CGraphicsManager* graphics = GetGraphicsManager();
        graphics->SetFont("BaseSmallTextType");
        graphics->DrawText(100, 200, "AB", 0xffffffff, 0, 0);
        return Drawn{program.GlyphDraws(), graphics->MeasureText("AB")};
    };
    const Drawn plain = draw("[INT]FontFixX = 0\n[INT]FontFixY = 0\n[INT]FontIntervalX = 0\n");
    const Drawn moved = draw("[INT]FontFixX = 3\n[INT]FontFixY = -2\n[INT]FontIntervalX = 4\n");
    ASSERT_EQ(plain.glyphs.size(), 2u);
    ASSERT_EQ(moved.glyphs.size(), 2u);
    EXPECT_EQ(moved.glyphs[0].x, plain.glyphs[0].x + 3);
    EXPECT_EQ(moved.glyphs[0].y, plain.glyphs[0].y - 2);
    EXPECT_EQ(moved.glyphs[1].x, plain.glyphs[1].x + 3 + 4) << "A's advance is 4 wider";
    EXPECT_EQ(moved.glyphs[1].y, plain.glyphs[1].y - 2);
    EXPECT_EQ(moved.width, plain.width + 8);
}

// Corrections past their range move text by the range's ends: the glyphs
// stay on the screen and their arithmetic never overflows.
TEST(ZOLTApplicationStartup, FontCorrectionsPastTheirRangeMoveTextByTheRangesEnds)
{
    auto draw = [](const std::string& adjust) {
        Program program(kFontSizes + adjust);
        CGraphicsManager* graphics = GetGraphicsManager();
        graphics->SetFont("BaseSmallTextType");
        graphics->DrawText(100, 200, "AB", 0xffffffff, 0, 0);
        return std::make_pair(program.GlyphDraws(), graphics->MeasureText("AB"));
    };
    const auto plain = draw("");
    ASSERT_EQ(plain.first.size(), 2u);
    struct Case {
        const char* settings;
        int32_t dx, dy, extraAdvance;
    };
    for (const Case& c : {Case{"[INT]FontFixX = 2147483647\n[INT]FontFixY = -2147483648\n"
                               "[INT]FontIntervalX = 2147483647\n", 64, -64, 64},
                          Case{"[INT]FontFixX = -65\n[INT]FontFixY = 65\n[INT]FontIntervalX = -2147483648\n", -64, 64,
                               -16}}) {
        SCOPED_TRACE(c.settings);
        const auto moved = draw(c.settings);
        ASSERT_EQ(moved.first.size(), 2u);
        EXPECT_EQ(moved.first[0].x, plain.first[0].x + c.dx);
        EXPECT_EQ(moved.first[0].y, plain.first[0].y + c.dy);
        EXPECT_EQ(moved.first[1].x, plain.first[1].x + c.dx + c.extraAdvance);
        EXPECT_EQ(moved.second, plain.second + 2 * c.extraAdvance);
    }
}

TEST(ZOLTApplicationStartup, StartsTheScriptHostAndMakesTheGlobalObjectsAndShutdownStopsTheHost)
{
    Program program(kFontSizes);
    const std::string logFile = GetLogSystem()->GetFileName();
    {
        EXPECT_NE(GetLuaScriptManager(), nullptr);

        CGraphicsManager* graphics = GetGraphicsManager();
        EXPECT_EQ(graphics->GetString(2), "New\xA1\xA1game") << "string table";
        EXPECT_EQ(graphics->GetUIPosition(601), VyLib::IntPos(980, 716)) << "interface positions";
        char text[CGraphicsManager::kStyledTextSize];
        EXPECT_TRUE(graphics->FormatStyled({100, -1, CGraphicsManager::kStyleColour, true}, nullptr, 0, text,
                                           sizeof text))
            << "text styles";
        EXPECT_NE(graphics->FindImage("SmallCyanNum7"), nullptr) << "NumbersFile";
        EXPECT_NE(graphics->FindImage("SampleBtn"), nullptr) << "PublicGUIFile";

        // The tooltip frame: a tooltip shows and draws nine pieces and its text.
        CVyWindowManager* manager = program.application->GetWindowManager();
        auto* screen = new CVyWindow;
        screen->SetRect(0, 0, 1024, 768);
        ASSERT_TRUE(manager->AddScreen(50, screen));
        manager->SetActiveScreen(50);
        manager->ShowTooltip("Hint", screen);
        ASSERT_EQ(manager->GetTooltipOwner(), screen);
        manager->Render();
        int pieces = 0;
        for (const TestSupport::SurfaceDraw& d : program.display.draws) pieces += d.name.find("PublicGUI") != std::string::npos;
        EXPECT_EQ(pieces, 9);
        EXPECT_EQ(program.GlyphDraws().size(), 4u);
    }
    program.application.reset();
    EXPECT_EQ(GetLuaScriptManager(), nullptr);
    const std::string log = TestSupport::ReadFileBytes(logFile);
    const size_t started = log.find("Script manager started");
    const size_t stopped = log.find("Script manager stopped");
    ASSERT_NE(started, std::string::npos) << log;
    ASSERT_NE(stopped, std::string::npos) << log;
    EXPECT_LT(started, log.find("Screen 0"));
    EXPECT_LT(stopped, log.find("====ShutDown LogSystem===="));
}

TEST(ZOLTApplicationStartup, TheEffectManagerLivesWithTheApplicationAndTakesItsLimitFromTheSettings)
{
    for (const auto& [settings, limit] : {std::pair<std::string, int32_t>{"", 30},
                                          std::pair<std::string, int32_t>{"[INT]MaxAutoEffectCount = 12\n", 12}}) {
        Program program(kFontSizes + settings);
        CEffectManager* effects = GetEffectManager();
        ASSERT_NE(effects, nullptr);
        EXPECT_EQ(effects->GetMaxAutoEffects(), limit);
        // The tick steps it: a dropped effect of the cache is recycled.
        program.application->Tick();
        effects->ShowEffect("../Effect/hit_spark.effect", true, 1.0f);
        for (int frame = 0; frame < 40; ++frame) {
            usleep(10000);
            program.application->Tick();
        }
        EXPECT_EQ(effects->GetCache().IdleCount(), 1u);
        program.application.reset();
        EXPECT_EQ(GetEffectManager(), nullptr);
    }
}

TEST(ZOLTApplicationStartup, LinksLightUnderTheMouseThatTheActiveScreenSaw)
{
    Program program(kFontSizes);
    CVyWindowManager* manager = program.application->GetWindowManager();
    auto* screen = new CVyWindow;
    screen->SetRect(0, 0, 1024, 768);
    ASSERT_TRUE(manager->AddScreen(50, screen));
    manager->SetActiveScreen(50);
    CRichTextBoard board;
    board.SetRect(VyLib::IntRect(100, 100, 500, 200));
    board.SetTextW(u"go [hr]link[/hr] now");

    // The colours the link's letters were drawn in.
    auto linkColours = [&] {
        program.display.draws.clear();
        board.Draw();
        std::vector<uint32_t> colours;
        for (const TestSupport::SurfaceDraw& d : program.GlyphDraws())
            if (d.colour == CRichTextBoard::kLink || d.colour == CRichTextBoard::kLinkHover) colours.push_back(d.colour);
        return colours;
    };
    const std::vector<uint32_t> plain(4, CRichTextBoard::kLink), lit(4, CRichTextBoard::kLinkHover);
    EXPECT_EQ(linkColours(), plain) << "the mouse is nowhere yet";
    const VyLib::IntRect i = board.GetGlyphs()[8].rect;   // the "i" of "link"
    ASSERT_EQ(board.GetGlyphs()[8].code, u'i');

    OIS::MouseState state;
    state.X.abs = (i.left + i.right) / 2;
    state.Y.abs = (i.top + i.bottom) / 2;
    manager->mouseMoved(OIS::MouseEvent(nullptr, state));   // the player's mouse
    EXPECT_EQ(linkColours(), lit);
    SetMousePosition(20, 20);   // the program's own move
    EXPECT_EQ(linkColours(), plain);
    SetMousePosition(state.X.abs, state.Y.abs);
    EXPECT_EQ(linkColours(), lit);
}

TEST(ZOLTApplicationStartup, AStartAndStopWritesTheRecordsAndTheSettingsBack)
{
    Program program(std::string(kFontSizes) + "[INT]FontFixX = 1\n[INT]UseParticle = 0\n[INT]UsingName = 2\n");
    const std::string root = program.Root() / "";
    ASSERT_NE(GetGameConfig(), nullptr);
    EXPECT_FALSE(GetGameConfig()->IsParticleEnabled()) << "the options are applied at start";
    ASSERT_NE(GetCollectionData(), nullptr);
    EXPECT_EQ(GetCollectionData()->GetMonsterName(101), "Wolf") << "the sample lists";
    EXPECT_NE(GetGameConfig()->GetMapInfo(1), nullptr) << "the sample map list";
    EXPECT_NE(GetGameConfig()->GetMoviePlayer(), nullptr);
    program.application.reset();
    EXPECT_EQ(GetCollectionData(), nullptr);
    EXPECT_EQ(TestSupport::ReadFileBytes(root + "Save/eternal.dat").size(), 6804u);
    CConfigFile settings;
    ASSERT_TRUE(settings.LoadFromString(TestSupport::ReadFileBytes(root + "GameCFG.vycfg"), true));
    int32_t value = -1;
    EXPECT_TRUE(settings.GetInt("UseParticle", value));
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(settings.GetInt("UsingName", value));
    EXPECT_EQ(value, 2);
    EXPECT_TRUE(settings.GetInt("FontFixX", value)) << "keys read at start are written back";
    EXPECT_EQ(value, 1);
    EXPECT_TRUE(settings.GetInt("ApplicationWidth", value));
    EXPECT_EQ(value, 1024);
    EXPECT_FALSE(TestSupport::PathExistsForTest(root + "GameCFG.vycfg.tmp"));
    EXPECT_FALSE(TestSupport::PathExistsForTest(root + "Save/eternal.dat.tmp"));
}

// Starts the application in the data root's bin/ up to the end of Init
// and stops it; the text of a start-up failure, or empty. `log`, when
// given, receives the run's log.
std::string StartAndStop(const DataRoot& root, std::string* log = nullptr)
{
    TestSupport::WorkingDir cwd(root.Bin());
    TestSupport::RecordingDisplay display;
    std::string failure;
    auto application = std::make_unique<CZOLTApplication>();
    const std::string logName = GetLogSystem() ? GetLogSystem()->GetFileName() : std::string();
    GetGraphicsManager()->SetDisplay(&display);
    try {
        application->Init();
    } catch (const char* text) {
        failure = text;
    }
    application.reset();
    if (log) *log = logName.empty() ? std::string() : TestSupport::ReadFileBytes(root / ("bin/" + logName));
    return failure;
}

// The application started in a data root's bin/ as the program starts it,
// up to the end of Init, driven by ticks and the mouse as the player drives
// it; stopped (the exit's writes done) when it goes.
class PlayerRun {
public:
    explicit PlayerRun(const DataRoot& root) : m_cwd(root.Bin()), application(std::make_unique<CZOLTApplication>())
    {
        GetGraphicsManager()->SetDisplay(&display);
        application->Init();
    }
    ~PlayerRun() { application.reset(); }

    void Ticks(int count)
    {
        for (int i = 0; i < count; ++i) {
            application->Tick();
            usleep(10000);
        }
    }
    // A press and release at the middle of the window's child, where it is
    // drawn, then the ticks of its fades.
    void Click(const CVyWindow* parent, const char* name)
    {
        const CVyWindow* child = parent ? parent->FindChild(name) : nullptr;
        ASSERT_NE(child, nullptr) << name;
        const VyLib::IntRect r = child->GetAbsRect();
        OIS::MouseState state;
        state.X.abs = (r.left + r.right) / 2;
        state.Y.abs = (r.top + r.bottom) / 2;
        CVyWindowManager* windows = application->GetWindowManager();
        windows->mouseMoved(OIS::MouseEvent(nullptr, state));
        windows->mousePressed(OIS::MouseEvent(nullptr, state), OIS::MB_Left);
        windows->mouseReleased(OIS::MouseEvent(nullptr, state), OIS::MB_Left);
        Ticks(30);
    }
    // The title's menu, then its options button: the options page shows.
    COptionWindow* OpenOptions()
    {
        auto* title = dynamic_cast<CTitleVyWindow*>(
            application->GetWindowManager()->FindScreen(CZOLTWindowFactory::kTitle));
        if (!title) return nullptr;
        title->SetState(CTitleVyWindow::kMenu);
        Ticks(30);
        Click(title, "OptionGame");
        COptionWindow* options = GetGameConfig()->GetOptionWindow();
        return options && options->IsVisible() ? options : nullptr;
    }
    int32_t ButtonState(const char* name) const
    {
        auto* button = dynamic_cast<CButtonSubWindow*>(GetGameConfig()->GetOptionWindow()->FindChild(name));
        return button ? button->GetState() : -99;
    }

private:
    TestSupport::WorkingDir m_cwd;

public:
    TestSupport::RecordingDisplay display;   // outlives the application's surfaces
    std::unique_ptr<CZOLTApplication> application;
};

// A settings line of the longest length the reader takes (799 characters,
// one blank after the key, its line end not counted) before the font
// sizes: the start reads the sizes after it, and written back at exit, it
// must read back whole at the next start, and so must the sizes after it.
TEST(ZOLTApplicationStartup, ASettingsLineOfTheLongestReadableLengthSurvivesRestarts)
{
    const std::string head = "[STR]AAANote ";
    const std::string note(799 - head.size(), 'n');
    for (const char* lineEnd : {"\n", "\r\n"}) {
        SCOPED_TRACE(lineEnd[0] == '\r' ? "carriage returns before the line feeds" : "line feeds");
        std::string sizes = kFontSizes;
        if (lineEnd[0] == '\r')
            for (size_t at = sizes.find('\n'); at != std::string::npos; at = sizes.find('\n', at + 2)) sizes.insert(at, "\r");
        const DataRoot root(head + note + lineEnd + sizes);
        for (int start = 1; start <= 3; ++start) {
            SCOPED_TRACE(start);
            ASSERT_EQ(StartAndStop(root), "");
            CConfigFile settings;
            ASSERT_TRUE(settings.LoadFromString(TestSupport::ReadFileBytes(root / "GameCFG.vycfg"), true));
            ASSERT_NE(settings.GetString("AAANote"), nullptr);
            EXPECT_EQ(*settings.GetString("AAANote"), note);
            int32_t size = 0;
            EXPECT_TRUE(settings.GetInt("FontType2", size));
            EXPECT_EQ(settings.StoppedAtLine(), 0);
        }
    }
}

// One character more ends the reading at that line: the start goes on with
// the keys before it. The options the player changes on the options page
// are written back at exit, and that line and every line after it follow
// them as they stood (the keys there stay unread, the player's words
// kept), so the next start shows the player's options and the file loses
// nothing; the records are written too.
TEST(ZOLTApplicationStartup, ASettingsLineTooLongToReadKeepsTheLinesFromItAndThePlayersOptions)
{
    const std::string head = "[STR]AAANote ";
    struct Case {
        const char* name;
        const char* lineEnd;
        size_t length;   // of the line too long to read, its end not counted
    };
    for (const Case& c : {Case{"800 characters", "\n", 800}, Case{"900 characters and carriage returns", "\r\n", 900}}) {
        SCOPED_TRACE(c.name);
        const std::string unread = head + std::string(c.length - head.size(), 'n') + c.lineEnd + "[INT]UseParticle = 1" +
                                   c.lineEnd + "[STR]ArchivePassword = kept" + c.lineEnd + "// the player's words" +
                                   c.lineEnd;
        const DataRoot root(std::string(kFontSizes) + "[INT]UseParticle = 1\n[INT]DialogStyle = 1\n" + unread);
        {
            PlayerRun run(root);
            EXPECT_TRUE(GetGameConfig()->IsParticleEnabled());
            COptionWindow* options = run.OpenOptions();
            ASSERT_NE(options, nullptr);
            EXPECT_EQ(run.ButtonState("ParticleOpenBtn"), 3);
            EXPECT_EQ(run.ButtonState("BubbleBtn"), 3);
            run.Click(options, "ParticleCloseBtn");
            run.Click(options, "DialogBoardBtn");
            EXPECT_FALSE(GetGameConfig()->IsParticleEnabled());
            EXPECT_EQ(GetGameConfig()->GetDialogStyle(), 0);
        }
        const std::string written = TestSupport::ReadFileBytes(root / "GameCFG.vycfg");
        ASSERT_GT(written.size(), unread.size());
        EXPECT_EQ(written.substr(written.size() - unread.size()), unread) << "the lines from the long one, as they stood";
        CConfigFile settings;
        ASSERT_TRUE(settings.LoadFromString(written, true));
        int32_t value = -1;
        EXPECT_TRUE(settings.GetInt("UseParticle", value));
        EXPECT_EQ(value, 0);
        EXPECT_TRUE(settings.GetInt("DialogStyle", value));
        EXPECT_EQ(value, 0);
        EXPECT_EQ(settings.GetString("ArchivePassword"), nullptr) << "still past the line too long to read";
        EXPECT_TRUE(TestSupport::PathExistsForTest(root / "Save/eternal.dat")) << "the records are still written";

        // The next start: the player's options, and at its exit the same file.
        {
            PlayerRun run(root);
            EXPECT_FALSE(GetGameConfig()->IsParticleEnabled());
            ASSERT_NE(run.OpenOptions(), nullptr);
            EXPECT_EQ(run.ButtonState("ParticleCloseBtn"), 3);
            EXPECT_EQ(run.ButtonState("DialogBoardBtn"), 3);
        }
        EXPECT_EQ(TestSupport::ReadFileBytes(root / "GameCFG.vycfg"), written);
    }
}

// A settings file the start cannot read at all (a folder, a pipe without a
// writer, a file larger than the most a read takes) stops the start for
// the font sizes it lacks: the message names the real cause, the log names
// it once and says nothing of an archive password, the pipe never blocks
// the start, and the exit leaves the settings as they are.
TEST(ZOLTApplicationStartup, ASettingsFileThatCannotBeReadIsNamedAsTheCause)
{
    struct Case {
        const char* name;
        void (*make)(const std::string& path);
        const char* cause;
    };
    const Case cases[] = {
        {"a folder", [](const std::string& path) { std::filesystem::create_directories(path + "/kept"); },
         "it is a folder"},
        {"a pipe", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); },
         "it is a pipe (FIFO), not a regular file"},
        {"a file over 256 MiB",
         [](const std::string& path) {
             const std::string text = TestSupport::ReadFileBytes(path + ".text");
             std::filesystem::rename(path + ".text", path);
             std::filesystem::resize_file(path, (size_t(256) << 20) + text.size());   // sparse
         },
         "is larger than 268435456 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DataRoot root(kFontSizes);
        const std::string path = root / "GameCFG.vycfg";
        std::filesystem::rename(path, path + ".text");
        c.make(path);
        const auto before = std::filesystem::status(path).type();
        const uintmax_t size = before == std::filesystem::file_type::regular ? std::filesystem::file_size(path) : 0;
        std::string log;
        const std::string failure = StartAndStop(root, &log);
        EXPECT_EQ(failure.rfind("A font size setting (FontType0 to FontType2) is missing (../GameCFG.vycfg ", 0), 0u)
            << failure;
        EXPECT_NE(failure.find(c.cause), std::string::npos) << failure;
        const size_t told = log.find(c.cause);
        ASSERT_NE(told, std::string::npos) << log;
        EXPECT_EQ(told, log.rfind(c.cause)) << "said once: " << log;
        const size_t lineStart = log.rfind('\n', told) + 1;
        const std::string line = log.substr(lineStart, log.find('\n', told) - lineStart);
        EXPECT_NE(line.find("../GameCFG.vycfg"), std::string::npos) << line;
        EXPECT_EQ(log.find("No ArchivePassword"), std::string::npos) << log;
        EXPECT_EQ(std::filesystem::status(path).type(), before);
        if (size) {
            EXPECT_EQ(std::filesystem::file_size(path), size);
        }
        EXPECT_FALSE(TestSupport::PathExistsForTest(root / "Save/eternal.dat"));
    }
}

// A start that fails (here for a missing font size) holds the defaults, not
// the player's options: it writes neither the settings nor the records.
TEST(ZOLTApplicationStartup, AStartThatFailsLeavesThePlayersFilesAsTheyWere)
{
    const DataRoot root("[INT]FontType0 = 12\n[INT]FontType1 = 14\n[INT]UseParticle = 0\n// the player's words\n");
    const std::string before = TestSupport::ReadFileBytes(root / "GameCFG.vycfg");
    EXPECT_NE(StartAndStop(root), "");
    EXPECT_EQ(TestSupport::ReadFileBytes(root / "GameCFG.vycfg"), before);
    EXPECT_FALSE(TestSupport::PathExistsForTest(root / "Save/eternal.dat"));
}

// A screen size past any screen: a box tells the player which sizes the
// setting takes, and the window takes its size from the display instead
// (as when the key is missing), a usable size written back at exit.
TEST(ZOLTApplicationStartup, AScreenSizePastAnyScreenIsRefusedInABoxNamingItsRange)
{
    struct Case {
        const char* key;
        int64_t value;
        const char* range;
    };
    for (const Case& c : {Case{"ApplicationWidth", 0, "between 640 and 7680"},
                          Case{"ApplicationWidth", 639, "between 640 and 7680"},
                          Case{"ApplicationWidth", 2147483647, "between 640 and 7680"},
                          Case{"ApplicationHeight", 1, "between 480 and 4320"},
                          Case{"ApplicationHeight", 4321, "between 480 and 4320"},
                          Case{"ApplicationHeight", -2147483648LL, "between 480 and 4320"}}) {
        const std::string line = std::string(c.key) + " = " + std::to_string(c.value);
        SCOPED_TRACE(line);
        const DataRoot root(std::string(kFontSizes) + "[INT]" + line + "\n");
        TestSupport::RecordedMessageBoxes boxes;
        ASSERT_EQ(StartAndStop(root), "");
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        const std::string& text = boxes.Boxes()[0].text;
        EXPECT_NE(text.find("The setting " + std::string(c.key) + " in ../GameCFG.vycfg is " +
                            std::to_string(c.value) + "; it must lie " + c.range),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find("size from the display"), std::string::npos) << text;
        CConfigFile settings;
        ASSERT_TRUE(settings.LoadFromString(TestSupport::ReadFileBytes(root / "GameCFG.vycfg"), true));
        int32_t width = 0, height = 0;
        EXPECT_TRUE(settings.GetInt("ApplicationWidth", width));
        EXPECT_TRUE(settings.GetInt("ApplicationHeight", height));
        EXPECT_GE(width, 640);
        EXPECT_LE(width, 7680);
        EXPECT_GE(height, 480);
        EXPECT_LE(height, 4320);
    }
}

// A font size past any font cannot be used and has nothing to fall back on:
// the start stops with the message the entry point shows, naming the
// setting and the sizes it takes, and the player's files stay as they were.
TEST(ZOLTApplicationStartup, AFontSizePastAnyFontStopsTheStartWithItsRange)
{
    struct Case {
        const char* key;
        int64_t value;
    };
    for (const Case& c : {Case{"FontType0", 2147483647}, Case{"FontType0", 5}, Case{"FontType1", 73},
                          Case{"FontType1", 0}, Case{"FontType2", -2147483648LL}, Case{"FontType2", 100000}}) {
        const std::string line = std::string(c.key) + " = " + std::to_string(c.value);
        SCOPED_TRACE(line);
        const DataRoot root(std::string(kFontSizes) + "[INT]" + line + "\n");
        const std::string before = TestSupport::ReadFileBytes(root / "GameCFG.vycfg");
        EXPECT_EQ(StartAndStop(root), "The setting " + line.substr(0, line.find(' ')) + " in ../GameCFG.vycfg is " +
                                          std::to_string(c.value) + "; it must lie between 6 and 72.");
        EXPECT_EQ(TestSupport::ReadFileBytes(root / "GameCFG.vycfg"), before);
    }
}

// A settings file of many keys the game never reads: the start keeps the
// game's own (wherever they stand) and a bounded number of the others, says
// once that it dropped the rest, and the exit writes back a file of that
// bounded size, and the records.
TEST(ZOLTApplicationStartup, ASettingsFileOfManyUnknownKeysIsCutToItsBoundAndTheExitWritesBoth)
{
    std::string junk;
    for (int i = 0; i < 20000; ++i) junk += "[INT]Junk" + std::to_string(100000 + i) + " = " + std::to_string(i) + "\n";
    Program program(junk + kFontSizes + "[INT]UseParticle = 0\n[INT]ZzzLast = 5\n");
    const DataRoot& root = program.Root();
    ASSERT_NE(GetGameConfig(), nullptr);
    EXPECT_FALSE(GetGameConfig()->IsParticleEnabled()) << "a key the game reads is kept past the bound";
    const std::string logName = GetLogSystem() ? GetLogSystem()->GetFileName() : std::string();
    program.application.reset();

    CConfigFile settings;
    ASSERT_TRUE(settings.LoadFromString(TestSupport::ReadFileBytes(root / "GameCFG.vycfg"), true));
    EXPECT_LE(settings.GetRawEntries().size(),
              CGameConfig::kMostSettingKeys + CGameConfig::GetSettingKeys().size());
    int32_t value = -1;
    EXPECT_TRUE(settings.GetInt("UseParticle", value));
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(settings.GetInt("FontType2", value));
    EXPECT_TRUE(settings.GetInt("Junk100000", value)) << "the first unknown keys are kept";
    EXPECT_FALSE(settings.GetInt("ZzzLast", value)) << "an unknown key past the bound is dropped";
    EXPECT_EQ(TestSupport::ReadFileBytes(root / "Save/eternal.dat").size(), 6804u);
    if (!logName.empty()) {
        const std::string log = TestSupport::ReadFileBytes(root / ("bin/" + logName));
        const std::string said = "holds more than " + std::to_string(CGameConfig::kMostSettingKeys) + " keys";
        ASSERT_NE(log.find(said), std::string::npos);
        EXPECT_EQ(log.find(said), log.rfind(said)) << "said once";
    }
}

// Keys the game reads past the settings' byte bound (1 MiB), behind a
// player's long notes and keys it does not read: the start finds them
// wherever they stand (the archive list's read finds the password too),
// says once what it dropped, and the exit writes back a small file that
// holds every one of them with its value; so does the next start's exit.
TEST(ZOLTApplicationStartup, KeysTheGameReadsPastTheSettingsBoundAreReadAndWrittenBack)
{
    std::string notes;
    while (notes.size() < 1140000) notes += "// the player's notes on the settings below, kept for years\n";
    std::string unread;
    for (int i = 0; i < 300; ++i) unread += "[INT]Unread" + std::to_string(1000 + i) + " = 1\n";
    const std::string password = "[STR]ArchivePassword = Right16charsPass\n";
    // Past the key bound too, and past the 16,384 keys and 4 MiB that
    // other config files take.
    std::string pastEveryBound;
    for (int i = 0; i < 17000; ++i) pastEveryBound += "[INT]Many" + std::to_string(100000 + i) + " = 2\n";
    while (pastEveryBound.size() < (size_t(4) << 20) + 1000) pastEveryBound += notes.substr(0, 100000);
    const std::string byteCut = "GameCFG.vycfg is larger than 1048576 bytes; the keys past them that the program "
                                "does not read are dropped";
    const std::string keyCut = "GameCFG.vycfg holds more than 256 keys";
    struct Case {
        const char* name;
        std::string settings;
        size_t keyCuts;   // how often the key bound is said at the first start
    };
    const Case cases[] = {
        {"fonts first, the rest past the bound", kFontSizes + notes + password + "[INT]UseParticle = 0\n" + unread, 0},
        {"fonts past the bound", notes + unread + kFontSizes + "[INT]UseParticle = 0\n" + password, 0},
        {"past every bound", pastEveryBound + unread + password + kFontSizes + "[INT]UseParticle = 0\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DataRoot root(c.settings);
        for (int start = 1; start <= 2; ++start) {
            SCOPED_TRACE(start);
            std::string log;
            {
                TestSupport::WorkingDir cwd(root.Bin());
                TestSupport::RecordingDisplay display;
                auto application = std::make_unique<CZOLTApplication>();
                GetGraphicsManager()->SetDisplay(&display);
                std::string failure;
                try {
                    application->Init();
                } catch (const char* text) {
                    failure = text;
                }
                ASSERT_EQ(failure, "");
                EXPECT_FALSE(GetGameConfig()->IsParticleEnabled());
                ASSERT_NE(GetLogSystem(), nullptr);
                const std::string logName = GetLogSystem()->GetFileName();
                application.reset();
                log = TestSupport::ReadFileBytes(root / ("bin/" + logName));
            }
            EXPECT_EQ(log.find("No ArchivePassword"), std::string::npos) << "the archive list's read found it";
            auto count = [&log](const std::string& text) {
                size_t n = 0;
                for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
                return n;
            };
            EXPECT_EQ(count(byteCut), start == 1 ? 1u : 0u) << "said once, by the settings' own read";
            EXPECT_EQ(count(keyCut), start == 1 ? c.keyCuts : 0u);

            const std::string written = TestSupport::ReadFileBytes(root / "GameCFG.vycfg");
            EXPECT_LT(written.size(), 16000u);
            CConfigFile settings;
            ASSERT_TRUE(settings.LoadFromString(written, true));
            ASSERT_NE(settings.GetString("ArchivePassword"), nullptr);
            EXPECT_EQ(*settings.GetString("ArchivePassword"), "Right16charsPass");
            const std::pair<const char*, int32_t> kept[] = {
                {"UseParticle", 0}, {"FontType0", 12}, {"FontType1", 14}, {"FontType2", 18}, {"ApplicationWidth", 1024}};
            for (const auto& [key, value] : kept) {
                int32_t read = -1;
                EXPECT_TRUE(settings.GetInt(key, read)) << key;
                EXPECT_EQ(read, value) << key;
            }
            int32_t read = 0;
            EXPECT_FALSE(settings.GetInt("Unread1299", read)) << "a key the game does not read past the bound goes";
        }
    }
}

// The write-back of the settings ends in an exception (here the engine's
// answer runs out of memory): the exit goes on, keeps the old settings
// file and still writes the records.
TEST(ZOLTApplicationStartup, ASettingsWriteThatThrowsAtExitLeavesTheExitWholeAndTheRecordsWritten)
{
    class ThrowingEngine : public CEngineAdapter {
    public:
        bool Setup(Sys::NativeWindow) override { return true; }
        bool OnWindowMessage(const Sys::WindowMessage&) override { return false; }
        void SaveScreenshot(const char*) override {}
        bool RenderOneFrame() override { return true; }
        void SetAmbientLight(int32_t, int32_t, int32_t) override {}
        bool IsShadowsEnabled() override { throw std::bad_alloc(); }
    } engine;
    Program program(std::string(kFontSizes) + "[INT]UseParticle = 0\n");
    const std::string before = TestSupport::ReadFileBytes(program.Root() / "GameCFG.vycfg");
    ASSERT_NE(GetGameConfig(), nullptr);
    GetGameConfig()->SetEngineAdapter(&engine);
    EXPECT_NO_THROW(program.application.reset());
    EXPECT_EQ(TestSupport::ReadFileBytes(program.Root() / "GameCFG.vycfg"), before);
    EXPECT_EQ(TestSupport::ReadFileBytes(program.Root() / "Save/eternal.dat").size(), 6804u);
}

// A font file that does not open as a font, or opens but renders no glyph
// at the sizes asked for, leaves no text to show: the start stops with the
// message the entry point shows, naming the file and the size, and the
// player's files stay as they were.
TEST(ZOLTApplicationStartup, AFontFileUsableAtNoSizeStopsTheStartNamingIt)
{
    const std::string font = TestSupport::ReadFileBytes(TestSupport::SampleDataRoot() + "/Gui/wqy-microhei.ttc");
    ASSERT_GT(font.size(), 4096u);
    struct Case {
        const char* what;
        std::string bytes;
    };
    for (const Case& c : {Case{"not a font", std::string(5000, 'x')}, Case{"empty", std::string()},
                          Case{"the head of a font without its glyphs", font.substr(0, 4096)}}) {
        SCOPED_TRACE(c.what);
        const DataRoot root(kFontSizes, c.bytes);
        const std::string before = TestSupport::ReadFileBytes(root / "GameCFG.vycfg");
        const std::string failure = StartAndStop(root);
        EXPECT_NE(failure.find("The font file ../Gui/wqy-microhei.ttc"), std::string::npos) << failure;
        EXPECT_NE(failure.find("at size 12 (the setting FontType0)"), std::string::npos) << failure;
        EXPECT_EQ(TestSupport::ReadFileBytes(root / "GameCFG.vycfg"), before);
        EXPECT_FALSE(TestSupport::PathExistsForTest(root / "Save/eternal.dat"));
    }
}

// The exit's writes of the settings, the records and the autosave still on
// its way fail (a full disk, folders where the files go): the game's window
// is gone by then, so one box of its own tells the player what was not
// saved and why; the old files are kept, and each failure is logged once.
TEST(ZOLTApplicationStartup, WritesThatFailAtExitAreToldInABox)
{
    struct Case {
        const char* what;
        void (*spoil)(const DataRoot& root);
        const char* why;
        bool logGrows;   // a full disk takes the log's lines too
    };
    static std::unique_ptr<TestSupport::FileSizeLimit> s_disk;
    const Case cases[] = {
        // No file of this process may grow past 10 bytes.
        {"a full disk", [](const DataRoot&) { s_disk = std::make_unique<TestSupport::FileSizeLimit>(10); },
         "the disk is full", false},
        {"folders where the files go",
         [](const DataRoot& root) {
             std::filesystem::remove(root / "GameCFG.vycfg");
             std::filesystem::create_directories(root / "GameCFG.vycfg/kept");
             std::filesystem::create_directories(root / "Save/eternal.dat/kept");
             std::filesystem::create_directories(root / "Save/ZOLT0.sav/kept");
         },
         "the file could not be written", true},
        {"nothing in the way", [](const DataRoot&) {}, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Program program{std::string(kFontSizes)};
        TestSupport::RecordedMessageBoxes boxes;
        ASSERT_NE(GetLogSystem(), nullptr);
        const std::string log = program.Root() / ("bin/" + GetLogSystem()->GetFileName());
        c.spoil(program.Root());
        // An autosave on its way when the program ends.
        CSaveManager* saves = GetSaveManager();
        ASSERT_NE(saves, nullptr);
        saves->GetSlotHeader(0).playSeconds = 90;
        SaveGameBlock block;
        CSaveManager::InitGameBlock(block);
        ASSERT_TRUE(saves->WriteSlot(0, block, SlotWriting::Background));
        program.application.reset();
        s_disk.reset();
        const std::string logged = TestSupport::ReadFileBytes(log);
        const size_t failures = [&logged] {
            size_t n = 0;
            for (size_t at = logged.find("ZOLT0.sav was not written"); at != std::string::npos;
                 at = logged.find("ZOLT0.sav was not written", at + 1))
                ++n;
            return n;
        }();
        if (!c.why) {
            // Writes that reach the disk tell nothing.
            EXPECT_TRUE(boxes.Boxes().empty());
            EXPECT_EQ(failures, 0u);
            CSaveManager after;
            after.ReadSlotHeaders();
            EXPECT_EQ(after.GetSlotHeader(0).playSeconds, 90);
            continue;
        }
        if (c.logGrows) {
            EXPECT_EQ(failures, 1u) << logged;
        }
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        const Sys::MessageBoxRequest& box = boxes.Boxes()[0];
        EXPECT_EQ(box.caption, "Not saved");
        EXPECT_NE(box.text.find(std::string("Your newest autosave was not saved: ") + c.why +
                                ". The autosave keeps the one before it."),
                  std::string::npos)
            << box.text;
        EXPECT_NE(box.text.find(std::string("Your settings were not saved: ") + c.why), std::string::npos) << box.text;
        EXPECT_NE(box.text.find(std::string("Your collection of titles and monster pictures was not saved: ") + c.why),
                  std::string::npos)
            << box.text;
    }
}

} // namespace
