// The audio manager on OpenAL Soft's null device: sounds made from Ogg
// Vorbis files written here, played, faded, cached, shed and streamed. The
// facade's real clock reads a tick the tests move, so fades are exact.
#include <AL/al.h>
#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/AudioManager.h"
#include "engine/audio/OggAudio.h"
#include "engine/audio/OggPackSource.h"
#include "engine/audio/OggStreamAudio.h"
#include "engine/files/LogSystem.h"
#include "engine/files/PackFileSystem.h"
#include "engine/graphics/GraphicsManager.h"
#include "tests/support/TestSupport.h"
#include "tools/datagen/OggMediaWriter.h"

using VyLib::CVyAudioManager;
using VyLib::SoundPtr;

namespace {

// The time the graphics facade reports, in milliseconds. It moves only when a test moves it, while
// OpenAL plays in real time, so a test that waits for a sound to end has to let both clocks run.
uint32_t g_tick = 1000;
uint32_t Tick() { return g_tick; }

// Makes a 440 Hz tone at 22050 Hz as an Ogg Vorbis file, with the same sample repeated in each
// channel. Half a second in six channels is 11025 frames, or 66150 interleaved samples.
std::string ToneFile(double seconds, int channels = 1)
{
    const std::vector<int16_t> mono = MediaWriter::Tone(22050, seconds, 440, 440, 0.5);
    std::vector<int16_t> samples;
    for (int16_t s : mono)
        for (int c = 0; c < channels; ++c) samples.push_back(s);
    return MediaWriter::EncodeVorbis(samples, channels, 22050);
}

ALint SourceState(ALuint source)
{
    // Starts at a value that is not AL_PLAYING, so a source name OpenAL rejects reads as not
    // playing.
    ALint state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state;
}

// Reads the gain from OpenAL itself, not from the manager's own fields. If the sound is neither a
// whole nor a streamed one, source stays 0, OpenAL refuses the query and the result is -1, which
// no test takes for a real gain.
float Gain(const SoundPtr& sound)
{
    ALuint source = 0;
    if (auto* whole = dynamic_cast<VyLib::CVyOggAudio*>(sound->audio.get())) source = whole->GetSource();
    if (auto* stream = dynamic_cast<VyLib::CVyOggStreamAudio*>(sound->audio.get())) source = stream->GetSource();
    float gain = -1.0f;
    alGetSourcef(source, AL_GAIN, &gain);
    return gain;
}

// Whole and streamed sounds are different classes behind one audio pointer, so the source is found
// by trying each cast. 0 means that neither matched.
ALuint SourceOf(const SoundPtr& sound)
{
    if (auto* whole = dynamic_cast<VyLib::CVyOggAudio*>(sound->audio.get())) return whole->GetSource();
    if (auto* stream = dynamic_cast<VyLib::CVyOggStreamAudio*>(sound->audio.get())) return stream->GetSource();
    return 0;
}

// Gives each test its own manager, file system, clock and scratch directory. Tests write sound
// files and a list into the directory, load the list, then move time with Advance or WaitFor.
class AudioManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The last argument 0 keeps a driver already chosen in the environment.
        setenv("ALSOFT_DRIVERS", "null", 0);
        // The tick is a global and would otherwise carry over from the test before.
        g_tick = 1000;
        // Made before the manager, whose fades and expiry times are measured on this clock.
        graphics = std::make_unique<CGraphicsManager>(Tick);
        manager = std::make_unique<CVyAudioManager>();
        ASSERT_TRUE(manager->HasDevice());
        ASSERT_EQ(GetAudioManager(), manager.get());
    }
    void TearDown() override
    {
        // Destroyed here and not with the other members, so the test can see that the global
        // pointer is cleared, and while the graphics facade and file system still exist.
        manager.reset();
        EXPECT_EQ(GetAudioManager(), nullptr);
    }

    // Writes the files and a sound list of (id, file, kind) rows, then loads it.
    void LoadList(const std::string& rows) { manager->LoadSoundList(scratch.Write("SoundList.txt", rows)); }
    std::string File(const std::string& name, const std::string& bytes) { return scratch.Write(name, bytes); }

    void Advance(uint32_t ms)
    {
        // The tick moves first, so the update already works with the new time.
        g_tick += ms;
        manager->Update();
    }

    // Waits in real time, ticking the manager, until `done` or five seconds.
    template <class Done>
    bool WaitFor(Done done)
    {
        // 250 rounds of 20 ms make the five seconds. Each round sleeps for OpenAL's sake and moves
        // the tick by the same amount for the manager's, so the two clocks stay roughly in step.
        for (int i = 0; i < 250; ++i) {
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            Advance(20);
        }
        // One more look, since the last round moved time after its check.
        return done();
    }

    TestSupport::ScratchDir scratch;
    CPackFileSystem packFileSystem;
    std::unique_ptr<CGraphicsManager> graphics;
    std::unique_ptr<CVyAudioManager> manager;
};

