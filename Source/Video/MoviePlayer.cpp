/*
 * Wraps the movie logic for the rest of the program and adds what drawing needs: a surface over
 * the clip's texture, and the engine's shadows switched off. Play loads the file, wraps its
 * texture and saves the shadow setting; BlitFrameCheck brings the due picture and Draw scales it
 * into a rectangle. Stop releases the surface before the texture and has to follow Play for the
 * shadows to come back.
 */
#include "Source/Video/MoviePlayer.h"

#include <OGRE/OgreException.h>

#include "Source/Video/MovieLogic.h"
#include "engine/app/EngineAdapter.h"
#include "engine/app/VyApplication.h"
#include "engine/files/LogSystem.h"
#include "engine/graphics/Display.h"
#include "engine/graphics/GraphicsManager.h"

CMoviePlayer::CMoviePlayer(CEngineAdapter* engine) : m_logic(std::make_unique<Ogre::MovieLogic>()), m_engine(engine)
{
    m_logic->Initialise();
}

CMoviePlayer::~CMoviePlayer()
{
    // As in Stop: the facade's cache lets the surface go before the clip's
    // texture goes, so nothing removes that texture twice later.
    m_surface.reset();
    if (CGraphicsManager* graphics = GetGraphicsManager()) graphics->ReleaseUnusedSurfaces();
    m_logic.reset();
}

CEngineAdapter* CMoviePlayer::Engine() const
{
    if (m_engine) return m_engine;
    const CVyApplication* app = GetApplication();
    return app ? app->GetEngineAdapter() : nullptr;
}

void CMoviePlayer::Play()
{
    // The flag outlives the resume, so a file set after Pause is loaded only once Stop has cleared
    // it.
    if (m_paused) {
        m_logic->SetPaused(false);
        return;
    }
    try {
        m_logic->PlayMovie(m_fileName);
    } catch (const Ogre::Exception& e) {
        LogLine("Movie %s ended at once: %s", m_fileName.c_str(), e.getDescription().c_str());
        // A failed start can leave the ended flag cleared and a texture held; Unload sets the one
        // and lets go of the other, so IsPlaying turns false.
        m_logic->Unload();
    } catch (const std::exception& e) {
        // Out of memory or no thread for the decoder: the movie ends too.
        LogLine("Movie %s ended at once: %s", m_fileName.c_str(), e.what());
        m_logic->Unload();
    }
    if (m_logic->HasClip() && m_logic->GetVideoTexture()) {
        if (CGraphicsManager* graphics = GetGraphicsManager())
            m_surface = graphics->LoadSurface(m_fileName, static_cast<uint32_t>(m_logic->GetVideoTexture()->getHandle()),
                                              true);
    }
    if (CEngineAdapter* engine = Engine()) {
        // This also runs when the start failed, so Stop is needed then too.
        m_savedShadows = engine->IsShadowsEnabled();
        m_shadowsSaved = true;
        engine->SetShadowsEnabled(false);
    }
}

void CMoviePlayer::Pause()
{
    m_logic->SetPaused(true);
    m_paused = true;
}

bool CMoviePlayer::IsPlaying() const { return !m_logic->IsEnded(); }

void CMoviePlayer::BlitFrameCheck() { m_logic->BlitFrameCheck(); }

void CMoviePlayer::Forward(float volume) { m_logic->SetVolume(volume); }

void CMoviePlayer::Draw(const VyLib::IntRect& rect)
{
    if (m_broken || !m_logic->HasClip() || !m_surface) return;
    const int width = m_logic->GetVideoWidth(), height = m_logic->GetVideoHeight();
    CGraphicsManager* graphics = GetGraphicsManager();
    VyLib::CDisplay* display = graphics ? graphics->GetDisplay() : nullptr;
    if (!display || width <= 0 || height <= 0) return;
    try {
        // Each axis has its own scale, so the picture fills the rectangle whatever its shape: 640
        // by 480 into 1280 by 720 gives 2.0 and 1.5.
        const float scaleX = static_cast<float>(rect.right - rect.left) / static_cast<float>(width);
        const float scaleY = static_cast<float>(rect.bottom - rect.top) / static_cast<float>(height);
        const VyLib::IntRect source(0, 0, width, height);
        display->DrawSurface(rect.left, rect.top, m_surface.get(), &source, scaleX, scaleY, 0xffffffff, -1.0f);
    } catch (const std::exception& e) {
        LogLine("Movie %s cannot be drawn: %s", m_fileName.c_str(), e.what());
        // Later draws return at once, so the failure is logged once and not at every frame.
        m_broken = true;
    }
}

void CMoviePlayer::Stop()
{
    // The surface draws the clip's texture: it goes first.
    m_surface.reset();
    if (CGraphicsManager* graphics = GetGraphicsManager()) graphics->ReleaseUnusedSurfaces();
    m_logic->Unload();
    m_paused = false;
    // Without a saved value, as on a second Stop, the shadows are left alone.
    if (m_shadowsSaved) {
        if (CEngineAdapter* engine = Engine()) engine->SetShadowsEnabled(m_savedShadows);
        m_shadowsSaved = false;
    }
}
