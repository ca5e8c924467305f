/*
 * Creates, registers, finds, removes and draws the roles of the current game, and picks the
 * dialogs a non-player character opens with. The creators share one path: a new role is entered in
 * the id map and in the scene, and fighting kinds then get their level. The map owns the roles.
 * Removal takes a role out of map and scene at once, but a role whose own update is running is
 * parked and deleted later, so callers may remove roles from inside an update. Drawing works in
 * map coordinates and converts them to the screen through the current map.
 */
#include "game/roles/RoleManager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/files/ConfigFile.h"
#include "engine/files/TextTableReader.h"
#include "engine/graphics/GraphicsManager.h"
#include "engine/math/GameMath.h"
#include "game/flow/config/GameConfig.h"
#include "game/map/MapManager.h"
#include "game/map/ZOLTMap.h"
#include "game/roles/RoleMessage.h"
#include "game/roles/RoleKinds.h"
#include "game/roles/SceneObjManager.h"
#include "game/data/RoleDataLuaProxy.h"
#include "game/roles/ai/LuaAI.h"

namespace {

CRoleManager* g_roleManager = nullptr;

// The bounds may come in either order: 5 lies between 10 and 3 as well as between 3 and 10. Both
// ends count.
bool IsBetween(int32_t value, int32_t a, int32_t b) { return value >= std::min(a, b) && value <= std::max(a, b); }

} // namespace

CRoleManager* GetRoleManager() { return g_roleManager; }
CRoleManager* GetRoleManagerInstance() { return g_roleManager; }

CRoleManager::CRoleManager()
{
    g_roleManager = this;
    CRoleDataLuaProxy::InstallScriptClasses();
    CLuaRole::InstallScriptClass();
    // The finder goes through the global on each call instead of capturing this, so it gives null
    // once the manager is gone. The cast also gives null for roles that do not fight, such as
    // non-player characters.
    CRoleDataLuaProxy::SetRoleFinder([](int32_t id) -> ICombatRole* {
        return g_roleManager ? dynamic_cast<CCombatRole*>(g_roleManager->FindRole(id)) : nullptr;
    });
    std::string file;
    const CGameConfig* config = GetGameConfig();
    if (config && config->GetResourceFile().GetStringTo("NPCDialogListFile", file))
        LoadNPCDialogList(file);
}

CRoleManager::~CRoleManager()
{
    CSceneObjManager* scene = GetSceneObjManager();
    for (auto& entry : m_roles) {
        // The scene has to let go of the pointer before the role is deleted.
        if (scene)
            scene->RemoveObject(entry.second);
        delete entry.second;
    }
    m_roles.clear();
    // Parked roles are no longer in the map, so the loop above did not reach them; true deletes
    // even one the scene still names as updating.
    DeleteRemovedRoles(true);
    m_mainRole = nullptr;
    if (CGraphicsManager* graphics = GetGraphicsManager())
        graphics->Update();
    CRoleDataLuaProxy::SetRoleFinder(nullptr);
    if (g_roleManager == this)
        g_roleManager = nullptr;
}

// Enters a fresh role under its id. Every check that can fail comes before the role reaches the
// map or the scene, so after false the caller still owns it and can simply delete it.
bool CRoleManager::InitRole(CActionRole* role, int32_t code, int32_t id)
{
    if (!role || code < 0 || m_roles.size() >= kMaxRoles)
        return false;
    const CGameConfig* config = GetGameConfig();
    const RoleParam* param = config ? config->GetRoleParam(code) : nullptr;
    if (!param)
        return false;
    role->SetRoleCode(code);
    if (!role->ChangeResource(param->model))
        return false;
    // An explicit id that is taken would lose the role holding it.
    if (id != -1 && m_roles.count(id))
        return false;
    // An id of -1 asks for the next free number. An explicit id pushes the counter past itself, so
    // later automatic ids do not meet it: with the counter at 10, id 50 moves it to 51, while id 3
    // leaves it at 10.
    if (id == -1) {
        role->SetRoleId(m_nextRoleId);
        ++m_nextRoleId;
    } else {
        role->SetRoleId(id);
        m_nextRoleId = std::max(m_nextRoleId, id + 1);
    }
    role->SetMoveSpeed(param->moveSpeed);
    m_roles[role->GetId()] = role;
    if (CSceneObjManager* scene = GetSceneObjManager())
        scene->AddObject(role);
    return true;
}

