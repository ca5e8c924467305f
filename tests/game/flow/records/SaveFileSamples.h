// Save contents for the save file's tests, fuzz seeds and benchmark: a game
// with something in every array, and byte helpers for reading a file.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>

#include "game/flow/records/SaveFile.h"

namespace SaveSamples {

// Reads and writes 32-bit values, lowest byte first, in a save file held as a string, and fills a
// game block and its arrays with fixed values. IntAt and SetIntAt undo each other whatever the
// host's byte order; FloatAt and AppendInts build on them. Offsets go through at(), so one past
// the end throws std::out_of_range. FillGame sets the block, then the arrays, and syncs the counts
// last.
inline int32_t IntAt(const std::string& bytes, size_t offset)
{
    uint32_t raw = 0;
    // Starting at the highest byte leaves the first one in the low bits: 39 30 00 00 gives 0x3039,
    // which is 12345. Without the uint8_t cast, a byte of 0x80 or more would sign-extend where
    // char is signed.
    for (int i = 3; i >= 0; --i) raw = raw << 8 | static_cast<uint8_t>(bytes.at(offset + static_cast<size_t>(i)));
    return static_cast<int32_t>(raw);
}

inline float FloatAt(const std::string& bytes, size_t offset)
{
    const uint32_t raw = static_cast<uint32_t>(IntAt(bytes, offset));
    float value = 0;
    // Copies the bit pattern: 0x3FA00000 becomes 1.25, where a cast would give 1067450368.
    std::memcpy(&value, &raw, sizeof value);
    return value;
}

inline void SetIntAt(std::string& bytes, size_t offset, int32_t value)
{
    for (size_t i = 0; i < 4; ++i) bytes.at(offset + i) = static_cast<char>(static_cast<uint32_t>(value) >> (8 * i));
}

inline void AppendInts(std::string& bytes, std::initializer_list<int32_t> values)
{
    for (int32_t value : values) {
        // SetIntAt writes only into bytes that exist, so the string grows first.
        bytes.append(4, '\0');
        SetIntAt(bytes, bytes.size() - 4, value);
    }
}

inline SaveSlotHeader Header(int32_t playSeconds)
{
    SaveSlotHeader header;
    header.gameLevel = 2;
    header.heroLevel = 14;
    header.mapId = 1001;
    header.playSeconds = playSeconds;
    // The cast wraps at 256: index 36 holds 252, index 37 holds 3.
    for (size_t i = 0; i < header.thumbnail.size(); ++i) header.thumbnail[i] = static_cast<uint8_t>(i * 7);
    return header;
}

// `items` item instances, `extra` elements in each other array.
inline void FillGame(SaveGameBlock& block, SaveArrays& arrays, int32_t items = 3, int32_t extra = 2)
{
    InitGameBlock(block);
    block.playState = 1;
    block.gameTime = 600000;
    block.heroCode = 501;
    block.heroId = 1;
    block.heroLevel = 14;
    block.money = 12345;
    block.mapX = 640;
    block.mapY = 480;
    block.hp = 310;
    block.mp = 95;
    block.equipment = {11, 12, -1, 14, -1, -1, 17};
    block.skillCount = 2;
    block.skillCodes[0] = 3001;
    block.skillCodes[1] = 3002;
    block.skillLevels[0] = 4;
    block.skillExperience[1] = 70;
    block.leftSkill = 3001;
    block.skillSetCount = 1;
    block.skillSetCodes[0] = 3002;
    block.skillSetParams[0] = {1, 2, 3, 4};
    SetFieldText(block.stepEffectName, "dust");
    SetFieldText(block.dyingFunction, "OnHeroDies");
    block.storyFlags[0] = 1;
    block.storyFlags[999] = 42;
    block.shortcutIds[0] = 2001;
    block.shortcutKinds[0] = 1;
    block.canSave = 1;
    block.musicId = 7;
    block.baseRed = 200;
    block.gameLevel = 2;

    // Lets a second call on the same arrays replace their contents instead of adding to them.
    arrays.Clear();
    // The first entry names no instance (-1); the second names item 11, the first one made below.
    std::vector<SavedBagEntry> bag = {{2001, -1, 5}, {4001, 11, 1}};
    for (int32_t i = 0; i < extra; ++i) {
        arrays.music.push_back({7 + i});
        SavedRole role;
        role.id = 100 + i;
        role.code = 601;
        role.kind = 1;
        role.facing = 1.25f;
        role.combatType = 2;
        arrays.roles.push_back(role);
        arrays.bagIndex.push_back({4001, 11});
        // Only the first buff is endless; later ones end 100000 after the block's gameTime.
        arrays.heroBuffs.push_back({{5, 10, 0, 0, 0}, i == 0 ? SaveFormat::kNoEndTime : 700000u});
        arrays.souls.push_back({9, 2});
        arrays.prescriptions.push_back({21, 1, 3});
        SavedScriptVar var;
        SetFieldText(var.name, "g_count" + std::to_string(i));
        var.value = 10 + i;
        arrays.mapVars.push_back(var);
        arrays.globalVars.push_back(var);
        arrays.registeredMapVars.push_back(var);
        arrays.registeredGlobalVars.push_back(var);
        SavedMission mission;
        mission.code = 50 + i;
        mission.state = 2;
        mission.activatedValue = 8;
        arrays.missions.push_back(mission);
        arrays.tips.push_back({3, 1});
        arrays.regions.push_back({1, 1, 10, 50, 20, 60});
        arrays.mapObjects.push_back({30 + i, 301, 0, 100, 200, -1});
        arrays.enemySpawns.push_back({1, 4});
        arrays.autoObjects.push_back({2, 1, 0, 590000});
        arrays.lairs.push_back({3, 6});
        SavedSpawner spawner;
        spawner.id = 7;
        // Must match the ids filled in below, which are those of the first two roles when `extra`
        // is at least 2.
        spawner.roleIdCount = 2;
        spawner.roleIds[0] = 100;
        spawner.roleIds[1] = 101;
        arrays.spawners.push_back(spawner);
        arrays.partners.push_back({4, 701, 3, 20, 80, 40, -1, -1, 0});
        arrays.partnerBuffs.push_back({{6, 1, 1, 1, 1}, 650000u});
        arrays.pendingFlags.push_back({12, 1});
        arrays.dialogLocks.push_back({1, 2, 10078});
    }
    for (int32_t i = 0; i < items; ++i) {
        SavedItem item;
        // Ids run on from 11, so the default three items are 11 to 13; equipment id 17 is among
        // them only from seven items up.
        item.id = 11 + i;
        item.baseCode = 4001;
        item.effectCount = 1;
        item.effects[0] = {1, 25, 0, 0, 0};
        arrays.items.push_back(item);
    }
    StoreBag(bag, block, arrays);
    // Stays after StoreBag, which is handed the arrays too.
    arrays.SyncCounts(block);
}

} // namespace SaveSamples