TEST_F(AudioManagerTest, UnknownIdsAndBadFilesGiveTheEmptyResult)
{
    // Creates the log directory before the log system is constructed in this working directory.
    scratch.Write("log/.keep", "");
    TestSupport::WorkingDir logDir(scratch.Path());
    CLogSystem log;
    const std::string good = ToneFile(0.5);
    const std::string garbage(3000, 'x');
    File("good.ogg", good);
    File("garbage.ogg", garbage);
    // The first page takes 28 bytes of page header and 30 of identification header, 58 in all.
    // Cutting at 60 keeps that header whole but loses the comment and setup headers a decoder also
    // needs.
    File("headless.ogg", good.substr(0, 60));     // ends inside the headers
    const std::string longer = MediaWriter::EncodeVorbis(MediaWriter::Noise(22050, 3.0, 0.5, 7), 1, 22050, 0.5f);
    File("cut.ogg", longer.substr(0, longer.size() * 3 / 4)); // ends mid-packet
    File("empty.ogg", "");
    LoadList("// id file kind\n"
             "1 " + scratch / "missing.ogg" + " 0\n"
             "2 " + scratch / "garbage.ogg" + " 0\n"
             "3 " + scratch / "headless.ogg" + " 0\n"
             "4 " + scratch / "cut.ogg" + " 0\n"
             "5 " + scratch / "empty.ogg" + " 0\n"
             "11 " + scratch / "missing.ogg" + " 2\n"
             "12 " + scratch / "garbage.ogg" + " 2\n"
             "13 " + scratch / "headless.ogg" + " 2\n"
             "14 " + scratch / "cut.ogg" + " 2\n"
             "15 " + scratch / "empty.ogg" + " 2\n");

    EXPECT_EQ(manager->PlaySound(999), nullptr);
    EXPECT_EQ(manager->GetCacheCount(), 0u);
    EXPECT_EQ(manager->GetActiveCount(), 0u);

    // The two kinds fail differently. A whole sound (kind 0) with unreadable content still gives
    // an object that stays silent, and only a missing file gives null. A stream (kind 2) gives
    // null in both cases. A file cut in its audio plays under either kind.
    struct Case {
        int32_t id;
        bool exists;
        bool audible;
    };
    const Case cases[] = {
        {1, false, false},  {2, true, false},  {3, true, false},  {4, true, true},  {5, true, false},
        {11, false, false}, {12, false, false}, {13, false, false}, {14, true, true}, {15, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        SoundPtr sound = manager->PlaySound(c.id);
        ASSERT_EQ(sound != nullptr, c.exists);
        if (!sound) continue;
        // Only whole sounds count decoded bytes; a stream is judged by the state of its source
        // alone.
        if (auto* whole = dynamic_cast<VyLib::CVyOggAudio*>(sound->audio.get())) {
            EXPECT_EQ(whole->GetDecodedBytes() > 0, c.audible);
        }
        EXPECT_EQ(SourceState(SourceOf(sound)) == AL_PLAYING, c.audible);
        sound->FadeOut(0);
    }
    // Each refusal says why in the log.
    const std::string lines = TestSupport::ReadFileBytes(log.GetFileName());
    // The closing newline is part of the match: "is not Ogg Vorbis" followed by a line end cannot
    // be met by the longer line that goes on with "it stays silent".
    for (const std::string& expected : {
             std::string("Sound id 999 is not in the sound list\n"),
             "Sound file " + scratch / "missing.ogg" + " not found\n",
             "Sound file " + scratch / "garbage.ogg" + " is not Ogg Vorbis: it stays silent\n",
             "Sound file " + scratch / "empty.ogg" + " is not Ogg Vorbis: it stays silent\n",
             "Sound file " + scratch / "headless.ogg" + " is not Ogg Vorbis\n",
         })
        EXPECT_NE(lines.find("[Log] : " + expected), std::string::npos) << expected;
}

TEST_F(AudioManagerTest, TheSeventeenthSoundShedsTheFinishedOneThatExpiresFirst)
{
    File("short.ogg", ToneFile(0.05));
    File("long.ogg", ToneFile(1.0));
    std::string rows = "1 " + scratch / "short.ogg" + " 1\n";   // resident
    rows += "10 " + scratch / "long.ogg" + " 0\n";
    for (int id = 11; id <= 26; ++id) rows += std::to_string(id) + " " + scratch / "short.ogg" + " 0\n";
    LoadList(rows);
    // Kind 1 is loaded together with the list, before anything asks for it.
    ASSERT_TRUE(manager->IsCached(1));

    // 10 loops on and is never finished; 11 to 24 play once, a second apart.
    ASSERT_NE(manager->PlaySound(10, true), nullptr);
    for (int id = 11; id <= 24; ++id) {
        // Moves only the manager's clock, so each sound gets a later expiry than the one before
        // and the order of shedding is certain.
        Advance(1000);
        ASSERT_NE(manager->PlaySound(id), nullptr);
    }
    // The resident sound, the looping one and the fourteen from 11 to 24 fill the cache to its
    // limit of 16.
    ASSERT_EQ(manager->GetCacheCount(), 16u);
    // The loop above took hardly any real time, so the short sounds may still be playing. 24 was
    // started last and they are all equally long, so once it has finished the others have too.
    ASSERT_TRUE(WaitFor([&] { return manager->GetSound(24)->IsFinished(); }));

    // The resident sound is the oldest and finished, the looping one the
    // next oldest: the one dropped is 11.
    ASSERT_NE(manager->GetSound(25), nullptr);
    EXPECT_EQ(manager->GetCacheCount(), 16u);
    EXPECT_TRUE(manager->IsCached(1));
    EXPECT_TRUE(manager->IsCached(10));
    EXPECT_FALSE(manager->IsCached(11));
    EXPECT_TRUE(manager->IsCached(12));
    // A second round shows that the order holds: 12 goes next, and not 25, which was loaded a
    // moment ago, or the resident sound.
    ASSERT_NE(manager->GetSound(26), nullptr);
    EXPECT_FALSE(manager->IsCached(12));
    EXPECT_TRUE(manager->IsCached(1));
    EXPECT_EQ(manager->GetActiveCount(), manager->GetCacheCount());
}

TEST_F(AudioManagerTest, FadesFollowTheRealClock)
{
    File("long.ogg", ToneFile(2.0));
    LoadList("7 " + scratch / "long.ogg" + " 0\n");
    manager->Update();

    SoundPtr sound = manager->PlaySound(7, true);
    ASSERT_NE(sound, nullptr);
    EXPECT_FLOAT_EQ(Gain(sound), 1.0f);
    // The ramp takes half of the time given. With 1000 ms the gain is 1 - 2t/1000: 0.5 after 250
    // ms, and 0 with the sound finished after 500 ms.
    sound->FadeOut(1000);
    EXPECT_TRUE(sound->IsFadingOut());
    Advance(250);
    EXPECT_NEAR(Gain(sound), 0.5f, 1e-4);
    EXPECT_FALSE(sound->IsFinished());
    Advance(250);
    EXPECT_TRUE(sound->IsFinished());

    // A fade-in is silent for its first half and full at its end.
    manager->PlaySound(7, true, 1000);
    // The replay reuses the cached sound, so the pointer from the first play still shows its
    // state, and the completed fade-out has been replaced.
    EXPECT_FALSE(sound->IsFadingOut());
    EXPECT_FLOAT_EQ(Gain(sound), 0.0f);
    // The gain follows 2t/1000 - 1, held at 0 while negative: 0 at 500 ms, 0.5 at 750 ms and 1 at
    // 1000 ms.
    Advance(500);
    EXPECT_FLOAT_EQ(Gain(sound), 0.0f);
    Advance(250);
    EXPECT_NEAR(Gain(sound), 0.5f, 1e-4);
    Advance(250);
    EXPECT_FLOAT_EQ(Gain(sound), 1.0f);
    // One step past the end of the fade, after which the state must be back at -1.
    Advance(1);
    EXPECT_EQ(sound->fadeState, -1);

    // After a completed fade-out, a play without fade-in is heard.
    sound->FadeOut(200);
    // Half of the 200 ms is enough to finish, as with the longer fade above.
    Advance(100);
    ASSERT_TRUE(sound->IsFinished());
    manager->PlaySound(7, true);
    // An update after the replay would pull the gain down again if the old fade were still in
    // force.
    manager->Update();
    EXPECT_FALSE(sound->IsFinished());
    EXPECT_FLOAT_EQ(Gain(sound), 1.0f);
}

TEST_F(AudioManagerTest, DefaultVolumeAndLoopFlagOfWholeSounds)
{
    File("long.ogg", ToneFile(1.0));
    LoadList("7 " + scratch / "long.ogg" + " 0\n");
    // A volume of -1 asks for the manager's default, which is 1 until it is set.
    SoundPtr sound = manager->PlaySound(7, true, 0, -1.0f);
    ASSERT_NE(sound, nullptr);
    EXPECT_FLOAT_EQ(Gain(sound), 1.0f);
    ALint looping = 0;
    alGetSourcei(SourceOf(sound), AL_LOOPING, &looping);
    EXPECT_EQ(looping, AL_TRUE);

    manager->SetDefaultVolume(0.5f);
    // Playing the same id again works on the same source, so the new volume and the cleared loop
    // flag can be read through the first pointer.
    manager->PlaySound(7, false, 0, -1.0f);
    EXPECT_FLOAT_EQ(Gain(sound), 0.5f);
    alGetSourcei(SourceOf(sound), AL_LOOPING, &looping);
    EXPECT_EQ(looping, AL_FALSE);
    // A given volume is taken as it is and not scaled by the default: 0.25, where a product with
    // 0.5 would read 0.125.
    manager->PlaySound(7, false, 0, 0.25f);
    EXPECT_FLOAT_EQ(Gain(sound), 0.25f);
}

TEST_F(AudioManagerTest, StreamsEndOrLoopAndAStoppedStreamStaysSilent)
{
    File("music.ogg", ToneFile(0.6));
    LoadList("34 " + scratch / "music.ogg" + " 2\n"
             "35 " + scratch / "music.ogg" + " 2\n");

    // Without loop: finished at its end and dropped by the next update.
    SoundPtr once = manager->PlaySound(34);
    ASSERT_NE(once, nullptr);
    // An expiry of 1 is long past on a clock that starts at 1000, so a finished stream can be
    // dropped at once and does not linger as a whole sound does.
    EXPECT_EQ(once->expiry, 1u);
    EXPECT_FALSE(once->IsFinished());
    // The cache lets go of the stream, but the test's own pointer keeps the object alive for the
    // checks that follow.
    ASSERT_TRUE(WaitFor([&] { return !manager->IsCached(34); }));
    EXPECT_TRUE(once->IsFinished());
    EXPECT_EQ(manager->GetActiveCount(), 0u);

    // With loop it plays on well past its length, refilled by the worker.
    SoundPtr looped = manager->PlaySound(35, true);
    ASSERT_NE(looped, nullptr);
    // 75 steps of 20 ms are 1.5 seconds, two and a half times the 0.6 second file, so it must have
    // started over.
    for (int i = 0; i < 75; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        Advance(20);
        ASSERT_FALSE(looped->IsFinished()) << "after " << (i + 1) * 20 << " ms";
    }
    EXPECT_TRUE(manager->IsCached(35));

    // Stopped: the worker does not start it again.
    manager->StopSound(35);
    // The passes run on the test's own thread, so the outcome does not depend on when the worker
    // next wakes.
    manager->RunWorkerPass();
    manager->RunWorkerPass();
    EXPECT_NE(SourceState(SourceOf(looped)), AL_PLAYING);
    manager->Update();
    EXPECT_FALSE(manager->IsCached(35));
}

// The packets of the one logical stream of an Ogg Vorbis file, in order.
std::vector<std::string> PacketsOf(const std::string& file)
{
    ogg_sync_state sync;
    ogg_stream_state stream;
    ogg_sync_init(&sync);
    // The library owns this buffer. The whole file goes in at once, so the loop below never has to
    // supply more data.
    char* buffer = ogg_sync_buffer(&sync, static_cast<long>(file.size()));
    std::memcpy(buffer, file.data(), file.size());
    ogg_sync_wrote(&sync, static_cast<long>(file.size()));
    std::vector<std::string> packets;
    ogg_page page;
    bool started = false;
    // Returns 1 for a whole page. Both 0, when more data is needed, and -1, when bytes had to be
    // skipped, end the loop.
    while (ogg_sync_pageout(&sync, &page) == 1) {
        // The stream needs the serial number of its pages before it accepts one, and the first
        // page is the earliest place to read it.
        if (!started) ogg_stream_init(&stream, ogg_page_serialno(&page));
        started = true;
        ogg_stream_pagein(&stream, &page);
        ogg_packet packet;
        // A packet can run over several pages and comes out only when complete. Its bytes belong
        // to the stream and are overwritten later, hence the copy.
        while (ogg_stream_packetout(&stream, &packet) == 1)
            packets.emplace_back(reinterpret_cast<const char*>(packet.packet), static_cast<size_t>(packet.bytes));
    }
    // Without a page the stream was never initialised and must not be cleared.
    if (started) ogg_stream_clear(&stream);
    ogg_sync_clear(&sync);
    return packets;
}

// A Vorbis file of the headers of `source` and one of its audio packets
// repeated `count` times, with the sample positions that make it that long:
// a few bytes a packet, a thousand sample frames of sound each.
std::string RepeatedPacketFile(const std::string& source, int count)
{
    // The result needs three header packets first and at least six packets in all, since the audio
    // packet is taken from the middle and must not be a header.
    const std::vector<std::string> packets = PacketsOf(source);
    vorbis_info info;
    vorbis_comment comment;
    vorbis_info_init(&info);
    vorbis_comment_init(&comment);
    // The block size of an audio packet depends on the modes in the setup header, so all three
    // headers are parsed first, in order.
    for (int i = 0; i < 3; ++i) {
        ogg_packet header{};
        header.packet = reinterpret_cast<unsigned char*>(const_cast<char*>(packets[i].data()));
        header.bytes = static_cast<long>(packets[i].size());
        // The decoder accepts the identification header only when it is marked as the beginning of
        // the stream.
        header.b_o_s = i == 0;
        vorbis_synthesis_headerin(&info, &comment, &header);
    }
    const std::string& audio = packets[packets.size() / 2];
    ogg_packet probe{};
    probe.packet = reinterpret_cast<unsigned char*>(const_cast<char*>(audio.data()));
    probe.bytes = static_cast<long>(audio.size());
    // Neighbouring blocks overlap by half, so one more packet of the same block size adds half a
    // block of finished samples. A block of 2048 would add 1024.
    const long step = vorbis_packet_blocksize(&info, &probe) / 2;
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);

    ogg_stream_state stream;
    ogg_stream_init(&stream, 7);
    std::string out;
    // Moves finished pages into the output. Without flush only pages the library considers full
    // come out; with it the rest is forced out as a shorter page.
    auto drain = [&](bool flush) {
        ogg_page page;
        while (flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
            out.append(reinterpret_cast<const char*>(page.header), static_cast<size_t>(page.header_len));
            out.append(reinterpret_cast<const char*>(page.body), static_cast<size_t>(page.body_len));
        }
    };
    for (int i = 0; i < 3; ++i) {
        ogg_packet header{};
        header.packet = reinterpret_cast<unsigned char*>(const_cast<char*>(packets[i].data()));
        header.bytes = static_cast<long>(packets[i].size());
        header.b_o_s = i == 0;
        header.packetno = i;
        ogg_stream_packetin(&stream, &header);
    }
    // Vorbis wants the first audio packet to begin on a fresh page, so the headers are flushed out
    // before any audio goes in.
    drain(true);
    for (int n = 0; n < count; ++n) {
        ogg_packet packet{};
        packet.packet = reinterpret_cast<unsigned char*>(const_cast<char*>(audio.data()));
        packet.bytes = static_cast<long>(audio.size());
        // The first audio packet only primes the overlap and yields no samples, so positions start
        // at 0 and the last is (count - 1) * step. A reader takes the length of the sound from
        // that last position.
        packet.granulepos = static_cast<ogg_int64_t>(n) * step;
        // Numbers go on from the three headers, which were 0 to 2.
        packet.packetno = 3 + n;
        packet.e_o_s = n + 1 == count;
        ogg_stream_packetin(&stream, &packet);
        drain(false);
    }
    // Forces out the last page, which carries the end-of-stream mark and the final position.
    drain(true);
    ogg_stream_clear(&stream);
    return out;
}

