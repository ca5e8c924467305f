// The movie reader and the clip without a window: movies written here in
// code (colour bars with a sound track) are decoded, timed on a clock the
// tests move, and damaged copies are refused or end early, never hang.
#include <AL/al.h>
#include <AL/alc.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Source/Video/TheoraDecoder.h"
#include "Source/Video/TheoraVideoClip.h"
#include "engine/files/PackFileSystem.h"
#include "tests/support/TestSupport.h"
#include "tools/datagen/OggMediaWriter.h"

using Video::COggTheoraDecoder;
using Video::CTheoraVideoClip;

namespace {

// Twenty frames at 10 a second make 2.0 s of movie; the length of the tone, the clock steps and
// the 2000 ms the clip must report all rest on this.
constexpr int kWidth = 64, kHeight = 48, kFps = 10, kFrames = 20;

// Left half red, right half blue; frame n has a white column at x = n.
void DrawBars(int frame, int width, int height, std::vector<uint8_t>& rgb)
{
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &rgb[static_cast<size_t>((y * width + x) * 3)];
            const bool red = x < width / 2;
            p[0] = red ? 220 : 20;
            p[1] = 20;
            p[2] = red ? 20 : 220;
            // Integer division makes the white column four pixels wide: frame n covers x = 4n to
            // 4n + 3, so frame 3 covers 12 to 15. At a width of 64, x / 4 ends at 15, so frames 16
            // to 19 show the bars alone.
            if (x / 4 == frame) p[0] = p[1] = p[2] = 255;
        }
}

const std::string& Movie()
{
    // Encoded at the first call and then shared by the tests, which damage only copies of it.
    static const std::string movie = [] {
        MediaWriter::MovieOptions options;
        options.width = kWidth;
        options.height = kHeight;
        options.fps = kFps;
        options.frames = kFrames;
        options.sound = MediaWriter::Tone(22050, 2.0, 440, 440, 0.3);
        return MediaWriter::EncodeTheoraMovie(options, DrawBars);
    }();
    return movie;
}

struct Rgb {
    int r, g, b;
};
Rgb PixelOf(const std::vector<uint8_t>& frame, int x, int y)
{
    // Rows are taken as exactly kWidth * 4 bytes, so this fits only tightly packed pictures of the
    // test movie's width.
    const uint8_t* p = &frame[static_cast<size_t>((y * kWidth + x) * 4)];
    return {p[0], p[1], p[2]};
}

TEST(TheoraDecoderTest, DecodesEveryPictureInOrderWithItsColoursAndTheSound)
{
    COggTheoraDecoder decoder;
    ASSERT_TRUE(decoder.OpenMemory(Movie().data(), Movie().size())) << decoder.GetError();
    EXPECT_EQ(decoder.GetWidth(), kWidth);
    EXPECT_EQ(decoder.GetHeight(), kHeight);
    EXPECT_DOUBLE_EQ(decoder.GetFrameDuration(), 1.0 / kFps);
    ASSERT_TRUE(decoder.HasAudio());
    EXPECT_EQ(decoder.GetAudioRate(), 22050);
    EXPECT_EQ(decoder.GetAudioChannels(), 1);

    std::vector<uint8_t> frame(kWidth * kHeight * 4);
    // No picture has a negative time, so the first check, for 0.0, passes only if NextFrame wrote
    // the value.
    double time = -1.0;
    int count = 0;
    while (decoder.NextFrame(time)) {
        EXPECT_DOUBLE_EQ(time, count / static_cast<double>(kFps));
        decoder.ConvertFrame(frame.data(), kWidth * 4);
        if (count == 3) {
            // In frame 3 the white column covers x = 12 to 15: x = 20 is still in the red half, x
            // = 50 in the blue half and x = 13 in the column. The limits are loose (180 for a
            // drawn 220, 70 for a drawn 20) because the codec is lossy.
            const Rgb red = PixelOf(frame, 20, 10), blue = PixelOf(frame, 50, 40), white = PixelOf(frame, 13, 24);
            EXPECT_GT(red.r, 180);
            EXPECT_LT(red.b, 70);
            EXPECT_GT(blue.b, 180);
            EXPECT_LT(blue.r, 70);
            EXPECT_GT(white.r + white.g + white.b, 3 * 200);
            EXPECT_EQ(frame[3], 255);
        }
        ++count;
    }
    EXPECT_EQ(count, kFrames);
    EXPECT_TRUE(decoder.IsVideoEnded());

    std::vector<int16_t> pcm(4096);
    size_t samples = 0;
    // The sound is read only after the last picture, so this also requires that stepping through
    // the pictures loses none of it.
    for (int got; (got = decoder.DecodeAudio(pcm.data(), 4096)) > 0;) samples += static_cast<size_t>(got);
    // The track is mono, so 2.0 s is 44100 samples; anything from 42052 to 46148 passes.
    EXPECT_NEAR(static_cast<double>(samples), 2.0 * 22050, 2048);
}

