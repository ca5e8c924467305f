// The mouse cursors of the game by id, read from the cursor table (a text
// table: column 0 the id, column 1 the cursor file). One instance; the game
// configuration creates it at start-up. Setting an id the table lacks hides
// the pointer; Refresh puts the chosen cursor back when something else
// changed it. Main thread only.
#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "engine/app/Singleton.h"

namespace Sys {
struct CursorImage;
}

// Where cursors are shown: the main window, or a test double.
class ICursorDevice {
public:
    using Handle = uint64_t;   // 0: none, which hides the pointer

    virtual ~ICursorDevice() = default;
    virtual Handle CreateCursor(const Sys::CursorImage& image) = 0;
    virtual void FreeCursor(Handle cursor) = 0;
    virtual void SetCursor(Handle cursor) = 0;
    virtual Handle GetCursor() const = 0;
};

class CCursorManager : public Singleton<CCursorManager> {
public:
    // Reads the table through the pack file system; cursor files are read the
    // same way, so they may lie in the archives or on the disk. A row whose
    // file is missing or malformed is logged and leaves its id without a cursor.
    CCursorManager(const std::string& tableFile, ICursorDevice& device);
    virtual ~CCursorManager();

    void SetCursor(int32_t id);
    void Refresh();

    ICursorDevice::Handle GetCurrent() const { return m_current; }
    size_t GetCursorCount() const { return m_cursors.size(); }

private:
    ICursorDevice& m_device;
    std::map<int32_t, ICursorDevice::Handle> m_cursors;
    ICursorDevice::Handle m_current = 0;
};
