// A sound streamed from its file: a quarter second at a time into a queue of
// four OpenAL buffers, refilled by the audio worker's Update. At the end of
// the file a looping stream starts over; otherwise it reports finished.
#pragma once
#include <AL/al.h>
#include <vorbis/vorbisfile.h>

#include <atomic>
#include <memory>
#include <string>

#include "engine/audio/BaseAudio.h"

namespace VyLib {

class CVyOggStreamAudio : public CBaseAudio {
public:
    static constexpr int kBufferCount = 4;

    CVyOggStreamAudio() = default;
    ~CVyOggStreamAudio() override;
    CVyOggStreamAudio(const CVyOggStreamAudio&) = delete;
    CVyOggStreamAudio& operator=(const CVyOggStreamAudio&) = delete;

    void Stop() override;
    void Play() override;
    bool Open(const std::string& path) override;
    bool IsFinished() override { return m_stopped; }
    void SetVolume(float volume) override;
    void SetFade(float fade) override;
    float GetFade() override { return m_fade; }
    void SetLoop(bool loop) override { m_loop = loop; }
    void Update() override;

    ALuint GetSource() const { return m_source; }
    ALenum GetFormat() const { return m_format; }
    size_t GetChunkSize() const { return m_chunkSize; }
    // Decodes the next chunk into the chunk buffer; its size (0 at the end).
    size_t ReadChunk();
    const char* GetChunk() const { return m_chunk.get(); }

private:
    void ApplyGain();
    bool QueueInitialChunks();

    std::atomic<bool> m_stopped{true};
    std::atomic<bool> m_loop{false};
    ALuint m_buffers[kBufferCount] = {0, 0, 0, 0};
    ALuint m_source = 0;
    long m_rate = 0;
    ALenum m_format = 0;
    int m_channels = 0;
    size_t m_chunkSize = 0;
    size_t m_lastRead = 0;
    std::unique_ptr<char[]> m_chunk;
    OggVorbis_File m_file{};
    bool m_fileOpen = false;
    int32_t m_handle = -1;
    float m_volume = 1.0f;
    float m_fade = 1.0f;
};

} // namespace VyLib
