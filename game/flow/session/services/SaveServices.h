// CSaveServices: the save manager as the running game asks it: the slot
// being loaded, the play clock, saving. Part of CGameServices.
#pragma once
#include <cstdint>
#include <vector>

#include "game/flow/records/SaveManager.h"

class CSaveServices {
public:
    virtual ~CSaveServices() = default;
    // The slot of the saved game being loaded; -1 for a new game.
    virtual int32_t GetLoadSlot() const;
    virtual uint32_t GetPlaySeconds() const;
    // Starts the play clock at the real time, from no seconds played.
    virtual void StartPlayClock(uint32_t realTime);
    // The running game into the slot, its file written in the background;
    // false when nothing is on its way to the disk.
    virtual bool SaveGame(int32_t slot);
    // The saves whose files were written, or failed, since the last call.
    virtual std::vector<SlotWriteResult> TakeSlotWrites();
    // The saved progress of the load slot restored into the game; false
    // (nothing of the game changed, the load slot given up) when refused.
    virtual bool LoadSavedGame();
    // The map id of the load slot's header; -1 when the slot cannot be
    // loaded (unreadable, or what it holds cannot be rebuilt).
    virtual int32_t GetLoadSlotMap();
    // The load slot is given up (a new game starts instead).
    virtual void CancelLoad();
    // The map a saved game waits for: that of the load slot's header as
    // last read (no file is read); -1 when no load waits (no load slot,
    // or one outside the slots).
    virtual int32_t GetWaitingLoadMap() const;
    // The slot a manual save waits to be written into; -1 for none.
    virtual int32_t GetPendingSaveSlot() const;
    virtual void ClearPendingSaveSlot();
    // The frame last drawn stands for the game in the saves' pictures until
    // forgotten (the save manager's KeepGamePicture).
    virtual void KeepGamePicture();
    virtual void ForgetGamePicture();
};