// Hostile sounds, each a small file: many channels, a length far beyond what
// the file holds, an absurd rate. Each stays silent and nothing is decoded or
// allocated for it beyond its headers.
TEST_F(AudioManagerTest, SoundsWithAbsurdChannelsLengthOrRateStaySilentWithoutDecoding)
{
    scratch.Write("log/.keep", "");
    TestSupport::WorkingDir logDir(scratch.Path());
    CLogSystem log;
    std::vector<int16_t> silence(8000 / 2 * 255, 0);   // half a second of 255 channels
    const std::string manyChannels = MediaWriter::EncodeVorbis(silence, 255, 8000, 0.0f);
    ASSERT_FALSE(manyChannels.empty());
    // One packet of silence repeated: a small file of more sound than a
    // whole sound may hold.
    const std::string silentSecond = MediaWriter::EncodeVorbis(std::vector<int16_t>(8000, 0), 1, 8000, 0.0f);
    const std::string endless = RepeatedPacketFile(silentSecond, 80000);
    // Keeps the premise of the test: 80000 packets in less than 409600 bytes, about five bytes
    // each with the page headers included.
    ASSERT_LT(endless.size(), 400u * 1024);
    // The identification header (the first packet) claims 2,000,000,000 Hz.
    std::string fastRate = ToneFile(0.3);
    {
        // The rate is the packet's bytes 12 to 15, in the first page after its
        // 28-byte header; the page's checksum is made anew.
        const size_t at = 28 + 12;
        // The rate is stored low byte first: 2000000000 is 0x77359400, written as 00 94 35 77.
        for (int i = 0; i < 4; ++i) fastRate[at + i] = static_cast<char>((2000000000u >> (8 * i)) & 0xff);
        // The first page holds one short packet, so byte 27 is the single entry of its length
        // table. With a length of 30 the page ends at 28 + 30 = 58. The cast keeps a length above
        // 127 from turning negative.
        const size_t firstPage = 28 + static_cast<uint8_t>(fastRate[27]);
        std::string page = fastRate.substr(0, firstPage);
        ogg_page view{reinterpret_cast<unsigned char*>(&page[0]), 28, reinterpret_cast<unsigned char*>(&page[28]),
                      static_cast<long>(firstPage - 28)};
        // The reader drops a page whose checksum does not match, and then the file would fail as
        // not being Vorbis instead of for its rate.
        ogg_page_checksum_set(&view);
        fastRate.replace(0, firstPage, page);
    }
    File("channels.ogg", manyChannels);
    File("endless.ogg", endless);
    File("rate.ogg", fastRate);
    // 50 and 51 are resident, so they are already examined while the list loads; 52 and 53 wait
    // until they are played.
    LoadList("50 " + scratch / "channels.ogg" + " 1\n"
             "51 " + scratch / "endless.ogg" + " 1\n"
             "52 " + scratch / "rate.ogg" + " 0\n"
             "53 " + scratch / "rate.ogg" + " 2\n");
    for (int32_t id : {50, 51, 52}) {
        SCOPED_TRACE(id);
        SoundPtr sound = manager->PlaySound(id);
        // As whole sounds these still give an object. The refusal shows in its empty decode count
        // and in a source that does not play.
        ASSERT_NE(sound, nullptr);
        auto* whole = dynamic_cast<VyLib::CVyOggAudio*>(sound->audio.get());
        ASSERT_NE(whole, nullptr);
        EXPECT_EQ(whole->GetDecodedBytes(), 0u);
        EXPECT_NE(SourceState(whole->GetSource()), AL_PLAYING);
    }
    SoundPtr stream = manager->PlaySound(53);
    // Unlike a stream with broken headers, this one opens, because its headers are valid. It just
    // gets no buffer to decode into.
    ASSERT_NE(stream, nullptr);
    auto* streamed = dynamic_cast<VyLib::CVyOggStreamAudio*>(stream->audio.get());
    ASSERT_NE(streamed, nullptr);
    EXPECT_EQ(streamed->GetChunk(), nullptr) << "no chunk of a gigabyte";
    EXPECT_EQ(streamed->GetChunkSize(), 0u);

    const std::string lines = TestSupport::ReadFileBytes(log.GetFileName());
    for (const std::string& expected :
         {"Sound file " + scratch / "channels.ogg" + " has 255 channels at 8000 Hz",
          "Sound file " + scratch / "endless.ogg" + " lasts ",
          "Sound file " + scratch / "rate.ogg" + " has 1 channels at 2000000000 Hz"})
        EXPECT_NE(lines.find(expected), std::string::npos) << expected;
    EXPECT_EQ(lines.find("decodes to"), std::string::npos) << "nothing was decoded to find out";
}

