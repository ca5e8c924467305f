// CRoleServices: the role manager, the scene-object manager and the role
// and AI parameters, as the running game asks them. Part of CGameServices.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/math/IntGeometry.h"

class CRoleServices {
public:
    virtual ~CRoleServices() = default;
    // The data load, in its order: the role parameters ("RoleParamListFile"),
    // the hero (code 0, level 0), the AI parameters ("CommonAIListFile").
    // A role that the maps' spawn tables name and the role parameters lack
    // is logged (once, naming it and a row that names it).
    virtual void LoadRoleParams();
    virtual void CreateHero();
    virtual void LoadAIParams();

    // A map change: the map's roles go (the hero and partners stay); the
    // new map's decorations join the scene, whose visible set follows the
    // map's view centre.
    virtual void RemoveMapRoles();
    virtual void LoadMapSceneObjects();

    // Per frame.
    virtual void UpdateSceneObjects();
    virtual void UpdateRoles();

    // Drawing, in the game drawing's order.
    virtual void DrawSceneLayer(int32_t layer);
    virtual void DrawRoleShadows();
    // The cursor picker's HUD parts of a hovered role (health bar, level
    // and name unless an NPC; the selection circle); false when the role no
    // longer exists.
    virtual bool DrawHoveredRoleHud(int32_t role);
    // Every role's overlay and every dropped item's label.
    virtual void DrawAllOverlays();
    // The hovered role's overlay and the hovered dropped item's label.
    virtual void DrawHoverOverlay(int32_t role, int32_t dropItem);
    // The floating texts over the roles' heads, in the small base font.
    virtual void DrawRoleTexts();

    // What the cursor may pick, in map pixels: the role's body rectangle,
    // what its model covers as it was last drawn (one rectangle a part) and
    // the health bar over it, which counts while it is drawn.
    struct PickRole {
        int32_t id = -1;
        VyLib::IntRect rect;
        int32_t depth = 0;      // larger: lower on the screen
        int32_t side = 0;       // side 1 is never picked
        int32_t roleKind = 0;   // RoleKind (kRoleNPC: a non-player character)
        bool dead = false;
        std::vector<VyLib::IntRect> drawn{};
        bool hasBar = false;
        VyLib::IntRect bar{};
    };
    // The list is refilled in place (its rectangles keep their room).
    virtual void ListRoles(std::vector<PickRole>& out) const;
    // kind 8/16 role, 4 drop item, 128 map object.
    virtual void SetHighlight(int32_t kind, int32_t id, bool on);

    // What the map camera asks: where a role stands.
    virtual bool FindRolePosition(int32_t roleId, VyLib::IntPos& position) const;
    // The role's code (its role data row); -1 when there is no such role.
    virtual int32_t FindRoleCode(int32_t roleId) const;
    // The role of that data code (the first found) gets the temporary AI.
    virtual void PushTempAIByCode(int32_t code, int32_t ai);
    // The map's view centre moved: the scene objects' visible set follows.
    virtual void UpdateVisibleSet(const VyLib::IntPos& centre);
};
