/*
 * Plays a movie with two threads that meet only under m_mutex. DecodeLoop alone uses the decoder
 * once the clip is built; it fills free picture slots and the m_pcm queue, and sleeps on m_wake
 * when both are full. BlitFrameCheck, called regularly by the main thread, advances the clip's
 * clock, shows and releases the due picture, passes sound to CMovieAudioDriver and wakes the
 * worker for the space it made. Handler, sink and driver are held as plain pointers, so they must
 * outlive their use by the clip.
 */
#include "Source/Video/TheoraVideoClip.h"

#include <AL/al.h>

#include <algorithm>
#include <chrono>

namespace Video {

namespace {

constexpr size_t kAudioAheadSeconds = 2;
constexpr int kAudioPiece = 2048;   // sample frames decoded at a time
constexpr size_t kBufferFrames = 2205; // a tenth of a second at 22050 Hz

} // namespace

// Only mono and stereo have a format here. For anything else, or when no source can be made,
// m_source stays 0 and the object remains valid but silent.
CMovieAudioDriver::CMovieAudioDriver(int channels, int rate) : m_channels(channels), m_rate(rate)
{
    m_format = channels == 1 ? AL_FORMAT_MONO16 : channels == 2 ? AL_FORMAT_STEREO16 : 0;
    if (!m_format || rate <= 0) return;
    // Clears an error left by earlier calls, so that the check below concerns alGenSources alone.
    alGetError();
    alGenSources(1, &m_source);
    if (alGetError() != AL_NO_ERROR) {
        m_source = 0;
        return;
    }
    alGenBuffers(kBuffers, m_buffers);
    for (int i = 0; i < kBuffers; ++i) m_freeBuffers[i] = m_buffers[i];
}

// OpenAL does not delete buffers that are still attached to a source, so the source is stopped,
// emptied and deleted first.
CMovieAudioDriver::~CMovieAudioDriver()
{
    if (!m_source) return;
    alSourceStop(m_source);
    alSourcei(m_source, AL_BUFFER, 0);
    alDeleteSources(1, &m_source);
    alDeleteBuffers(kBuffers, m_buffers);
}

void CMovieAudioDriver::SetVolume(float volume)
{
    if (m_source) alSourcef(m_source, AL_GAIN, volume);
}

// Only pausing happens here; the source starts again in Feed when that is called with `playing`
// true.
void CMovieAudioDriver::SetPaused(bool paused)
{
    if (!m_source) return;
    if (paused)
        alSourcePause(m_source);
}

// First takes back the buffers the source has finished, then refills and queues them. alBufferData
// copies the samples, so the caller may discard the frames reported as taken.
size_t CMovieAudioDriver::Feed(const int16_t* samples, size_t frames, bool playing)
{
    if (!IsUsable()) return frames; // no device: the sound is dropped
    ALint processed = 0;
    alGetSourcei(m_source, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(m_source, 1, &buffer);
        if (m_free < kBuffers) m_freeBuffers[m_free++] = buffer;
    }
    size_t taken = 0;
    // Avoids tiny buffers: a remainder under 2205 / 4 = 551 frames is left with the caller. Of
    // 4800 frames two full buffers take 4410 and 390 stay; of 5000 the last 590 are taken as well.
    while (m_free > 0 && frames - taken >= kBufferFrames / 4) {
        const size_t n = std::min(kBufferFrames, frames - taken);
        const ALuint buffer = m_freeBuffers[--m_free];
        alBufferData(buffer, m_format, samples + taken * static_cast<size_t>(m_channels),
                     static_cast<ALsizei>(n * static_cast<size_t>(m_channels) * 2), m_rate);
        alSourceQueueBuffers(m_source, 1, &buffer);
        taken += n;
    }
    if (playing) {
        ALint state = 0;
        alGetSourcei(m_source, AL_SOURCE_STATE, &state);
        ALint queued = 0;
        alGetSourcei(m_source, AL_BUFFERS_QUEUED, &queued);
        // Covers the first start, the return from a pause and a source that stopped because its
        // queue ran empty.
        if (state != AL_PLAYING && queued > 0) alSourcePlay(m_source);
    }
    return taken;
}

CTheoraVideoClip::CTheoraVideoClip(std::unique_ptr<COggTheoraDecoder> decoder, Clock clock)
    : m_decoder(std::move(decoder)), m_clock(std::move(clock))
{
    m_width = m_decoder->GetWidth();
    m_height = m_decoder->GetHeight();
    m_frameMs = m_decoder->GetFrameDuration() * 1000.0;
    m_hasAudio = m_decoder->HasAudio();
    m_channels = m_decoder->GetAudioChannels();
    m_rate = m_decoder->GetAudioRate();
    m_audioDone = !m_hasAudio;
    // The worker adds a piece only while the queue holds less than two seconds, and a piece is at
    // most 2048 frames of 8 channels, so the queue never outgrows this reservation.
    if (m_hasAudio) m_pcm.reserve(kAudioAheadSeconds * static_cast<size_t>(m_rate * m_channels) + kAudioPiece * 8);
    m_lastTick = m_clock();
    // Started last, since the worker reads the fields set above and owns the decoder from here on;
    // the getters use the copies instead.
    m_worker = std::thread([this] { DecodeLoop(); });
}

CTheoraVideoClip::~CTheoraVideoClip()
{
    {
        // Changed under the lock, so the worker cannot miss it between testing its condition and
        // going to sleep.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_worker.joinable()) m_worker.join();
}

// Each round makes at most one picture and one piece of sound, so neither holds up the other for
// long. The lock is released during the decoding itself, to keep BlitFrameCheck from waiting on
// it.
void CTheoraVideoClip::DecodeLoop()
{
    std::vector<int16_t> piece(static_cast<size_t>(kAudioPiece) * static_cast<size_t>(std::max(m_channels, 1)));
    const size_t audioAhead = kAudioAheadSeconds * static_cast<size_t>(std::max(m_rate, 0) * m_channels);
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [&] {
            return m_stop || (!m_videoDone && m_count < kSlots) || (!m_audioDone && m_pcm.size() < audioAhead);
        });
        if (m_stop) return;
        if (!m_videoDone && m_count < kSlots) {
            // Stays right while unlocked: releasing a picture raises m_head and lowers m_count by
            // one, so the sum is unchanged. With head 0 and count 1 the slot is 1, and after a
            // release head 1 and count 0 still give 1.
            const int slot = (m_head + m_count) % kSlots;
            lock.unlock();
            double time = 0.0;
            // Converted band by band as the decoder finishes it, from planes
            // still in the processor's cache.
            if (!m_slotPixels[slot]) {
                std::vector<uint8_t>& storage = m_slots[slot];
                storage.resize(static_cast<size_t>(m_width) * static_cast<size_t>(m_height) * 4 + 63);
                const auto at = reinterpret_cast<uintptr_t>(storage.data());
                // Moves up to the next multiple of 64: an address with remainder 16 is moved by
                // 48. The outer modulo keeps an aligned address in place, where a step of 64 would
                // exceed the 63 spare bytes.
                m_slotPixels[slot] = storage.data() + ((64 - at % 64) % 64);
            }
            uint8_t* picture = m_slotPixels[slot];
            const bool got = m_decoder->NextFrame(time, [picture, this](const YCbCrPicture& planes, int first, int end) {
                ConvertPictureRows(planes, first, end, picture, m_width * 4);
            });
            lock.lock();
            if (got) {
                m_slotMs[slot] = time * 1000.0;
                m_slotFrame[slot] = m_decodedFrames++;
                ++m_count;
            } else {
                m_videoDone = true;
            }
            // Told with the lock let go: on one processor a waiter woken
            // under it would only run to block on it again.
            lock.unlock();
            m_decoded.notify_all();
            lock.lock();
        }
        if (!m_audioDone && m_pcm.size() < audioAhead) {
            lock.unlock();
            const int frames = m_decoder->DecodeAudio(piece.data(), kAudioPiece);
            lock.lock();
            if (frames <= 0)
                m_audioDone = true;
            else
                m_pcm.insert(m_pcm.end(), piece.begin(), piece.begin() + frames * m_channels);
        }
    }
}

