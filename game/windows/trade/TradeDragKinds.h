// The drag source codes the trade windows send and accept. The inventory
// and equipment windows start drags of codes 1 and 2 (the value is a bag
// slot or an equipment slot); the soul binding window's drag (8) answers
// an item id through its value query.
#pragma once
#include <cstdint>

namespace TradeDrag {
constexpr int32_t kInventory = 1;
constexpr int32_t kEquipment = 2;
constexpr int32_t kSoulBinding = 8;
constexpr int32_t kCompound = 14;
constexpr int32_t kComposeShop = 15;
} // namespace TradeDrag
