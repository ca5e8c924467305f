/*
 * Runs one map level: it keeps the view onto the picture, tests the hero against regions and
 * connections, and owns the objects and items shown in the scene. The picture hooks do nothing
 * here and are left to derived classes, while the view, region and distance logic is shared.
 * SetViewCentre works from the viewport and picture size, so both must be set before it; it fixes
 * the visible rectangle that the map-to-screen conversions subtract. Update then compares the
 * region and connection under the hero with those remembered from the last frame and acts only on
 * a change. The scene is handed raw pointers to objects owned here, so each one is taken out of
 * the scene before it is destroyed.
 */
#include "game/map/ZOLTMap.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/graphics/GraphicsManager.h"
#include "game/data/GameDataManager.h"

#include "game/map/MapHost.h"
#include "game/map/MapManager.h"
#include "script/LuaScriptManager.h"
#include "script/ScriptSlot.h"

CZOLTMap::CZOLTMap() : m_walkGrid(std::make_unique<CWalkGrid>(0, 0, 0, 0)) {}

CZOLTMap::~CZOLTMap()
{
    // The scene was given raw pointers, so the objects leave it here, before the maps' destructors
    // free them.
    CMapHost& host = GetMapHost();
    for (auto& item : m_dropItems)
        if (item.second.object) host.RemoveSceneObject(item.second.object.get());
    for (auto& object : m_mapObjects)
        if (object.second.second) host.RemoveSceneObject(object.second.second.get());
}

VyLib::IntPos CZOLTMap::MapToScreen(int32_t x, int32_t y) const
{
    // A shift by the distance between viewport and visible rectangle: with viewport.left 0 and
    // visible.left 500, map x 620 lands on screen x 120.
    return VyLib::IntPos(MapXToScreenX(x), MapYToScreenY(y));
}

VyLib::IntPos CZOLTMap::ScreenToMap(int32_t x, int32_t y) const
{
    return VyLib::IntPos(ScreenXToMapX(x), ScreenYToMapY(y));
}

// Empty in the base: Open then builds the walk grid for whatever size SetPictureSize stored
// before.
void CZOLTMap::LoadMapData(const std::string&) {}

void CZOLTMap::RebuildVisibleTiles(int32_t, int32_t) {}

void CZOLTMap::DrawTiles()
{
    CGraphicsManager* graphics = GetGraphicsManager();
    if (!graphics || m_drawList.empty()) return;
    graphics->SetDrawLayer(0);
    const VyLib::IntRect& view = GetViewRect();
    for (const TileSlot& slot : m_drawList)
        graphics->DrawImageByName(TileImageName(slot.tileX, slot.tileY), view.left + slot.offsetX,
                                  view.top + slot.offsetY, 0xFFFFFFFF, kImageSet);
}

// For an 800 pixel wide viewport, cx 1000 and 256 pixel tiles, left is 600 and the columns run
// from 600 / 256 = 2 to 1400 / 256 = 5. A left of -100 still gives column 0, because the division
// truncates. Tile sizes must not be zero.
CZOLTMap::TileRange CZOLTMap::VisibleTileRange(int32_t cx, int32_t cy, int32_t tileWidth, int32_t tileHeight) const
{
    const int32_t halfW = m_viewport.Width() / 2;
    const int32_t halfH = m_viewport.Height() / 2;
    TileRange r;
    r.left = cx - halfW;
    r.top = cy - halfH;
    r.tx0 = r.left / tileWidth;
    r.tx1 = (cx + halfW) / tileWidth;
    r.ty0 = r.top / tileHeight;
    r.ty1 = (cy + halfH) / tileHeight;
    return r;
}

