// CMeshBullet: a bullet shown as a mesh (bullet type 1), picked by the mask
// 64. BulletData::playName is the animation it loops in flight, hitPlay the
// one it plays once on its first hit, after which it waits, stopped where it
// hit, until that animation is done. Each bullet has its own copy of the
// mesh; its animations run on the game clock.
#pragma once
#include <functional>

#include "game/data/bullets/BaseBullet.h"

namespace VyLib {
class CVy3DObj;
}

// How mesh bullets get their mesh by name: the graphics facade's copy
// (CGraphicsManager::GetMesh with the copy flag) unless a loader is put in
// its place (tests, tools); an empty loader restores the facade's.
using BulletMeshLoader = std::function<std::shared_ptr<VyLib::CVy3DObj>(const std::string& name)>;
void SetBulletMeshLoader(BulletMeshLoader loader);

class CMeshBullet : public CBaseBullet {
public:
    static constexpr uint32_t kQueryFlags = 64;

    ~CMeshBullet() override;

    void SetVisible(bool value) override;
    VyLib::CVy3DObj* Get3DObject() const override { return m_mesh.get(); }
    std::unique_ptr<CBaseBullet> Clone() const override;

    bool IsStopped() const { return m_stopped; }

protected:
    bool LoadVisual(const std::string& name) override;
    void UnloadVisual() override;
    void PlaceVisual(int32_t wx, int32_t wy, float wz) override;
    void OnHit(CSceneObj& object) override;
    void OnFinish(bool hitThisTick) override;
    bool CanFinish(int32_t now) const override;
    void StartPlayback(const Ogre::Vector3& start, const Ogre::Vector3& aim) override;
    void RotateVisual(float x, float y, float z, float angle) override;
    void SetDisplayScale(float s) override;
    void UpdateVisual(int32_t now) override;
    void AttachBoundEffect(const EffectHandle& effect) override;

private:
    bool m_stopped = false;
    std::shared_ptr<VyLib::CVy3DObj> m_mesh;
};
