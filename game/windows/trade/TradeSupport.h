// What the trade windows share: the hero, the game data and its item
// records, icons by icon id.
#pragma once
#include <cstdint>

#include "game/data/GameDataManager.h"
#include "game/roles/MainRole.h"
#include "game/roles/RoleManager.h"
#include "game/windows/belongings/BelongingsSupport.h"

namespace Trade {

inline CMainRole* Hero()
{
    const CRoleManager* roles = GetRoleManager();
    return roles ? roles->GetMainRole() : nullptr;
}

inline CGameDataManager* Data() { return CGameDataManager::GetSingletonPtr(); }

// The record of an item base, or null.
inline const ItemData* Base(int32_t code)
{
    const CGameDataManager* data = Data();
    return data ? data->FindItemBase(code) : nullptr;
}

// An item instance, or null.
inline const ItemData* Item(int32_t id)
{
    const CGameDataManager* data = Data();
    return data ? data->FindItem(id) : nullptr;
}

inline const ImageRecord* Icon(int32_t iconId) { return BelongingsIcon(iconId); }

} // namespace Trade
