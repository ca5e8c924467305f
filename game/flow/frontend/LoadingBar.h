// CLoadingBar: the one loading-progress bar, held by the game configuration.
//
// Progress runs from 0 to 1; a step fraction f reported with SetProgress
// stands for base + (1 - base) * f, so a later loader can fill the part of
// the bar that is left. The filled part is the bar picture clipped at its
// progress. Redraw draws the whole active screen and renders one engine
// frame, which keeps the screen alive while the main thread loads; it also
// hears the window's messages, and after a close request it draws nothing,
// so the rest of the load runs through at once.
//
// A redraw costs a whole frame, and a load reports many small steps in
// quick succession: Redraw draws only when the screen would show something
// new, that is when the filled part has moved since the bar was last drawn
// and the bar was last drawn (by a frame or a redraw) at least the redraw
// interval ago (10 a second by default, a bar the eye sees moving
// smoothly): a map change shorter than that shows the picture its first
// frame drew. An interval of 0 redraws at every report. A redraw that is
// left out is not made up: the next frame of the program draws what the
// load ends on.
#pragma once
#include <cstdint>
#include <string>

#include "engine/math/IntGeometry.h"

struct ImageRecord;

class CLoadingBar {
public:
    static constexpr int32_t kDefaultRedrawInterval = 100;   // ms

    CLoadingBar(const std::string& imageName, const std::string& imageSet);

    void SetRect(const VyLib::IntRect& rect);
    void UpdateFill();
    void Draw();
    void SetBase(float base) { m_base = base; }
    void SetProgress(float fraction, const std::string& text, bool redraw);
    void Advance(const std::string& text);
    void Redraw();
    // The least real time between two redraws, ms; 0: every report.
    void SetRedrawInterval(int32_t ms) { m_redrawInterval = ms < 0 ? 0 : ms; }
    int32_t GetRedrawInterval() const { return m_redrawInterval; }

    float GetProgress() const { return m_progress; }
    float GetBase() const { return m_base; }
    const std::string& GetText() const { return m_text; }
    const VyLib::IntRect& GetRect() const { return m_barRect; }
    const VyLib::IntRect& GetFillClip() const { return m_fillClip; }

private:
    // Whether a redraw would show something new now (and it is noted as made).
    bool RedrawDue();

    const ImageRecord* m_image = nullptr;
    VyLib::IntRect m_barRect;
    VyLib::IntRect m_fillClip;
    float m_progress = 0.0f;
    float m_base = 0.0f;
    std::string m_text;
    int32_t m_redrawInterval = kDefaultRedrawInterval;
    int32_t m_drawnFill = INT32_MIN;   // the right edge of the fill last drawn
    bool m_shown = false;
    uint32_t m_lastShown = 0;          // real time of the last drawing or redraw
};
