// CEffectBullet: a bullet shown as a 3-D effect file (bullet type 4). Its
// play mode (BulletData::playName) starts the effect at the launch: "once",
// "loop", or "extend" (once, stretched over the bullet's life); its hitPlay,
// a playing speed, replays the effect once on the first hit, and the bullet
// then waits, stopped where it hit, until that replay has ended. The effect
// comes from the effect manager's cache and runs on the game clock.
#pragma once
#include "game/data/bullets/BaseBullet.h"

class CEffectBullet : public CBaseBullet {
public:
    ~CEffectBullet() override;

    void SetVisible(bool value) override;
    std::unique_ptr<CBaseBullet> Clone() const override;

    bool IsStopped() const { return m_stopped; }
    const EffectHandle& GetEffect() const { return m_effect; }

protected:
    bool LoadVisual(const std::string& name) override;
    void PlaceVisual(int32_t wx, int32_t wy, float wz) override;
    void OnHit(CSceneObj& object) override;
    void OnFinish(bool hitThisTick) override;
    bool CanFinish(int32_t now) const override;
    void StartPlayback(const Ogre::Vector3& start, const Ogre::Vector3& aim) override;
    void RotateVisual(float x, float y, float z, float angle) override;
    void SetDisplayScale(float s) override;
    void AttachBoundEffect(const EffectHandle& effect) override;

private:
    bool m_stopped = false;
    EffectHandle m_effect;
};
