// CCursorPicker: what lies under the mouse in a running game.
//
// It finds the role, dropped item or map object under a screen point (and
// the map connection whose trigger area holds it), keeps the hovered one
// highlighted, and the game area chooses the mouse cursor from it. A role
// is under the point wherever it is drawn: its body, every part of its
// model (a head or tail reaching past the body) and its health bar while
// that is drawn; roles come before dropped items and map objects, whatever
// stands behind. Among overlapping roles the one lowest on the screen (the
// larger depth key) wins; dead roles and roles of side 1 are never picked.
// Nothing is picked where a window of the game stands over the point (the
// HUD's panels, the minimap, a page): only the ground shows what is on it.
// Hover kinds are bit values, and the pick mask says which may be picked.
//
// Owned by the game area. Main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "game/flow/session/services/GameServices.h"
#include "game/flow/session/services/MapServices.h"
#include "game/flow/session/services/RoleServices.h"

class CImageFrame;
class CRichTextBoard;

class CCursorPicker {
public:
    enum HoverKind : int32_t { kNothing = 0, kDropItem = 4, kRole = 8, kNPC = 16, kMapObject = 128 };

    explicit CCursorPicker(const CGameServices& services);
    virtual ~CCursorPicker();
    CCursorPicker(const CCursorPicker&) = delete;
    CCursorPicker& operator=(const CCursorPicker&) = delete;

    virtual void UpdateHover(int32_t screenX, int32_t screenY);
    virtual void ClearHover();
    // The hover HUD parts: the name board of the map a hovered connection
    // leads to (over its trigger area), then the hovered map object's and
    // role's parts. A hovered thing that no longer exists is forgotten.
    void Draw();
    void SetMask(int32_t mask) { m_mask = mask; }
    // Every role's health bar is drawn (not only the hovered one's), so
    // every bar counts as its role's.
    void SetAllBarsShown(bool shown) { m_allBarsShown = shown; }
    int32_t GetMask() const { return m_mask; }

    int32_t GetHoverKind() const { return m_hoverKind; }
    int32_t GetHoveredRole() const { return m_role; }
    int32_t GetHoveredDropItem() const { return m_dropItem; }
    int32_t GetHoveredMapObject() const { return m_mapObject; }
    int32_t GetHoveredConnection() const { return m_connection; }
    // The hovered map object's cursor (-1: none or not hovered).
    int32_t GetMapObjectCursor() const { return m_mapObjectCursor; }

private:
    // Moves the highlight of one hovered member from the old id (highlighted
    // as oldKind) to the new one (as kind).
    void MoveHighlight(int32_t oldKind, int32_t kind, int32_t& member, int32_t id);
    void DrawConnectionName();
    // The point lies on what is drawn of the role.
    bool Covers(const CRoleServices::PickRole& role, const VyLib::IntPos& m) const;

    CGameServices m_services;
    int32_t m_mask = -1;
    int32_t m_hoverKind = kNothing;
    int32_t m_dropItem = -1;
    int32_t m_role = -1;
    int32_t m_mapObject = -1;
    int32_t m_connection = -1;
    int32_t m_roleKind = kRole;   // the highlight kind of the hovered role
    int32_t m_mapObjectCursor = -1;
    bool m_allBarsShown = false;
    std::unique_ptr<CImageFrame> m_nameFrame;
    std::unique_ptr<CRichTextBoard> m_nameBoard;
    std::vector<CRoleServices::PickRole> m_roles;
    std::vector<CMapServices::PickThing> m_things;
};
