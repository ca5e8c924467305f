// What the belongings windows share: icons by icon id and the icon field of
// an equipment-skill record.
#pragma once
#include <cstdint>

#include "game/data/GameDataRecords.h"
#include "game/flow/config/GameConfig.h"

struct ImageRecord;

// Ids below 1 give the stand-in icon; null for an id the icon set lacks.
inline const ImageRecord* BelongingsIcon(int32_t iconId)
{
    const CGameConfig* config = GetGameConfig();
    return config ? config->GetIconImage(iconId) : nullptr;
}

// The record's columns after the two values and the experience columns:
// the icon index.
inline int32_t BookIconId(const EquipSkillData& book) { return book.eqCol8; }
inline int32_t BookKindOf(const EquipSkillData& book) { return book.eqCol3; }
