/*
 * Passes the running game's save requests on to the save manager, which is looked up again on each
 * call. While there is no manager, a query answers -1, 0, false or an empty list and a command
 * does nothing. The load slot and the save slot kept by the manager carry the state between calls,
 * and -1 in either means that nothing waits.
 */
#include "game/flow/session/services/SaveServices.h"

#include "game/flow/records/SaveManager.h"

int32_t CSaveServices::GetLoadSlot() const
{
    const CSaveManager* saves = GetSaveManager();
    return saves ? saves->GetLoadSlot() : -1;
}

uint32_t CSaveServices::GetPlaySeconds() const
{
    const CSaveManager* saves = GetSaveManager();
    return saves ? uint32_t(saves->GetPlaySeconds()) : 0;
}

void CSaveServices::StartPlayClock(uint32_t realTime)
{
    if (CSaveManager* saves = GetSaveManager()) {
        saves->StartPlayClock(realTime);
        saves->ResetPlayedSeconds();
    }
}

bool CSaveServices::SaveGame(int32_t slot)
{
    CSaveManager* saves = GetSaveManager();
    // True only says that the write was handed over; its outcome comes later through
    // TakeSlotWrites.
    return saves && saves->SaveGame(slot, SlotWriting::Background);
}

std::vector<SlotWriteResult> CSaveServices::TakeSlotWrites()
{
    CSaveManager* saves = GetSaveManager();
    return saves ? saves->TakeSlotWrites() : std::vector<SlotWriteResult>();
}

bool CSaveServices::LoadSavedGame()
{
    CSaveManager* saves = GetSaveManager();
    // Takes no slot: the manager's own load slot decides, so it must be set beforehand.
    return saves && saves->LoadGame();
}

int32_t CSaveServices::GetLoadSlotMap()
{
    CSaveManager* saves = GetSaveManager();
    return saves ? saves->GetLoadSlotMap() : -1;
}

int32_t CSaveServices::GetPendingSaveSlot() const
{
    const CSaveManager* saves = GetSaveManager();
    return saves ? saves->GetSaveSlot() : -1;
}

void CSaveServices::ClearPendingSaveSlot()
{
    if (CSaveManager* saves = GetSaveManager()) saves->SetSaveSlot(-1);
}

void CSaveServices::KeepGamePicture()
{
    if (CSaveManager* saves = GetSaveManager()) saves->KeepGamePicture();
}

void CSaveServices::ForgetGamePicture()
{
    if (CSaveManager* saves = GetSaveManager()) saves->ForgetGamePicture();
}

void CSaveServices::CancelLoad()
{
    if (CSaveManager* saves = GetSaveManager()) saves->SetLoadSlot(-1);
}

int32_t CSaveServices::GetWaitingLoadMap() const
{
    CSaveManager* saves = GetSaveManager();
    const int32_t slot = saves ? saves->GetLoadSlot() : -1;
    // A slot outside the save folder loads nothing: nothing waits for it.
    if (slot < 0 || slot >= CSaveManager::kSlotCount) return -1;
    return saves->GetSlotHeader(slot).mapId;
}
