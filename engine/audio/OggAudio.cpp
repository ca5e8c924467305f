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
    if (!OpenPackVorbis(handle, file)) {
        LogLine("Sound file %s is not Ogg Vorbis: it stays silent", path.c_str());
        return true;
    }
    const vorbis_info* info = ov_info(&file, -1);
    m_format = info && info->channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    m_rate = info ? info->rate : 0;
    const bool usable = info && (info->channels == 1 || info->channels == 2) && m_rate > 0;
    std::vector<char> pcm;
    std::vector<char> piece(32768);
    for (;;) {
        const size_t got = ReadVorbisPcm(file, piece.data(), piece.size());
        if (got == 0) break;
        pcm.insert(pcm.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(got));
    }
    ov_clear(&file);
    // A stereo buffer holds whole four-byte frames.
    if (m_format == AL_FORMAT_STEREO16) pcm.resize(pcm.size() & ~size_t(3));
    if (!usable || pcm.empty()) {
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
    alSourcei(m_source, AL_LOOPING, m_loop ? AL_TRUE : AL_FALSE);
    alSourcePlay(m_source);
}

void CVyOggAudio::Stop()
{
    if (m_source) alSourceStop(m_source);
}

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
