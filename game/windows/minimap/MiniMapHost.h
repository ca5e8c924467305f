// CMiniMapHost: what the minimap reads of the running game. The game
// window hands the minimap the program's own host (the map manager, the
// game configuration and the role manager); tests hand it one in memory.
//
// Main thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/IntGeometry.h"

struct MiniMapInfo {
    const void* key = nullptr;      // tells one loaded map from the next
    int32_t width = 0, height = 0;  // map pixels
    bool locked = false;            // "LockMap": no connections, no hover names
    std::string displayName;
    std::string mapName;            // the picture is mapName + "miniMap.Sprite"
};

// A connection of the current map with its trigger set; `destination` is
// the display name of the map a pick reaches now, `open` false when no
// destination can be picked now.
struct MiniMapConnection {
    VyLib::IntRect trigger;
    bool open = false;
    std::string destination;
};

// A visible role, in id order: its side (0 neutral, 1 the hero's, 2
// hostile), map position and model alpha (0..1).
struct MiniMapRole {
    int32_t side = 0;
    VyLib::IntPos position;
    float alpha = 1.0f;
};

class CMiniMapHost {
public:
    virtual ~CMiniMapHost() = default;

    // False while there is no current map.
    virtual bool GetCurrentMap(MiniMapInfo& map) const = 0;
    // The map point at the centre of the view.
    virtual VyLib::IntPos GetViewCentre() const = 0;
    virtual VyLib::IntPos MapToScreen(const VyLib::IntPos& point) const = 0;
    virtual VyLib::IntPos ScreenToMap(const VyLib::IntPos& point) const = 0;
    virtual std::vector<MiniMapConnection> GetConnections() const = 0;
    virtual std::vector<MiniMapRole> GetVisibleRoles() const = 0;
};