TEST(OggStreamAudioTest, SixChannelsReachOpenAlInItsOrder)
{
    // Decoder order FL C FR RL RR LFE -> OpenAL's FL FR C LFE RL RR.
    int16_t frames[12] = {0, 1, 2, 3, 4, 5, 10, 11, 12, 13, 14, 15};
    // The second argument counts frames of six samples, not samples. The second frame, 10 to 15,
    // shows that the same order is applied again from sample 6 on.
    VyLib::ReorderSixChannels(frames, 2);
    const int16_t expected[12] = {0, 2, 1, 5, 3, 4, 10, 12, 11, 15, 13, 14};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(frames[i], expected[i]) << i;
}

TEST_F(AudioManagerTest, ASixChannelStreamPlaysInTheFiveOneFormat)
{
    File("surround.ogg", ToneFile(0.5, 6));
    LoadList("40 " + scratch / "surround.ogg" + " 2\n");
    SoundPtr sound = manager->PlaySound(40);
    ASSERT_NE(sound, nullptr);
    auto* stream = dynamic_cast<VyLib::CVyOggStreamAudio*>(sound->audio.get());
    ASSERT_NE(stream, nullptr);
    // The 5.1 format is an OpenAL extension, so its value is looked up by name at run time.
    EXPECT_EQ(stream->GetFormat(), alGetEnumValue("AL_FORMAT_51CHN16"));
    // The chunk is cut down to whole frames of six 16-bit samples, 12 bytes each: 3 * 22050 =
    // 66150 bytes hold 5512 of them, which gives 66144.
    EXPECT_EQ(stream->GetChunkSize(), 3u * 22050 / 12 * 12);
    EXPECT_EQ(SourceState(stream->GetSource()), AL_PLAYING);
}