template <class Role>
Role* CRoleManager::Create(int32_t code, int32_t id, uint32_t queryFlags)
{
    auto* role = new Role();
    // A role that failed to initialise was registered nowhere, so deleting it here leaves no
    // pointer behind.
    if (!InitRole(role, code, id)) {
        delete role;
        return nullptr;
    }
    role->SetQueryFlags(queryFlags);
    return role;
}

template <class Role>
Role* CRoleManager::CreateCombat(int32_t code, int32_t level, int32_t id, uint32_t queryFlags)
{
    Role* role = Create<Role>(code, id, queryFlags);
    // The level is set only after registration, when the role already has its code, id and model
    // and can be found by id.
    if (role)
        role->SetLevel(level, true);
    return role;
}

CEnemyRole* CRoleManager::CreateEnemy(int32_t code, int32_t level, int32_t id)
{
    return CreateCombat<CEnemyRole>(code, level, id, 8);
}

CPartnerRole* CRoleManager::CreatePartner(int32_t code, int32_t level, int32_t id)
{
    return CreateCombat<CPartnerRole>(code, level, id, 32);
}

CAllyRole* CRoleManager::CreateAlly(int32_t code, int32_t level, int32_t id)
{
    // Allies carry the same query flag as partners, so the flag alone does not tell the two kinds
    // apart.
    return CreateCombat<CAllyRole>(code, level, id, 32);
}

CMainRole* CRoleManager::CreateMainRole(int32_t code, int32_t level, int32_t id)
{
    // The new hero is built while the old one still exists, so a failure leaves the old one in
    // place. It also means the old hero's id cannot be passed in again, since it is still taken.
    CMainRole* role = CreateCombat<CMainRole>(code, level, id, 2);
    if (!role)
        return nullptr;
    CMainRole* previous = m_mainRole;
    // The pointer moves to the new hero before the old one is removed; in the other order the
    // removal would see the current hero go and clear the pointer and the id.
    m_mainRole = role;
    m_mainRoleId = role->GetId();
    if (previous)
        RemoveRole(previous->GetId());
    return role;
}

CNPCRole* CRoleManager::CreateNPC(int32_t code, int32_t id) { return Create<CNPCRole>(code, id, 16); }

CActionRole* CRoleManager::FindRole(int32_t id) const
{
    if (id == -1)
        return nullptr;
    const auto found = m_roles.find(id);
    return found == m_roles.end() ? nullptr : found->second;
}

CActionRole* CRoleManager::FindRoleByCode(int32_t code) const
{
    // Roles are visited in order of id, so among several of the same code the one with the lowest
    // id is returned.
    for (const auto& entry : m_roles)
        if (entry.second->GetCode() == code)
            return entry.second;
    return nullptr;
}

// Takes the role out of the map and the scene before anything is deleted, so lookups no longer
// return it even if its deletion is put off. The iterator is invalid afterwards; a caller that
// loops must take the next one first.
void CRoleManager::Remove(std::map<int32_t, CActionRole*>::iterator it)
{
    CActionRole* role = it->second;
    m_roles.erase(it);
    CSceneObjManager* scene = GetSceneObjManager();
    if (scene)
        scene->RemoveObject(role);
    if (role == m_mainRole) {
        m_mainRole = nullptr;
        m_mainRoleId = -1;
    }
    // Its own update is still running further up the stack.
    if (scene && scene->GetUpdatingObject() == role) {
        m_removedInUpdate.push_back(role);
        return;
    }
    delete role;
}

// Deletes the parked roles. Unless `all` is set, the one the scene is updating right now is kept
// for a later call.
void CRoleManager::DeleteRemovedRoles(bool all)
{
    if (m_removedInUpdate.empty()) return;   // the usual frame
    const CSceneObjManager* scene = GetSceneObjManager();
    const CSceneObj* updating = scene && !all ? scene->GetUpdatingObject() : nullptr;
    std::vector<CActionRole*> kept;
    std::vector<CActionRole*> removed;
    // The list is emptied by the swap before any role is deleted, so an entry added during a
    // destructor lands in the member and not in the vector being walked. The kept ones are
    // appended to whatever is there then.
    removed.swap(m_removedInUpdate);
    for (CActionRole* role : removed) {
        if (role == updating)
            kept.push_back(role);
        else
            delete role;
    }
    m_removedInUpdate.insert(m_removedInUpdate.end(), kept.begin(), kept.end());
}

