// What the controllers ask of the running game: the current map and its
// walk help, the game clock and ground distances. Each answers with a
// neutral value while no map or clock exists, so a controller can run on a
// role that stands nowhere.
#pragma once
#include <cstdint>

#include "engine/math/IntGeometry.h"

class CActionRole;
class CCombatRole;
class CZOLTMap;
class CZOLTWalkHelpMap;

namespace AIWorld {

CZOLTMap* Map();
CZOLTWalkHelpMap* WalkHelp();
// The game time in ms; 0 without a clock.
uint32_t Now();
// The squared ground distance of the current map (vertical distances
// stretched by its view angle); plain pixels without a map.
int64_t DistanceSquared(const VyLib::IntPos& a, const VyLib::IntPos& b);
// The map's vertical scale; 1 without a map.
float ScaleValue();
// The map's size in pixels; (0, 0) without a map.
VyLib::IntPos MapSize();
// The role as a fighter, or null for a role that does not fight.
CCombatRole* AsCombat(CActionRole* role);

const VyLib::IntPos kNoPoint{-1, -1};
const VyLib::IntRect kNoRect{-1, -1, -1, -1};

} // namespace AIWorld
