// Options in the settings file and the background music on the audio
// manager (OpenAL Soft's null device), with the real clock moved by the test.
#include <AL/al.h>

#include <gtest/gtest.h>


#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>

#include <unistd.h>

#include "engine/app/EngineAdapter.h"
#include "engine/audio/AudioManager.h"
#include "engine/audio/OggAudio.h"
#include "engine/files/ConfigFile.h"
#include "engine/files/LogSystem.h"
#include "engine/files/PackFileSystem.h"
#include "engine/graphics/GraphicsManager.h"
#include "game/flow/config/GameConfig.h"
#include "tests/support/TestSupport.h"
#include "tools/datagen/OggMediaWriter.h"

namespace {

namespace fs = std::filesystem;

// Drives the configuration's options and its music on a clock the tests move by hand.
// OptionsFixture writes a settings file, starts the configuration beside it and ends it in a fixed
// order, so a test can compare the file before and after. LoadOptions takes the settings into the
// game, SaveOptions writes them back, and destroying a configuration marked as started saves as
// well. The music tests add sounds and step frames: a change of music is noted first and carried
// out by a later UpdateMusic. The tick is shared by the tests, so the fixture sets it back to
// 1000.
uint32_t g_tick = 1000;
// The graphics manager is given this function as its clock, so time stands still until a test adds
// to the tick and fades can be checked to the millisecond.
uint32_t Tick() { return g_tick; }

// Records the shadow switch; everything else does nothing.
class ShadowEngine : public CEngineAdapter {
public:
    bool Setup(Sys::NativeWindow) override { return true; }
    bool OnWindowMessage(const Sys::WindowMessage&) override { return false; }
    void SaveScreenshot(const char*) override {}
    bool RenderOneFrame() override { return true; }
    void SetAmbientLight(int32_t, int32_t, int32_t) override {}
    void SetShadowsEnabled(bool on) override { shadows = on; }
    bool IsShadowsEnabled() override { return shadows; }
    // Starts as on, so a setting of 0 that reaches the engine is visible, and a missing setting
    // can be told from one that switched the shadows off.
    bool shadows = true;
};

// Parses the file with the game's own reader and keeps the entries of the integer section. In the
// returned map operator[] makes a 0 for an absent key, so a test that cares about absence has to
// use count or at.
std::map<std::string, int32_t> IntsOf(const std::string& path)
{
    CConfigFile file;
    file.LoadFromString(TestSupport::ReadFileBytes(path), true);
    std::map<std::string, int32_t> ints;
    for (const auto& [key, entry] : file.GetRawEntries())
        if (entry.section == CConfigFile::SectionInt) ints[key] = std::atoi(entry.value.c_str());
    return ints;
}

// A data root with the given settings, run from its bin/ folder, with the
// graphics facade's real clock on the test's tick and, when asked, sound.
class OptionsFixture {
public:
    // What stands in the root before the game starts, the settings file
    // among it.
    using Layout = std::function<void(const TestSupport::ScratchDir& root)>;

    OptionsFixture(const std::string& settings, bool withSound)
        : OptionsFixture(withSound, [settings](const TestSupport::ScratchDir& root) {
              root.Write("GameCFG.vycfg", settings);
          })
    {
    }
    // The steps depend on one another: the layout is written before the configuration is built,
    // since its constructor reads the settings, and the log is made after the step into bin, where
    // its file goes.
    OptionsFixture(bool withSound, const Layout& layout)
    {
        // The last argument 0 keeps a driver that the environment already names. The variable must
        // be set before the audio manager opens its device a few lines below.
        setenv("ALSOFT_DRIVERS", "null", 0);
        g_tick = 1000;
        layout(root);
        root.Write("bin/.keep", "");
        cwd = std::make_unique<TestSupport::WorkingDir>(root / "bin");
        log = std::make_unique<CLogSystem>();
        if (withSound) {
            audio = std::make_unique<VyLib::CVyAudioManager>();
            EXPECT_TRUE(audio->HasDevice());
        }
        config = std::make_unique<CGameConfig>();
        // The engine is attached after construction but before a test calls LoadOptions, which is
        // where the shadow setting is passed on.
        config->SetEngineAdapter(&engine);
    }
    // The configuration ends first, because it may write the options back and may still hold
    // playing music, and both concern the audio manager. The working directory and the data root
    // are members declared earlier, so they outlive this body and the settings path still
    // resolves.
    ~OptionsFixture()
    {
        config.reset();
        audio.reset();
    }
    std::string SettingsFile() const { return root / "GameCFG.vycfg"; }
    // The log names its file relative to bin. The path is built from the live log object, so it
    // must be asked for while the fixture exists.
    std::string LogFile() const { return root / ("bin/" + log->GetFileName()); }

