/*
 * Keeps per-layer lists of the objects to update and draw, filled from two sources: decorations,
 * which the manager builds from placements and templates and deletes itself, and registered
 * objects, which it lists but does not delete. The order for a map is templates, placements,
 * CreateSpriteObject, then UpdateVisibleSet, which puts the decorations in view into the lists.
 * Updates and draws walk those lists between BeginIteration and EndIteration; while a walk runs,
 * removals only blank their entries and a rebuild waits, and the end of the outermost walk carries
 * both out.
 */
#include "game/roles/SceneObjManager.h"

#include <algorithm>
#include <cmath>

#include "engine/files/ConfigFile.h"
#include "engine/files/TextTableReader.h"
#include "engine/graphics/GraphicsManager.h"
#include "game/data/TableRowReader.h"
#include "game/flow/config/GameConfig.h"
#include "game/map/MapManager.h"
#include "game/map/ZOLTMap.h"
#include "game/map/ZOLTWalkHelpMap.h"
#include "game/roles/SceneObj.h"
#include "game/roles/SceneSpriteObj.h"

namespace {

CSceneObjManager* g_sceneObjManager = nullptr;

CZOLTMap* CurrentMap()
{
    CMapManager* maps = GetMapManager();
    return maps ? maps->GetCurrentMap() : nullptr;
}

// Decimal value of the leading digits (and sign); 0 without any.
int32_t LeadingInt(const std::vector<std::string>& columns, size_t index)
{
    bool whole = false;
    return index < columns.size() ? ParseLeadingInt(columns[index], whole) : 0;
}

std::string Column(const std::vector<std::string>& columns, size_t index)
{
    // Rows may be shorter than the columns asked for: a missing one reads as empty text here and
    // as 0 in LeadingInt.
    return index < columns.size() ? columns[index] : std::string();
}

// The sprite name up to ".sprite" (else ".Sprite", else whole) + ".sprite".
std::string DecorationSpritePath(const std::string& spriteName)
{
    size_t end = spriteName.find(".sprite");
    if (end == std::string::npos)
        end = spriteName.find(".Sprite");
    // When neither ending was found, `end` is npos and substr takes the whole name.
    return "../map/SceneObj/" + spriteName.substr(0, end) + ".sprite";
}

} // namespace

CSceneObjManager* GetSceneObjManager() { return g_sceneObjManager; }
CSceneObjManager* GetSceneObjManagerInstance() { return g_sceneObjManager; }

CSceneObjManager::CSceneObjManager() { g_sceneObjManager = this; }

CSceneObjManager::~CSceneObjManager()
{
    // The lists go first because they point at the decorations deleted next. Registered objects
    // are left to their owners.
    m_layers.clear();
    DeleteDecorations();
    if (g_sceneObjManager == this)
        g_sceneObjManager = nullptr;
}

void CSceneObjManager::DeleteDecorations()
{
    for (CSceneObj* decoration : m_decorations)
        delete decoration;
    m_decorations.clear();
}

void CSceneObjManager::Update()
{
    const CGraphicsManager* graphics = GetGraphicsManager();
    const int32_t now = graphics ? graphics->GetGameTime() : 0;
    BeginIteration();
    for (auto& layer : m_layers)
        for (CSceneObj* object : layer.second)
            if (object && object->updatesEnabled) {
                // Names the object whose Update is running, and is null again as soon as that call
                // returns.
                m_updating = object;
                object->Update(now);
                m_updating = nullptr;
            }
    EndIteration();
}

