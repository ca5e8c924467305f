// CSaveManager: the saved games and the play clock. The game configuration
// makes the one instance at start-up and deletes it at exit;
// GetSaveManager returns it or null.
//
// It keeps the 101 slot headers as last read or written, the block and the
// 24 arrays of the slot last read or written (SaveFile.h), the load slot
// (-1: a new game), the slot the game window saves next (-1: none), the
// thumbnail surface "saveScreenSur" and the play clock: the seconds played
// are the real time since the clock started, in whole seconds, plus the
// seconds played before.
//
// Slot files are "../Save/ZOLT%d.sav". A slot is written whole or not at
// all: the new file goes to a temporary file, is flushed and renamed over
// the old one, and the old file is kept beside it as "ZOLT%d.sav.bak" until
// the new one is complete. What killed saves left (their temporary files)
// is looked for in one scan of the save folder when the save manager is
// made, at start-up, and again after a write that failed; never when the
// slots are read or written. The writing itself may be left to the slot
// writer's thread (SlotWriting::Background), so that the frame that saves
// never waits for the disk: the slot's header shows the new save at once,
// and is put back when the write fails; reading a slot file first waits
// for that slot's writes, and reading the headers passes over the slots
// being written (they show the save on its way). At most one autosave waits
// to be written (a newer one takes its place); the end of the game writes
// it after the one under way, so the slot holds the newest autosave, and
// hands back how the writes still on their way ended (EndSlotWrites): a
// failure at exit is logged and told like any other.
//
// Reading the headers reads the first 40016 bytes of each slot file, never
// more: a file too short to hold a header and a block, or larger than any
// save, shows as damaged, empty in its header; any other shows its header.
// Only a slot read whole (ReadSlot: the slot the player chose, or a load)
// has its every count checked: a file cut short, holding counts its bytes
// cannot hold or counts beyond the format's limits reads as damaged then,
// its state says so until the headers are read again, and ReadSlot loads
// nothing from it; so does one the load check finds holding no game the
// program could have saved (CheckRebuild). The other slots are not
// affected.
// Main thread only (the slot writer's thread only writes files).
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/app/Singleton.h"
#include "game/flow/records/SaveFile.h"
#include "game/flow/records/SaveSlotWriter.h"

namespace VyLib {
class CSurface;
}
class CGameArea;
class CMainRole;

// What the disk holds for a slot, as the last header reading found it.
enum class SaveSlotState : int32_t {
    Empty = 0,   // no file, or a play time below 1 second
    Saved = 1,   // a whole, loadable save
    Damaged = 2, // a file that cannot be loaded; its header reads as empty
};

// Whether a slot's file is written before the save returns, or by the
// slot writer's thread while the game goes on.
enum class SlotWriting : int32_t { Wait = 0, Background = 1 };

// Why a slot's file was not written, as the player is told.
enum class SaveFailure : int32_t {
    None = 0,
    NoRoom = 1,     // the disk (or the space the game may use) is full
    ReadOnly = 2,   // the save folder may not be written
    Other = 3,
};
// The failure of an errno value (0 and unknown values: Other).
SaveFailure SaveFailureOf(int errorNumber);

// Why a slot cannot be loaded, as the player is told.
enum class LoadRefusal : int32_t {
    None = 0,
    Unreadable = 1,       // no whole file, or played for less than a second
    TooMuch = 2,          // an array longer than the game holds
    UnknownHero = 3,      // the hero's role is not in the data
    UnknownItem = 4,      // an item's base is not in the data
    UnknownMapObject = 5, // a map object's data is not in the data
    UnknownMap = 6,       // the header's map is not in the map list
    MapMismatch = 7,      // the header names another map than the block holds
    UnknownVersion = 8,   // saved in a version the game does not know (below the oldest or above the
                          // current), and not readable as the nearest it knows
};

// How a background write of a slot ended.
struct SlotWriteResult {
    int32_t slot = -1;
    bool written = false;
    SaveFailure failure = SaveFailure::None;
};