    TestSupport::ScratchDir root;
    std::unique_ptr<TestSupport::WorkingDir> cwd;
    std::unique_ptr<CLogSystem> log;
    CPackFileSystem files;
    CGraphicsManager graphics{Tick};
    ShadowEngine engine;
    std::unique_ptr<VyLib::CVyAudioManager> audio;
    std::unique_ptr<CGameConfig> config;
};

// The switches stand opposite to their defaults: particles and frag effects are on by default and
// 0 here, the autosave picture is off by default and 1 here. A key that was not read would
// therefore show up in the checks.
const char kPlayerSettings[] = "// the player's settings\n"
                               "[STR]ArchivePassword = secret16charsxx\n"
                               "[INT]FontType0 = 12\n"
                               "[INT]FSAA = 2\n"
                               "[INT]UseParticle = 0\n"
                               "[INT]MusicVolume = 29\n"
                               "[INT]SoundVolume = 57\n"
                               "[INT]MusicMute = 0\n"
                               "[INT]SoundMute = 0\n"
                               "[INT]FragEffect = 0\n"
                               "[INT]Shadow = 0\n"
                               "[INT]AutoSaveSnapShot = 1\n"
                               "[INT]DialogSpeed = 2\n"
                               "[INT]DialogStyle = 1\n"
                               "[INT]VoiceStyle = 1\n"
                               "[INT]UsingName = 7\n";

TEST(GameOptions, EveryOptionKeyRoundTripsThroughTheSettingsFile)
{
    for (bool withSound : {true, false}) {
        SCOPED_TRACE(withSound ? "with sound" : "without a sound device");
        OptionsFixture fixture(kPlayerSettings, withSound);
        CGameConfig& config = *fixture.config;
        // Taken before LoadOptions, so that the comparison after saving is with the player's own
        // file.
        const auto before = IntsOf(fixture.SettingsFile());
        config.LoadOptions();
        EXPECT_FALSE(config.IsParticleEnabled());
        EXPECT_FALSE(config.IsFragEffectEnabled());
        EXPECT_TRUE(config.IsAutoSaveSnapShot());
        EXPECT_FALSE(fixture.engine.shadows);
        EXPECT_EQ(config.GetDialogSpeed(), 2);
        EXPECT_EQ(config.GetDialogStyle(), 1);
        EXPECT_EQ(config.GetVoiceStyle(), 1);
        EXPECT_EQ(config.GetUsingName(), 7);
        EXPECT_TRUE(config.IsMusicOn());
        EXPECT_TRUE(config.IsSoundOn());
        // The volumes live in the audio manager, so they can be compared with the file only when
        // there is one. The comparison after saving holds in both runs, so without sound the
        // stored volumes must survive untouched.
        if (withSound) {
            EXPECT_FLOAT_EQ(config.GetMusicVolume(), 0.29f);
            EXPECT_FLOAT_EQ(config.GetSoundVolume(), 0.57f);
        }
        ASSERT_TRUE(config.SaveOptions());
        // The whole maps are compared, so a key added by the save fails as well. The volumes also
        // test rounding: 29 becomes 0.29f, which lies slightly below 0.29, and cutting off the
        // product with 100 in double precision would write 28.
        EXPECT_EQ(IntsOf(fixture.SettingsFile()), before);
        CConfigFile written;
        written.LoadFromString(TestSupport::ReadFileBytes(fixture.SettingsFile()), true);
        EXPECT_EQ(*written.GetString("ArchivePassword"), "secret16charsxx") << "keys the options never touch stay";
        EXPECT_FALSE(TestSupport::PathExistsForTest(fixture.SettingsFile() + ".tmp"));
    }
}

TEST(GameOptions, MissingKeysKeepTheDefaultsAndMutesAreWrittenBack)
{
    OptionsFixture fixture("[INT]MusicMute = 1\n[INT]SoundMute = 1\n[INT]MusicVolume = 60\n", true);
    CGameConfig& config = *fixture.config;
    config.LoadOptions();
    EXPECT_TRUE(config.IsParticleEnabled());
    EXPECT_TRUE(config.IsFragEffectEnabled());
    EXPECT_FALSE(config.IsAutoSaveSnapShot());
    EXPECT_EQ(config.GetUsingName(), -1);
    EXPECT_TRUE(fixture.engine.shadows) << "a missing Shadow leaves the engine as it is";
    EXPECT_FALSE(config.IsMusicOn());
    EXPECT_FALSE(config.IsSoundOn());
    // A muted channel reports volume 0. The 60 from the file is kept aside until the channel is
    // unmuted.
    EXPECT_FLOAT_EQ(config.GetMusicVolume(), 0.0f);
    EXPECT_FLOAT_EQ(config.GetSoundVolume(), 0.0f);
    // The display size is handed over separately and is written with the options. The round trip
    // test above never calls this, and no display keys appear in its file.
    config.SetDisplayForSave(1280, 768, true);
    ASSERT_TRUE(config.SaveOptions());
    auto ints = IntsOf(fixture.SettingsFile());
    EXPECT_EQ(ints["MusicVolume"], 0);
    EXPECT_EQ(ints["MusicMute"], 1);
    EXPECT_EQ(ints["SoundVolume"], 0);
    EXPECT_EQ(ints["SoundMute"], 1);
    EXPECT_EQ(ints["Shadow"], 1);
    EXPECT_EQ(ints["ApplicationWidth"], 1280);
    EXPECT_EQ(ints["FullScreen"], 1);
    EXPECT_EQ(ints["UsingName"], -1);
    config.UnmuteMusic();
    config.UnmuteSound();
    // Unmuting gives back the volume from the file, 60 as 0.6. The file has no SoundVolume, so the
    // sound comes back at the full 1.0.
    EXPECT_FLOAT_EQ(config.GetMusicVolume(), 0.6f);
    EXPECT_FLOAT_EQ(config.GetSoundVolume(), 1.0f);

    // Muting twice saves the muted volume: unmuting then restores 0.
    config.MuteMusic();
    config.MuteMusic();
    config.UnmuteMusic();
    EXPECT_FLOAT_EQ(config.GetMusicVolume(), 0.0f);
}

// A start that broke off must not replace the player's file. The particle setting shows why: a
// configuration that never loaded its options has particles on, and saving that state would turn
// the player's 0 into 1.
TEST(GameOptions, ExitWritesTheOptionsOnlyOnceTheStartCompleted)
{
    enum class Reached { Nothing, OptionsApplied, StartCompleted };
    for (Reached reached : {Reached::Nothing, Reached::OptionsApplied, Reached::StartCompleted}) {
        SCOPED_TRACE(static_cast<int>(reached));
        OptionsFixture fixture(kPlayerSettings, false);
        const std::string before = TestSupport::ReadFileBytes(fixture.SettingsFile());
        if (reached != Reached::Nothing) fixture.config->LoadOptions();
        if (reached == Reached::StartCompleted) fixture.config->MarkStarted();
        // Destroying the configuration is the exit of the game and the one place in this test
        // where a save can happen.
        fixture.config.reset();
        // The bytes must be the same for the first two stages and must differ for the completed
        // start, so the check also proves that the exit did write.
        EXPECT_EQ(TestSupport::ReadFileBytes(fixture.SettingsFile()) == before, reached != Reached::StartCompleted);
        EXPECT_EQ(IntsOf(fixture.SettingsFile())["UseParticle"], 0);
    }
}

// Settings kept behind a link in the data root (a profile of the player's):
// the game reads them through the link and writes them back there at exit,
// and the link stays a link. A link that leads nowhere or round in a loop
// cannot be written through: it stays as it was, nothing is made where it
// points, and the player is told the settings were not saved.
TEST(GameOptions, SettingsBehindALinkAreWrittenThroughItAndTheLinkStays)
{
    // The targets are relative and resolve from the folder that holds the link, which is the data
    // root. The profile file exists in all three cases, but only the first link leads to it.
    const struct {
        const char* what;
        const char* pointsAt;
        bool written;
    } cases[] = {
        {"a link to a profile", "profiles/mine.vycfg", true},
        {"a link that leads nowhere", "profiles/gone.vycfg", false},
        {"a link to itself", "GameCFG.vycfg", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestSupport::RecordedMessageBoxes boxes;
        std::unique_ptr<OptionsFixture> fixture = std::make_unique<OptionsFixture>(
            false, [&c](const TestSupport::ScratchDir& root) {
                root.Write("profiles/mine.vycfg", kPlayerSettings);
                // A failed assertion inside the lambda leaves just the lambda. The check for the
                // link after the fixture is built is what stops the test if the link was not made.
                ASSERT_EQ(symlink(c.pointsAt, (root / "GameCFG.vycfg").c_str()), 0);
            });
        const std::string root = fixture->root.Path();
        const std::string link = fixture->SettingsFile();
        ASSERT_TRUE(fs::is_symlink(link));
        fixture->config->LoadOptions();
        // Through the good link UseParticle = 0 arrives and particles are off. With the other two
        // links nothing can be read and the default, on, remains.
        EXPECT_EQ(fixture->config->IsParticleEnabled(), !c.written) << "read through the link";
        fixture->config->SetDisplayForSave(1280, 768, true);
        fixture->config->MarkStarted();
        // The path is copied now, so the log can still be read for the failure message after the
        // configuration has ended.
        const std::string log = fixture->LogFile();
        // The exit, which writes the settings back.
        fixture->config.reset();

        EXPECT_TRUE(fs::is_symlink(link)) << "the link stays a link";
        EXPECT_EQ(fs::read_symlink(link).string(), c.pointsAt);
        const std::set<std::string> profiles = {"mine.vycfg"};
        // Listing the folder catches two things at once: a leftover temporary file beside the
        // profile and a file created at the place where the dangling link points.
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(root + "/profiles"))
            names.insert(entry.path().filename().string());
        EXPECT_EQ(names, profiles) << "no temporary file beside the profile, and nothing where a link points";
        const std::string profile = root + "/profiles/mine.vycfg";
        if (c.written) {
            const auto ints = IntsOf(profile);
            EXPECT_EQ(ints.at("ApplicationWidth"), 1280) << "the profile holds the settings written at exit";
            EXPECT_EQ(ints.at("UseParticle"), 0);
            EXPECT_TRUE(boxes.Boxes().empty());
            continue;
        }
        EXPECT_EQ(TestSupport::ReadFileBytes(profile), kPlayerSettings) << "the profile is not touched";
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].caption, "Not saved");
        EXPECT_NE(boxes.Boxes()[0].text.find("Your settings were not saved"), std::string::npos)
            << boxes.Boxes()[0].text;
        const std::string logged = TestSupport::ReadFileBytes(log);
        EXPECT_NE(logged.find("The settings ../GameCFG.vycfg were not written (cannot write through the link"),
                  std::string::npos)
            << logged;
    }
}

