// CMapHost: what a map and the map manager ask of the game around them
// (the play state, the hero, the passage through a connection, the story
// flags, the scene's effects, the map list and the particle option). The game area installs the one host; without one a map sees no
// hero, is never halted, reads every story flag as 0, shows no markers,
// knows no map of the map list and has the particle option off.
// Tests install their own.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/math/IntGeometry.h"

struct ItemData;
struct MapObjectData;

// A map object or a dropped item as the 3-D scene shows it; made by the
// host, owned by the map. Map objects carry a state: 3 means finished (the
// map deletes the object at its next update), 1 usable and 4 locked.
class CMapSceneObject {
public:
    virtual ~CMapSceneObject() = default;
    virtual int32_t GetState() const = 0;
    virtual void SetState(int32_t state) = 0;
    virtual void SetVisible(bool visible) = 0;
    // Faces direction 0-7; -1 a random one.
    virtual void TurnToDirection(int32_t direction) { (void)direction; }
    // Locking turns a usable object (1) into 4, unlocking turns 4 back
    // into 1; an object may lock more of its states.
    virtual void SetLocked(bool locked)
    {
        if (locked && GetState() == 1) SetState(4);
        if (!locked && GetState() == 4) SetState(1);
    }
    // Where the object stands (map pixels); what a saved game keeps.
    virtual VyLib::IntPos GetMapPosition() const { return VyLib::IntPos(0, 0); }
    // The automatic map-object row the object was made from; -1 none.
    int32_t GetAutoObjId() const { return m_autoObjId; }
    void SetAutoObjId(int32_t rowId) { m_autoObjId = rowId; }

private:
    int32_t m_autoObjId = -1;
};

// One instance of an effect file placed in the 3-D scene: the marker shown
// over a usable connection.
class CMapMarkerEffect {
public:
    virtual ~CMapMarkerEffect() = default;
    virtual const std::string& GetFile() const = 0;
    // Shows or hides the instance.
    virtual void Init(bool visible) = 0;
    virtual bool IsVisible() const = 0;
    virtual void Play(bool loop, float speed, bool gameClock) = 0;
    virtual void Stop(int32_t mode) = 0;
    virtual void SetPosition(float x, float y, float z) = 0;
};

// What the map manager reads of a map's row in the game configuration's
// map list.
struct MapListRow {
    int32_t type = 0;                    // 1 streamed map, 3 whole map
    float viewAngle = 90.0f;             // degrees
    std::string mapName;                 // stem of the ".mapData" and ".wgm" files
    std::string particleScript;          // empty for none
    bool screenFixedParticles = false;   // particles drawn without the map's scroll
};

class CMapHost {
public:
    virtual ~CMapHost() = default;
    // The play state is halted (a dialogue, a cut scene): regions and
    // connections are not tested.
    virtual bool IsHalted() const { return false; }
    // The hero's position in map pixels; false without a hero.
    virtual bool GetHeroPosition(VyLib::IntPos& position) const
    {
        (void)position;
        return false;
    }
    // Starts the passage through a connection to the destination connection.
    virtual void GoToMapConnect(int32_t destination, int32_t connection)
    {
        (void)destination;
        (void)connection;
    }
    virtual int32_t GetEventFlagValue(int32_t flag) const
    {
        (void)flag;
        return 0;
    }
    // Puts the hero's 3-D view back to its rest pose when a map opens.
    virtual void ResetHeroView() {}
    // Scene objects: a map object made from its data (model loaded, placed
    // at the position), a dropped item's view (its map mesh and scale at the
    // position); null when none can be made. Added to and removed from the
    // scene's object list, whose visible set follows the view centre.
    virtual std::unique_ptr<CMapSceneObject> CreateMapObject(int32_t code, const MapObjectData& data,
                                                             const VyLib::IntPos& position)
    {
        (void)code;
        (void)data;
        (void)position;
        return nullptr;
    }
    virtual std::unique_ptr<CMapSceneObject> CreateSceneItem(int32_t itemId, const ItemData& item,
                                                             const VyLib::IntPos& position)
    {
        (void)itemId;
        (void)item;
        (void)position;
        return nullptr;
    }
    virtual void AddSceneObject(CMapSceneObject* object) { (void)object; }
    virtual void RemoveSceneObject(CMapSceneObject* object) { (void)object; }
    virtual void UpdateVisibleSet(const VyLib::IntPos& centre) { (void)centre; }
    // The application's render size; false: the map uses its viewport's size.
    virtual bool GetScreenSize(VyLib::IntPos& size) const
    {
        (void)size;
        return false;
    }
    // The 3-D camera looks at this map pixel; the scene's lights on or off.
    virtual void SetCameraTarget(int32_t x, int32_t y)
    {
        (void)x;
        (void)y;
    }
    virtual void SetLightsVisible(bool visible) { (void)visible; }
    // The loading bar shows the progress (0..1) with a text, at once when redraw.
    virtual void SetLoadingProgress(float progress, const char* text, bool redraw)
    {
        (void)progress;
        (void)text;
        (void)redraw;
    }
    // The map list's row of a map id; false when the list has none.
    virtual bool GetMapListRow(int32_t mapId, MapListRow& row) const
    {
        (void)mapId;
        (void)row;
        return false;
    }
    // The particle option: the map's particles are loaded, run and drawn.
    virtual bool IsParticleEnabled() const { return false; }
    // A new instance of an effect file, not yet playing; null when it cannot be made.
    virtual std::shared_ptr<CMapMarkerEffect> ShowEffect(const std::string& file, bool play, float speed)
    {
        (void)file;
        (void)play;
        (void)speed;
        return nullptr;
    }
};

// The installed host, or a host that answers as described above.
CMapHost& GetMapHost();
// Installs a host (not owned); null restores the default one.
void SetMapHost(CMapHost* host);
