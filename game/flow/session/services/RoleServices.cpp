/*
 * Serves the running game's requests about roles, scene objects and dropped items: loading their
 * parameters, creating the hero, updating and drawing them, and listing them for cursor picking.
 * Roles and items are passed as ids and looked up again at each call, so an id whose role or item
 * has gone is ignored or answered with a fallback instead of leaving a dangling pointer. The role
 * parameters loaded here are read again when the spawn tables are checked and when the hover HUD
 * is drawn. The drawing methods share the graphics manager's font, layer and alpha, so their order
 * matters.
 */
#include "game/flow/session/services/RoleServices.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>

#include <OGRE/OgreCamera.h>

#include "engine/app/OgreEngineAdapter.h"
#include "engine/app/VyApplication.h"
#include "engine/graphics/GraphicsManager.h"
#include "engine/graphics/ImageRecord.h"
#include "game/data/FormulaBridge.h"
#include "game/data/GameDataManager.h"
#include "engine/files/ConfigFile.h"
#include "engine/files/LogSystem.h"
#include "game/flow/config/GameConfig.h"
#include "game/flow/session/CursorPicker.h"
#include "game/map/MapManager.h"
#include "game/map/ZOLTMap.h"
#include "game/map/ZOLTWalkHelpMap.h"
#include "game/roles/ActionRole.h"
#include "game/roles/CombatRole.h"
#include "game/roles/MainRole.h"
#include "game/roles/MapObj.h"
#include "game/roles/RoleKinds.h"
#include "game/roles/RoleManager.h"
#include "game/roles/SceneItem.h"
#include "game/roles/SceneObjManager.h"
#include "game/windows/ItemInfoBoard.h"

namespace {

// The hover HUD: the health bar's centre, the level's and the name's styles,
// the name's format strings by combat type.
constexpr int32_t kHoverBarPosition = 120;
constexpr int32_t kHoverLevelStyle = 2;
constexpr int32_t kHoverNameStyle = 1;
// The first of a run of format strings; the fighter's type is added to it, so type 2 uses string
// 482.
constexpr int32_t kHoverNameString = 480;
constexpr const char* kSmallFont = "BaseSmallTextType";

// The file the resource registry names under a key; empty when none.
std::string RegistryFile(const char* key)
{
    std::string file;
    if (const CGameConfig* config = GetGameConfig()) config->GetResourceFile().GetStringTo(key, file);
    return file;
}

CActionRole* FindRole(int32_t id)
{
    const CRoleManager* roles = GetRoleManager();
    return roles ? roles->FindRole(id) : nullptr;
}

CZOLTMap* CurrentMap()
{
    const CMapManager* maps = GetMapManager();
    return maps ? maps->GetCurrentMap() : nullptr;
}

// Null covers three cases: no current map, no such item on its ground, and an entry whose object
// is not a CSceneItem.
CSceneItem* FindDropItem(int32_t itemId)
{
    const CZOLTMap* map = CurrentMap();
    if (!map) return nullptr;
    const auto found = map->GetDropItems().find(itemId);
    return found == map->GetDropItems().end() ? nullptr : dynamic_cast<CSceneItem*>(found->second.object.get());
}

// Every role the maps' spawn tables name must be in the role parameter
// list: a row whose role is not is never placed. Each such role is logged
// once, with the first row that names it.
void ReportUnlistedTableRoles(const CGameConfig& config, const std::string& roleList)
{
    const CGameDataManager* data = CGameDataManager::GetSingletonPtr();
    if (!data) return;
    std::set<int32_t> reported;
    // The lambda is generic because the three tables may have different row types; it needs only
    // `roleCode` and `mapId` from a row.
    auto check = [&](const char* table, int32_t rowId, const auto& row) {
        // `insert` reports false in `second` for a code already in the set, which is what limits
        // each role to one line. If rows 4 and 9 both lack role 301, only the one met first is
        // logged.
        if (config.GetRoleParam(row.roleCode) || !reported.insert(row.roleCode).second) return;
        LogLine("Role %d, named by row %d of the %s of map %d, is not in the role parameter list %s: it is not placed",
                static_cast<int>(row.roleCode), static_cast<int>(rowId), table, static_cast<int>(row.mapId),
                roleList.c_str());
    };
    // The set is shared by the three passes, so a role logged from the NPC table is not logged
    // again for the enemy or lair table.
    for (const auto& [rowId, row] : data->GetMapNPCs()) check("NPC table", rowId, row);
    for (const auto& [rowId, row] : data->GetMapEnemies()) check("enemy table", rowId, row);
    for (const auto& [rowId, row] : data->GetMapLairs()) check("lair table", rowId, row);
}

} // namespace

