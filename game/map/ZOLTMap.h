// CZOLTMap: one level of the game, the abstract base of the streamed map
// and the whole map. It owns everything on one map besides the roles: the
// view onto the picture, the conversions between map pixels, screen pixels
// and the 3-D world, the view angle that turns picture distances into
// ground distances, the event and save-point regions with their script
// hooks, the items dropped on the ground, the map objects, the connections
// to other maps with their marker effects, the lock that closes all
// connections, and the walk grid.
//
// Map pixels: x to the right, y downward, (0, 0) at the picture's top-left.
// The 3-D world lies over the screen with its origin at the screen centre,
// x to the right (one unit per pixel), y up (two units per pixel), z out of
// the ground.
//
// Regions of kind 0 are event regions (hooks "OnEnterEvent" and
// "OnLeaveEvent" with the region id, in the map's script slot), kind 1
// save-point regions ("OnEnterSavePoint" and "OnLeaveSavePoint" with the
// region's centre, in the global-events slot); other kinds are tracked and
// fire nothing. Regions and connections are tested against the hero once a
// frame in Update; the game around the map is reached through CMapHost.
//
// The walk-grid forwarders need a grid: before one is loaded or attached
// every cell is blocked and cells are 10x10 pixels. Main thread only.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/math/IntGeometry.h"
#include "game/map/WalkGrid.h"
#include "gui/EventHandler.h"

class CMapMarkerEffect;
class CMapSceneObject;

class CZOLTMap {
public:
    struct EventRegion {
        VyLib::IntRect rect;
        int32_t kind = 0;
    };
    enum RegionKind : int32_t { kEventRegion = 0, kSavePointRegion = 1 };
    // An item lying on the ground and the scene object that shows it (none
    // when the host made none).
    struct DropItem {
        VyLib::IntPos position;
        std::unique_ptr<CMapSceneObject> object;
    };
    // A tile of the picture in view, and where it is drawn.
    struct TileSlot {
        int32_t tileX = 0;
        int32_t tileY = 0;
        int32_t offsetX = 0;   // from the viewport's top-left corner
        int32_t offsetY = 0;
    };
    // The image set that holds the tile pictures.
    static constexpr const char* kImageSet = "mapImageSet";

    CZOLTMap();
    virtual ~CZOLTMap();
    CZOLTMap(const CZOLTMap&) = delete;
    CZOLTMap& operator=(const CZOLTMap&) = delete;

    // 0 here; the streamed map answers 1, the whole map 3.
    virtual int GetKind() const { return 0; }
    virtual VyLib::IntPos MapToScreen(int32_t x, int32_t y) const;
    virtual VyLib::IntPos ScreenToMap(int32_t x, int32_t y) const;
    // Truncating toward zero; the screen is the application's render size
    // as the host reports it (the viewport's size when it reports none).
    virtual VyLib::IntPos WorldToScreen(float x, float y, float z) const;
    virtual void ScreenToWorld(int32_t x, int32_t y, float& wx, float& wy, float& wz) const;
    virtual void LoadMapData(const std::string& name);
    virtual void RebuildVisibleTiles(int32_t centreX, int32_t centreY);
    // Draws the tiles of the draw list in layer 0 at their places in the view.
    virtual void DrawTiles();
    virtual void UpdateStreaming();
    // The image name of a tile picture in kImageSet (none on a map without tiles).
    virtual std::string TileImageName(int32_t x, int32_t y) const;
    const std::vector<TileSlot>& GetDrawList() const { return m_drawList; }

    // Reads the picture (LoadMapData), then with withWalkGrid the walk grid
    // name + ".wgm" for a picture of the size LoadMapData found.
    void Open(const std::string& name, bool withWalkGrid);
    bool IsOpened() const { return m_opened; }
    // Once a frame: region hooks and connections (unless halted or without a
    // hero), then the streaming of the picture.
    void Update();
    // The tiles, then the connection markers.
    void Render();

    // Replaces the walk grid by one made elsewhere (the tools and the tests).
    void SetWalkGrid(std::unique_ptr<CWalkGrid> grid);
    const CWalkGrid* GetWalkGrid() const { return m_walkGrid.get(); }

    int GetId() const { return m_id; }
    void SetId(int id) { m_id = id; }

