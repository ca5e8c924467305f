/*
 * Decodes a whole Ogg Vorbis file into one OpenAL buffer and plays it from one source. Open does
 * the work in order: it opens the pack file, makes the buffer and source, checks the header,
 * decodes, then uploads the samples and attaches the buffer. The source exists before the decoder
 * is tried, so a file that opens but gives no sound leaves a source without a buffer, and Open
 * still returns true. The remaining methods act on that source and leave OpenAL alone while it is
 * 0.
 */
#include "engine/audio/OggAudio.h"

#include <vector>

#include "engine/audio/OggPackSource.h"
#include "engine/files/LogSystem.h"
#include "engine/files/PackFileSystem.h"

namespace VyLib {

CVyOggAudio::~CVyOggAudio()
{
    if (m_source) {
        ALint state = 0;
        alGetSourcei(m_source, AL_SOURCE_STATE, &state);
        if (state == AL_PLAYING) alSourceStop(m_source);
        // The buffer is detached first, because OpenAL refuses to delete a buffer that is still
        // attached to a source.
        alSourcei(m_source, AL_BUFFER, 0);
        alDeleteSources(1, &m_source);
    }
    if (m_buffer) alDeleteBuffers(1, &m_buffer);
}

bool CVyOggAudio::Open(const std::string& path)
{
    CPackFileSystem* fs = GetPackFileSystem();
    const int32_t handle = fs ? fs->Open(path, "rb") : -1;
    if (handle < 0) {
        LogLine("Sound file %s not found", path.c_str());
        return false;
    }
    alGenBuffers(1, &m_buffer);
    alGenSources(1, &m_source);
    alListener3f(AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSource3f(m_source, AL_POSITION, 0.0f, 0.0f, 0.0f);

    OggVorbis_File file;
    // On failure OpenPackVorbis has already closed the handle, so nothing is left to release here.
    // Once it succeeds, each way out must pass ov_clear, which closes the handle through the
    // decoder's callback.
    if (!OpenPackVorbis(handle, file)) {
        LogLine("Sound file %s is not Ogg Vorbis: it stays silent", path.c_str());
        return true;
    }
    // Channels, rate and length are checked before anything is decoded: a
    // small file can claim hours of sound in hundreds of channels.
    const vorbis_info* info = ov_info(&file, -1);
    const int channels = info ? info->channels : 0;
    m_rate = info ? info->rate : 0;
    if ((channels != 1 && channels != 2) || m_rate <= 0 || m_rate > kMaxSampleRate) {
        LogLine("Sound file %s has %d channels at %ld Hz (a whole sound has 1 or 2, at most %ld Hz): it stays silent",
                path.c_str(), channels, m_rate, kMaxSampleRate);
        ov_clear(&file);
        return true;
    }
    m_format = channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    // Two bytes for each channel's sample: 2 for mono, 4 for stereo. The bound of 33554432 bytes
    // thus allows 8388608 stereo frames, about 190 seconds at 44.1 kHz.
    const size_t frameBytes = static_cast<size_t>(channels) * 2;
    const ogg_int64_t frames = ov_pcm_total(&file, -1);
    if (frames > static_cast<ogg_int64_t>(kMaxDecodedBytes / frameBytes)) {
        LogLine("Sound file %s lasts %lld sample frames, more than the %zu bytes a whole sound may decode to: it stays "
                "silent (a long sound streams)",
                path.c_str(), static_cast<long long>(frames), kMaxDecodedBytes);
        ov_clear(&file);
        return true;
    }
    std::vector<char> pcm;
    // A negative count means the decoder cannot tell the length. It passes the bound above but
    // must not reach reserve, where the cast would make it enormous; the vector then grows as
    // pieces arrive.
    if (frames > 0) pcm.reserve(static_cast<size_t>(frames) * frameBytes);
    std::vector<char> piece(32768);
    bool tooLong = false;
    for (;;) {
        const size_t got = ReadVorbisPcm(file, piece.data(), piece.size());
        // Zero stands for the end and for a decoding failure alike, so a damaged file keeps what
        // was decoded before the damage.
        if (got == 0) break;
        // The length in the stream's pages may be false: decoding stops at the bound.
        if (pcm.size() + got > kMaxDecodedBytes) {
            tooLong = true;
            break;
        }
        pcm.insert(pcm.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(got));
    }
    ov_clear(&file);
    if (tooLong) {
        LogLine("Sound file %s decodes to more than the %zu bytes a whole sound may hold: it stays silent", path.c_str(),
                kMaxDecodedBytes);
        return true;
    }
    // A stereo buffer holds whole four-byte frames.
    if (m_format == AL_FORMAT_STEREO16) pcm.resize(pcm.size() & ~size_t(3));
    if (pcm.empty()) {
        LogLine("Sound file %s decodes to nothing playable: it stays silent", path.c_str());
        return true;
    }
    alBufferData(m_buffer, m_format, pcm.data(), static_cast<ALsizei>(pcm.size()), static_cast<ALsizei>(m_rate));
    alSourcei(m_source, AL_BUFFER, static_cast<ALint>(m_buffer));
    m_decodedBytes = pcm.size();
    return true;
}

void CVyOggAudio::Play()
{
    if (!m_source) return;
    // The loop flag reaches the source only here, so SetLoop on a sound already playing takes
    // effect at its next Play.
    alSourcei(m_source, AL_LOOPING, m_loop ? AL_TRUE : AL_FALSE);
    alSourcePlay(m_source);
}

void CVyOggAudio::Stop()
{
    if (m_source) alSourceStop(m_source);
}

// Any state but AL_PLAYING counts as finished, including that of a source not yet started, so the
// answer means something only after Play.
bool CVyOggAudio::IsFinished()
{
    if (!m_source) return true;
    ALint state = 0;
    alGetSourcei(m_source, AL_SOURCE_STATE, &state);
    return state != AL_PLAYING;
}

void CVyOggAudio::SetVolume(float volume)
{
    m_volume = volume;
    ApplyGain();
}

void CVyOggAudio::SetFade(float fade)
{
    m_fade = fade;
    ApplyGain();
}

void CVyOggAudio::ApplyGain()
{
    if (m_source) alSourcef(m_source, AL_GAIN, m_volume * m_fade);
}

} // namespace VyLib