void CRoleServices::LoadRoleParams()
{
    CGameConfig* config = GetGameConfig();
    const std::string file = RegistryFile("RoleParamListFile");
    if (!config || file.empty()) return;
    // The list must be loaded before the check, which looks each role up in the configuration.
    config->LoadRoleParams(file);
    ReportUnlistedTableRoles(*config, file);
}

void CRoleServices::CreateHero()
{
    if (CRoleManager* roles = GetRoleManager()) roles->CreateMainRole(0, 0, -1);
    // The information board reads the hero through the role manager at
    // each show, so it never holds a hero that is gone.
    const CGameDataManager* data = CGameDataManager::GetSingletonPtr();
    if (CItemInfoBoard* board = data ? data->GetItemInfoBoard() : nullptr) {
        // The lambda captures nothing, so the copies kept in the two callbacks below refer to no
        // local of this method and can be called after it returns.
        const auto hero = [] {
            const CRoleManager* roles = GetRoleManager();
            return roles ? roles->GetMainRole() : nullptr;
        };
        CItemInfoBoard::HeroValues values;
        // Without a hero both callbacks answer 0, the same as no experience or no progress.
        values.skillExp = [hero](int32_t code) { return hero() ? hero()->GetSkillExp(code) : 0; };
        values.recipeProgress = [hero](int32_t code) { return hero() ? hero()->GetPrescriptionProgress(code) : 0; };
        board->SetHeroValues(std::move(values));
    }
}

void CRoleServices::LoadAIParams()
{
    CGameConfig* config = GetGameConfig();
    const std::string file = RegistryFile("CommonAIListFile");
    if (config && !file.empty()) config->LoadAIParams(file);
}

void CRoleServices::RemoveMapRoles()
{
    if (CRoleManager* roles = GetRoleManager()) roles->RemoveMapRoles();
}

// Both managers are needed, otherwise nothing is loaded. The visible set is computed last so that
// it takes in the objects just loaded; it uses the view size the scene manager already has, since
// only UpdateVisibleSet below sets one.
void CRoleServices::LoadMapSceneObjects()
{
    CMapManager* maps = GetMapManager();
    CSceneObjManager* scene = GetSceneObjManager();
    if (!maps || !scene) return;
    if (CZOLTWalkHelpMap* help = maps->GetCurrentWalkHelp()) help->SetObjectQuery(scene);
    scene->LoadSceneObjList();
    scene->LoadMapSceneObjects();
    scene->CreateSpriteObject();
    if (const CZOLTMap* map = maps->GetCurrentMap()) {
        const VyLib::IntPos centre = map->GetMapPoint();
        scene->UpdateVisibleSet(centre.x, centre.y);
    }
}

void CRoleServices::UpdateSceneObjects()
{
    if (CSceneObjManager* scene = GetSceneObjManager()) scene->Update();
}

void CRoleServices::UpdateRoles()
{
    if (CRoleManager* roles = GetRoleManager()) roles->Update();
}

void CRoleServices::DrawSceneLayer(int32_t layer)
{
    if (CSceneObjManager* scene = GetSceneObjManager()) scene->DrawLayer(layer);
}

void CRoleServices::DrawRoleShadows()
{
    if (CRoleManager* roles = GetRoleManager()) roles->DrawShadows();
}