    // View and coordinates.
    void SetViewRect(const VyLib::IntRect& viewport) { m_viewport = viewport; }
    const VyLib::IntRect& GetViewRect() const { return m_viewport; }
    const VyLib::IntRect& GetVisibleRect() const { return m_visible; }
    // With clamp the view stays inside the picture (a picture narrower or
    // lower than the viewport is centred); then the tiles to draw are chosen.
    void SetViewCentre(int32_t x, int32_t y, bool clamp);
    VyLib::IntPos GetMapPoint() const { return m_viewCentre; }
    void SetPictureSize(int32_t pixelWidth, int32_t pixelHeight);
    int32_t GetPixelWidth() const { return m_pixelWidth; }
    int32_t GetPixelHeight() const { return m_pixelHeight; }
    int32_t MapXToScreenX(int32_t x) const { return x + m_viewport.left - m_visible.left; }
    int32_t MapYToScreenY(int32_t y) const { return y + m_viewport.top - m_visible.top; }
    int32_t ScreenXToMapX(int32_t x) const { return x + m_visible.left - m_viewport.left; }
    int32_t ScreenYToMapY(int32_t y) const { return y + m_visible.top - m_viewport.top; }
    VyLib::IntRect MapRectToScreen(const VyLib::IntRect& r) const;
    VyLib::IntRect ScreenRectToMap(const VyLib::IntRect& r) const;

    // View angle in degrees (90 looks straight down). An angle whose sine is
    // not clearly positive (0, 180, not a number) would stretch every
    // vertical ground distance past any measure: it is refused, the map
    // takes 90 and the answer is false.
    bool SetViewAngle(float degrees);
    static bool IsUsableViewAngle(float degrees);
    // The smallest sine a usable view angle has (about 5.7 degrees from flat).
    static constexpr float kMinViewSine = 0.1f;
    // sin of the view angle: vertical picture distances are ground distances times this.
    float GetScaleValue() const { return m_sinAngle; }
    // Squared ground distance; the vertical term is truncated toward zero.
    // In 64 bits, saturating at the largest value for points absurdly far apart.
    int64_t DistanceSquared(const VyLib::IntPos& a, const VyLib::IntPos& b) const;
    // Ground direction of the vector from b to a, radians counter-clockwise
    // from +x with y up.
    float DirectionAngle(const VyLib::IntPos& a, const VyLib::IntPos& b) const;
    float ScreenToGroundAngle(int direction) const;
    float GroundToScreenAngle(float angle) const;

    // Regions. An existing id is replaced. Scripts give a map at most
    // kMostEventRegions regions in all.
    static constexpr size_t kMostEventRegions = 4096;
    void AddEventRegion(const VyLib::IntRect& rect, int32_t id, int32_t kind);
    bool RemoveEventRegion(int32_t id);
    // -1 removes every region.
    void RemoveEventRegionsOfKind(int32_t kind);
    // The smallest region id minus 1 when region -2 exists, else -2.
    int32_t NewAutoRegionId() const;
    int32_t GetRegionKind(int32_t id) const;
    // The first region in ascending id order containing the point (left and
    // top edges included, right and bottom excluded); -1.
    int32_t FindRegionAt(int32_t x, int32_t y) const;
    void UpdateRegionUnderRole();
    int32_t GetRegionUnderHero() const { return m_regionUnderHero; }
    const std::map<int32_t, EventRegion>& GetRegions() const { return m_regions; }
    // Leaving or re-entering the save point the hero stands in fires its hook.
    void SetSavePointsDisabled(bool disabled);
    bool AreSavePointsDisabled() const { return m_savePointsDisabled; }

    // Map objects and dropped items. AddMapObject answers the id (-1
    // automatic) or -1 when the code has no object data or the host can make
    // no object for it (then nothing is added); an object whose
    // data asks for it gets a save-point region of the data's size around it.
    // Scripts add no object to a map that holds kMostMapObjects.
    static constexpr size_t kMostMapObjects = 2048;
    int32_t AddMapObject(int32_t code, const VyLib::IntPos& position, int32_t id);
    void RemoveMapObject(int32_t id);
    // Every map object leaves the map and the scene (loading a saved game).
    void ClearMapObjects();
    CMapSceneObject* GetMapObject(int32_t id) const;
    // Locking turns state 1 into 4, unlocking 4 back into 1; other states stay.
    void SetMapObjectLocked(int32_t id, bool locked);
    void SetLockOfObjectsWithData(int32_t code, bool locked);
    const std::map<int32_t, std::pair<int32_t, std::unique_ptr<CMapSceneObject>>>& GetMapObjects() const
    {
        return m_mapObjects;
    }
    // A new item instance of the code on the ground; its id, or -1 when the
    // code names no item or kMostDropItems lie on the map already.
    static constexpr size_t kMostDropItems = 1024;
    int32_t AddDropItem(int32_t code, const VyLib::IntPos& position);
    // Shows an existing item instance on the ground (nothing for an unknown id).
    void AddSceneItem(int32_t itemId, const VyLib::IntPos& position);
    void RemoveSceneItem(int32_t itemId);
    // Every item leaves the ground and the scene; their ids, ascending. The
    // item instances stay: the caller frees those nobody holds.
    std::vector<int32_t> TakeDropItems();
    bool HasDropItem(int32_t itemId) const { return m_dropItems.count(itemId) != 0; }
    // By item id, ascending.
    const std::map<int32_t, DropItem>& GetDropItems() const { return m_dropItems; }
    // Where the item lies; false when it does not lie on this map.
    bool GetDropItemPosition(int32_t itemId, VyLib::IntPos& position) const
    {
        const auto found = m_dropItems.find(itemId);
        if (found == m_dropItems.end()) return false;
        position = found->second.position;
        return true;
    }

