/*
 * Shows a looping sprite at a map position and keeps two boxes for it. Load computes `extent` once
 * over the frames, while Update moves `rect` to the current frame as long as the object is
 * visible. Load reads x, y and startFrame, so they must be set before it. Without a sprite, Draw
 * does nothing and Update runs just the base step.
 */
#include "game/roles/SceneSpriteObj.h"

#include <algorithm>

#include "engine/graphics/GraphicsManager.h"
#include "engine/graphics/SpriteAnim.h"

CSceneSpriteObj::CSceneSpriteObj(int32_t objectId, bool enabled) : CSceneObj(objectId, enabled) {}

CSceneSpriteObj::~CSceneSpriteObj() = default;

bool CSceneSpriteObj::Load(const std::string& path)
{
    CGraphicsManager* graphics = GetGraphicsManager();
    if (!graphics)
        return false;
    // With startFrame 3 the name becomes the path plus "-StartWith-3"; the sprite itself is still
    // created from the plain path.
    const std::string resource = startFrame > 0 ? path + "-StartWith-" + std::to_string(startFrame) : path;
    std::shared_ptr<CSpriteAnim> loadedSprite = graphics->CreateSprite(path, true, startFrame);
    if (!loadedSprite)
        return false;
    // Members change only after the sprite exists, so a failed load leaves the earlier sprite,
    // name and extent untouched.
    sprite = std::move(loadedSprite);
    name = resource;
    const std::vector<SpriteFrame>& frames = sprite->GetFrames();
    VyLib::IntRect box;
    // The box starts at the origin, so `extent` includes the object's own position: a single 40x60
    // frame at offset (-20, -50) gives (-20, -50, 40, 60).
    if (!frames.empty())
        box = VyLib::IntRect(0, 0, frames[0].source.Width(), frames[0].source.Height());
    for (const SpriteFrame& frame : frames) {
        box.left = std::min(box.left, frame.offsetX);
        box.top = std::min(box.top, frame.offsetY);
        box.right = std::max(box.right, frame.offsetX + frame.source.Width());
        box.bottom = std::max(box.bottom, frame.offsetY + frame.source.Height());
    }
    extent = box.Offset(x, y);
    sprite->Play(-1);
    depthOffsetX = sprite->GetOffsetX();
    depthOffsetY = sprite->GetOffsetY();
    return true;
}

void CSceneSpriteObj::Unload() { sprite.reset(); }

void CSceneSpriteObj::Update(int32_t now)
{
    if (!visible)
        return;
    CSceneObj::Update(now);
    if (!sprite)
        return;
    if (const SpriteFrame* frame = sprite->GetCurrent())
        rect = VyLib::IntRect(x + frame->offsetX, y + frame->offsetY, x + frame->offsetX + frame->source.Width(),
                              y + frame->offsetY + frame->source.Height());
}

void CSceneSpriteObj::Draw(int32_t drawX, int32_t drawY, uint32_t colour)
{
    CGraphicsManager* graphics = GetGraphicsManager();
    if (!visible || !sprite || !graphics)
        return;
    // The object's alpha replaces the caller's: colour 0xFF102030 with alpha 128 is drawn as
    // 0x80102030.
    const uint32_t tinted = (colour & 0x00FFFFFFu) | (static_cast<uint32_t>(alpha & 0xFF) << 24);
    graphics->DrawSprite(sprite.get(), drawX, drawY, 1.0f, 1.0f, tinted);
}

CSceneSpriteObjShadowCompose::CSceneSpriteObjShadowCompose(int32_t objectId, bool enabled)
    : CSceneSpriteObj(objectId, enabled)
{
}

bool CSceneSpriteObjShadowCompose::Load(const std::string& path)
{
    CSceneSpriteObj::Load(path);
    return true;
}