void CRoleManager::RemoveRole(int32_t id)
{
    if (id == -1)
        return;
    const auto found = m_roles.find(id);
    if (found != m_roles.end())
        Remove(found);
}

void CRoleManager::RemoveMapRoles()
{
    for (auto it = m_roles.begin(); it != m_roles.end();) {
        const int32_t kind = it->second->GetRoleKind();
        auto next = std::next(it);
        // The hero and the partners are not tied to the map and stay.
        if (kind == kRoleEnemy || kind == kRoleNPC || kind == kRoleAlly)
            Remove(it);
        it = next;
    }
}

void CRoleManager::RemoveAllRoles()
{
    while (!m_roles.empty()) Remove(m_roles.begin());
    // This may leave a role whose update is still on the stack; it stays parked until a later pass
    // finds it finished.
    DeleteRemovedRoles(false);
    m_mainRole = nullptr;
    m_mainRoleId = -1;
}

// One frame of upkeep: deletes parked roles, removes enemies and allies some time after their
// death, and lets the floating texts rise and expire.
void CRoleManager::Update()
{
    DeleteRemovedRoles(false);
    const int32_t now = static_cast<int32_t>(CurrentGameTime());
    for (auto it = m_roles.begin(); it != m_roles.end();) {
        auto next = std::next(it);
        const int32_t kind = it->second->GetRoleKind();
        if (kind == kRoleEnemy || kind == kRoleAlly) {
            const auto* combat = static_cast<const CCombatRole*>(it->second);
            // A body stays for 2000 ms: after a death at 5000 it is still there at 7000 and goes
            // in the first frame after that. Other kinds are not cleared here.
            if (combat->IsDead() && combat->GetDeathTime() + 2000 < now)
                Remove(it);
        }
        it = next;
    }
    const CGraphicsManager* graphics = GetGraphicsManager();
    // Texts rise one unit per 10 ms of frame time, in whole units: a frame of 34 ms moves them by
    // 3.
    const int32_t rise = (graphics ? graphics->GetFrameDelta() : 0) / 10;
    for (auto it = m_roleTexts.begin(); it != m_roleTexts.end();) {
        if (it->second.expiry < now) {
            it = m_roleTexts.erase(it);
        } else {
            it->second.position.y -= rise;
            ++it;
        }
    }
}

// Adds a text above the role's head that lives for 600 ms. The text keeps its own position, so it
// neither follows the role nor disappears when the role is removed.
void CRoleManager::ShowRoleText(const CActionRole* role, const std::string& text, uint32_t colour, int32_t now,
                                int32_t yOffset)
{
    if (!role)
        return;
    // The qualified call takes the scene object's own position, whatever a derived class returns
    // under that name.
    VyLib::IntPos p = role->CSceneObj::GetPosition();
    p.y += yOffset - role->GetHeight();
    const auto range = m_roleTexts.equal_range(role->GetId());
    bool crowded = false;
    int32_t lowest = 0;
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second.position.x != p.x)
            continue;
        lowest = std::max(lowest, it->second.position.y);
        // Texts of the same role and the same x need 16 units between them. For a new text at 100,
        // an older one at 95 is too close, since 95 is above 84, and the new one goes to 111; an
        // older one at 80 leaves it at 100.
        if (it->second.position.y > p.y - 16)
            crowded = true;
    }
    if (crowded)
        p.y = 16 + lowest;
    m_roleTexts.emplace(role->GetId(), RoleText{colour, text, p, now + 600});
}

void CRoleManager::DrawRoleTexts()
{
    CMapManager* maps = GetMapManager();
    CZOLTMap* map = maps ? maps->GetCurrentMap() : nullptr;
    CGraphicsManager* graphics = GetGraphicsManager();
    if (!map || !graphics)
        return;
    for (const auto& entry : m_roleTexts) {
        const RoleText& t = entry.second;
        // Converted on each draw, so a text stays at its place on the map while the view scrolls.
        graphics->DrawText(map->MapXToScreenX(t.position.x), map->MapYToScreenY(t.position.y), t.text.c_str(),
                           t.colour, 0, 1);
    }
}