    // Connections and the lock.
    // Keeps the marker effect shown over usable connections (hidden, stopped).
    void SetConnectionEffect(const std::shared_ptr<CMapMarkerEffect>& effect);
    void AddConnection(int32_t id);
    void ClearConnections();
    const std::set<int32_t>& GetConnections() const { return m_connections; }
    int32_t FindConnectionAt(int32_t x, int32_t y) const;
    int32_t FindConnectionUnderRole() const;
    int32_t UpdateConnectionUnderRole();
    int32_t GetConnectionUnderHero() const { return m_connectionUnderHero; }
    // Locking hides every marker; unlocked markers show again at the next Render.
    void SetLocked(bool locked);
    bool IsLocked() const { return m_locked; }
    void UpdateConnectionEffects();
    const std::map<int32_t, std::shared_ptr<CMapMarkerEffect>>& GetConnectionEffects() const
    {
        return m_connectionEffects;
    }
    // Fired when the hero steps onto a connection that cannot be used: the
    // argument's param2 holds the connection, param3 the destination drawn.
    EventHandlerList<VyEventArg>& BlockedConnectionEvent() { return m_blockedConnectionEvent; }

    // Walk grid.
    bool IsWalkablePixel(int32_t x, int32_t y) const { return IsWalkableCell(PixelXToCell(x), PixelYToCell(y)); }
    bool IsWalkableCell(int32_t cx, int32_t cy) const { return m_walkGrid->IsWalkable(cx, cy); }
    int32_t PixelXToCell(int32_t x) const { return m_walkGrid->PixelXToCell(x); }
    int32_t PixelYToCell(int32_t y) const { return m_walkGrid->PixelYToCell(y); }
    int32_t GetGridWidth() const { return m_walkGrid->GetWidth(); }
    int32_t GetGridHeight() const { return m_walkGrid->GetHeight(); }
    VyLib::IntPos GetWalkCellSize() const { return m_walkGrid->GetCellSize(); }
    VyLib::IntRect GetCellRect(int32_t cx, int32_t cy) const { return m_walkGrid->CellRect(cx, cy); }

protected:
    VyLib::IntPos ScreenSize() const;

    // The tiles that cover the view centred on (cx, cy): columns tx0..tx1
    // and rows ty0..ty1, both ends included, divisions truncating toward
    // zero; left and top are the view's top-left map pixel.
    struct TileRange {
        int32_t left, top, tx0, tx1, ty0, ty1;
    };
    TileRange VisibleTileRange(int32_t cx, int32_t cy, int32_t tileWidth, int32_t tileHeight) const;
    // The most tiles VisibleTileRange gives for this view: a view of w
    // pixels covers at most ceil(w / tile) + 1 columns, one more than it
    // fills when it does not start on a tile border (likewise rows); 0 for
    // a tile without size.
    int64_t MostVisibleTiles(int32_t tileWidth, int32_t tileHeight) const;
    // Room in the draw list for the tiles of one view.
    void ReserveDrawList(int32_t tileWidth, int32_t tileHeight);

    // The tiles in view, rebuilt by RebuildVisibleTiles.
    std::vector<TileSlot> m_drawList;

private:
    void FireRegionHook(int32_t id, bool entering) const;

    EventHandlerList<VyEventArg> m_blockedConnectionEvent;
    int m_id = -1;
    VyLib::IntRect m_viewport;
    VyLib::IntRect m_visible;
    int32_t m_pixelWidth = 0;
    int32_t m_pixelHeight = 0;
    VyLib::IntPos m_viewCentre;
    std::map<int32_t, EventRegion> m_regions;
    std::map<int32_t, DropItem> m_dropItems;
    // id -> (object-data code, object)
    std::map<int32_t, std::pair<int32_t, std::unique_ptr<CMapSceneObject>>> m_mapObjects;
    int32_t m_nextObjectId = 0;
    std::set<int32_t> m_connections;
    int32_t m_connectionUnderHero = -1;
    int32_t m_regionUnderHero = -1;
    // Never null: an empty grid until one is loaded or attached, so the
    // forwarders need no test.
    std::unique_ptr<CWalkGrid> m_walkGrid;
    bool m_locked = false;
    bool m_savePointsDisabled = false;
    bool m_opened = false;
    float m_sinAngle = 1.0f;
    float m_invSinAngle = 1.0f;
    float m_invSinAngleSquared = 1.0f;
    std::shared_ptr<CMapMarkerEffect> m_connectionEffectTemplate;
    std::map<int32_t, std::shared_ptr<CMapMarkerEffect>> m_connectionEffects;
};