int64_t CZOLTMap::MostVisibleTiles(int32_t tileWidth, int32_t tileHeight) const
{
    if (tileWidth <= 0 || tileHeight <= 0) return 0;
    // Rounds up, then adds one: 800 pixels over 256 pixel tiles give 1055 / 256 + 1 = 5 columns.
    // The sum is done in 64 bits so that a huge viewport cannot overflow it.
    const int64_t across = (int64_t{std::max(m_viewport.Width(), 0)} + tileWidth - 1) / tileWidth + 1;
    const int64_t down = (int64_t{std::max(m_viewport.Height(), 0)} + tileHeight - 1) / tileHeight + 1;
    return across * down;
}

void CZOLTMap::ReserveDrawList(int32_t tileWidth, int32_t tileHeight)
{
    m_drawList.reserve(static_cast<size_t>(MostVisibleTiles(tileWidth, tileHeight)));
}

std::string CZOLTMap::TileImageName(int32_t, int32_t) const
{
    return std::string();
}

void CZOLTMap::UpdateStreaming() {}

VyLib::IntPos CZOLTMap::ScreenSize() const
{
    VyLib::IntPos size;
    if (GetMapHost().GetScreenSize(size)) return size;
    return VyLib::IntPos(m_viewport.Width(), m_viewport.Height());
}

// World y counts half a pixel and z about 0.87 pixel, both upward, so they are subtracted from a
// screen y that grows downward. On an 800x600 screen (100, 40, 0) gives (500, 280).
VyLib::IntPos CZOLTMap::WorldToScreen(float x, float y, float z) const
{
    const VyLib::IntPos screen = ScreenSize();
    const float sx = static_cast<float>(screen.x / 2) + x;
    const float sy = static_cast<float>(screen.y / 2) - 0.5f * y - 0.866025f * z;
    return VyLib::IntPos(static_cast<int32_t>(sx), static_cast<int32_t>(sy));
}

// Many world points share one screen pixel; this picks the one on the ground, z = 0. On an 800x600
// screen (500, 280) gives back (100, 40, 0).
void CZOLTMap::ScreenToWorld(int32_t x, int32_t y, float& wx, float& wy, float& wz) const
{
    const VyLib::IntPos screen = ScreenSize();
    wx = static_cast<float>(x - screen.x / 2);
    wy = static_cast<float>(screen.y / 2 - y) * 2.0f;
    wz = 0.0f;
}

void CZOLTMap::Open(const std::string& name, bool withWalkGrid)
{
    GetMapHost().ResetHeroView();
    // Must come before the walk grid is made, since loading may set the pixel size the grid is
    // built with.
    LoadMapData(name);
    if (withWalkGrid)
        m_walkGrid = std::make_unique<CWalkGrid>(name + ".wgm", m_pixelWidth, m_pixelHeight);
    m_opened = true;
}

void CZOLTMap::SetWalkGrid(std::unique_ptr<CWalkGrid> grid)
{
    // A null grid is swapped for an empty one, because the forwarders dereference m_walkGrid
    // without a test.
    m_walkGrid = grid ? std::move(grid) : std::make_unique<CWalkGrid>(0, 0, 0, 0);
}

void CZOLTMap::SetPictureSize(int32_t pixelWidth, int32_t pixelHeight)
{
    m_pixelWidth = pixelWidth;
    m_pixelHeight = pixelHeight;
}

VyLib::IntRect CZOLTMap::MapRectToScreen(const VyLib::IntRect& r) const
{
    const VyLib::IntPos a = MapToScreen(r.left, r.top);
    const VyLib::IntPos b = MapToScreen(r.right, r.bottom);
    return VyLib::IntRect(a.x, a.y, b.x, b.y);
}

VyLib::IntRect CZOLTMap::ScreenRectToMap(const VyLib::IntRect& r) const
{
    const VyLib::IntPos a = ScreenToMap(r.left, r.top);
    const VyLib::IntPos b = ScreenToMap(r.right, r.bottom);
    return VyLib::IntRect(a.x, a.y, b.x, b.y);
}