TEST_F(AudioManagerTest, TheSampleGameSoundsPlayFromTheArchive)
{
    TestSupport::OwnDataRoot workingDir;
    // The archive has to be registered before the list is loaded, since resident sounds are read
    // along with the list.
    ASSERT_EQ(RegisterArchiveList(packFileSystem, "../GameData.dat", "../GameCFG.vycfg"), 1);
    manager->LoadSoundList("../Data/SoundList.txt");
    EXPECT_TRUE(manager->IsCached(3000));   // resident
    for (int32_t id : {3000, 3001, 3002, 3003, 3006, 3007, 3008, 3009, 3010, 3011, 3012, 3013, 3034, 3042, 3048,
                       3090, 3091}) {
        SoundPtr sound = manager->PlaySound(id);
        ASSERT_NE(sound, nullptr) << id;
        EXPECT_NE(dynamic_cast<VyLib::CVyOggAudio*>(sound->audio.get()), nullptr) << id;
        EXPECT_GT(dynamic_cast<VyLib::CVyOggAudio*>(sound->audio.get())->GetDecodedBytes(), 0u) << id;
    }
    // The two music ids are streams in the sample list, started here as loops with a 600 ms
    // fade-in.
    for (int32_t id : {34, 35}) {
        SoundPtr music = manager->PlaySound(id, true, 600, 1.0f);
        ASSERT_NE(music, nullptr) << id;
        EXPECT_NE(dynamic_cast<VyLib::CVyOggStreamAudio*>(music->audio.get()), nullptr) << id;
        EXPECT_FALSE(music->IsFinished());
        music->FadeOut(0);
    }
}

TEST(AudioManagerDeviceTest, WithoutADeviceTheManagerSaysSoAndRunsNothing)
{
    // The threadsafe style runs the test binary afresh for the child instead of continuing from a
    // fork, which matters because the manager uses a worker thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child has its own environment and its own OpenAL, so the bad driver name does not reach
    // the other tests. It exits with 0 only if the manager reports no device.
    EXPECT_EXIT(
        {
            setenv("ALSOFT_DRIVERS", "no-such-driver", 1);
            CVyAudioManager manager;
            std::exit(manager.HasDevice() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