TEST(GameOptions, AFailedSettingsWriteIsReportedAndKeepsTheOldFile)
{
    OptionsFixture fixture(kPlayerSettings, false);
    const std::string before = TestSupport::ReadFileBytes(fixture.SettingsFile());
    // No file may grow past 10 bytes while the options are written, as on a
    // full disk.
    bool saved = true;
    {
        // The limit lasts to the end of this block, so it covers the save and is gone before the
        // file is read back. Ten bytes are fewer than the settings need, so the write must break
        // off partway, and the old file has to survive that.
        const TestSupport::FileSizeLimit disk(10);
        ASSERT_TRUE(disk.IsSet());
        saved = fixture.config->SaveOptions();
    }
    EXPECT_FALSE(saved);
    EXPECT_TRUE(TestSupport::ReadFileBytes(fixture.SettingsFile()) == before);
}

// The numeric settings the game can do without, and the values each takes.
struct KeptRange {
    const char* key;
    int32_t min;
    int32_t max;
};
// Both ends belong to the range. UsingName has no upper limit of its own: its maximum is the
// largest 32-bit integer.
const KeptRange kKeptRanges[] = {
    {"FSAA", 0, 16},           {"MaxAutoEffectCount", 0, 1000}, {"FontFixX", -64, 64},
    {"FontFixY", -64, 64},     {"FontIntervalX", -16, 64},      {"MusicVolume", 0, 100},
    {"SoundVolume", 0, 100},   {"DialogSpeed", 0, 1000},        {"DialogStyle", -1, 1},
    {"VoiceStyle", -1, 1},     {"UsingName", -1, INT32_MAX},    {"LoadingBarRedrawMs", 0, 1000},
};