void CRoleManager::DrawShadows()
{
    CGraphicsManager* graphics = GetGraphicsManager();
    CMapManager* maps = GetMapManager();
    CZOLTMap* map = maps ? maps->GetCurrentMap() : nullptr;
    const ImageRecord* shadow = graphics ? graphics->FindImage("SimpleShadow") : nullptr;
    if (!shadow || !map)
        return;
    for (const auto& entry : m_roles) {
        const CActionRole* role = entry.second;
        if (!role->visible)
            continue;
        float r = 1, g = 1, b = 1, a = 1;
        role->GetRenderColour(r, g, b, a);
        // Clamped before the conversion, since a value outside 0 to 1 would spill out of the alpha
        // byte. Rounded up, so 0.5 gives 128.
        const uint32_t alpha = static_cast<uint32_t>(std::ceil(std::min(1.0f, std::max(0.0f, a)) * 255.0f));
        const VyLib::IntPos draw = role->GetDrawPosition();
        // The foot rectangle is relative to the logical position; it is shifted by the distance to
        // the drawn one, so the shadow stays under the picture. A role at x 100 drawn at 104 has
        // its shadow moved by 4.
        const VyLib::IntRect foot = role->rect.Offset(draw.x - role->x, draw.y - role->y);
        graphics->DrawImageStretched(shadow, map->MapRectToScreen(foot), (alpha << 24) | 0x00FFFFFFu);
    }
}

void CRoleManager::DrawRoleOverlays()
{
    for (const auto& entry : m_roles)
        DrawRoleOverlay(entry.second);
}

// Draws the name of a non-player character, or the health bar of an enemy, partner or ally. The
// hero falls to the default case and gets nothing.
void CRoleManager::DrawRoleOverlay(const CActionRole* role)
{
    CGraphicsManager* graphics = GetGraphicsManager();
    CMapManager* maps = GetMapManager();
    CZOLTMap* map = maps ? maps->GetCurrentMap() : nullptr;
    if (!role || !role->visible || !graphics || !map)
        return;
    float r = 1, g = 1, b = 1, a = 1;
    role->GetRenderColour(r, g, b, a);
    // Cut off here and not rounded up as for the shadows: 0.5 gives 127.
    const uint32_t alpha = static_cast<uint32_t>(static_cast<int32_t>(std::min(1.0f, std::max(0.0f, a)) * 255.0f));
    const uint32_t colour = (alpha << 24) | 0x00FFFFFFu;
    const VyLib::IntPos point = GetOverlayPoint(*role);
    const VyLib::IntPos at(map->MapXToScreenX(point.x), map->MapYToScreenY(point.y));
    switch (role->GetRoleKind()) {
    case kRoleNPC:
        graphics->DrawStyledText(3, at.x, at.y, role->GetRoleName().c_str());
        break;
    case kRoleEnemy:
    case kRolePartner:
    case kRoleAlly: {
        // The static cast relies on the three kinds above all deriving from the combat role; a
        // kind added to these cases must do so too.
        const auto* combat = static_cast<const CCombatRole*>(role);
        // A hero of technical insight reads the opening of a foe's skill:
        // the tips show whether his technical skill reaches it.
        if (role->GetRoleKind() == kRoleEnemy && m_mainRole && m_mainRole->HasTechnicalInsight() &&
            combat->IsSkillAttackActive(CurrentGameTime())) {
            const bool reaches = m_mainRole->CanAttackRole(combat, m_mainRole->GetTechnicalSkill());
            graphics->DrawImageByName(reaches ? "TechnicalTips" : "TechnicalTipsX", at.x, at.y, colour);
        }
        if (VyLib::IntRect bar; GetOverlayBar(*role, bar))
            DrawImageClipped(VyLib::IntPos(map->MapXToScreenX(bar.left), map->MapYToScreenY(bar.top)),
                             VyLib::IntPos(map->MapXToScreenX(bar.right), map->MapYToScreenY(bar.bottom)),
                             combat->GetHP(), combat->GetMaxHP(), "EnemyBloodBar", 0, colour);
        break;
    }
    default:
        break;
    }
}

VyLib::IntPos CRoleManager::GetOverlayPoint(const CActionRole& role)
{
    // Half the foot rectangle is added to the height: y 300, height 80 and a rectangle 20 high
    // give 210.
    return VyLib::IntPos(role.x, role.y - role.GetHeight() - role.rect.Height() / 2);
}