void CSceneObjManager::DrawLayer(int32_t layer)
{
    CZOLTMap* map = CurrentMap();
    // Leaves before BeginIteration, so the walk depth stays balanced.
    if (!map)
        return;
    CGraphicsManager* graphics = GetGraphicsManager();
    BeginIteration();
    const auto found = m_layers.find(layer);
    if (found != m_layers.end() && !found->second.empty()) {
        std::list<CSceneObj*>& list = found->second;
        // Nothing else walks the lists now: blanks can go before the sort.
        if (m_walkDepth == 1)
            list.remove(nullptr);
        // std::list::sort is stable: equal depths keep their list order.
        // Blanks (left by a walk this drawing runs inside) sort first.
        if (layer == 4)
            list.sort([](const CSceneObj* a, const CSceneObj* b) {
                // Depth is y plus the object's offset: y 100 with offset 20 is drawn after y 110
                // with offset 0. Sorting a list relinks its nodes, so the iterator of an outer
                // walk stays valid.
                return b && (!a || a->GetY() + a->GetDepthOffsetY() < b->GetY() + b->GetDepthOffsetY());
            });
        else
            list.sort([](const CSceneObj* a, const CSceneObj* b) { return b && (!a || a->GetY() < b->GetY()); });

        // Layers 2, 3 and 4 use draw modes 1, 3 and 2, all others 0. The mode is set again before
        // each object, so a change made inside one Draw does not reach the next.
        int32_t mode = 0;
        switch (layer) {
        case 2: mode = 1; break;
        case 3: mode = 3; break;
        case 4: mode = 2; break;
        default: mode = 0; break;
        }
        for (CSceneObj* object : list) {
            if (!object)
                continue;
            if (graphics)
                graphics->SetDrawLayer(mode);
            if (layer == 4) {
                const float depth = m_depth ? m_depth(object->GetX() + object->GetDepthOffsetX(),
                                                      object->GetY() + object->GetDepthOffsetY())
                                            : 0.0f;
                if (graphics) {
                    graphics->SetDrawDepth(depth);
                    // Each layer 4 object pushes this alpha, so every way out of the loop body has
                    // to pop it, the early `continue` below included.
                    graphics->PushAlpha(0.8f);
                }
            }
            int32_t r = 255, g = 255, b = 255;
            if (m_colourScale)
                m_colourScale(r, g, b);
            bool second = false;
            if (layer == 4) {
                // Only the red value decides the fade here: below 1 the object is skipped
                // altogether.
                if (r < 1) {
                    if (graphics)
                        graphics->PopAlpha();
                    continue;
                }
                if (r < 254 && graphics) {
                    // Falls twice as fast as the scale itself: r 200 gives 145/255, about 0.57,
                    // and r 127 or less gives 0.
                    graphics->PushAlpha(static_cast<float>(std::max(0, 2 * r - 255)) / 255.0f);
                    second = true;
                }
            }
            const int32_t kind = object->GetKind();
            if (kind == kSceneObjDecoration || kind == kSceneObjSprite)
                object->Draw(map->MapXToScreenX(object->x), map->MapYToScreenY(object->y), 0xffffffffu);
            else
                object->Draw(object->x, object->y, 0xffffffffu);
            if (layer == 4 && graphics) {
                // Pops the second alpha only if it was pushed, then the 0.8 one, to leave the
                // stack as it was found.
                if (second)
                    graphics->PopAlpha();
                graphics->PopAlpha();
            }
        }
    }
    EndIteration();
    if (graphics)
        graphics->SetDrawLayer(0);
}

void CSceneObjManager::SetViewSize(int32_t width, int32_t height, float fovDegrees)
{
    m_viewWidth = width;
    m_viewHeight = height;
    m_fovDegrees = fovDegrees;
}

VyLib::IntRect CSceneObjManager::ViewRectAround(int32_t cx, int32_t cy) const
{
    const float aspect = m_viewHeight != 0 ? static_cast<float>(m_viewWidth) / static_cast<float>(m_viewHeight) : 1.0f;
    // The factor is about pi/360, which turns the full angle in degrees into half of it in
    // radians. For an 800 x 600 view at 45 degrees, h is 248 and w 330, so the rectangle reaches
    // 165 to each side and 124 up and down. A zero height gives an empty rectangle.
    const float t = std::tan(m_fovDegrees * 0.008726f);
    const int32_t h = static_cast<int32_t>(static_cast<float>(m_viewHeight) * t);
    const int32_t w = static_cast<int32_t>(static_cast<float>(h) * aspect);
    const int32_t halfH = h >> 1;
    const int32_t halfW = w >> 1;
    return VyLib::IntRect(cx - halfW, cy - halfH, cx + halfW, cy + halfH);
}