void CZOLTMap::SetViewCentre(int32_t x, int32_t y, bool clamp)
{
    const int32_t viewWidth = m_viewport.right - m_viewport.left;
    const int32_t viewHeight = m_viewport.bottom - m_viewport.top;
    const int32_t halfW = viewWidth / 2;
    const int32_t halfH = viewHeight / 2;
    // With an 800 pixel viewport on a 2000 pixel picture, x is held between 400 and 1600. On a 600
    // pixel picture x becomes 300 whatever was asked, and the visible rectangle starts at -100.
    // The two axes are handled apart, so one can be centred while the other scrolls.
    if (clamp) {
        if (viewWidth > m_pixelWidth)
            x = m_pixelWidth / 2;
        else if (x - halfW < 0)
            x = halfW;
        else if (x + halfW > m_pixelWidth)
            x = m_pixelWidth - halfW;
        if (viewHeight > m_pixelHeight)
            y = m_pixelHeight / 2;
        else if (y - halfH < 0)
            y = halfH;
        else if (y + halfH > m_pixelHeight)
            y = m_pixelHeight - halfH;
    }
    m_viewCentre = VyLib::IntPos(x, y);
    // Built from the halved sizes, so for an odd viewport width the rectangle is one pixel
    // narrower: 801 gives 800.
    m_visible = VyLib::IntRect(x - halfW, y - halfH, x + halfW, y + halfH);
    // Runs after m_visible and m_viewCentre are stored, and gets the clamped centre rather than
    // the requested one.
    RebuildVisibleTiles(x, y);
    GetMapHost().UpdateVisibleSet(m_viewCentre);
}

// ---- life -------------------------------------------------------------------

void CZOLTMap::Update()
{
    CMapHost& host = GetMapHost();
    VyLib::IntPos hero;
    if (!host.IsHalted() && host.GetHeroPosition(hero)) {
        // The old id is kept because UpdateRegionUnderRole overwrites it; the leave hook then
        // fires before the enter hook. Going straight from region 4 to region 7 gives leave 4,
        // enter 7.
        const int32_t oldRegion = m_regionUnderHero;
        UpdateRegionUnderRole();
        if (m_regionUnderHero != oldRegion) {
            FireRegionHook(oldRegion, false);
            FireRegionHook(m_regionUnderHero, true);
        }

        const int32_t connection = FindConnectionUnderRole();
        // Acts only on stepping onto a connection. A hero who stays on a blocked one raises the
        // event once, and must step off, which stores -1 below, before the same connection acts
        // again.
        if (connection != -1 && connection != m_connectionUnderHero) {
            int32_t destination = -1;
            if (CMapManager* manager = GetMapManager())
                if (const MapConnection* record = manager->GetConnection(connection))
                    destination = manager->PickDestination(*record);
            // The destination is still -1 when there is no manager or no record for the
            // connection; that ends in the blocked event, as the lock does.
            if (destination > -1 && !m_locked) {
                // Members of this map are used after the call returns, so the host must not
                // destroy the map inside it.
                host.GoToMapConnect(destination, connection);
            } else {
                VyEventArg arg;
                arg.param2 = connection;
                arg.param3 = destination;
                m_blockedConnectionEvent.Fire(&arg);
            }
        }
        m_connectionUnderHero = connection;
    }
    // Finished map objects go even while halted.
    for (auto it = m_mapObjects.begin(); it != m_mapObjects.end();) {
        // State 3 marks an object as finished. It is hidden and taken out of the scene first, as
        // the erase below frees it.
        CMapSceneObject* object = it->second.second.get();
        if (object && object->GetState() != 3) {
            ++it;
            continue;
        }
        if (object) {
            object->SetVisible(false);
            host.RemoveSceneObject(object);
        }
        it = m_mapObjects.erase(it);
    }
    UpdateStreaming();
}

void CZOLTMap::Render()
{
    DrawTiles();
    UpdateConnectionEffects();
}

// ---- regions ----------------------------------------------------------------