// Every one of them past each end of its range, all in one file: the
// nearer end is what the game uses and what it writes back at exit, and
// each is logged once with its range.
TEST(GameOptions, ANumericSettingOutOfItsRangeIsKeptAtTheNearerEndLoggedAndWrittenBack)
{
    // Counts the game's own ranges whose outside values are corrected and not refused. A setting
    // added to the game without a row in the table above makes the counts differ, so it cannot go
    // unchecked.
    size_t checked = 0;
    for (const SettingRange& range : CGameConfig::GetSettingRanges())
        if (!range.refusedOutside) ++checked;
    EXPECT_EQ(checked, std::size(kKeptRanges)) << "every setting kept in range is in the table below";

    // Four ways to leave a range: by one at either end, where an error in the comparison would
    // show, and with the smallest and largest 32-bit integers. For FSAA, 0 to 16, these are -1,
    // 17, -2147483648 and 2147483647.
    enum Past { kBelowByOne, kAboveByOne, kLowest, kHighest };
    for (Past past : {kBelowByOne, kAboveByOne, kLowest, kHighest}) {
        SCOPED_TRACE(past);
        std::string settings;
        std::map<std::string, int32_t> kept;
        std::map<std::string, std::string> logLines;
        for (const KeptRange& range : kKeptRanges) {
            const bool below = past == kBelowByOne || past == kLowest;
            // Nothing in 32 bits lies above such a maximum, so UsingName is left out of the two
            // upper passes. This is why the checks below first ask whether a key is in the map.
            if (!below && range.max == INT32_MAX) continue;
            // Computed in 64 bits, so that stepping one past an end cannot overflow.
            const int64_t value = past == kBelowByOne ? int64_t{range.min} - 1
                                  : past == kAboveByOne ? int64_t{range.max} + 1
                                  : past == kLowest     ? INT32_MIN
                                                        : INT32_MAX;
            settings += "[INT]" + std::string(range.key) + " = " + std::to_string(value) + "\n";
            kept[range.key] = below ? range.min : range.max;
            logLines[range.key] = "The setting " + std::string(range.key) + " in ../GameCFG.vycfg is " +
                                  std::to_string(value) + ", outside " + std::to_string(range.min) + " to " +
                                  std::to_string(range.max) + ": " + std::to_string(kept[range.key]) + " is used";
        }
        OptionsFixture fixture(settings, true);
        CGameConfig& config = *fixture.config;
        config.LoadOptions();
        if (kept.count("MusicVolume")) {
            EXPECT_FLOAT_EQ(config.GetMusicVolume(), kept["MusicVolume"] / 100.0f);
            EXPECT_FLOAT_EQ(config.GetSoundVolume(), kept["SoundVolume"] / 100.0f);
        }
        EXPECT_EQ(config.GetDialogSpeed(), kept["DialogSpeed"]);
        EXPECT_EQ(config.GetVoiceStyle(), kept["VoiceStyle"]);
        // UsingName is tested only below its range, so the value kept can only be its lower end,
        // -1.
        if (kept.count("UsingName")) {
            EXPECT_EQ(config.GetUsingName(), -1);
        }
        ASSERT_TRUE(config.SaveOptions());
        const auto written = IntsOf(fixture.SettingsFile());
        const std::string log = TestSupport::ReadFileBytes(fixture.LogFile());
        for (const auto& [key, value] : kept) {
            SCOPED_TRACE(key);
            ASSERT_EQ(written.count(key), 1u);
            EXPECT_EQ(written.at(key), value);
            const size_t at = log.find(logLines[key]);
            EXPECT_NE(at, std::string::npos) << log;
            // The search goes on one character after the line found, so a second report of the
            // same key would be caught whatever value it names. Had nothing been found, the
            // position wraps round to 0 and the whole log is searched.
            EXPECT_EQ(log.find("The setting " + key + " ", at + 1), std::string::npos) << "logged once";
        }
    }
}