class CSaveManager : public Singleton<CSaveManager> {
public:
    static constexpr int32_t kSlotCount = SaveFormat::kSlotCount;
    using Thumbnail = decltype(SaveSlotHeader::thumbnail);
    // The most variables of one kind (globals or registered, of the map or
    // the global-events script) a slot keeps.
    static constexpr size_t kMaxScriptVariables = 4096;
    // The most elements a load takes of the arrays the game itself does not
    // bound (MostLoaded), far above what a game gathers: of those whose
    // every element makes something heavy (a buff's timer, a partner, a
    // spawner and its roles), of those whose elements each make one thing
    // (a map object, a region, a mission), and of those that only list
    // items, bag slots or table rows. The roles, the music stack and the
    // dialog locks take the game's own bounds.
    static constexpr size_t kMostHeavyElements = 1024;
    static constexpr size_t kMostMadeElements = 4096;
    static constexpr size_t kMostListedElements = 65536;
    // The script slot of the title's script, which hears "SaveGame" once a
    // saved game is on the disk (the game area loads it there).
    static constexpr int32_t kTitleScriptSlot = 400;

    // Writes a slot file's bytes: the old file kept beside the new one
    // until the new one is written to a temporary file, flushed and renamed
    // over it. False, with the cause in `why`, when the new file is not
    // whole on the disk (the old one stays then); the temporary files of
    // every slot in the folder that no write under way owns are removed
    // then (the writer makes one write at a time), and `why` counts them.
    // Touches nothing but files.
    static bool WriteSlotFile(const std::string& path, const std::string& bytes, std::string& why);

    // `write` writes the slot files on the writer's thread.
    explicit CSaveManager(CSaveSlotWriter::WriteFunction write = &CSaveManager::WriteSlotFile);
    ~CSaveManager();

    // The defaults of a new block.
    static void InitGameBlock(SaveGameBlock& block) { ::InitGameBlock(block); }

    // Fills every header from the first bytes of its slot file, but those of
    // slots being written, without waiting for any write; always true.
    bool ReadSlotHeaders();
    // Writes the slot's header, the block and the save manager's arrays
    // (count elements of each, counts taken from the block) into the slot
    // file. False, with the slot file as it was, when a count is negative
    // or beyond its array, or the file could not be written whole; then
    // the slot's header becomes `previous` (what it was before the caller
    // changed it; null: it stays). In the background, true once the bytes
    // are handed to the writer: how the write ended comes from
    // TakeSlotWrites.
    bool WriteSlot(int32_t slot, const SaveGameBlock& block, SlotWriting writing = SlotWriting::Wait,
                   std::unique_ptr<SaveSlotHeader> previous = nullptr);
    // The background writes that ended since the last call, in the order
    // they were made. A failed one has put its slot's header back.
    std::vector<SlotWriteResult> TakeSlotWrites();
    // Waits until every write under way has ended.
    void FinishSlotWrites() { SettleSlotWrites(true); }
    // The program ends: waits until every write queued or under way has
    // ended and hands back the background writes not taken yet, each
    // failure logged. The scripts hear of none (the game that made them is
    // gone). The destructor does the same when it was not called.
    std::vector<SlotWriteResult> EndSlotWrites();
    // Reads the slot's block and arrays, upgraded to the current version;
    // null (block and arrays unchanged) when the file does not open or is
    // damaged.
    const SaveGameBlock* ReadSlot(int32_t slot);
    // The version word of the slot file ReadSlot read last, as the file holds
    // it (before any upgrade); 0 when that file held no block.
    int32_t GetReadVersion() const { return m_readVersion; }

    // The header of a slot; a slot number outside 0 to 100 gives an empty
    // header that is not kept.
    SaveSlotHeader& GetSlotHeader(int32_t slot);
    SaveSlotState GetSlotState(int32_t slot) const;
    // "saveScreenSur" showing the slot's thumbnail; null without graphics.
    std::shared_ptr<VyLib::CSurface> LoadThumbnail(int32_t slot);
    // The frame last drawn, taken now, is the picture of every save made
    // until ForgetGamePicture, instead of the frame drawn then: the game as
    // it stood before a page was drawn over it. A picture kept already
    // stays (the page opened again while it closed).
    void KeepGamePicture();
    void ForgetGamePicture() { m_gamePicture.reset(); }
    bool HasGamePicture() const { return m_gamePicture != nullptr; }

    SaveGameBlock& GetBlock() { return m_block; }
    const SaveGameBlock& GetBlock() const { return m_block; }
    SaveArrays& GetArrays() { return m_arrays; }
    const SaveArrays& GetArrays() const { return m_arrays; }