void CZOLTMap::AddEventRegion(const VyLib::IntRect& rect, int32_t id, int32_t kind)
{
    // Update compares ids only, so replacing the region the hero stands in fires no hook as long
    // as the same id is still found under him.
    m_regions[id] = EventRegion{rect, kind};
}

// If the hero stands in the removed region, no leave hook follows: the next Update sees the
// change, but FireRegionHook no longer finds the id.
bool CZOLTMap::RemoveEventRegion(int32_t id) { return m_regions.erase(id) > 0; }

void CZOLTMap::RemoveEventRegionsOfKind(int32_t kind)
{
    for (auto it = m_regions.begin(); it != m_regions.end();)
        it = kind == -1 || it->second.kind == kind ? m_regions.erase(it) : std::next(it);
}

int32_t CZOLTMap::NewAutoRegionId() const
{
    // Once -2 exists the smallest id is -2 or lower, so the result is at most -3 and never
    // collides with the -1 that means no region. Ids -3, -2 and 5 give -4; if -2 has been removed
    // it is handed out again.
    if (m_regions.count(-2) == 0) return -2;
    return m_regions.begin()->first - 1;
}

int32_t CZOLTMap::GetRegionKind(int32_t id) const
{
    const auto found = m_regions.find(id);
    return found == m_regions.end() ? -1 : found->second.kind;
}

