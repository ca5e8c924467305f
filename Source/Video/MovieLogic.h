// Drives one movie clip for the movie player: starts it into the dynamic
// texture of the material "Example/TheoraVideoPlayer/Play", pauses and
// unloads it, and hears its end (message 3) from the clip. The clip's sound
// plays through OpenAL when a sound device is open; otherwise movies are
// silent. Main thread only (the clip decodes on its own worker).
#pragma once
#include <OGRE/OgreTexture.h>

#include <cstdint>
#include <memory>
#include <string>

#include "Source/Video/TheoraVideoClip.h"

namespace Ogre {

class MovieLogic : public Video::TheoraMovieMessage {
public:
    static constexpr const char* kMaterialName = "Example/TheoraVideoPlayer/Play";

    MovieLogic();
    ~MovieLogic() override;

    void discoveredMovieTime(int32_t lengthMs) override { m_movieLength = lengthMs; }
    int messageEvent(int kind) override;

    // Finds the movie sound: present once an OpenAL context is current.
    void Initialise();
    // Starts the file; throws Ogre::Exception "Clip not found" (and counts as
    // ended) when the file is missing or is not a playable movie.
    void PlayMovie(const std::string& fileName);
    void Unload();
    void SetPaused(bool paused);
    // Shows the picture that is due (the clip's blitFrameCheck).
    void BlitFrameCheck();
    // The first operation of the clip's audio driver; nothing without one.
    void SetVolume(float volume);

    int GetVideoWidth() const { return m_clip ? m_clip->GetWidth() : 0; }
    int GetVideoHeight() const { return m_clip ? m_clip->GetHeight() : 0; }
    const TexturePtr& GetVideoTexture() const { return m_videoTexture; }
    bool HasClip() const { return m_clip != nullptr; }
    bool IsEnded() const { return m_ended; }
    bool IsPaused() const { return m_paused; }
    int32_t GetMovieLength() const { return m_movieLength; }
    const std::string& GetMovieName() const { return m_movieName; }
    Video::CTheoraVideoClip* GetClip() const { return m_clip.get(); }
    Video::CMovieAudioDriver* GetAudioDriver() const { return m_audioDriver.get(); }

private:
    class TextureSink;

    int32_t m_movieLength = 0;
    std::unique_ptr<Video::CTheoraVideoClip> m_clip;
    TexturePtr m_videoTexture;
    bool m_soundSystem = false;
    std::unique_ptr<Video::CMovieAudioDriver> m_audioDriver;
    std::string m_movieName;
    bool m_paused = true;
    bool m_ended = false;
    std::unique_ptr<TextureSink> m_sink;
};

} // namespace Ogre
