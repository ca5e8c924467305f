/*
 * Ties a dropped item to its 3-D model. Draw moves the model to its map point and then measures
 * its box, so the picking rectangle and the label point are right only after the item has been
 * drawn at its present place. The model pointer may be null throughout, and each method that uses
 * it checks first.
 */
#include "game/roles/SceneItem.h"

#include <algorithm>

#include <OGRE/OgreEntity.h>

#include "effects/objects/Vy3DObj.h"
#include "engine/graphics/GraphicsManager.h"
#include "game/data/FormulaBridge.h"
#include "game/data/GameDataManager.h"
#include "game/map/MapManager.h"
#include "game/map/ZOLTMap.h"
#include "game/roles/RoleModel.h"

namespace {

CZOLTMap* CurrentMap()
{
    const CMapManager* maps = GetMapManager();
    return maps ? maps->GetCurrentMap() : nullptr;
}

} // namespace

CSceneItem::CSceneItem() : CSceneObj(0, true) {}

CSceneItem::~CSceneItem() { Unload(); }

bool CSceneItem::Load(const std::string& modelName)
{
    model = LoadRoleModel(modelName);
    if (model) {
        model->SetQueryFlags(kQueryFlags);
        model->ResetTurn(true);
    }
    // The name is kept even without a model, so ChangeResource sees the same resource as loaded
    // and does not try it again.
    name = modelName;
    return true;
}

void CSceneItem::Unload() { model.reset(); }

// Only the model advances; the base class's opacity fade is not run for items.
void CSceneItem::Update(int32_t now)
{
    if (model) model->Update(static_cast<uint32_t>(now));
}

void CSceneItem::SetVisible(bool value)
{
    visible = value;
    if (model) model->SetVisible(value);
}

void CSceneItem::SetPosition(const VyLib::IntPos& position)
{
    x = position.x;
    y = position.y;
}

void CSceneItem::SetMeshScale(float scale)
{
    if (model) model->SetScale(scale);
}

int32_t CSceneItem::SetColour(float r, float g, float b, float w)
{
    if (!model) return -1;
    model->SetTint(r, g, b, static_cast<int32_t>(w));
    return 0;
}

bool CSceneItem::GetModelBox(Ogre::AxisAlignedBox& box) const
{
    Ogre::Entity* entity = model ? model->GetEntity() : nullptr;
    // The world box comes from the scene node the entity hangs on, so an entity outside the scene
    // has none to give.
    if (!entity || !entity->getParentSceneNode()) return false;
    box = entity->getWorldBoundingBox(true);
    // Turns down empty and infinite boxes, whose corners would give meaningless pixels.
    return box.isFinite();
}

VyLib::IntRect CSceneItem::BoxRect(const CZOLTMap& map, const Ogre::AxisAlignedBox& box)
{
    const Ogre::Vector3 a = box.getCorner(Ogre::AxisAlignedBox::NEAR_LEFT_TOP);       // corner 5
    const Ogre::Vector3 b = box.getCorner(Ogre::AxisAlignedBox::FAR_RIGHT_BOTTOM);    // corner 3
    const VyLib::IntPos p = map.WorldToScreen(a.x, a.y, a.z);
    const VyLib::IntPos q = map.WorldToScreen(b.x, b.y, b.z);
    VyLib::IntRect r;
    // The projection may swap the order of the two corners, so each side takes the smaller or
    // larger value: x of 120 and 80 gives left 80 and right 120.
    r.left = std::min(p.x, q.x);
    r.right = std::max(p.x, q.x);
    r.top = std::min(p.y, q.y);
    r.bottom = std::max(p.y, q.y);
    return r;
}

VyLib::IntPos CSceneItem::BoxTop(const CZOLTMap& map, const Ogre::AxisAlignedBox& box)
{
    const Ogre::Vector3 centre = box.getCenter();
    const Ogre::Vector3 half = box.getHalfSize();
    // Takes the middle of the box's upper edge on the +z side. This gives map pixels; the next
    // step turns them into screen pixels.
    const VyLib::IntPos top = map.WorldToScreen(centre.x, centre.y + half.y, centre.z + half.z);
    return map.MapToScreen(top.x, top.y);
}

void CSceneItem::Draw(int32_t drawX, int32_t drawY, uint32_t)
{
    const CZOLTMap* map = CurrentMap();
    if (!map || !model) return;
    float wx = 0.0f, wy = 0.0f, wz = 0.0f;
    map->ScreenToWorld(drawX, drawY, wx, wy, wz);
    // x and y are cut to whole units while z keeps its fraction.
    model->SetPosition(static_cast<int32_t>(wx), static_cast<int32_t>(wy), wz);
    Ogre::AxisAlignedBox box;
    // Must follow SetPosition, or the rectangle would lag one draw behind. Without a usable box
    // the previous rectangle stays.
    if (GetModelBox(box)) rect = BoxRect(*map, box);
}

bool CSceneItem::GetLabelPoint(VyLib::IntPos& screen) const
{
    const CZOLTMap* map = CurrentMap();
    Ogre::AxisAlignedBox box;
    if (!map || !GetModelBox(box)) return false;
    screen = BoxTop(*map, box);
    return true;
}

void CSceneItem::DrawLabel()
{
    // The item is looked up by id at each draw, so no pointer to its data is held between frames.
    const CGameDataManager* data = CGameDataManager::GetSingletonPtr();
    const ItemData* item = data ? data->FindItem(itemId) : nullptr;
    CGraphicsManager* graphics = GetGraphicsManager();
    VyLib::IntPos at;
    if (!item || !model || !graphics || !GetLabelPoint(at)) return;
    const uint32_t colour =
        static_cast<uint32_t>(FormulaItemColor(item->baseCode, item->equipKind, item->CountExtraEffects()));
    graphics->DrawStyledTextColored(colour, kLabelStyle, at.x, at.y, item->name.c_str());
}
