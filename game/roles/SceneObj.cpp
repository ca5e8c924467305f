/*
 * Supplies the default behaviour of scene objects: a timed opacity fade, the swapping of one
 * loaded resource for another, and walk answers that report no space and no overlaps.
 */
#include "game/roles/SceneObj.h"

#include <algorithm>

#include "engine/graphics/GraphicsManager.h"

CSceneObj::CSceneObj(int32_t objectId, bool enabled) : id(objectId), updatesEnabled(enabled) {}

CSceneObj::~CSceneObj() = default;

void CSceneObj::Update(int32_t)
{
    const CGraphicsManager* graphics = GetGraphicsManager();
    const int32_t delta = graphics ? graphics->GetFrameDelta() : 0;
    // 33 ms move alpha by 10 and 16 ms by 4; the clamps below stop it exactly at the target.
    const int32_t step = delta * 10 / 33;
    if (alpha < alphaTarget)
        alpha = std::min(alphaTarget, alpha + step);
    else if (alpha > alphaTarget)
        alpha = std::max(alphaTarget, alpha - step);
}

void CSceneObj::ReleaseResource()
{
    Unload();
    loaded = false;
}

bool CSceneObj::ChangeResource(const std::string& resource)
{
    if (loaded) {
        // Compares with `name`, so a Load override has to store the resource name there for this
        // shortcut to work.
        if (resource == name)
            return true;
        ReleaseResource();
    }
    loaded = Load(resource);
    return loaded;
}

bool CSceneObj::TestStandSpace(const VyLib::IntPos&, int) { return false; }

const std::vector<const CWalkRole*>& CSceneObj::GetOverlapList() const
{
    static const std::vector<const CWalkRole*> none;
    return none;
}
