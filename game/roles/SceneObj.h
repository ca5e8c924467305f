// CSceneObj: the root of everything that stands on the map (map
// decorations, sprite objects, items lying on the ground, map objects,
// roles, bullets). It carries what every such object has: position (y is
// the depth key of the drawing), layer, visibility, opacity fade, the
// rectangle the view culling tests, the blocking level and the footprint in
// walk cells that the standing-space tests read.
//
// It is also the walk help's view of an object (CWalkRole): a plain scene
// object answers its kind, position and footprint and never tests space
// itself; roles override the test.
//
// Main thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/IntGeometry.h"
#include "game/map/WalkRole.h"

namespace VyLib {
class CVy3DObj;
}

// What GetKind answers.
enum SceneObjKind : int32_t {
    kSceneObjPlain = -1,
    kSceneObjDecoration = 0,
    kSceneObjSprite = 1,
    kSceneObjRole = 2,
    kSceneObjItem = 3,
    kSceneObjBullet = 4,
    kSceneObjMapObject = 5,
};

class CSceneObj : public CWalkRole {
public:
    CSceneObj(int32_t id, bool updatesEnabled);
    ~CSceneObj() override;
    CSceneObj(const CSceneObj&) = delete;
    CSceneObj& operator=(const CSceneObj&) = delete;

    virtual int32_t GetX() const { return x; }
    virtual int32_t GetY() const { return y; }
    virtual const VyLib::IntRect* GetRect() const { return &rect; }
    // Screen coordinates for decorations and sprites, map coordinates for
    // every other kind.
    virtual void Draw(int32_t drawX, int32_t drawY, uint32_t colour) = 0;
    // The opacity fade toward alphaTarget; `now` is the game time in ms.
    virtual void Update(int32_t now);
    virtual void SetVisible(bool value) { visible = value; }
    virtual VyLib::CVy3DObj* Get3DObject() const { return nullptr; }
    virtual int32_t GetKind() const { return kSceneObjPlain; }
    virtual int32_t GetDepthOffsetX() const { return 0; }
    virtual int32_t GetDepthOffsetY() const { return 0; }
    virtual bool Load(const std::string& resource) = 0;
    virtual void Unload() = 0;

    void ReleaseResource();
    // Loads the resource unless it is the one already loaded (then true at
    // once); another loaded resource is released first.
    bool ChangeResource(const std::string& resource);
    bool HasBlockLevel() const { return blockLevel > 0; }
    int32_t EffectiveBlockLevel() const { return blockLevel == 2 ? 1 : blockLevel; }
    // Asked of the mover: does `other` keep it out?
    bool BlocksFor(const CSceneObj& other) const { return other.EffectiveBlockLevel() >= blockLevel; }

    // CWalkRole: kind, foot point and footprint; a plain object tests no space.
    int SceneObjKind() const override { return GetKind(); }
    VyLib::IntPos GetPosition() const override { return VyLib::IntPos(GetX(), GetY()); }
    VyLib::IntPos GetWalkSize() const override { return footprint; }
    bool TestStandSpace(const VyLib::IntPos& point, int distance) override;
    const std::vector<const CWalkRole*>& GetOverlapList() const override;

    bool visible = true;
    std::string name;
    int32_t code = 0;
    int32_t startFrame = 0;
    int32_t x = 0;
    int32_t y = 0;
    VyLib::IntRect extent;
    VyLib::IntRect rect;
    int32_t id;
    int32_t layer = 4;
    bool loaded = false;
    bool updatesEnabled;
    int32_t alphaTarget = 255;
    int32_t alpha = 255;
    int32_t blockLevel = 0;
    bool hittable = false;
    VyLib::IntPos footprint;
};
