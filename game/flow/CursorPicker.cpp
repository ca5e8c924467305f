/*
 * Works out what lies under the mouse on the current map and keeps the highlights in step with it.
 * UpdateHover turns the screen point into a map point and tries roles first, then drop items, then
 * map objects, as far as the mask admits each kind. The ids it finds are compared with the stored
 * ones, so that SetHighlight is called only on a change. ClearHover switches the stored highlights
 * off and forgets the ids.
 */
#include "game/flow/CursorPicker.h"

void CCursorPicker::UpdateHover(int32_t screenX, int32_t screenY)
{
    if (!m_managers.HasCurrentMap()) return;
    const VyLib::IntPos m = m_managers.ScreenToMap(screenX, screenY);
    m_connection = m_managers.FindConnectionAt(m);

    int32_t kind = kNothing;
    int32_t role = -1;
    int32_t roleKind = kRole;
    int32_t dropItem = -1;
    int32_t mapObject = -1;
    int32_t mapObjectCursor = -1;
    if (m_mask & (kRole | kNPC)) {
        m_managers.ListRoles(m_roles);
        // The greatest depth wins, and on a tie the first role listed stays: of depths 5, 9, 9 the
        // second is taken.
        int32_t best = -9999;
        for (const CGameManagers::PickRole& candidate : m_roles) {
            if (!candidate.rect.Contains(m) || candidate.side == 1 || candidate.depth <= best) continue;
            int32_t candidateKind = kNPC;
            if (candidate.roleKind != kNPCRoleKind) {
                if (candidate.dead) continue;
                candidateKind = kRole;
            }
            // Tested before best is raised, so that a role the mask leaves out does not hide an
            // admitted one behind it.
            if (!(m_mask & candidateKind)) continue;
            best = candidate.depth;
            role = candidate.id;
            kind = roleKind = candidateKind;
        }
    }
    if (kind == kNothing && (m_mask & kDropItem)) {
        m_managers.ListDropItems(m_things);
        for (const CGameManagers::PickThing& item : m_things) {
            if (!item.rect.Contains(m)) continue;
            kind = kDropItem;
            dropItem = item.id;
            break;
        }
    }
    if (kind == kNothing && (m_mask & kMapObject)) {
        m_managers.ListMapObjects(m_things);
        for (const CGameManagers::PickThing& object : m_things) {
            if (!object.rect.Contains(m)) continue;
            kind = kMapObject;
            mapObject = object.id;
            mapObjectCursor = object.cursor;
            break;
        }
    }
    m_hoverKind = kind;
    // The old role is switched off under its stored kind, so this must come before m_roleKind is
    // overwritten.
    if (role != m_role && m_role != -1) m_managers.SetHighlight(m_roleKind, m_role, false);
    if (role != m_role && role != -1) m_managers.SetHighlight(roleKind, role, true);
    m_role = role;
    m_roleKind = roleKind;
    MoveHighlight(kDropItem, m_dropItem, dropItem);
    MoveHighlight(kMapObject, m_mapObject, mapObject);
    m_mapObjectCursor = mapObjectCursor;
}

void CCursorPicker::MoveHighlight(int32_t kind, int32_t& member, int32_t id)
{
    if (id == member) return;
    if (member != -1) m_managers.SetHighlight(kind, member, false);
    if (id != -1) m_managers.SetHighlight(kind, id, true);
    member = id;
}

void CCursorPicker::ClearHover()
{
    m_hoverKind = kNothing;
    if (m_role != -1) m_managers.SetHighlight(m_roleKind, m_role, false);
    m_role = -1;
    MoveHighlight(kDropItem, m_dropItem, -1);
    MoveHighlight(kMapObject, m_mapObject, -1);
    m_mapObjectCursor = -1;
    m_connection = -1;
}