    // Another slot than the one the check before the load read lets that
    // read go.
    void SetLoadSlot(int32_t slot);
    int32_t GetLoadSlot() const { return m_loadSlot; }
    void SetSaveSlot(int32_t slot) { m_pendingSaveSlot = slot; }
    int32_t GetSaveSlot() const { return m_pendingSaveSlot; }

    // The play clock starts at the real time `tick` (milliseconds).
    void StartPlayClock(uint32_t tick) { m_playStart = tick; }
    void ResetPlayedSeconds() { m_playedSecondsBefore = 0; }
    // The seconds played before the clock started (a loaded slot's play
    // time); below 0 counts as 0.
    void SetPlayedSecondsBefore(int32_t seconds);
    // Seconds played, at the real time `now`; at most the largest int32_t.
    int32_t GetPlaySeconds(uint32_t now) const;
    // As above, at the graphics facade's real time.
    int32_t GetPlaySeconds() const;

    // Saves the running game into the slot (0 the autosave, 1 to 100 the
    // player's); false when nothing was written. In the background, the
    // game is gathered and the thumbnail taken at once, and true means the
    // slot's file is on its way (see WriteSlot).
    bool SaveGame(int32_t slot, SlotWriting writing = SlotWriting::Wait);

    // ==== Loading a running game (SaveManagerLoad.cpp).
    // Rebuilds the running game from the load slot (what the check before
    // the load read of it, while its file stays as it was; else the file
    // read anew); the load slot is -1 afterwards whatever the outcome. False
    // when the slot is out of range or unreadable, when what it holds cannot
    // be rebuilt (see CheckLoad), or when the game stands on another map
    // than the slot's header names: then nothing of the running game
    // changed.
    bool LoadGame();
    // Why the slot holds no save the running game can be rebuilt from
    // (None: it does): whole on disk, played for at least a second, and
    // passing the rebuild check (CheckRebuild where the program set it,
    // SetRebuildCheck; the front end lies below the running game). Reads
    // that slot's file once, for its header and its game, and no other
    // file; the block and the arrays hold that game afterwards, as after
    // ReadSlot, and a load of the slot that follows takes it from there
    // while the file stays as it was. A file saved in a version below the
    // oldest is read as the oldest, one above the current as the current;
    // when that read or its rebuild fails, the refusal is UnknownVersion
    // (GetReadVersion names the version).
    LoadRefusal CheckLoad(int32_t slot);
    // As CheckLoad, always with CheckRebuild.
    bool IsLoadable(int32_t slot);
    // What a rebuild needs of a slot read whole: no array longer than
    // MostLoaded, its map in the map list and the one its block was saved
    // on, a game the program could have saved (Unreadable else: no hero at
    // a level his data lacks, nor wearing an item the slot does not hold),
    // and only the hero, item bases and map objects the data has. The cause
    // of a refusal goes to `why` (logged by CheckLoad and LoadGame, once).
    // Before a game has its data (on the title), the data is read for it.
    static LoadRefusal CheckRebuild(const SaveSlotHeader& header, const SaveGameBlock& block, const SaveArrays& arrays,
                                    std::string* why = nullptr);
    using RebuildCheck = LoadRefusal (*)(const SaveSlotHeader&, const SaveGameBlock&, const SaveArrays&,
                                         std::string*);
    // The check CheckLoad applies (null: none).
    static void SetRebuildCheck(RebuildCheck check);
    // The most elements of an array a load takes: what the game holds of
    // it. A save whose arrays pass it is refused before anything changes,
    // and the game writes none.
    static size_t MostLoaded(SaveArray array);
    // The map of the load slot's header, read from disk; -1 when the slot
    // holds no loadable save. What the check before the load read of the
    // slot is checked again, without reading the file anew, while the file
    // stays as it was.
    int32_t GetLoadSlotMap();
    // The script's load: a loadable slot becomes the load slot; its map, or
    // -1 (nothing changes).
    int32_t PrepareLoad(int32_t slot);

private:
    // A slot file as one read found it (SaveManager.cpp).
    struct SlotFile;
    // The game of a slot file as the check before a load read it, whole and
    // loadable: the load's later steps (the map it enters, the load itself)
    // take it instead of reading and parsing the file again, while the file
    // stays as it was and the slot is neither written nor let go as the
    // load slot.
    struct CheckedSlot;
    // `reuse`: a slot the check before the load read, whose file stays as it
    // was, is checked again on that read (the block and the arrays stay as
    // they are); any other is read.
    LoadRefusal CheckLoad(int32_t slot, RebuildCheck rebuild, bool reuse = false);
    // What the check before the load read of the slot, while its file stays
    // as it was; null else.
    const CheckedSlot* StillChecked(int32_t slot) const;
    // The slot's game into the block and the arrays: what the check before
    // the load read (given up then), or else the file read again, as
    // ReadSlot reads it.
    const SaveGameBlock* TakeCheckedOrReadSlot(int32_t slot);
    // The slot's header and state from a read of its file (its first bytes
    // or all of them); a damaged file is logged once. False when the slot
    // holds no header of a save (no file, a damaged or an empty one).
    bool TakeSlotHeader(int32_t slot, const SlotFile& file);
    // The block and the arrays of the slot file read whole, upgraded, into
    // `block` and `arrays`, and the version word it holds as the read
    // version. False (outputs untouched) when it is damaged: the slot shows
    // so and the log tells why.
    bool ParseSlotFile(int32_t slot, const SlotFile& file, SaveGameBlock& block, SaveArrays& arrays);
    // The item instances the running game holds (the game area's answer;
    // the hero's alone without one): what a save keeps and a load spares.
    static std::unordered_set<int32_t> HeldItems(const CGameArea* area, const CMainRole& hero);
    // The rebuild check refused the slot ReadSlot read last: the log tells
    // why, or, for a version the game does not know, that version; a slot
    // holding no game the program could have saved shows as damaged.
    // Returns the refusal the player is told.
    LoadRefusal TellRefusal(int32_t slot, LoadRefusal refusal, const std::string& why);
    // The slot's file in the save folder `folder` (resolved), or in the
    // save folder.
    std::string SlotPath(int32_t slot, const std::string& folder) const;
    std::string SlotPath(int32_t slot) const;
    // Fills the slot's header from its file's first bytes.
    void ReadSlotHeader(int32_t slot, const std::string& folder);
    // At start-up: removes what killed saves left in the save folder and
    // notes the names the slot files have there.
    void CleanUpSaveFolder();
    // A write handed to the writer: what its slot showed before it.
    struct QueuedWrite {
        int32_t slot = -1;
        std::unique_ptr<SaveSlotHeader> previous;   // null: the header stays
        SaveSlotState previousState = SaveSlotState::Empty;
        bool reported = false;                      // a background write
        bool ofTheGame = false;                     // SaveGame's: the scripts hear it
    };
    bool QueueSlot(int32_t slot, const SaveGameBlock& block, SlotWriting writing,
                   std::unique_ptr<SaveSlotHeader> previous, bool ofTheGame);
    // Takes in the writes that ended (all of them once under way, when
    // `wait`): a failed one puts its slot back as it was.
    void SettleSlotWrites(bool wait);