// Gives the bar in map coordinates, 100 wide and 8 high, centred on the overlay point in x. `bar`
// is written only when the result is true.
bool CRoleManager::GetOverlayBar(const CActionRole& role, VyLib::IntRect& bar)
{
    const int32_t kind = role.GetRoleKind();
    if (!role.visible || (kind != kRoleEnemy && kind != kRolePartner && kind != kRoleAlly))
        return false;
    const auto* combat = dynamic_cast<const CCombatRole*>(&role);
    // Without a positive maximum there is no share of health to show, so no bar is reported.
    if (!combat || combat->GetMaxHP() <= 0)
        return false;
    const VyLib::IntPos at = GetOverlayPoint(role);
    bar = VyLib::IntRect(at.x - 50, at.y, at.x + 50, at.y + 8);
    return true;
}

// Returns a portrait from the role's image set, loading the set on first use. The index counts
// from 0 and the image names from 1: code 12 with index 0 looks for "image1" in the set of Role12.
const ImageRecord* CRoleManager::GetHeadImage(int32_t code, int32_t index)
{
    CGraphicsManager* graphics = GetGraphicsManager();
    if (!graphics)
        return nullptr;
    const std::string file = "../Image/RoleFace/Role" + std::to_string(code) + ".ImageData";
    const std::string name = "image" + std::to_string(index + 1);
    if (!m_portraitSets.count(code)) {
        // The graphics manager keeps a set from game to game: a later game
        // finds it loaded and does not read it over itself again.
        if (!graphics->FindImage(name, file.c_str())) graphics->LoadImageSet(file, file);
        // Marked even when the load failed, so a missing file is tried once by this manager and
        // not on every request.
        m_portraitSets[code] = true;
    }
    const ImageRecord* image = graphics->FindImage(name, file.c_str());
    if (!image)
        FormatRoleMessage("Cant Open Role %d's HeadImage: %s", code, file.c_str());
    return image;
}

bool CRoleManager::LoadNPCDialogList(const std::string& file)
{
    CTextTableReader table;
    if (!table.Open(file))
        return false;
    ReadNPCDialogList(table);
    return true;
}

void CRoleManager::ReadNPCDialogList(CTextTableReader& table)
{
    while (table.ReadRow()) {
        const std::vector<std::string>& c = table.GetColumns();
        if (c.empty())
            continue;
        const int32_t code = static_cast<int32_t>(std::strtol(c[0].c_str(), nullptr, 10));
        // Rows that repeat a code add to the same list, and their order matters, because the first
        // fitting entry wins later.
        std::vector<NPCDialogEntry>& entries = m_npcDialogs[code];
        for (size_t i = 1; i < c.size(); ++i) {
            const std::vector<int32_t> values = SplitIntList(c[i]);
            // Flag, low and high are required; a shorter column is dropped and the rest of the row
            // is still read.
            if (values.size() < 3)
                continue;
            NPCDialogEntry entry;
            entry.flag = values[0];
            entry.low = values[1];
            entry.high = values[2];
            std::vector<int32_t> group;
            for (size_t k = 3; k < values.size(); ++k) {
                // -1 closes a group. The values 5, 0, 10, 100, 101, -1, 200 give flag 5, the range
                // 0 to 10 and the groups {100, 101} and {200}. Empty groups are not stored, so a
                // random pick cannot hit one.
                if (values[k] == -1) {
                    if (!group.empty())
                        entry.groups.push_back(group);
                    group.clear();
                } else {
                    group.push_back(values[k]);
                }
            }
            // The last group needs no closing -1.
            if (!group.empty())
                entry.groups.push_back(group);
            entries.push_back(entry);
        }
    }
}

// Takes the first entry whose condition holds and sends one of its groups, chosen at random, to
// the sink in stored order. An unknown code does nothing.
void CRoleManager::StartNPCDialog(int32_t code)
{
    const auto found = m_npcDialogs.find(code);
    if (found == m_npcDialogs.end())
        return;
    for (const NPCDialogEntry& entry : found->second) {
        // Flag -1 fits unconditionally; other flags must lie in 0 to 999 and have a value within
        // the entry's range.
        const bool fits = entry.flag == -1 ||
                          (entry.flag >= 0 && entry.flag <= 999 &&
                           IsBetween(FlagValueOrConstant(entry.flag), entry.low, entry.high));
        if (!fits)
            continue;
        // A fitting entry without groups ends the search, so it silences the entries behind it.
        // The check also keeps the modulo below from dividing by zero.
        if (entry.groups.empty())
            return;
        const std::vector<int32_t>& group =
            entry.groups[static_cast<size_t>(std::rand()) % entry.groups.size()];
        if (m_dialogSink)
            for (int32_t dialog : group)
                m_dialogSink(dialog);
        return;
    }
}
