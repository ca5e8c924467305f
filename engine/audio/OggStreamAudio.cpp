/*
 * Plays a long Ogg Vorbis file through a short queue of buffers. Open checks the header, sizes the
 * chunk and fills the queue; Play starts the source; Update must then be called repeatedly to take
 * off played buffers, refill them and handle an empty queue. ReadChunk is the path from decoder to
 * chunk buffer, and m_lastRead carries its byte count to the upload that follows. m_stopped tells
 * a stop or a finished file from a source that merely ran dry.
 */
#include "engine/audio/OggStreamAudio.h"

#include <new>

#include "engine/audio/OggAudio.h"
#include "engine/audio/OggPackSource.h"
#include "engine/files/LogSystem.h"
#include "engine/files/PackFileSystem.h"

namespace VyLib {

CVyOggStreamAudio::~CVyOggStreamAudio()
{
    if (m_source) {
        if (!m_stopped) alSourceStop(m_source);
        // Setting buffer 0 empties the queue of the stopped source, which frees the buffers for
        // deletion.
        alSourcei(m_source, AL_BUFFER, 0);
        alDeleteSources(1, &m_source);
        alDeleteBuffers(kBufferCount, m_buffers);
    }
    // Closing the decoder closes the pack-file handle.
    if (m_fileOpen) ov_clear(&m_file);
}

bool CVyOggStreamAudio::Open(const std::string& path)
{
    CPackFileSystem* fs = GetPackFileSystem();
    m_handle = fs ? fs->Open(path, "rb") : -1;
    if (m_handle < 0) {
        LogLine("Sound file %s not found", path.c_str());
        return false;
    }
    if (!OpenPackVorbis(m_handle, m_file)) {
        LogLine("Sound file %s is not Ogg Vorbis", path.c_str());
        return false;
    }
    // Set only once the decoder is open: the destructor clears the decoder by this flag, and a
    // failed OpenPackVorbis has already closed the handle.
    m_fileOpen = true;
    const vorbis_info* info = ov_info(&m_file, -1);
    m_rate = info ? info->rate : 0;
    m_channels = info ? info->channels : 0;
    // Each chunk is a quarter second of whole sample frames.
    switch (m_channels) {
    case 1:
        m_format = AL_FORMAT_MONO16;
        // A mono second is rate * 2 bytes, so a quarter is rate / 2. At 22050 Hz that is 11025,
        // and the mask makes it 11024, a whole number of samples.
        m_chunkSize = static_cast<size_t>(m_rate / 2) & ~size_t(1);
        break;
    case 2:
        m_format = AL_FORMAT_STEREO16;
        // Four bytes a frame make the quarter second equal to the rate: 44100 stays as it is,
        // 22050 becomes 22048.
        m_chunkSize = static_cast<size_t>(m_rate) & ~size_t(3);
        break;
    case 4:
        // The multichannel formats are extensions looked up by name. A lookup that gives 0 is
        // handled below like an unsupported channel count.
        m_format = alGetEnumValue("AL_FORMAT_QUAD16");
        m_chunkSize = static_cast<size_t>(2 * m_rate) / 8 * 8;
        break;
    case 6:
        m_format = alGetEnumValue("AL_FORMAT_51CHN16");
        m_chunkSize = static_cast<size_t>(3 * m_rate) / 12 * 12;
        break;
    default:
        m_format = 0;
        break;
    }
    // The chunk is as large as the rate says: an absurd rate would ask for
    // gigabytes of it.
    if (m_format == 0 || m_chunkSize == 0 || m_rate <= 0 || m_rate > CVyOggAudio::kMaxSampleRate) {
        LogLine("Sound file %s has %d channels at %ld Hz (a stream has 1, 2, 4 or 6, at most %ld Hz): it stays silent",
                path.c_str(), m_channels, static_cast<long>(m_rate), CVyOggAudio::kMaxSampleRate);
        m_format = 0;
        m_chunkSize = 0;
        return true;
    }
    m_chunk.reset(new (std::nothrow) char[m_chunkSize]);
    if (!m_chunk) return false;
    alGenBuffers(kBufferCount, m_buffers);
    alGenSources(1, &m_source);
    QueueInitialChunks();
    return true;
}

// Needs an empty queue, because it may fill all four buffers and OpenAL does not let a queued
// buffer be refilled. A sound of 0.6 seconds takes three: two full chunks and a short one. False
// means that not even the first chunk had data.
bool CVyOggStreamAudio::QueueInitialChunks()
{
    bool any = false;
    for (ALuint buffer : m_buffers) {
        if (ReadChunk() == 0) break;
        alBufferData(buffer, m_format, m_chunk.get(), static_cast<ALsizei>(m_lastRead), static_cast<ALsizei>(m_rate));
        alSourceQueueBuffers(m_source, 1, &buffer);
        any = true;
    }
    return any;
}

size_t CVyOggStreamAudio::ReadChunk()
{
    m_lastRead = 0;
    if (!m_chunk || !m_fileOpen) return 0;
    m_lastRead = ReadVorbisPcm(m_file, m_chunk.get(), m_chunkSize);
    // Six 16-bit samples make a frame of 12 bytes.
    if (m_channels == 6) ReorderSixChannels(reinterpret_cast<int16_t*>(m_chunk.get()), m_lastRead / 12);
    return m_lastRead;
}

void CVyOggStreamAudio::Play()
{
    if (m_source) alSourcePlay(m_source);
    m_stopped = false;
}

void CVyOggStreamAudio::Stop()
{
    // Stopping marks all queued buffers as processed, so the next Update replaces them with the
    // chunks that follow; a later Play goes on from there, not from the start of the file.
    if (m_source) alSourceStop(m_source);
    m_stopped = true;
}

void CVyOggStreamAudio::Update()
{
    if (!m_source) return;
    ALint processed = 0;
    alGetSourcei(m_source, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(m_source, 1, &buffer);
        // At the end of the file the buffer is not queued again. The queue therefore shrinks while
        // the last chunks play, and an empty queue is the sign of the end.
        if (ReadChunk() > 0) {
            alBufferData(buffer, m_format, m_chunk.get(), static_cast<ALsizei>(m_lastRead),
                         static_cast<ALsizei>(m_rate));
            alSourceQueueBuffers(m_source, 1, &buffer);
        }
    }
    ALint state = 0;
    alGetSourcei(m_source, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) return;
    ALint queued = 0;
    alGetSourcei(m_source, AL_BUFFERS_QUEUED, &queued);
    if (queued > 0) {
        // It ran dry while its refill was late. A stream that was stopped on
        // purpose stays silent.
        if (!m_stopped) alSourcePlay(m_source);
        return;
    }
    if (m_stopped) return;
    if (m_loop) {
        // Start over from the start of the file; the source plays again on
        // the next pass, once the four chunks are queued.
        if (ov_raw_seek(&m_file, 0) != 0 || !QueueInitialChunks()) m_stopped = true;
        return;
    }
    // IsFinished turns true here, after the last queued buffer has played, not when the decoder
    // runs out.
    m_stopped = true;
}

void CVyOggStreamAudio::SetVolume(float volume)
{
    m_volume = volume;
    ApplyGain();
}

void CVyOggStreamAudio::SetFade(float fade)
{
    m_fade = fade;
    ApplyGain();
}

void CVyOggStreamAudio::ApplyGain()
{
    if (m_source) alSourcef(m_source, AL_GAIN, m_volume * m_fade);
}

} // namespace VyLib