TEST(GameOptions, NumericSettingsInTheirRangesAreTakenAsTheyStandAndNotLogged)
{
    std::string settings;
    // Each line is put in front of the text so far. For FSAA the 0 is added first and the 16 then
    // goes above it, so the lower end is the later line of the two in the file.
    for (const KeptRange& range : kKeptRanges)
        for (int32_t value : {range.min, range.max})
            settings = "[INT]" + std::string(range.key) + " = " + std::to_string(value) + "\n" + settings;
    // The later line of a key wins: each key stands at its lower end.
    OptionsFixture fixture(settings, false);
    for (const KeptRange& range : kKeptRanges) {
        int32_t value = 0;
        EXPECT_TRUE(fixture.config->GetSettingFile().GetInt(range.key, value));
        EXPECT_EQ(value, range.min) << range.key;
    }
    // Both ends of each range were in the file, so silence in the log shows that the ends count as
    // inside.
    EXPECT_EQ(TestSupport::ReadFileBytes(fixture.LogFile()).find("The setting "), std::string::npos);
}

// The music stack on sounds 3, 5 and 7: looped tones of two seconds.
class GameMusic : public ::testing::Test {
protected:
    GameMusic() : fixture("", true)
    {
        const std::string tone = MediaWriter::EncodeVorbis(MediaWriter::Tone(22050, 2.0, 440, 440, 0.5), 1, 22050);
        std::string list;
        // The three ids name the same file, written again with the same bytes each time. A line
        // reads as the id, the path and a 0.
        for (int id : {3, 5, 7}) list += std::to_string(id) + " " + fixture.root.Write("tone.ogg", tone) + " 0\n";
        fixture.audio->LoadSoundList(fixture.root.Write("SoundList.txt", list));
    }
    CGameConfig& Config() { return *fixture.config; }