// False means the role is gone or is a dead fighter, so there is nothing left to hover. True does
// not promise a drawing: without graphics or a map the role still counts as hovered.
bool CRoleServices::DrawHoveredRoleHud(int32_t id)
{
    CActionRole* role = FindRole(id);
    auto* fighter = dynamic_cast<CCombatRole*>(role);
    if (!role || (fighter && fighter->IsDead())) return false;
    CGraphicsManager* graphics = GetGraphicsManager();
    const CMapManager* maps = GetMapManager();
    const CZOLTMap* map = maps ? maps->GetCurrentMap() : nullptr;
    if (!graphics || !map) return true;
    // The HUD fades with the role it describes.
    float r = 1, g = 1, b = 1, alpha = 1;
    role->GetRenderColour(r, g, b, alpha);
    // The alpha is clamped to 0..1, so 1.3 is pushed as 1. Each path from here on must reach the
    // PopAlpha at the end; an early return in between would leave the later drawing faded.
    graphics->PushAlpha(std::min(1.0f, std::max(0.0f, alpha)));
    graphics->SetDrawLayer(4);
    graphics->SetFont(kSmallFont);
    const CGameConfig* config = GetGameConfig();
    const RoleParam* param = config ? config->GetRoleParam(role->GetCode()) : nullptr;
    // NPCs and roles that are not fighters skip the bar, level and name, and get only the circle
    // under them.
    if (fighter && role->GetRoleKind() != kRoleNPC) {
        const uint32_t colour = static_cast<uint32_t>(FormulaRoleNameColor(fighter));
        const VyLib::IntPos p = graphics->GetUIPosition(kHoverBarPosition);
        if (const ImageRecord* bar = graphics->FindImage("EnemyHealthBar")) {
            // The configured point is the bar's centre, so half the image size is taken off. At
            // point (400, 30), a 200 by 20 bar has its corner at (300, 20).
            const VyLib::IntPos corner(p.x - bar->GetWidth() / 2, p.y - bar->GetHeight() / 2);
            graphics->DrawImageByName("EnemyHealthBar", corner.x, corner.y, 0xffffffff);
            if (const ImageRecord* blood = graphics->FindImage("EnemyBloodBar")) {
                // The blood image is centred on the same point by its own size, so it may be
                // smaller than the frame and still sit in its middle.
                const VyLib::IntPos from(p.x - blood->GetWidth() / 2, p.y - blood->GetHeight() / 2);
                const VyLib::IntPos to(from.x + blood->GetWidth(), from.y + blood->GetHeight());
                // The limits keep the pair a usable fraction: health -5 of maximum 0 is passed as
                // 0 of 1.
                DrawImageClipped(from, to, std::max(0, fighter->GetHP()), std::max(1, fighter->GetMaxHP()),
                                 "EnemyBloodBar", 0, 0xffffffff);
            }
            // The level starts at the frame's right edge, x 500 in the example above. It needs the
            // frame's width, so it is not drawn when that image is missing.
            graphics->DrawStyledTextColored(colour, kHoverLevelStyle, corner.x + bar->GetWidth(), corner.y,
                                            fighter->GetLevel());
        }
        // A role without a parameter record still gets its name line, with an empty name.
        const std::string name = param ? param->name : std::string();
        graphics->DrawStringStyledColored(colour, kHoverNameString + fighter->GetType(), kHoverNameStyle, p.x - 5, p.y,
                                          name.c_str());
    }
    // The circle goes on layer 1 and not on the HUD's layer 4, which is set again afterwards and
    // is the layer left behind on return.
    graphics->SetDrawLayer(1);
    // The larger of the two sizes gives the circle's width; 30 stands in when the role has no
    // parameter record.
    const int32_t size = param ? std::max(param->size[0], param->size[1]) : 30;
    // The map's scale value turns the width into the height, rounded up: size 40 at scale 0.5
    // gives 20, so the circle becomes an ellipse.
    const int32_t height = static_cast<int32_t>(std::ceil(static_cast<float>(size) * map->GetScaleValue()));
    // The right and bottom edges are counted from the left and top, so an odd size loses no pixel
    // to the halving. Size 31 at x 100 runs from 85 to 116, a full 31.
    const VyLib::IntRect circle(role->x - size / 2, role->y - height / 2, role->x - size / 2 + size,
                                role->y - height / 2 + height);
    // The circle is built round the role in map pixels and converted here, whereas the bar above
    // stands at a fixed interface position.
    graphics->DrawImageByNameStretched("SelectRoleCircle", map->MapRectToScreen(circle), 0xffffffff);
    graphics->SetDrawLayer(4);
    graphics->PopAlpha();
    return true;
}

void CRoleServices::DrawAllOverlays()
{
    if (CRoleManager* roles = GetRoleManager()) roles->DrawRoleOverlays();
    if (const CZOLTMap* map = CurrentMap())
        for (const auto& entry : map->GetDropItems())
            if (auto* item = dynamic_cast<CSceneItem*>(entry.second.object.get())) item->DrawLabel();
}

// An id of -1 means nothing of that kind is hovered. The role and the item are independent, so
// both may be drawn in one call.
void CRoleServices::DrawHoverOverlay(int32_t role, int32_t dropItem)
{
    if (CRoleManager* roles = GetRoleManager(); roles && role != -1) roles->DrawRoleOverlay(roles->FindRole(role));
    if (CSceneItem* item = dropItem != -1 ? FindDropItem(dropItem) : nullptr) item->DrawLabel();
}