// Bytes up to the end of the page that holds the last header packet: the
// first page whose granule position is set to a frame or sample.
size_t HeaderBytes(const std::string& file)
{
    size_t at = 0;
    // An Ogg page starts with "OggS" and a fixed header of 27 bytes; the walk stops at the first
    // place where no whole header fits or the mark is absent.
    while (at + 27 <= file.size() && file.compare(at, 4, "OggS") == 0) {
        const auto byte = [&](size_t i) { return static_cast<uint8_t>(file[at + i]); };
        int64_t granule = 0;
        // The granule position is eight bytes at offset 6, lowest byte first, so it is put
        // together from the top byte down. A page on which no packet ends holds -1 there, which
        // the test for a positive value passes over just as it does the 0 of header pages.
        for (int i = 7; i >= 0; --i) granule = (granule << 8) | byte(6 + static_cast<size_t>(i));
        // Byte 26 counts the segments, and a table with one length byte for each follows the
        // header. Two segments of 255 and 10 bytes give a body of 265, so the next page starts 27
        // + 2 + 265 = 294 bytes on.
        const size_t segments = byte(26);
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i) body += byte(27 + i);
        if (granule > 0) return at;
        at += 27 + segments + body;
    }
    return at;
}

TEST(TheoraDecoderTest, DamagedFilesAreRefusedOrEndEarly)
{
    const std::string& movie = Movie();
    // The data pages start where the last header page ends.
    const size_t dataStart = HeaderBytes(movie);
    // Leaves enough data behind the headers for the cut and the flipped bytes to land in it; it
    // also fails if the walk ran to the end without finding a data page.
    ASSERT_LT(dataStart + 1000, movie.size());
    std::string flipped = movie;
    // XOR with a nonzero mask changes each byte it touches. Starting 50 bytes into the data leaves
    // the headers whole, so the file must still open and the damage is met while decoding.
    for (size_t i = dataStart + 50; i < movie.size(); i += 97) flipped[i] = static_cast<char>(flipped[i] ^ 0x5a);
    MediaWriter::MovieOptions wide;
    wide.width = COggTheoraDecoder::kMaxSide + 16;
    wide.height = 16;
    wide.frames = 1;
    const std::string tooWide = MediaWriter::EncodeTheoraMovie(wide, DrawBars);
    // A valid Ogg file without a video stream, so it has to be refused for the missing picture and
    // not for damage.
    const std::string soundOnly = MediaWriter::EncodeVorbis(MediaWriter::Tone(22050, 0.5, 440, 440, 0.3), 1, 22050);
    struct Case {
        const char* what;
        std::string bytes;
        bool opens;
    };
    // The cut copy keeps the headers and about half of the data: with data from 5000 in a file of
    // 25000 bytes it would end after 15001.
    const Case cases[] = {
        {"empty", "", false},
        {"garbage", std::string(20000, 'g'), false},
        {"cut inside the headers", movie.substr(0, 200), false},
        {"sound only", soundOnly, false},
        {"picture wider than the limit", tooWide, false},
        {"cut mid-packet", movie.substr(0, (dataStart + movie.size()) / 2 + 1), true},
        {"bytes flipped after the headers", flipped, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        COggTheoraDecoder decoder;
        ASSERT_EQ(decoder.OpenMemory(c.bytes.data(), c.bytes.size()), c.opens) << decoder.GetError();
        if (!c.opens) {
            EXPECT_FALSE(decoder.GetError().empty());
            continue;
        }
        std::vector<uint8_t> frame(static_cast<size_t>(decoder.GetWidth() * decoder.GetHeight() * 4));
        std::vector<int16_t> pcm(4096);
        double time = 0.0;
        int count = 0;
        // The loop has no limit of its own: damaged data must still bring NextFrame to false, or
        // the test would hang here.
        while (decoder.NextFrame(time)) {
            decoder.ConvertFrame(frame.data(), decoder.GetWidth() * 4);
            ++count;
        }
        // Damage may cost pictures, so fewer than 20 are accepted, but never more.
        EXPECT_LE(count, kFrames);
        while (decoder.DecodeAudio(pcm.data(), 4096) > 0) {
        }
    }

    // A file that is not there.
    CPackFileSystem packFileSystem;
    COggTheoraDecoder missing;
    EXPECT_FALSE(missing.OpenFile("/no/such/movie.ogv"));
}

// Collects the clip's notifications and pictures.
struct Recorder : Video::TheoraMovieMessage, Video::CVideoFrameSink {
    void discoveredMovieTime(int32_t ms) override { length = ms; }
    int messageEvent(int kind) override
    {
        messages.push_back(kind);
        return 0;
    }
    void ShowFrame(const uint8_t* rgba, int width, int height, int pitch) override
    {
        ++uploads;
        last.clear();
        // Copies only the visible width * 4 bytes of each row and drops the rest of the pitch,
        // which gives the tight layout PixelOf needs.
        for (int y = 0; y < height; ++y) last.insert(last.end(), rgba + y * pitch, rgba + y * pitch + width * 4);
    }
    std::vector<int> messages;
    int32_t length = -1;
    int uploads = 0;
    std::vector<uint8_t> last;
};

// The clip's clock in milliseconds. It moves only when a test adds to it, so the real sleeps below
// give the worker time without making another picture due.
uint32_t g_now = 0;
uint32_t Now() { return g_now; }

class TheoraVideoClipTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A start other than 0 shows that movie time is counted from the clock's differences and
        // not from its value.
        g_now = 5000;
        auto decoder = std::make_unique<COggTheoraDecoder>();
        ASSERT_TRUE(decoder->OpenMemory(Movie().data(), Movie().size()));
        clip = std::make_unique<CTheoraVideoClip>(std::move(decoder), Now);
        clip->SetMessageHandler(&recorder);
        clip->SetFrameSink(&recorder);
    }

    // Checks until the worker has the picture due (the clock stands still).
    bool ShowsFrame(int32_t frame)
    {
        // Gives the worker at least a second of real time (500 sleeps of 2 ms) before the wait
        // counts as failed.
        for (int i = 0; i < 500; ++i) {
            clip->BlitFrameCheck();
            if (clip->GetShownFrame() == frame) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    // Declared before the clip and so destroyed after it: the clip holds pointers to the recorder
    // as its message handler and frame sink.
    Recorder recorder;
    std::unique_ptr<CTheoraVideoClip> clip;
};

TEST_F(TheoraVideoClipTest, PicturesFollowTheClockAndTheEndIsReportedOnce)
{
    // Not playing: the clock stands, the first picture is due at 0.
    ASSERT_TRUE(ShowsFrame(0));
    g_now += 1000;
    clip->BlitFrameCheck();
    EXPECT_EQ(clip->GetShownFrame(), 0);
    EXPECT_DOUBLE_EQ(clip->GetTime(), 0.0);

    clip->SetPlayMode(true);
    g_now += 250; // frames are 100 ms apart: frame 2 is due, frame 1 is skipped
    EXPECT_TRUE(ShowsFrame(2));
    // Green tells the white column from the red bar around it, which has a green of only 20; frame
    // 2 has its column at x = 8 to 11.
    EXPECT_EQ(PixelOf(recorder.last, 9, 24).g > 200, true) << "the white column of frame 2";

    clip->SetPlayMode(false);
    // Paused time must not count: 0.25 s before the pause and 1.70 s after it make 1.95 s, which
    // is frame 19. If these 5 s counted, the movie would be over.
    g_now += 5000;
    clip->BlitFrameCheck();
    EXPECT_EQ(clip->GetShownFrame(), 2);
    clip->SetPlayMode(true);

    g_now += 1700; // 1.95 s: the last picture, shown until 2.0 s
    EXPECT_TRUE(ShowsFrame(kFrames - 1));
    EXPECT_FALSE(clip->IsDone());
    EXPECT_TRUE(recorder.messages.empty());
    g_now += 60;
    for (int i = 0; i < 500 && !clip->IsDone(); ++i) {
        clip->BlitFrameCheck();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(clip->IsDone());
    // The end of the file is reported before the clip is done, each once; the further check below
    // must add no message.
    EXPECT_EQ(recorder.messages, (std::vector<int>{Video::kMessageEndOfFile, Video::kMessageDone}));
    EXPECT_EQ(recorder.length, 2000);
    clip->BlitFrameCheck();
    EXPECT_EQ(recorder.messages.size(), 2u);
}

TEST_F(TheoraVideoClipTest, AWaitForAPictureEndsWhenTheWorkerHasItOrTheVideoHasEnded)
{
    // The ring holds four pictures: the fourth is decoded without anything shown.
    ASSERT_TRUE(clip->WaitForDecoded(CTheoraVideoClip::kSlots - 1, 5000));
    // The fifth needs a slot the main thread has not given back.
    EXPECT_FALSE(clip->WaitForDecoded(CTheoraVideoClip::kSlots, 50));
    clip->SetPlayMode(true);
    // Far past the 2 s of the movie, so no remaining picture has to wait for the clock.
    g_now += 10000;
    // Shown and given back one by one, the rest are decoded; past the last
    // picture the wait ends with the video.
    for (int i = 0; i < 1000 && !clip->IsDone(); ++i) {
        clip->BlitFrameCheck();
        // Picture 30 never exists, so this returns after 5 ms or when the video has ended.
        // Meanwhile the worker can fill the slots the check above gave back.
        clip->WaitForDecoded(kFrames + 10, 5);
    }
    ASSERT_TRUE(clip->IsDone());
    // With no time to wait, true can only mean that the video has ended, since the picture asked
    // for does not exist.
    EXPECT_TRUE(clip->WaitForDecoded(kFrames + 10, 0));
    // Without an audio driver the sound is decoded and dropped, to its end.
    for (int i = 0; i < 500 && !clip->IsSoundDecoded(); ++i) {
        clip->BlitFrameCheck();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(clip->IsSoundDecoded());
}

TEST_F(TheoraVideoClipTest, TheSoundTrackPlaysThroughItsAudioDriverAndPausesWithThePicture)
{
    // Must come before the device is opened, as OpenAL Soft reads the variable when it starts up.
    // The null driver needs no sound hardware; the last argument of 0 keeps a value already set in
    // the environment.
    setenv("ALSOFT_DRIVERS", "null", 0);
    ALCdevice* device = alcOpenDevice(nullptr);
    ASSERT_NE(device, nullptr);
    ALCcontext* context = alcCreateContext(device, nullptr);
    ASSERT_TRUE(alcMakeContextCurrent(context));
    {
        ASSERT_TRUE(clip->HasAudio());
        Video::CMovieAudioDriver driver(clip->GetAudioChannels(), clip->GetAudioRate());
        ASSERT_TRUE(driver.IsUsable());
        clip->SetAudioDriver(&driver);
        driver.SetVolume(0.5f);
        clip->SetPlayMode(true);
        ALint state = 0, queued = 0;
        // Both are awaited: the worker has to decode some sound before buffers can be queued and
        // the source can play.
        for (int i = 0; i < 500 && !(state == AL_PLAYING && queued > 0); ++i) {
            clip->BlitFrameCheck();
            alGetSourcei(driver.GetSource(), AL_SOURCE_STATE, &state);
            alGetSourcei(driver.GetSource(), AL_BUFFERS_QUEUED, &queued);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_EQ(state, AL_PLAYING);
        EXPECT_GT(queued, 0);
        float gain = 0.0f;
        alGetSourcef(driver.GetSource(), AL_GAIN, &gain);
        EXPECT_FLOAT_EQ(gain, 0.5f);
        clip->SetPlayMode(false);
        // Read with no BlitFrameCheck in between, so SetPlayMode itself has to pause the source.
        alGetSourcei(driver.GetSource(), AL_SOURCE_STATE, &state);
        EXPECT_EQ(state, AL_PAUSED);
        // The clip holds a pointer to the driver, so it goes first; the driver then leaves the
        // block while its context is still current.
        clip.reset();
    }
    // A context has to be released as the current one before it is destroyed, and the device is
    // closed only after its context is gone.
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    alcCloseDevice(device);
}

} // namespace
