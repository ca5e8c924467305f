// One playing sound on OpenAL: the whole-file and streamed Ogg Vorbis sounds
// share this interface. Volume and fade are factors; the source's gain is
// their product, set again whenever either changes.
#pragma once
#include <string>

namespace VyLib {

class CBaseAudio {
public:
    virtual ~CBaseAudio() = default;
    virtual void Stop() = 0;
    virtual void Play() = 0;
    // False when the sound cannot be made at all (the file does not open).
    virtual bool Open(const std::string& path) = 0;
    virtual bool IsFinished() = 0;
    virtual void SetVolume(float volume) = 0;
    virtual void SetFade(float fade) = 0;
    virtual float GetFade() = 0;
    virtual void SetLoop(bool loop) = 0;
    // Refills a stream (worker thread); nothing for whole-file sounds.
    virtual void Update() = 0;
};

} // namespace VyLib