    // One frame: the real clock moves, the audio manager steps its fades,
    // then the music step runs, as the program's tick does.
    void Advance(uint32_t ms)
    {
        // The tick moves first because both updates read it. A step of 0 is useful too:
        // ChangeMusic only notes a start, and it takes a frame, even one without elapsed time, to
        // carry it out.
        g_tick += ms;
        fixture.audio->Update();
        Config().UpdateMusic();
    }

    // Reads the gain from the OpenAL source itself, so fades and volume are checked where they
    // take effect. The result -1 means there is no sound or it is not of the expected kind; OpenAL
    // gains are never negative, so it cannot be mistaken for one.
    static float Gain(const VyLib::SoundPtr& sound)
    {
        auto* whole = sound ? dynamic_cast<VyLib::CVyOggAudio*>(sound->audio.get()) : nullptr;
        if (!whole) return -1.0f;
        float gain = -1.0f;
        alGetSourcef(whole->GetSource(), AL_GAIN, &gain);
        return gain;
    }
    int32_t CurrentId() { return Config().GetCurrentMusic() ? Config().GetCurrentMusic()->id : -1; }

    OptionsFixture fixture;
};

TEST_F(GameMusic, ACrossFadeFadesTheOldMusicOutAndStartsTheNewOneAfterIt)
{
    Config().ChangeMusic(3, 0, 0);
    Advance(0);
    ASSERT_EQ(CurrentId(), 3);
    // The test keeps its own pointer, so the old music can still be questioned after the
    // configuration has let it go.
    const VyLib::SoundPtr three = Config().GetCurrentMusic();
    EXPECT_FLOAT_EQ(Gain(three), 1.0f);

    // The second number is the fade-out of the old music and the third the fade-in of the new one,
    // in milliseconds. The new music starts 1000 ms from now, when the fade-out time is over.
    Config().ChangeMusic(5, 1000, 500);
    EXPECT_TRUE(three->IsFadingOut());
    // The volume falls to 0 over the first half of the 1000 ms. After 250 of those 500 ms the gain
    // is therefore 0.5.
    Advance(250);
    EXPECT_NEAR(Gain(three), 0.5f, 1e-4) << "silent after half the fade-out";
    // This makes 999 ms in total: the old music is gone, but the new one may not start before the
    // full 1000.
    Advance(749);
    EXPECT_TRUE(three->IsFinished());
    EXPECT_EQ(CurrentId(), -1) << "the faded music is let go";
    EXPECT_TRUE(Config().IsMusicStartPending()) << "music 5 waits for the fade-out time";
    Advance(1);
    ASSERT_EQ(CurrentId(), 5);
    const VyLib::SoundPtr five = Config().GetCurrentMusic();
    EXPECT_FLOAT_EQ(Gain(five), 0.0f);
    Advance(250);
    EXPECT_FLOAT_EQ(Gain(five), 0.0f) << "silent for the first half of the fade-in";
    // The fade-in mirrors the fade-out: of its 500 ms the first 250 are silent and the second 250
    // rise. At 375 ms the gain is 125 / 250 = 0.5.
    Advance(125);
    EXPECT_NEAR(Gain(five), 0.5f, 1e-4);
    Advance(125);
    EXPECT_FLOAT_EQ(Gain(five), 1.0f);

    // The same id again: nothing changes, no fade.
    Config().ChangeMusic(5, 1000, 500);
    EXPECT_FALSE(five->IsFadingOut());
    EXPECT_FALSE(Config().IsMusicStartPending());
    // The volume: the playing music at half of it, the next at the volume.
    Config().SetMusicVolume(0.8f);
    EXPECT_NEAR(Gain(five), 0.4f, 1e-4);
    Config().ChangeMusic(3, 0, 0);
    Advance(0);
    EXPECT_NEAR(Gain(Config().GetCurrentMusic()), 0.8f, 1e-4);
}

