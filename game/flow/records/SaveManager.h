// CSaveManager: the saved games and the play clock. The game configuration
// makes the one instance at start-up and deletes it at exit;
// GetSaveManager returns it or null.
//
// So far it keeps the load slot (-1: a new game) and the play clock: the
// seconds played are the real time since the clock started, in whole
// seconds, plus the seconds played before. Writing and reading save slots
// are not built yet: SaveGame writes nothing and answers false.
// Main thread only.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/app/Singleton.h"

namespace VyLib {
class CSurface;
}

// The head of a slot file: what the save/load screen shows of a slot.
struct SaveSlotHeader {
    int32_t gameLevel = 0;
    int32_t heroLevel = 0;
    int32_t mapId = 0;
    int32_t playSeconds = 0;   // below 1: an empty slot
    uint8_t thumbnail[40000] = {};
    bool damaged = false;
};

class CSaveManager : public Singleton<CSaveManager> {
public:
    static constexpr int32_t kSlotCount = 101;

    CSaveManager();
    ~CSaveManager();

    bool ReadSlotHeaders();
    SaveSlotHeader& GetSlotHeader(int32_t slot) { return m_headers[slot]; }
    std::shared_ptr<VyLib::CSurface> LoadThumbnail(int32_t slot);
    void SetSaveSlot(int32_t slot) { m_saveSlot = slot; }
    int32_t GetSaveSlot() const { return m_saveSlot; }

    void SetLoadSlot(int32_t slot) { m_loadSlot = slot; }
    int32_t GetLoadSlot() const { return m_loadSlot; }

    // The play clock starts at the real time `tick` (milliseconds).
    void StartPlayClock(uint32_t tick) { m_playStart = tick; }
    void ResetPlayedSeconds() { m_playedSecondsBefore = 0; }
    // Seconds played, at the real time `now`.
    int32_t GetPlaySeconds(uint32_t now) const;
    // As above, at the graphics facade's real time.
    int32_t GetPlaySeconds() const;

    // Saves the running game into the slot (0 the autosave, 1 to 100 the
    // player's); false when nothing was written.
    bool SaveGame(int32_t slot);

private:
    std::unique_ptr<SaveSlotHeader[]> m_headers;
    std::shared_ptr<VyLib::CSurface> m_thumbnail;
    int32_t m_saveSlot = -1;
    int32_t m_loadSlot = -1;
    uint32_t m_playStart = 0;
    int32_t m_playedSecondsBefore = 0;
};

CSaveManager* GetSaveManager();
