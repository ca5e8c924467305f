// A sound decoded whole into one OpenAL buffer when it is made. A file that
// opens but does not decode gives a silent sound, and so does one whose
// channels, rate or length are out of bounds: those are checked before any
// decoding, and the decoding stops at the length bound whatever the file
// claims.
#pragma once
#include <AL/al.h>

#include <cstddef>
#include <string>

#include "engine/audio/BaseAudio.h"

namespace VyLib {

class CVyOggAudio : public CBaseAudio {
public:
    // One or two channels at up to kMaxSampleRate; at most kMaxDecodedBytes
    // of 16-bit samples (three minutes of 44.1 kHz stereo): longer sounds are
    // streamed.
    static constexpr long kMaxSampleRate = 192000;
    static constexpr size_t kMaxDecodedBytes = size_t(32) << 20;

    CVyOggAudio() = default;
    ~CVyOggAudio() override;
    CVyOggAudio(const CVyOggAudio&) = delete;
    CVyOggAudio& operator=(const CVyOggAudio&) = delete;

    void Stop() override;
    void Play() override;
    bool Open(const std::string& path) override;
    bool IsFinished() override;
    void SetVolume(float volume) override;
    void SetFade(float fade) override;
    float GetFade() override { return m_fade; }
    void SetLoop(bool loop) override { m_loop = loop; }
    void Update() override {}

    ALuint GetSource() const { return m_source; }
    // The PCM bytes handed to the buffer (0 for a silent sound); OpenAL keeps
    // its own copy, so the decoded bytes are not kept here.
    size_t GetDecodedBytes() const { return m_decodedBytes; }

private:
    void ApplyGain();

    bool m_loop = false;
    ALuint m_buffer = 0;
    ALuint m_source = 0;
    ALenum m_format = 0;
    long m_rate = 0;
    size_t m_decodedBytes = 0;
    float m_volume = 1.0f;
    float m_fade = 1.0f;
};

} // namespace VyLib