// Rebuilds the layer lists from nothing. The given centre is only remembered; the culling
// rectangle is set around the middle of the map's visible rectangle.
void CSceneObjManager::UpdateVisibleSet(int32_t centreX, int32_t centreY)
{
    CZOLTMap* map = CurrentMap();
    if (!map)
        return;
    // Clearing the lists under a running walk would destroy the nodes it stands on, so the request
    // waits for EndIteration. Of several requests in one walk, the last centre counts.
    if (m_walkDepth > 0) {
        m_pendingCentre = VyLib::IntPos(centreX, centreY);
        m_rebuildPending = true;
        return;
    }
    m_rebuildPending = false;
    m_lastCentre = VyLib::IntPos(centreX, centreY);
    m_layers.clear();
    const VyLib::IntRect& visible = map->GetVisibleRect();
    const VyLib::IntRect view =
        ViewRectAround((visible.left + visible.right) / 2, (visible.top + visible.bottom) / 2);
    VyLib::IntRect overlap;
    for (CSceneObj* decoration : m_decorations)
        if (decoration && IntersectRect(decoration->extent, view, overlap))
            m_layers[decoration->layer].push_back(decoration);
    // Registered objects skip the culling. Each is filed under its layer as it is now, so a
    // changed layer takes effect here.
    for (CSceneObj* object : m_registered)
        m_layers[object->layer].push_back(object);
}

void CSceneObjManager::EndIteration()
{
    if (m_walkDepth > 0)
        --m_walkDepth;
    // An inner walk has ended but an outer one still runs: the blanks and the rebuild are left to
    // it.
    if (m_walkDepth > 0)
        return;
    if (m_blanksPending) {
        for (auto& layer : m_layers)
            layer.second.remove(nullptr);
        m_blanksPending = false;
    }
    if (m_rebuildPending)
        UpdateVisibleSet(m_pendingCentre.x, m_pendingCentre.y);
    // Also drops the request when UpdateVisibleSet returned early because there is no current map.
    m_rebuildPending = false;
}

// Searches every layer and not just the object's own, since its layer may have changed after it
// was filed.
void CSceneObjManager::DropFromLayers(const CSceneObj* object)
{
    for (auto& layer : m_layers) {
        if (m_walkDepth == 0) {
            layer.second.remove(const_cast<CSceneObj*>(object));
            continue;
        }
        // The walk may stand on this very entry: it stays, blank.
        for (CSceneObj*& entry : layer.second)
            if (entry == object) {
                entry = nullptr;
                m_blanksPending = true;
            }
    }
}

void CSceneObjManager::AddObject(CSceneObj* object)
{
    if (!object)
        return;
    // Registration makes the object survive rebuilds; the layer entry makes it show without
    // waiting for one. In a running walk over that layer, the new entry is still reached at the
    // end.
    m_registered.push_back(object);
    m_layers[object->layer].push_back(object);
}

// Takes the object out of both lists without deleting it. It has to be called before the owner
// deletes the object, or later walks would follow a dead pointer.
void CSceneObjManager::RemoveObject(CSceneObj* object)
{
    if (!object)
        return;
    DropFromLayers(object);
    m_registered.remove(object);
}

// Removes many objects in one pass over the lists. The vector must be sorted by address, because
// the binary search would otherwise miss entries.
void CSceneObjManager::RemoveObjects(const std::vector<CSceneObj*>& sorted)
{
    if (sorted.empty())
        return;
    const auto listed = [&sorted](const CSceneObj* object) {
        // Blanks left by a running walk are passed over first. std::less gives pointers to
        // unrelated objects a total order, which a plain `<` does not promise.
        return object && std::binary_search(sorted.begin(), sorted.end(), object, std::less<const CSceneObj*>());
    };
    for (auto& layer : m_layers) {
        if (m_walkDepth == 0) {
            layer.second.remove_if(listed);
            continue;
        }
        for (CSceneObj*& entry : layer.second)
            if (listed(entry)) {
                entry = nullptr;
                m_blanksPending = true;
            }
    }
    m_registered.remove_if(listed);
}

