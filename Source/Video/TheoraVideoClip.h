// Playback of one Ogg Theora movie. A worker thread decodes pictures ahead
// and converts each to RGBA straight from the decoder's planes, band by band
// as the decoder finishes them (while they are in the cache), into a ring
// of two pictures (allocated once: the next picture is decoded while one is
// shown, some 30 times quicker than a picture lasts; more slots only cost
// memory to map at every start), and decodes the sound into a PCM queue.
// The main thread's BlitFrameCheck hands the picture that is due on the
// clip's clock (the real clock while the clip plays) to the sink, which
// uploads it from where it was converted, feeds the sound to the audio
// driver, and reports the end to the message handler: message 0 "end of
// file", then 3 "playback done", once.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "Source/Video/TheoraDecoder.h"

namespace Video {

enum MovieMessage : int { kMessageEndOfFile = 0, kMessageAudioEmpty = 1, kMessageVideoEmpty = 2, kMessageDone = 3 };

// Receives the clip's notifications; the base versions do nothing.
class TheoraMovieMessage {
public:
    virtual ~TheoraMovieMessage() = default;
    // The movie's length in milliseconds, once decoding has reached the end.
    virtual void discoveredMovieTime(int32_t lengthMs) { (void)lengthMs; }
    virtual int messageEvent(int kind)
    {
        (void)kind;
        return 0;
    }
    // A picture was shown; its number counts from 0.
    virtual void displayedFrame(int32_t frame) { (void)frame; }
};

// Where shown pictures go: a texture, or memory in tests and benchmarks.
class CVideoFrameSink {
public:
    virtual ~CVideoFrameSink() = default;
    // A picture of width x height RGBA pixels (alpha 255) in rows of `pitch`
    // bytes, readable until the call returns: a texture uploads it from
    // there.
    virtual void ShowFrame(const uint8_t* rgba, int width, int height, int pitch) = 0;
};

// Plays a clip's sound on an OpenAL source (needs a current context).
class CMovieAudioDriver {
public:
    CMovieAudioDriver(int channels, int rate);
    ~CMovieAudioDriver();
    CMovieAudioDriver(const CMovieAudioDriver&) = delete;
    CMovieAudioDriver& operator=(const CMovieAudioDriver&) = delete;

    void SetVolume(float volume);
    // Queues what the buffers can take from `samples` (interleaved);
    // returns the sample frames taken.
    size_t Feed(const int16_t* samples, size_t frames, bool playing);
    void SetPaused(bool paused);
    bool IsUsable() const { return m_source != 0 && m_format != 0; }
    unsigned GetSource() const { return m_source; }

private:
    static constexpr int kBuffers = 8;
    unsigned m_source = 0;
    unsigned m_buffers[kBuffers] = {};
    unsigned m_freeBuffers[kBuffers] = {};
    int m_free = kBuffers;
    int m_channels;
    int m_rate;
    int m_format = 0;
};

class CTheoraVideoClip {
public:
    using Clock = std::function<uint32_t()>;
    static constexpr int kSlots = 2;

    // The decoder has read its headers; the worker starts at once, the
    // clock stands still until SetPlayMode(true).
    CTheoraVideoClip(std::unique_ptr<COggTheoraDecoder> decoder, Clock clock);
    ~CTheoraVideoClip();
    CTheoraVideoClip(const CTheoraVideoClip&) = delete;
    CTheoraVideoClip& operator=(const CTheoraVideoClip&) = delete;

    void SetMessageHandler(TheoraMovieMessage* handler) { m_handler = handler; }
    void SetFrameSink(CVideoFrameSink* sink) { m_sink = sink; }
    void SetAudioDriver(CMovieAudioDriver* driver) { m_audio = driver; }
    void SetPlayMode(bool play);
    bool IsPlaying() const { return m_playing; }

    void BlitFrameCheck();

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    double GetTime() const { return m_clipMs / 1000.0; }
    bool IsDone() const { return m_done; }
    // The worker has decoded the whole sound track (true without one).
    bool IsSoundDecoded();
    // Blocks until the worker has decoded the picture `frame` (counting from
    // 0) or the video has ended, at most `timeoutMs`; true when it has.
    bool WaitForDecoded(int32_t frame, int timeoutMs);
    int32_t GetShownFrame() const { return m_shownFrame; }
    bool HasAudio() const { return m_hasAudio; }
    int GetAudioChannels() const { return m_channels; }
    int GetAudioRate() const { return m_rate; }

private:
    void DecodeLoop();

    std::unique_ptr<COggTheoraDecoder> m_decoder;
    Clock m_clock;
    TheoraMovieMessage* m_handler = nullptr;
    CVideoFrameSink* m_sink = nullptr;
    CMovieAudioDriver* m_audio = nullptr;
    int m_width = 0;
    int m_height = 0;
    double m_frameMs = 0.0;
    bool m_hasAudio = false;
    int m_channels = 0;
    int m_rate = 0;

    // Shared with the worker under m_mutex.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_decoded;
    bool m_stop = false;
    bool m_videoDone = false;
    bool m_audioDone = false;
    // RGBA pictures in rows of m_width x 4 bytes, made on their first use,
    // each starting on a 64-byte boundary of its storage (the conversion
    // writes aligned rows past the caches).
    std::vector<uint8_t> m_slots[kSlots];
    uint8_t* m_slotPixels[kSlots] = {};
    double m_slotMs[kSlots] = {};
    int32_t m_slotFrame[kSlots] = {};
    int m_head = 0;
    int m_count = 0;
    std::vector<int16_t> m_pcm;   // interleaved, oldest first
    int32_t m_decodedFrames = 0;

    // Main thread only.
    bool m_playing = false;
    uint32_t m_lastTick = 0;
    double m_clipMs = 0.0;
    double m_shownEndMs = 0.0;
    int32_t m_shownFrame = -1;
    bool m_done = false;
    std::thread m_worker;
};

} // namespace Video