    std::vector<SaveSlotHeader> m_headers; // kSlotCount; 4 MB, so on the heap
    std::vector<SaveSlotState> m_slotStates;
    // The name of each slot's file in the save folder: "ZOLT%d.sav", or the
    // name that equals it without regard to case which the folder held at
    // start-up instead.
    std::vector<std::string> m_slotNames;
    int32_t m_readVersion = 0;
    SaveSlotHeader m_outsideHeader;
    SaveGameBlock m_block;
    SaveArrays m_arrays;
    std::unique_ptr<CheckedSlot> m_checked;
    int32_t m_loadSlot = -1;
    int32_t m_pendingSaveSlot = -1;
    std::shared_ptr<VyLib::CSurface> m_thumbnailSurface;
    std::unique_ptr<Thumbnail> m_gamePicture;   // null: saves take the frame drawn
    uint32_t m_playStart = 0;
    int32_t m_playedSecondsBefore = 0;
    std::deque<QueuedWrite> m_queuedWrites;   // in the writer's order
    // The room of the largest bytes written, for the next save's bytes.
    std::string m_spareBytes;
    std::vector<SlotWriteResult> m_slotWrites;
    bool m_lastWriteDone = false;
    bool m_ending = false;   // EndSlotWrites was called
    // Last, so that it goes first: it writes what is still queued.
    std::unique_ptr<CSaveSlotWriter> m_writer;
};

CSaveManager* GetSaveManager();