// Appends to `out` without clearing it. A mover without a block level is kept out by nothing and
// gets false at once.
bool CSceneObjManager::FindObjectsNear(const CSceneObj* mover, const VyLib::IntPos& position, int32_t radius,
                                       std::vector<const CWalkRole*>& out)
{
    if (!mover || !mover->HasBlockLevel())
        return false;
    CMapManager* maps = GetMapManager();
    CZOLTWalkHelpMap* help = maps ? maps->GetCurrentWalkHelp() : nullptr;
    if (!help)
        return false;
    const VyLib::IntPos reach = help->RadiusInCells(radius);
    bool found = false;
    for (const auto& layer : m_layers)
        for (const CSceneObj* object : layer.second)
            if (object && mover->BlocksFor(*object) && object->visible && object != mover &&
                help->RolesWithinReach(*mover, *object, position, reach.x, reach.y)) {
                out.push_back(object);
                found = true;
            }
    return found;
}

bool CSceneObjManager::FindObjectsNear(const CWalkRole& self, const VyLib::IntPos& point, int distance,
                                       std::vector<const CWalkRole*>& out)
{
    // A walk role that is not a scene object casts to null, which the other overload answers with
    // false.
    return FindObjectsNear(dynamic_cast<const CSceneObj*>(&self), point, distance, out);
}

bool CSceneObjManager::LoadSceneObjList()
{
    std::string file;
    const CGameConfig* config = GetGameConfig();
    if (!config || !config->GetResourceFile().GetStringTo("AllMapSceneObjList", file))
        return false;
    return LoadSceneObjList(file);
}

bool CSceneObjManager::LoadSceneObjList(const std::string& file)
{
    CTextTableReader table;
    if (!table.Open(file))
        return false;
    ReadSceneObjList(table);
    return true;
}

void CSceneObjManager::ReadSceneObjList(CTextTableReader& table)
{
    while (table.ReadRow()) {
        const std::vector<std::string>& c = table.GetColumns();
        if (c.empty())
            continue;
        // Rows without a sprite make no template, so a placement with such a code gets the
        // fallback in CreateSpriteObject.
        if (Column(c, 4) == "NULL")
            continue;
        SceneObjTemplate row;
        row.code = LeadingInt(c, 0);
        row.unused = LeadingInt(c, 1);
        row.layer = LeadingInt(c, 2);
        row.id = LeadingInt(c, 3);
        row.spriteName = Column(c, 4);
        row.flag = LeadingInt(c, 5);
        row.shadowName = Column(c, 6);
        row.shadowOffsetX = LeadingInt(c, 7);
        row.shadowOffsetY = LeadingInt(c, 8);
        // A later row with the same code replaces the earlier one, also across several files.
        m_templates[row.code] = row;
    }
}

// Reads the placements only; the decorations of the previous set stand until CreateSpriteObject
// runs. The old placements go first, so a file that does not open leaves none. An empty name
// stands for the current map's file: map 7 reads "../map/mapSceneObj7.dat".
void CSceneObjManager::LoadMapSceneObjects(const std::string& file)
{
    m_placements.clear();
    m_addedPlacements = 0;
    std::string path = file;
    if (path.empty()) {
        CMapManager* maps = GetMapManager();
        path = "../map/mapSceneObj" + std::to_string(maps ? maps->GetCurrentMapId() : -1) + ".dat";
    }
    CTextTableReader table;
    if (table.Open(path))
        ReadMapSceneObjects(table);
}

