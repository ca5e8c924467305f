/*
 * Plays one movie clip into an Ogre texture, with OpenAL sound when a context is current.
 * PlayMovie opens the decoder, prepares material and texture, and hands the decoder to a clip that
 * passes its pictures to the sink and its messages back to messageEvent. Initialise has to come
 * before PlayMovie, or the movie stays silent. The clip is given plain pointers to the sink, the
 * audio driver and this object, so Unload destroys the clip ahead of the first two.
 */
#include "Source/Video/MovieLogic.h"

#include <AL/alc.h>
#include <OGRE/OgreException.h>
#include <OGRE/OgreHardwarePixelBuffer.h>
#include <OGRE/OgreLogManager.h>
#include <OGRE/OgreMaterialManager.h>
#include <OGRE/OgreTechnique.h>
#include <OGRE/OgreTextureManager.h>

#include "engine/files/LogSystem.h"
#include "engine/graphics/GraphicsManager.h"
#include "platform/SysTime.h"

namespace Ogre {

namespace {

const char* const kGroup = "General";
const char* const kTextureName = "TheoraVideoPlayer/Frame";

// The movie keeps time with the real clock of the graphics facade.
uint32_t MovieClock()
{
    const CGraphicsManager* graphics = GetGraphicsManager();
    return graphics ? graphics->GetRealTime() : Sys::GetTickCount();
}

void EngineLog(const char* text)
{
    if (LogManager::getSingletonPtr()) LogManager::getSingleton().logMessage(text, LML_NORMAL);
}

} // namespace

// Each shown picture is uploaded from where the clip converted it: the
// texture takes RGBA as it is, so the upload reads the picture with no copy
// between.
class MovieLogic::TextureSink : public Video::CVideoFrameSink {
public:
    explicit TextureSink(TexturePtr texture) : m_texture(std::move(texture)) {}
    void ShowFrame(const uint8_t* rgba, int width, int height, int pitch) override
    {
        // The PixelBox below describes rows without gaps, so a picture 640 wide passes only with a
        // pitch of 2560. One with another size or padded rows is dropped, and the texture keeps
        // what it had.
        if (!m_texture || width != static_cast<int>(m_texture->getWidth()) ||
            height != static_cast<int>(m_texture->getHeight()) || pitch != width * 4)
            return;
        const PixelBox picture(static_cast<uint32>(width), static_cast<uint32>(height), 1, PF_BYTE_RGBA,
                               const_cast<uint8_t*>(rgba));
        m_texture->getBuffer()->blitFromMemory(picture);
    }

private:
    TexturePtr m_texture;
};

MovieLogic::MovieLogic() = default;

// Members die in reverse order of declaration, which would take the sink and the audio driver
// before the clip that was given them; Unload takes the clip first.
MovieLogic::~MovieLogic() { Unload(); }

void MovieLogic::Initialise() { m_soundSystem = alcGetCurrentContext() != nullptr; }

int MovieLogic::messageEvent(int kind)
{
    switch (kind) {
    case Video::kMessageEndOfFile: EngineLog("End of file reached"); break;
    case Video::kMessageAudioEmpty: EngineLog("Audio Packets empty"); break;
    case Video::kMessageVideoEmpty: EngineLog("Video Packets empty"); break;
    // Only this message marks the movie ended; end of file and empty packet queues are just
    // logged.
    case Video::kMessageDone:
        m_ended = true;
        EngineLog("Movie Playback done");
        break;
    default: break;
    }
    return 0;
}

void MovieLogic::PlayMovie(const std::string& fileName)
{
    Unload();
    // Unload sets this flag, so it is cleared afterwards.
    m_ended = false;
    auto decoder = std::make_unique<Video::COggTheoraDecoder>();
    if (!decoder->OpenFile(fileName)) {
        LogLine("Movie %s cannot play: %s", fileName.c_str(), decoder->GetError().c_str());
        m_ended = true;
        OGRE_EXCEPT(Exception::ERR_ITEM_NOT_FOUND, "Clip not found", "MovieLogic::playMovie");
    }

    // Without a running engine (a tool, a headless test) there is no texture
    // to play into: the movie ends at once instead of reaching for managers
    // that do not exist.
    if (!MaterialManager::getSingletonPtr() || !TextureManager::getSingletonPtr()) {
        m_ended = true;
        OGRE_EXCEPT(Exception::ERR_INVALID_STATE, "No engine to show the movie", "MovieLogic::playMovie");
    }

    MaterialPtr material = MaterialManager::getSingleton().getByName(kMaterialName, kGroup);
    if (!material) material = MaterialManager::getSingleton().create(kMaterialName, kGroup);
    Pass* pass = material->getTechnique(0)->getPass(0);
    // The unit is reused from movie to movie, so the pass does not gain another one at each start.
    TextureUnitState* unit = pass->getNumTextureUnitStates() ? pass->getTextureUnitState(0) : pass->createTextureUnitState();

    // The name is fixed and Ogre refuses a duplicate, so a texture left by a start that threw
    // before its clip existed is removed here.
    if (TextureManager::getSingleton().resourceExists(kTextureName, kGroup))
        TextureManager::getSingleton().remove(kTextureName, kGroup);
    m_videoTexture = TextureManager::getSingleton().createManual(
        kTextureName, kGroup, TEX_TYPE_2D, static_cast<uint>(decoder->GetWidth()),
        static_cast<uint>(decoder->GetHeight()), 0, PF_BYTE_RGBA, TU_DYNAMIC_WRITE_ONLY_DISCARDABLE);
    unit->setTextureName(kTextureName);

    m_sink = std::make_unique<TextureSink>(m_videoTexture);
    m_clip = std::make_unique<Video::CTheoraVideoClip>(std::move(decoder), MovieClock);
    m_clip->SetMessageHandler(this);
    m_clip->SetFrameSink(m_sink.get());
    if (m_soundSystem && m_clip->HasAudio()) {
        m_audioDriver = std::make_unique<Video::CMovieAudioDriver>(m_clip->GetAudioChannels(), m_clip->GetAudioRate());
        m_clip->SetAudioDriver(m_audioDriver.get());
    }
    // Playback starts last, once handler, sink and sound are in place.
    m_clip->SetPlayMode(true);
    m_paused = false;
    m_movieName = fileName;
}

void MovieLogic::Unload()
{
    if (m_clip) {
        m_clip->SetPlayMode(false);
        m_clip.reset();
        m_sink.reset();
        // The manager may be gone or the texture already removed, hence both checks before the
        // removal by handle.
        if (m_videoTexture && TextureManager::getSingletonPtr() &&
            TextureManager::getSingleton().getByHandle(m_videoTexture->getHandle()))
            TextureManager::getSingleton().remove(m_videoTexture->getHandle());
        m_audioDriver.reset();
    }
    m_movieLength = 0;
    m_videoTexture.reset();
    m_paused = true;
    m_ended = true;
}

void MovieLogic::SetPaused(bool paused)
{
    if (!m_clip || paused == m_paused) return;
    // Play mode is flipped, not set, so the early return matters: a second SetPaused(true) would
    // otherwise set the clip playing again.
    m_clip->SetPlayMode(!m_clip->IsPlaying());
    m_paused = paused;
}

void MovieLogic::BlitFrameCheck()
{
    if (m_clip) m_clip->BlitFrameCheck();
}

void MovieLogic::SetVolume(float volume)
{
    if (m_audioDriver) m_audioDriver->SetVolume(volume);
}

} // namespace Ogre
