// The one movie player of the program: set a file, play, let it show the
// picture that is due on each update (BlitFrameCheck), draw it scaled into a
// rectangle, ask whether it still plays, stop. A file that is missing or not
// a playable movie ends at once (IsPlaying false) with a log line. While a
// movie plays the engine's shadows are off.
#pragma once
#include <memory>
#include <string>

#include "engine/math/IntGeometry.h"

namespace Ogre {
class MovieLogic;
}
namespace VyLib {
class CSurface;
}
class CEngineAdapter;

class CMoviePlayer {
public:
    // The engine adapter whose shadows a movie turns off: the application's
    // unless given.
    explicit CMoviePlayer(CEngineAdapter* engine = nullptr);
    ~CMoviePlayer();
    CMoviePlayer(const CMoviePlayer&) = delete;
    CMoviePlayer& operator=(const CMoviePlayer&) = delete;

    void SetFile(const std::string& fileName) { m_fileName = fileName; }
    // Resumes a paused movie (the paused flag stays until Stop); otherwise
    // starts the file.
    void Play();
    void Pause();
    bool IsPlaying() const;
    void BlitFrameCheck();
    // The movie's sound volume, 0 to 1.
    void Forward(float volume);
    void Draw(const VyLib::IntRect& rect);
    void Stop();
    void StopPlayback() { Stop(); }

    Ogre::MovieLogic* GetMovieLogic() const { return m_logic.get(); }
    bool IsBroken() const { return m_broken; }

private:
    CEngineAdapter* Engine() const;

    std::unique_ptr<Ogre::MovieLogic> m_logic;
    std::shared_ptr<VyLib::CSurface> m_surface;
    std::string m_fileName;
    bool m_broken = false;
    bool m_paused = false;
    bool m_savedShadows = false;
    bool m_shadowsSaved = false;
    CEngineAdapter* m_engine;
};