namespace {

bool InHalfOpenRect(const VyLib::IntRect& r, int32_t x, int32_t y)
{
    // Leaving out the right and bottom edges lets neighbouring rectangles share a border without
    // both holding the same point; a rectangle of zero width or height holds none.
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

VyLib::IntPos CentreOf(const VyLib::IntRect& r)
{
    return VyLib::IntPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

} // namespace

int32_t CZOLTMap::FindRegionAt(int32_t x, int32_t y) const
{
    // Where regions overlap the lowest id wins, so a region with an automatic, negative id hides
    // one with a positive id.
    for (const auto& region : m_regions)
        if (InHalfOpenRect(region.second.rect, x, y)) return region.first;
    return -1;
}

void CZOLTMap::UpdateRegionUnderRole()
{
    VyLib::IntPos hero;
    m_regionUnderHero = GetMapHost().GetHeroPosition(hero) ? FindRegionAt(hero.x, hero.y) : -1;
}

void CZOLTMap::FireRegionHook(int32_t id, bool entering) const
{
    const auto found = m_regions.find(id);
    CLuaScriptManager* scripts = GetLuaScriptManager();
    // Also covers the -1 passed when the hero was or is in no region: an id without an entry fires
    // nothing.
    if (found == m_regions.end() || !scripts) return;
    const EventRegion& region = found->second;
    if (region.kind == kSavePointRegion && !m_savePointsDisabled) {
        const VyLib::IntPos centre = CentreOf(region.rect);
        scripts->CallVoid2A(ScriptSlot::kGlobalEvents, entering ? "OnEnterSavePoint" : "OnLeaveSavePoint", centre.x,
                            centre.y);
    } else if (region.kind == kEventRegion) {
        scripts->CallVoid1A(ScriptSlot::kMap, entering ? "OnEnterEvent" : "OnLeaveEvent", id);
    }
}

void CZOLTMap::SetSavePointsDisabled(bool disabled)
{
    if (disabled == m_savePointsDisabled) return;
    const auto found = m_regions.find(m_regionUnderHero);
    const bool inSavePoint = found != m_regions.end() && found->second.kind == kSavePointRegion;
    // FireRegionHook is silent for save points while the flag is set, so the leave hook has to
    // fire before the flag goes up, and the enter hook below only after it has come down.
    if (inSavePoint && disabled) FireRegionHook(m_regionUnderHero, false);
    m_savePointsDisabled = disabled;
    if (inSavePoint && !disabled) FireRegionHook(m_regionUnderHero, true);
}

// ---- map objects and dropped items ----------------------------------------

int32_t CZOLTMap::AddMapObject(int32_t code, const VyLib::IntPos& position, int32_t id)
{
    const CGameDataManager* data = CGameDataManager::GetSingletonPtr();
    const MapObjectData* record = data ? data->FindMapObjectData(code) : nullptr;
    if (!record) return -1;
    std::unique_ptr<CMapSceneObject> object = GetMapHost().CreateMapObject(code, *record, position);
    // An object the scene cannot show would be dropped at the next update:
    // it takes no id and leaves no save point behind.
    if (!object) return -1;
    // A caller's own id pushes the counter past it: with the counter at 5, id 9 moves it to 10 and
    // the next automatic object gets 10. An object already under that id leaves the scene first,
    // since the assignment below would free it.
    if (id == -1) {
        id = m_nextObjectId++;
    } else {
        RemoveMapObject(id);
        m_nextObjectId = std::max(m_nextObjectId, id + 1);
    }
    // Taken before the move, which leaves the local pointer empty.
    CMapSceneObject* added = object.get();
    m_mapObjects[id] = std::make_pair(code, std::move(object));
    GetMapHost().AddSceneObject(added);
    if (record->objCol6 == 0) {
        // The object's save point: the first two values of its list give its size.
        const int32_t w = record->objCol7[0], h = record->objCol7[1];
        // The region is centred on the object: a 40x30 size at (100, 100) covers x 80 to 120 and y
        // 85 to 115. Halves truncate, so an odd size loses one pixel.
        AddEventRegion(VyLib::IntRect(position.x - w / 2, position.y - h / 2, position.x + w / 2, position.y + h / 2),
                       NewAutoRegionId(), kSavePointRegion);
    }
    return id;
}

void CZOLTMap::RemoveMapObject(int32_t id)
{
    const auto found = m_mapObjects.find(id);
    if (found == m_mapObjects.end()) return;
    if (found->second.second) GetMapHost().RemoveSceneObject(found->second.second.get());
    m_mapObjects.erase(found);
}

void CZOLTMap::ClearMapObjects()
{
    while (!m_mapObjects.empty()) RemoveMapObject(m_mapObjects.begin()->first);
}

CMapSceneObject* CZOLTMap::GetMapObject(int32_t id) const
{
    const auto found = m_mapObjects.find(id);
    return found == m_mapObjects.end() ? nullptr : found->second.second.get();
}

void CZOLTMap::SetMapObjectLocked(int32_t id, bool locked)
{
    if (CMapSceneObject* object = GetMapObject(id)) object->SetLocked(locked);
}

void CZOLTMap::SetLockOfObjectsWithData(int32_t code, bool locked)
{
    for (auto& object : m_mapObjects)
        if (object.second.first == code && object.second.second) object.second.second->SetLocked(locked);
}

int32_t CZOLTMap::AddDropItem(int32_t code, const VyLib::IntPos& position)
{
    CGameDataManager* data = CGameDataManager::GetSingletonPtr();
    // The limit is tested before CreateItem, so a full map leaves no new item instance behind.
    if (!data || m_dropItems.size() >= kMostDropItems) return -1;
    const int32_t id = data->CreateItem(code, UniformRoll(), UniformRoll());
    if (id < 0) return -1;
    AddSceneItem(id, position);
    return id;
}

void CZOLTMap::AddSceneItem(int32_t itemId, const VyLib::IntPos& position)
{
    const CGameDataManager* data = CGameDataManager::GetSingletonPtr();
    const ItemData* item = data ? data->FindItem(itemId) : nullptr;
    if (!item) return;
    // An item already lying here is removed first, so its old scene object is out of the scene
    // before being replaced. The new entry stays even if the host makes no object, so the item
    // still has a position and counts toward the limit.
    RemoveSceneItem(itemId);
    DropItem& drop = m_dropItems[itemId];
    drop.position = position;
    drop.object = GetMapHost().CreateSceneItem(itemId, *item, position);
    if (drop.object) GetMapHost().AddSceneObject(drop.object.get());
}

void CZOLTMap::RemoveSceneItem(int32_t itemId)
{
    const auto found = m_dropItems.find(itemId);
    if (found == m_dropItems.end()) return;
    if (found->second.object) GetMapHost().RemoveSceneObject(found->second.object.get());
    m_dropItems.erase(found);
}

std::vector<int32_t> CZOLTMap::TakeDropItems()
{
    std::vector<int32_t> ids;
    ids.reserve(m_dropItems.size());
    // The ids are copied first because RemoveSceneItem erases from m_dropItems, which would
    // invalidate the iterator of a loop over it.
    for (const auto& item : m_dropItems) ids.push_back(item.first);
    for (const int32_t id : ids) RemoveSceneItem(id);
    return ids;
}

// ---- connections ------------------------------------------------------------

void CZOLTMap::SetConnectionEffect(const std::shared_ptr<CMapMarkerEffect>& effect)
{
    // The template itself is not placed over a connection: AddConnection uses its file name to
    // make a separate marker for each one. It therefore has to be set before the connections are
    // added; a null template means no markers.
    m_connectionEffectTemplate = effect;
    if (!effect) return;
    effect->Init(false);
    effect->Stop(0);
}

void CZOLTMap::AddConnection(int32_t id)
{
    m_connections.insert(id);
    // The connection is already registered at this point, so it works even when no marker can be
    // made.
    if (!m_connectionEffectTemplate) return;
    std::shared_ptr<CMapMarkerEffect> marker =
        GetMapHost().ShowEffect(m_connectionEffectTemplate->GetFile(), false, 1.0f);
    if (!marker) return;
    marker->Init(true);
    marker->Play(true, 1.0f, true);
    m_connectionEffects[id] = marker;
}

void CZOLTMap::ClearConnections()
{
    m_connectionUnderHero = -1;
    m_connections.clear();
    m_connectionEffects.clear();
}

int32_t CZOLTMap::FindConnectionAt(int32_t x, int32_t y) const
{
    CMapManager* manager = GetMapManager();
    if (!manager) return -1;
    // Ids are tried in ascending order, so the lowest wins where triggers overlap; ids without a
    // record are passed over.
    for (int32_t id : m_connections) {
        const MapConnection* record = manager->GetConnection(id);
        if (record && InHalfOpenRect(record->trigger, x, y)) return id;
    }
    return -1;
}

int32_t CZOLTMap::FindConnectionUnderRole() const
{
    VyLib::IntPos hero;
    return GetMapHost().GetHeroPosition(hero) ? FindConnectionAt(hero.x, hero.y) : -1;
}

int32_t CZOLTMap::UpdateConnectionUnderRole()
{
    // Records the connection without travelling or raising the event, so the next Update does not
    // take a hero already standing on it for one who has just stepped onto it.
    m_connectionUnderHero = FindConnectionUnderRole();
    return m_connectionUnderHero;
}

void CZOLTMap::SetLocked(bool locked)
{
    m_locked = locked;
    // Only hiding is done here. UpdateConnectionEffects returns early while locked, so the markers
    // stay hidden until the lock is lifted.
    if (locked)
        for (auto& marker : m_connectionEffects) marker.second->Init(false);
}

void CZOLTMap::UpdateConnectionEffects()
{
    if (m_locked || !m_connectionEffectTemplate) return;
    CMapManager* manager = GetMapManager();
    for (auto it = m_connectionEffects.begin(); it != m_connectionEffects.end();) {
        CMapMarkerEffect& marker = *it->second;
        if (m_connections.count(it->first) == 0) {
            marker.Init(false);
            marker.Stop(0);
            it = m_connectionEffects.erase(it);
            continue;
        }
        const MapConnection* record = manager ? manager->GetConnection(it->first) : nullptr;
        // A usable connection implies a non-null record, and a record implies a manager, which is
        // why the later code uses them without testing again.
        const bool usable = record && record->HasTrigger() && manager->PickDestination(*record) != -1;
        // Touches the marker only when its state changes; otherwise the effect would be started
        // anew every frame.
        if (marker.IsVisible() != usable) {
            marker.Init(usable);
            if (usable) marker.Play(true, 1.0f, true);
        }
        if (usable) {
            const VyLib::IntPos centre = CentreOf(record->trigger);
            float x = 0, y = 0, z = 0;
            ScreenToWorld(centre.x, centre.y, x, y, z);
            marker.SetPosition(std::trunc(x), std::trunc(y), z);
        }
        ++it;
    }
}

bool CZOLTMap::IsUsableViewAngle(float degrees)
{
    const float sine = std::sin(degrees * 3.1415926536f / 180.0f);
    // 5 degrees has a sine of about 0.087 and is refused, 6 degrees about 0.105 and passes. The
    // finite test turns away angles that are infinite or not a number.
    return std::isfinite(sine) && sine >= kMinViewSine;
}

bool CZOLTMap::SetViewAngle(float degrees)
{
    const bool usable = IsUsableViewAngle(degrees);
    // The literal below (not a full-precision pi) is what the maps' angles were tuned with.
    m_sinAngle = usable ? std::sin(degrees * 3.1415926536f / 180.0f) : 1.0f;
    // The three factors must change together, as the distance and angle methods each use a
    // different one. At 30 degrees they are 0.5, 2 and 4.
    m_invSinAngle = 1.0f / m_sinAngle;
    m_invSinAngleSquared = m_invSinAngle * m_invSinAngle;
    return usable;
}

// Picture height is stretched to ground depth by the squared inverse sine. At 30 degrees a
// difference of (3, 4) gives 9 + 4 * 4 * 4 = 73, where straight down it would be 25.
int64_t CZOLTMap::DistanceSquared(const VyLib::IntPos& a, const VyLib::IntPos& b) const
{
    constexpr uint64_t kLargest = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    // Differences of two ints fit 33 bits, so the square of one fits 64 unsigned bits.
    const int64_t dx = int64_t{a.x} - b.x;
    const int64_t dy = int64_t{a.y} - b.y;
    const uint64_t across = static_cast<uint64_t>(dx < 0 ? -dx : dx);
    const uint64_t horizontal = across * across;
    const float vertical = static_cast<float>(dy) * m_invSinAngleSquared * static_cast<float>(dy);
    // At most 10^2 times a 33-bit square: finite, but possibly past 63 bits.
    const uint64_t upright = vertical >= static_cast<float>(kLargest) ? kLargest : static_cast<uint64_t>(vertical);
    // Testing against kLargest - horizontal avoids an overflowing sum; the first test keeps that
    // subtraction from wrapping.
    if (horizontal > kLargest || upright > kLargest - horizontal) return static_cast<int64_t>(kLargest);
    return static_cast<int64_t>(horizontal + upright);
}

float CZOLTMap::DirectionAngle(const VyLib::IntPos& a, const VyLib::IntPos& b) const
{
    // The y difference is taken the other way round from x because picture y grows downward: a
    // point a straight above b gives +pi/2. Two equal points give 0.
    return std::atan2(static_cast<float>(b.y - a.y) * m_invSinAngle, static_cast<float>(a.x - b.x));
}

float CZOLTMap::ScreenToGroundAngle(int direction) const
{
    // Directions are steps of 45 degrees with 2 along +x. At a 30 degree view direction 3, 45
    // degrees on screen, becomes atan2(2, 1), about 63 degrees on the ground.
    const float t = static_cast<float>(direction - 2) * 0.7853982f;
    return std::atan2(std::sin(t) * m_invSinAngle, std::cos(t));
}

float CZOLTMap::GroundToScreenAngle(float angle) const
{
    // Undoes the stretch of ScreenToGroundAngle: at a 30 degree view, 63.4 degrees on the ground
    // turns back into 45 on screen.
    return std::atan2(std::sin(angle) * m_sinAngle, std::cos(angle));
}
