// CEffect2DHost: what the 2-D effect manager asks of the running game
// around it: the registry's table names, the screen size and the fragment
// option, the current map's coordinate conversions, the game window's scene
// colour and zoom bound, the game area's shake, and the roles it acts on
// (by run-time id). The game area installs the one host for its life;
// without one the manager reads no tables, sees a 1024 by 768 screen with
// no map and no roles, and its colour, zoom and shake reach nothing. Tests
// install their own.
//
// Role operations on an id that no role has do nothing and answer false,
// 0 or null. Main thread only.
#pragma once
#include <cstdint>
#include <string>

#include "engine/math/IntGeometry.h"

namespace VyLib {
class CVy3DObj;
}

class CEffect2DHost {
public:
    virtual ~CEffect2DHost() = default;

    // ---- configuration ----------------------------------------------------
    // The registry's file name under the key; false when the key is missing.
    virtual bool GetResourceFile(const std::string& key, std::string& file) const
    {
        (void)key;
        (void)file;
        return false;
    }
    // The render size the game is set to.
    virtual VyLib::IntPos GetScreenSize() const { return VyLib::IntPos(1024, 768); }
    // The size the application was asked for (the bars are drawn on a
    // 1024-wide one, other widths zoom instead).
    virtual VyLib::IntPos GetConfiguredSize() const { return VyLib::IntPos(1024, 768); }
    virtual bool IsFragEffectEnabled() const { return false; }

    // ---- the current map --------------------------------------------------
    virtual bool HasCurrentMap() const { return false; }
    virtual VyLib::IntPos MapToScreen(const VyLib::IntPos& point) const { return point; }
    virtual VyLib::IntPos ScreenToMap(const VyLib::IntPos& point) const { return point; }
    virtual void ScreenToWorld(const VyLib::IntPos& point, float& wx, float& wy, float& wz) const
    {
        wx = static_cast<float>(point.x);
        wy = static_cast<float>(point.y);
        wz = 0.0f;
    }

    // ---- game window and game area ----------------------------------------
    virtual void SetShakeAmplitude(int32_t pixels) { (void)pixels; }
    // The scene's colour scale (0..255 a channel) over its base colour.
    virtual void SetSceneColourScale(int32_t r, int32_t g, int32_t b)
    {
        (void)r;
        (void)g;
        (void)b;
    }
    virtual void GetSceneBaseColour(int32_t& r, int32_t& g, int32_t& b) const { r = g = b = 255; }
    virtual void SetSceneBaseColour(int32_t r, int32_t g, int32_t b)
    {
        (void)r;
        (void)g;
        (void)b;
    }
    virtual void SetZoomLimit(float limit) { (void)limit; }

    // ---- roles ------------------------------------------------------------
    virtual bool HasRole(int32_t roleId) const
    {
        (void)roleId;
        return false;
    }
    // The foot point on the map.
    virtual bool GetRolePosition(int32_t roleId, VyLib::IntPos& position) const
    {
        (void)roleId;
        (void)position;
        return false;
    }
    virtual float GetRoleFacing(int32_t roleId) const
    {
        (void)roleId;
        return 0.0f;
    }
    // The role's two display heights in pixels: its base value and its head
    // height above the foot point.
    virtual bool GetRoleHeights(int32_t roleId, int32_t& base, int32_t& head) const
    {
        (void)roleId;
        base = head = 0;
        return false;
    }
    virtual bool GetRoleDrawOffset(int32_t roleId, int32_t& x, int32_t& y, int32_t& height) const
    {
        (void)roleId;
        x = y = height = 0;
        return false;
    }
    virtual void SetRoleDrawOffset(int32_t roleId, int32_t x, int32_t y, int32_t height)
    {
        (void)roleId;
        (void)x;
        (void)y;
        (void)height;
    }
    // Tints the role's mesh (mode 0 modulate .. 3 add); with always false
    // nothing happens while a remembered tint is on.
    virtual void SetRoleColour(int32_t roleId, float r, float g, float b, int32_t mode, bool always)
    {
        (void)roleId;
        (void)r;
        (void)g;
        (void)b;
        (void)mode;
        (void)always;
    }
    // Multiplies the mesh's colour; the mesh shows only while a > 0.01.
    virtual void SetRoleColourScale(int32_t roleId, float r, float g, float b, float a)
    {
        (void)roleId;
        (void)r;
        (void)g;
        (void)b;
        (void)a;
    }
    virtual int32_t GetRoleStateCode(int32_t roleId) const
    {
        (void)roleId;
        return 0;
    }
    virtual VyLib::CVy3DObj* GetRoleModel(int32_t roleId) const
    {
        (void)roleId;
        return nullptr;
    }
    // `speed` in hundredths of a radian per second.
    virtual void TurnRole(int32_t roleId, float angle, bool immediate, int32_t speed)
    {
        (void)roleId;
        (void)angle;
        (void)immediate;
        (void)speed;
    }
    virtual void PlayRoleAction(int32_t roleId, int32_t action, bool loop, float speed, int32_t offsetMs,
                                int32_t blendMode)
    {
        (void)roleId;
        (void)action;
        (void)loop;
        (void)speed;
        (void)offsetMs;
        (void)blendMode;
    }
    // The hero's state flag, which keeps colour flashes off him.
    virtual bool IsMainRoleStateFlagSet() const { return false; }
};

// The installed host, or one that answers as described above.
CEffect2DHost& GetEffect2DHost();
// Installs a host (not owned); null restores the default one.
void SetEffect2DHost(CEffect2DHost* host);