void CRoleServices::DrawRoleTexts()
{
    // The texts over the roles' heads write in the small base font,
    // whatever font was drawn with last.
    if (CGraphicsManager* graphics = GetGraphicsManager()) graphics->SetFont(kSmallFont);
    if (CRoleManager* roles = GetRoleManager()) roles->DrawRoleTexts();
}

void CRoleServices::ListRoles(std::vector<PickRole>& out) const
{
    const CRoleManager* roles = GetRoleManager();
    // The caller's vector is resized rather than rebuilt, so its elements and their `drawn`
    // buffers are reused from call to call. Old values therefore remain until overwritten: a field
    // added to PickRole must be set in the loop below, or it may show another role's value.
    out.resize(roles ? roles->GetRoles().size() : 0);
    if (!roles) return;
    size_t i = 0;
    for (const auto& entry : roles->GetRoles()) {
        const CActionRole* role = entry.second;
        PickRole& pick = out[i++];
        pick.id = role->GetId();
        pick.rect = *role->GetRect();
        pick.depth = role->GetY();
        pick.side = role->GetSide();
        pick.roleKind = role->GetRoleKind();
        const auto* fighter = dynamic_cast<const CCombatRole*>(role);
        pick.dead = fighter && fighter->IsDead();
        // GetDrawnRects is handed the reused list, so the rectangles of the previous call are
        // cleared out first; `clear` keeps the allocated memory.
        pick.drawn.clear();
        role->GetDrawnRects(pick.drawn);
        pick.hasBar = CRoleManager::GetOverlayBar(*role, pick.bar);
    }
}

// Switching on sends shade 0.7 with weight 1, switching off sends shade 1 with weight 0. Nothing
// here remembers what is highlighted, so the caller must switch off with the same kind and id it
// switched on. Other kinds and ids that no longer exist are ignored.
void CRoleServices::SetHighlight(int32_t kind, int32_t id, bool on)
{
    const float shade = on ? 0.7f : 1.0f;
    const float weight = on ? 1.0f : 0.0f;
    if (kind == CCursorPicker::kRole || kind == CCursorPicker::kNPC) {
        if (CActionRole* role = FindRole(id)) role->SetColour(shade, shade, shade, weight, true);
    } else if (kind == CCursorPicker::kDropItem) {
        if (CSceneItem* item = FindDropItem(id)) item->SetColour(shade, shade, shade, weight);
    } else if (kind == CCursorPicker::kMapObject) {
        const CZOLTMap* map = CurrentMap();
        if (auto* object = map ? dynamic_cast<CMapObj*>(map->GetMapObject(id)) : nullptr)
            object->SetColour(shade, shade, shade, weight);
    }
}

// `position` is in map pixels and stays untouched when the role is not found.
bool CRoleServices::FindRolePosition(int32_t roleId, VyLib::IntPos& position) const
{
    const CActionRole* role = FindRole(roleId);
    if (!role) return false;
    position = VyLib::IntPos(role->x, role->y);
    return true;
}

int32_t CRoleServices::FindRoleCode(int32_t roleId) const
{
    const CActionRole* role = FindRole(roleId);
    return role ? role->GetCode() : -1;
}

// Takes a role code, unlike the methods here that take a role id; a code with no role on hand is
// ignored.
void CRoleServices::PushTempAIByCode(int32_t code, int32_t ai)
{
    CRoleManager* roles = GetRoleManager();
    if (CActionRole* role = roles ? roles->FindRoleByCode(code) : nullptr) role->PushTempAI(ai);
}

void CRoleServices::UpdateVisibleSet(const VyLib::IntPos& centre)
{
    CSceneObjManager* scene = GetSceneObjManager();
    if (!scene) return;
    // The culling view: the rendered size and the camera's vertical angle,
    // which zoom narrows.
    const CVyApplication* application = GetApplication();
    // A null adapter passes through the cast as null, so one test of `camera` below covers a
    // missing application, adapter or camera.
    const auto* engine = dynamic_cast<COgreEngineAdapter*>(application ? application->GetEngineAdapter() : nullptr);
    const Ogre::Camera* camera = engine ? engine->GetCamera() : nullptr;
    // The view size has to be set before the visible set is worked out from it. Without a camera
    // the previous size stays in force and the set still follows `centre`.
    if (application && camera)
        scene->SetViewSize(application->GetRenderWidth(), application->GetRenderHeight(),
                           camera->getFOVy().valueDegrees());
    scene->UpdateVisibleSet(centre.x, centre.y);
}
