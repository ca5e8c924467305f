/*
 * Loads cursors from a table into a map of device handles and applies them by id. The constructor
 * does all the loading; SetCursor then looks up a handle, remembers it and passes it to the
 * device, and Refresh compares the remembered handle with the device's. The device is held by
 * reference and must outlive the manager, whose destructor frees the handles through it.
 */
#include "engine/app/CursorManager.h"

#include <cstdlib>

#include "engine/files/LogSystem.h"
#include "engine/files/PackFileSystem.h"
#include "engine/files/TextTableReader.h"
#include "platform/CursorFile.h"

namespace {

ICursorDevice::Handle LoadCursor(ICursorDevice& device, const std::string& path)
{
    CPackFileSystem* fs = GetPackFileSystem();
    std::string bytes;
    if (!fs || !fs->ReadWholeFile(path, bytes)) {
        LogLine("Cursor file %s not found", path.c_str());
        return 0;
    }
    Sys::CursorImage image;
    std::string error;
    if (!Sys::ParseCursorFile(bytes, image, error)) {
        LogLine("Cursor file %s: %s", path.c_str(), error.c_str());
        return 0;
    }
    return device.CreateCursor(image);
}

} // namespace

CCursorManager::CCursorManager(const std::string& tableFile, ICursorDevice& device) : m_device(device)
{
    CTextTableReader table(tableFile);
    if (!table.IsOpen()) {
        LogLine("Cursor table %s not found", tableFile.c_str());
        return;
    }
    std::string id;
    std::string file;
    while (table.ReadRow()) {
        if (!table.GetColumn(0, id)) continue;
        if (!table.GetColumn(1, file)) {
            LogLine("%s row %d column 2: no cursor file", tableFile.c_str(), table.GetRowNumber());
            continue;
        }
        const ICursorDevice::Handle cursor = LoadCursor(m_device, file);
        // For a repeated id the later row wins and the earlier handle is freed. If the later file
        // failed to load, 0 is stored and the id hides the pointer.
        auto& slot = m_cursors[std::atoi(id.c_str())];
        if (slot) m_device.FreeCursor(slot);
        slot = cursor;
    }
}

CCursorManager::~CCursorManager()
{
    for (const auto& entry : m_cursors)
        if (entry.second) m_device.FreeCursor(entry.second);
    m_cursors.clear();
}

void CCursorManager::SetCursor(int32_t id)
{
    auto it = m_cursors.find(id);
    m_current = it == m_cursors.end() ? 0 : it->second;
    m_device.SetCursor(m_current);
}

void CCursorManager::Refresh()
{
    if (m_current != m_device.GetCursor()) m_device.SetCursor(m_current);
}
