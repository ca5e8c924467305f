// Cursors shown over the main window (X11 cursors made from ARGB pictures).
#pragma once
#include "engine/app/CursorManager.h"

namespace Sys {
class CMainWindow;
}

class CWindowCursorDevice : public ICursorDevice {
public:
    explicit CWindowCursorDevice(Sys::CMainWindow& window) : m_window(window) {}

    Handle CreateCursor(const Sys::CursorImage& image) override;
    void FreeCursor(Handle cursor) override;
    void SetCursor(Handle cursor) override;
    Handle GetCursor() const override;

private:
    Sys::CMainWindow& m_window;
};