TEST_F(GameMusic, ASecondChangeWithinTheFadeTakesTheFirstStartTime)
{
    Config().ChangeMusic(3, 0, 0);
    Advance(0);
    Config().ChangeMusic(5, 1000, 0);
    const uint32_t start = Config().GetPendingMusicTime();
    EXPECT_EQ(start, g_tick + 1000);
    Advance(200);
    // At 200 ms this change alone would start at 1200 ms. The start already set for 1000 ms stays
    // and just the id is replaced, so quick changes cannot keep pushing the music away.
    Config().ChangeMusic(7, 1000, 0);
    EXPECT_EQ(Config().GetPendingMusicId(), 7);
    EXPECT_EQ(Config().GetPendingMusicTime(), start);
    // The game clock stopped changes nothing: music runs on real time.
    fixture.graphics.SetTimeScale(0);
    // Together with the 200 ms before, this reaches the 1000 ms of the first change, so music 7
    // must be playing although the game clock is stopped.
    Advance(800);
    EXPECT_EQ(CurrentId(), 7);
}

TEST_F(GameMusic, TheStackReturnsToTheEntryBelowOrToSilence)
{
    Config().PushMusic({3, 0, 0});
    Advance(0);
    Config().PushMusic({5, 400, 0});
    Advance(400);
    EXPECT_EQ(CurrentId(), 5);
    // Popping drops entry 5 and starts the one below, 3, after the given fade-out. The times come
    // from this call, not from the entry that was pushed.
    Config().PopMusic(400, 0);
    Advance(400);
    EXPECT_EQ(CurrentId(), 3);
    // The last entry has nothing below it, so the music fades out and no start is pending.
    Config().PopMusic(400, 0);
    EXPECT_FALSE(Config().IsMusicStartPending());
    // A fade-out of 400 ms is silent after half its time, 200 ms. At 199 the music is still held,
    // and one millisecond later it is let go.
    Advance(199);
    EXPECT_EQ(CurrentId(), 3) << "still fading out";
    Advance(1);
    EXPECT_EQ(CurrentId(), -1) << "silence after the fade-out";
    EXPECT_TRUE(Config().GetMusicStack().empty());
    Config().PopMusic(400, 0);   // an empty stack: nothing
    Config().PushMusic({5, 0, 0});
    // The stack is cleared before the frame that starts music 5, so a start already noted survives
    // the clearing as well.
    Config().ClearMusicStack();
    Advance(0);
    EXPECT_EQ(CurrentId(), 5) << "clearing the stack leaves what plays";
}

TEST(GameOptions, WithoutSoundTheMusicDoesNothingAndMutesAreKept)
{
    OptionsFixture fixture("[INT]MusicVolume = 40\n[INT]SoundMute = 1\n", false);
    CGameConfig& config = *fixture.config;
    config.LoadOptions();
    config.ChangeMusic(3, 0, 0);
    config.UpdateMusic();
    EXPECT_EQ(config.GetCurrentMusic(), nullptr);
    EXPECT_FALSE(config.IsMusicStartPending());
    // The 40 in the file is not taken over without an audio manager, and the configuration answers
    // with full volume. The mute is kept by the configuration itself, so the sound reads as 0.
    EXPECT_FLOAT_EQ(config.GetMusicVolume(), 1.0f);
    EXPECT_FLOAT_EQ(config.GetSoundVolume(), 0.0f);
    EXPECT_FALSE(config.IsSoundOn());
    ASSERT_TRUE(config.SaveOptions());
    auto ints = IntsOf(fixture.SettingsFile());
    EXPECT_EQ(ints["MusicVolume"], 40) << "the player's volume is kept";
    // A volume the file never had must not be added by the save. Here count is used because
    // operator[] would itself insert the key.
    EXPECT_EQ(ints.count("SoundVolume"), 0u);
    EXPECT_EQ(ints["SoundMute"], 1);
}

} // namespace
