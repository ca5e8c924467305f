/*
 * Keeps a load's progress, turns it into a clipped picture and redraws the screen from inside the
 * load. SetProgress and Advance change the progress, recompute the clip and may call Redraw, whose
 * screen rendering reaches Draw through the window that shows the bar. Draw and RedrawDue share
 * the record of the last drawing.
 */
#include "game/flow/frontend/LoadingBar.h"

#include "engine/app/EngineAdapter.h"
#include "engine/app/VyApplication.h"
#include "engine/files/LogSystem.h"
#include "engine/graphics/GraphicsManager.h"
#include "gui/VyWindowManager.h"

CLoadingBar::CLoadingBar(const std::string& imageName, const std::string& imageSet)
{
    if (const CGraphicsManager* graphics = GetGraphicsManager())
        m_image = graphics->FindImage(imageName, imageSet.c_str());
}

void CLoadingBar::SetRect(const VyLib::IntRect& rect)
{
    m_barRect = rect;
    UpdateFill();
}

void CLoadingBar::UpdateFill()
{
    m_fillClip = m_barRect;
    // A bar from 100 to 500 at progress 0.25 is clipped at 200; the picture is cut, not squeezed.
    m_fillClip.right =
        static_cast<int32_t>(static_cast<float>(m_barRect.left) + static_cast<float>(m_barRect.Width()) * m_progress);
}

void CLoadingBar::Draw()
{
    CGraphicsManager* graphics = GetGraphicsManager();
    if (!graphics) return;
    graphics->SetClipRect(&m_fillClip);
    graphics->DrawImage(m_image, m_barRect.left, m_barRect.top, 0xffffffff);
    // Without this, whatever is drawn next would be cut to the bar as well.
    graphics->SetClipRect(nullptr);
    m_drawnFill = m_fillClip.right;
    m_shown = true;
    m_lastShown = graphics->GetRealTime();
}

void CLoadingBar::SetProgress(float fraction, const std::string& text, bool redraw)
{
    // With a base of 0.6, a fraction of 0.5 gives 0.8.
    m_progress = m_base + (1.0f - m_base) * fraction;
    if (!text.empty()) m_text = text;
    UpdateFill();
    if (redraw) Redraw();
}

void CLoadingBar::Advance(const std::string& text)
{
    // Closes a third of the remaining gap, for steps of unknown number: 0.4, 0.6, then about 0.73.
    m_progress = m_progress + (1.0f - m_progress) / 3.0f;
    if (!text.empty()) m_text = text;
    UpdateFill();
    Redraw();
}

bool CLoadingBar::RedrawDue()
{
    const CGraphicsManager* graphics = GetGraphicsManager();
    const uint32_t now = graphics ? graphics->GetRealTime() : 0;
    if (m_redrawInterval > 0) {
        if (m_fillClip.right == m_drawnFill) return false;
        // The unsigned difference stays right when the millisecond clock wraps round.
        if (m_shown && now - m_lastShown < static_cast<uint32_t>(m_redrawInterval)) return false;
    }
    // Also when the screen redrawn does not show the bar (a black cover).
    m_shown = true;
    m_lastShown = now;
    return true;
}

void CLoadingBar::Redraw()
{
    LogLine("Loading %d%%: %s", static_cast<int>(m_progress * 100.0f + 0.5f), m_text.c_str());
    CVyApplication* application = GetApplication();
    // A load holds the loop: the window's messages are heard at every
    // report. Once the program is to end, the rest of the load draws nothing.
    if (application && !application->PumpMessages()) return;
    if (!RedrawDue()) return;
    if (CVyWindowManager* windows = GetWindowManager()) windows->Render();
    if (application)
        if (CEngineAdapter* engine = application->GetEngineAdapter()) engine->RenderOneFrame();
}
