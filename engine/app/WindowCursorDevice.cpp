/*
 * Forwards each cursor request to the main window held by reference, so that window must outlive
 * the device; nothing here records which cursors still need freeing.
 */
#include "engine/app/WindowCursorDevice.h"

#include "platform/CursorFile.h"
#include "platform/MainWindow.h"

ICursorDevice::Handle CWindowCursorDevice::CreateCursor(const Sys::CursorImage& image)
{
    return m_window.CreateCursor(image.width, image.height, image.hotX, image.hotY, image.argb);
}

void CWindowCursorDevice::FreeCursor(Handle cursor)
{
    m_window.FreeCursor(cursor);
}

void CWindowCursorDevice::SetCursor(Handle cursor)
{
    m_window.SetCursor(cursor);
}

ICursorDevice::Handle CWindowCursorDevice::GetCursor() const
{
    return m_window.GetCursor();
}
