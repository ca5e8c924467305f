// Flat 2-D animations standing on the map. CSceneSpriteObj plays a ".sprite"
// file in a loop at its position; CSceneSpriteObjShadowCompose is the map
// decoration the scene-object manager builds from the decoration files. Its
// shadow sprite is kept as data only: no map kind of this game draws it.
#pragma once
#include <memory>
#include <string>

#include "game/roles/SceneObj.h"

class CSpriteAnim;

class CSceneSpriteObj : public CSceneObj {
public:
    CSceneSpriteObj(int32_t id, bool updatesEnabled);
    ~CSceneSpriteObj() override;

    void Draw(int32_t drawX, int32_t drawY, uint32_t colour) override;
    // While visible: the fade, then `rect` follows the current frame.
    void Update(int32_t now) override;
    int32_t GetKind() const override { return kSceneObjSprite; }
    int32_t GetDepthOffsetX() const override { return depthOffsetX; }
    int32_t GetDepthOffsetY() const override { return depthOffsetY; }
    // The sprite on the game clock from `startFrame`, looping; `extent`
    // covers every frame at the position. False when the file does not load.
    bool Load(const std::string& path) override;
    void Unload() override;

    const std::shared_ptr<CSpriteAnim>& GetSprite() const { return sprite; }

    std::shared_ptr<CSpriteAnim> sprite;
    int32_t depthOffsetX = 0;
    int32_t depthOffsetY = 0;
};

class CSceneSpriteObjShadowCompose : public CSceneSpriteObj {
public:
    CSceneSpriteObjShadowCompose(int32_t id, bool updatesEnabled);

    int32_t GetKind() const override { return kSceneObjDecoration; }
    // A sprite that does not load leaves a decoration that draws nothing.
    bool Load(const std::string& path) override;

    CSceneSpriteObj shadow{0, true};
    bool hasShadow = false;
    std::string shadowName;
    int32_t shadowOffsetX = 0;
    int32_t shadowOffsetY = 0;
};
