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

void CSaveServices::SaveGame(int32_t slot)
{
    if (CSaveManager* saves = GetSaveManager()) saves->SaveGame(slot);
}
