// CLoadingBar: the one loading-progress bar, held by the game configuration.
//
// Progress runs from 0 to 1; a step fraction f reported with SetProgress
// stands for base + (1 - base) * f, so a later loader can fill the part of
// the bar that is left. The filled part is the bar picture clipped at its
// progress. Redraw draws the whole active screen and renders one engine
// frame, which keeps the screen alive while the main thread loads; it also
// hears the window's messages, and after a close request it draws nothing,
// so the rest of the load runs through at once.
#pragma once
#include <string>

#include "engine/math/IntGeometry.h"

struct ImageRecord;

class CLoadingBar {
public:
    CLoadingBar(const std::string& imageName, const std::string& imageSet);

    void SetRect(const VyLib::IntRect& rect);
    void UpdateFill();
    void Draw();
    void SetBase(float base) { m_base = base; }
    void SetProgress(float fraction, const std::string& text, bool redraw);
    void Advance(const std::string& text);
    void Redraw();

    float GetProgress() const { return m_progress; }
    float GetBase() const { return m_base; }
    const std::string& GetText() const { return m_text; }
    const VyLib::IntRect& GetRect() const { return m_barRect; }
    const VyLib::IntRect& GetFillClip() const { return m_fillClip; }

private:
    const ImageRecord* m_image = nullptr;
    VyLib::IntRect m_barRect;
    VyLib::IntRect m_fillClip;
    float m_progress = 0.0f;
    float m_base = 0.0f;
    std::string m_text;
};