bool CTheoraVideoClip::IsSoundDecoded()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_audioDone;
}

bool CTheoraVideoClip::WaitForDecoded(int32_t frame, int timeoutMs)
{
    // The condition is tested before waiting, so a picture decoded earlier returns at once.
    // Picture 0 is ready when m_decodedFrames reaches 1, hence the strict comparison.
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_decoded.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return m_decodedFrames > frame || m_videoDone; });
}

void CTheoraVideoClip::SetPlayMode(bool play)
{
    if (play == m_playing) return;
    // Restarts the measurement, so a pause does not make the clip jump ahead when play resumes.
    m_lastTick = m_clock();
    m_playing = play;
    if (m_audio && !play) m_audio->SetPaused(true);
}

void CTheoraVideoClip::BlitFrameCheck()
{
    if (m_done) return;
    const uint32_t now = m_clock();
    // The unsigned difference survives the clock's wraparound: from 4294967290 to 10 it is 16 ms.
    // The signed cast turns a small step backwards into a small negative one.
    if (m_playing) m_clipMs += static_cast<double>(static_cast<int32_t>(now - m_lastTick));
    m_lastTick = now;

    int show = -1;
    bool videoDone = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Late pictures are skipped: the newest one that is due is shown.
        while (m_count >= 2 && m_slotMs[(m_head + 1) % kSlots] <= m_clipMs) {
            m_head = (m_head + 1) % kSlots;
            --m_count;
        }
        // A skipped picture always leaves a due one behind it, so the release and the wake-up
        // below follow in that case too.
        if (m_count >= 1 && m_slotMs[m_head] <= m_clipMs) show = m_head;
        videoDone = m_videoDone && m_count == 0;
    }
    if (show >= 0) {
        // The worker writes only into free slots, so this one is stable.
        if (m_sink) m_sink->ShowFrame(m_slotPixels[show], m_width, m_height, m_width * 4);
        m_shownFrame = m_slotFrame[show];
        m_shownEndMs = m_slotMs[show] + m_frameMs;
        if (m_handler) m_handler->displayedFrame(m_shownFrame);
        {
            // Released only after ShowFrame has returned; from here the worker may overwrite the
            // slot.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_head = (m_head + 1) % kSlots;
            --m_count;
            videoDone = m_videoDone && m_count == 0;
        }
        m_wake.notify_all();
    }
    if (m_hasAudio && m_audio) {
        // Held throughout Feed, because the worker's insert could change m_pcm while its data is
        // being read.
        std::lock_guard<std::mutex> lock(m_mutex);
        const size_t frames = m_pcm.size() / static_cast<size_t>(m_channels);
        const size_t taken = m_audio->Feed(m_pcm.data(), frames, m_playing);
        if (taken) m_pcm.erase(m_pcm.begin(), m_pcm.begin() + static_cast<std::ptrdiff_t>(taken * static_cast<size_t>(m_channels)));
    } else if (m_hasAudio) {
        std::lock_guard<std::mutex> lock(m_mutex);
        // With no driver the sound is thrown away, which keeps the worker decoding to the end of
        // the track.
        m_pcm.clear();
    }
    if (m_hasAudio) m_wake.notify_all();

    // The end: every picture decoded and shown for its time.
    if (videoDone && m_clipMs >= m_shownEndMs) {
        m_done = true;
        if (m_handler) {
            // Read without the lock: videoDone was seen under it, and the worker no longer changes
            // the count after that. 250 pictures of 40 ms give 10000.
            m_handler->discoveredMovieTime(static_cast<int32_t>(m_decodedFrames * m_frameMs));
            m_handler->messageEvent(kMessageEndOfFile);
            m_handler->messageEvent(kMessageDone);
        }
    }
}

} // namespace Video
