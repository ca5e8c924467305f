/*
 * Finds which role, dropped item or map object lies under the mouse, keeps that one highlighted
 * and draws the name parts that go with it. UpdateHover collects its finds in locals, lets roles
 * shut out items and items shut out map objects, and hands the result to MoveHighlight, which
 * calls the services only where an id changed. ClearHover sends -1 down the same path. Draw works
 * from the ids the last UpdateHover left, so the two may run at different points of a frame.
 */
#include "game/flow/session/CursorPicker.h"

#include <string>

#include "game/flow/session/services/ScreenServices.h"
#include "game/map/MapManager.h"
#include "game/map/ZOLTMap.h"
#include "game/roles/ActionRole.h"
#include "gui/ImageFrame.h"
#include "gui/RichTextBoard.h"

CCursorPicker::CCursorPicker(const CGameServices& services)
    : m_services(services), m_nameFrame(new CImageFrame("PublicSimpleBoard", 1)), m_nameBoard(new CRichTextBoard)
{
    m_nameBoard->SetTextColor(0xffffffff);
}

CCursorPicker::~CCursorPicker() = default;

void CCursorPicker::UpdateHover(int32_t screenX, int32_t screenY)
{
    // With no map the old hover stays as it is; a caller that wants it gone calls ClearHover, as
    // the game area does.
    if (!m_services.maps->HasCurrentMap()) return;
    // A window over the point (the HUD, the minimap, a page...) hides what
    // lies beneath it, however far a role's drawing reaches under it.
    if (m_services.screen->IsWindowAt(screenX, screenY)) {
        ClearHover();
        return;
    }
    const VyLib::IntPos m = m_services.maps->ScreenToMap(screenX, screenY);
    m_connection = m_services.maps->FindConnectionAt(m);

    int32_t kind = kNothing;
    int32_t role = -1;
    int32_t roleKind = kRole;
    int32_t dropItem = -1;
    int32_t mapObject = -1;
    int32_t mapObjectCursor = -1;
    if (m_mask & (kRole | kNPC)) {
        m_services.roles->ListRoles(m_roles);
        int32_t best = -9999;
        for (const CRoleServices::PickRole& candidate : m_roles) {
            // The depth test is strict, so of two roles with equal depth the first listed stays:
            // with depths 300, 420, 420 the second role is picked.
            if (candidate.side == 1 || candidate.depth <= best || !Covers(candidate, m)) continue;
            int32_t candidateKind = kNPC;
            if (candidate.roleKind != kRoleNPC) {
                if (candidate.dead) continue;
                candidateKind = kRole;
            }
            // Tested before best is raised, so a role the mask leaves out does not hide a pickable
            // one behind it.
            if (!(m_mask & candidateKind)) continue;
            best = candidate.depth;
            role = candidate.id;
            kind = roleKind = candidateKind;
        }
    }
    if (kind == kNothing && (m_mask & kDropItem)) {
        m_services.maps->ListDropItems(m_things);
        for (const CMapServices::PickThing& item : m_things) {
            if (!item.rect.Contains(m)) continue;
            kind = kDropItem;
            dropItem = item.id;
            break;
        }
    }
    if (kind == kNothing && (m_mask & kMapObject)) {
        m_services.maps->ListMapObjects(m_things);
        for (const CMapServices::PickThing& object : m_things) {
            if (!object.rect.Contains(m)) continue;
            kind = kMapObject;
            mapObject = object.id;
            mapObjectCursor = object.cursor;
            break;
        }
    }
    m_hoverKind = kind;
    // m_roleKind must still be the old role's kind here, as its highlight is taken off under that
    // kind; it is updated only afterwards.
    MoveHighlight(m_roleKind, roleKind, m_role, role);
    m_roleKind = roleKind;
    MoveHighlight(kDropItem, kDropItem, m_dropItem, dropItem);
    MoveHighlight(kMapObject, kMapObject, m_mapObject, mapObject);
    m_mapObjectCursor = mapObjectCursor;
}

bool CCursorPicker::Covers(const CRoleServices::PickRole& role, const VyLib::IntPos& m) const
{
    if (role.rect.Contains(m)) return true;
    for (const VyLib::IntRect& part : role.drawn)
        if (part.Contains(m)) return true;
    // The bar is drawn over the hovered role, or over all while all show.
    return role.hasBar && (m_allBarsShown || role.id == m_role) && role.bar.Contains(m);
}

void CCursorPicker::MoveHighlight(int32_t oldKind, int32_t kind, int32_t& member, int32_t id)
{
    if (id == member) return;
    if (member != -1) m_services.roles->SetHighlight(oldKind, member, false);
    if (id != -1) m_services.roles->SetHighlight(kind, id, true);
    member = id;
}

void CCursorPicker::ClearHover()
{
    m_hoverKind = kNothing;
    MoveHighlight(m_roleKind, m_roleKind, m_role, -1);
    MoveHighlight(kDropItem, kDropItem, m_dropItem, -1);
    MoveHighlight(kMapObject, kMapObject, m_mapObject, -1);
    m_mapObjectCursor = -1;
    m_connection = -1;
}

void CCursorPicker::Draw()
{
    DrawConnectionName();
    // A false answer drops the id directly, with no SetHighlight call for a thing that no longer
    // exists.
    if (m_mapObject != -1 && !m_services.maps->DrawMapObjectName(m_mapObject)) m_mapObject = -1;
    if (m_dropItem != -1 && !m_services.maps->DropItemExists(m_dropItem)) m_dropItem = -1;
    if (m_role != -1 && !m_services.roles->DrawHoveredRoleHud(m_role)) m_role = -1;
}

void CCursorPicker::DrawConnectionName()
{
    if (m_connection == -1) return;
    const CZOLTMap* map = m_services.maps->GetCurrentMap();
    CMapManager* maps = GetMapManager();
    if (!map || map->IsLocked() || !maps) return;
    const MapConnection* connection = maps->GetConnection(m_connection);
    if (!connection || !connection->HasTrigger()) return;
    const int32_t destination = maps->PickDestination(*connection);
    const MapConnection* target = destination == -1 ? nullptr : maps->GetConnection(destination);
    if (!target) return;
    const std::string name = m_services.maps->GetMapName(target->ownerMap);
    if (name.empty()) return;
    m_nameBoard->SetText(name);
    const VyLib::IntPos size = m_nameBoard->Measure();
    const VyLib::IntRect& trigger = connection->trigger;
    const int32_t sx = map->MapXToScreenX((trigger.left + trigger.right) / 2);
    const int32_t sy = map->MapYToScreenY((trigger.top + trigger.bottom) / 2);
    // The board stands on the middle of the trigger area: for a text of 80 by 16 at screen point
    // (400, 300) it is 359, 283, 441, 301, and the frame round it 353, 281, 446, 302.
    const VyLib::IntRect board(sx - size.x / 2 - 1, sy - size.y - 1, sx + size.x / 2 + 1, sy + 1);
    m_nameFrame->Draw(VyLib::IntRect(board.left - 6, board.top - 2, board.right + 5, board.bottom + 1), 0xffffffff,
                      100, 4);
    m_nameBoard->SetRect(board);
    m_nameBoard->Draw();
}
