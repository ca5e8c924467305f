// The numbered script slots of the script host: which script each slot holds.
// Slots 0-3 and 400 hold the game's fixed scripts; 90-99 run one-shot
// scripts; 100-355 hold one boss AI script each; 999 means "no slot".
#pragma once
#include <cstdint>

namespace ScriptSlot {

constexpr int32_t kGlobalEvents = 0;
constexpr int32_t kMap = 1;
constexpr int32_t kCombatFormula = 2;
constexpr int32_t kMissionFunctions = 3;
constexpr int32_t kNameTitle = 400;
constexpr int32_t kFirstOneShot = 90;
constexpr int32_t kLastOneShot = 99;
constexpr int32_t kFirstAI = 100;
constexpr int32_t kLastAI = 355;
constexpr int32_t kNone = 999;

inline bool IsOneShot(int32_t slot) { return slot >= kFirstOneShot && slot <= kLastOneShot; }
inline bool IsAI(int32_t slot) { return slot >= kFirstAI && slot <= kLastAI; }

} // namespace ScriptSlot