void CSceneObjManager::ReadMapSceneObjects(CTextTableReader& table)
{
    while (table.ReadRow()) {
        const std::vector<std::string>& c = table.GetColumns();
        if (c.empty())
            continue;
        ScenePlacement placement;
        placement.x = LeadingInt(c, 0);
        placement.y = LeadingInt(c, 1);
        placement.startFrame = LeadingInt(c, 2);
        placement.code = LeadingInt(c, 3);
        m_placements.push_back(placement);
    }
}

bool CSceneObjManager::CreateSpriteObject()
{
    // Old decorations leave the lists too: they are about to be deleted.
    for (CSceneObj* decoration : m_decorations)
        if (decoration)
            DropFromLayers(decoration);
    DeleteDecorations();
    if (CGraphicsManager* graphics = GetGraphicsManager())
        graphics->Update();
    // Keeps decoration i paired with placement i; a placement with code -1 holds a null in its
    // slot. RemoveSceneObj relies on this pairing.
    m_decorations.assign(m_placements.size(), nullptr);
    for (size_t j = 0; j < m_placements.size(); ++j) {
        const ScenePlacement& placement = m_placements[j];
        const int32_t c = placement.code;
        if (c == -1)
            continue;
        auto row = m_templates.find(c);
        if (row == m_templates.end()) {
            // An unknown code gets a plain template on layer 4 without a shadow: code 12 names
            // "sprite12.Sprite", which loads "../map/SceneObj/sprite12.sprite". It is stored, so
            // later placements of that code find it.
            SceneObjTemplate fallback;
            fallback.code = c;
            fallback.layer = 4;
            fallback.spriteName = "sprite" + std::to_string(c) + ".Sprite";
            fallback.flag = 1;
            fallback.shadowName = "NULL";
            row = m_templates.emplace(c, fallback).first;
        }
        auto* decoration = new CSceneSpriteObjShadowCompose(0, true);
        m_decorations[j] = decoration;
        decoration->code = c;
        decoration->x = placement.x;
        decoration->y = placement.y;
        decoration->layer = row->second.layer;
        decoration->id = row->second.id;
        decoration->startFrame = placement.startFrame;
        decoration->shadowName = row->second.shadowName;
        // Both the word "NULL" and an empty column mean no shadow.
        decoration->hasShadow = row->second.shadowName != "NULL" && !row->second.shadowName.empty();
        decoration->shadowOffsetX = row->second.shadowOffsetX;
        decoration->shadowOffsetY = row->second.shadowOffsetY;
        decoration->ChangeResource(DecorationSpritePath(row->second.spriteName));
    }
    return true;
}

// Every decoration is deleted and built again, so pointers to decorations taken before this call
// are no longer valid afterwards.
bool CSceneObjManager::AddSceneObj(int32_t code, int32_t x, int32_t y)
{
    // Limits the additions since placements were last loaded; removing a decoration does not lower
    // the count.
    if (m_addedPlacements >= kMostAddedDecorations) return false;
    ++m_addedPlacements;
    ScenePlacement placement;
    placement.x = x;
    placement.y = y;
    placement.code = code;
    m_placements.push_back(placement);
    CreateSpriteObject();
    // New decorations are in no layer list until this rebuild, which waits for the end of the walk
    // if one is running.
    UpdateVisibleSet(x, y);
    return true;
}

// Removes the first decoration with this code and leaves further ones standing.
void CSceneObjManager::RemoveSceneObj(int32_t code)
{
    for (size_t i = 0; i < m_decorations.size(); ++i) {
        CSceneObj* decoration = m_decorations[i];
        if (!decoration || decoration->code != code)
            continue;
        // Decorations sit in the layer lists without being registered.
        DropFromLayers(decoration);
        delete decoration;
        m_decorations.erase(m_decorations.begin() + static_cast<std::ptrdiff_t>(i));
        // The placement goes with its decoration, to keep the indices paired and so that the next
        // CreateSpriteObject does not bring it back.
        m_placements.erase(m_placements.begin() + static_cast<std::ptrdiff_t>(i));
        return;
    }
}
