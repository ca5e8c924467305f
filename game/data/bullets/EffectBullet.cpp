/*
 * Plays a 3-D effect as the body of a bullet and ties the bullet's end to that playback.
 * StartPlayback picks loop and speed from the bullet data; the first hit with a usable hitPlay
 * restarts the effect, stops the flight and sets m_stopped. From then on CanFinish holds the
 * bullet back until the replay is over, and OnFinish lets the effects go.
 */
#include "game/data/bullets/EffectBullet.h"

#include <algorithm>
#include <cstdlib>

#include "effects/objects/VyMesh.h"

namespace {

bool IsNone(const std::string& name) { return name.empty() || name == "null"; }

} // namespace

CEffectBullet::~CEffectBullet()
{
    // The bound effect may be attached to the mesh of m_effect, so it has to go first.
    ReleaseBoundEffect();
    m_effect.reset();
}

void CEffectBullet::SetVisible(bool value)
{
    CBaseBullet::SetVisible(value);
    if (m_effect) m_effect->Init(value);
}

std::unique_ptr<CBaseBullet> CEffectBullet::Clone() const
{
    auto copy = std::make_unique<CEffectBullet>();
    CopyInto(*copy);
    // CopyInto works on the base class; this class's own flag has to be copied by hand.
    copy->m_stopped = m_stopped;
    return copy;
}

bool CEffectBullet::LoadVisual(const std::string& file)
{
    CEffectManager* effects = GetEffectManager();
    if (!effects) return false;
    m_effect = effects->ShowEffect(file, false, 1.0f);
    m_effect->ResetTurn(true);
    return true;
}

void CEffectBullet::PlaceVisual(int32_t wx, int32_t wy, float wz)
{
    if (m_effect) m_effect->SetPosition(wx, wy, wz);
}

void CEffectBullet::OnHit(CSceneObj&)
{
    const BulletData* data = GetBulletData();
    if (m_stopped || !data || IsNone(data->hitPlay) || !m_effect) return;
    float speed = static_cast<float>(std::atof(data->hitPlay.c_str()));
    // atof gives 0 for text that is no number, so "hit" and "0.05" both play at speed 1, while
    // "2.5" plays at 2.5. The negated test also catches NaN.
    if (!(speed >= 0.1f)) speed = 1.0f;
    m_effect->Play(false, speed, true);
    m_stopped = true;
    StopFlight();
}

// After a hit the effect is switched off at once. A bullet that merely ran out of life keeps its
// handle until the destructor, but the bound effect is released either way.
void CEffectBullet::OnFinish(bool hitThisTick)
{
    if ((hitThisTick || m_stopped) && m_effect) {
        m_effect->Init(false);
        m_effect.reset();
    }
    ReleaseBoundEffect();
}

// Holds the end back only while a hit replay is running; a bullet that never stopped may finish at
// any time.
bool CEffectBullet::CanFinish(int32_t) const { return !(m_stopped && m_effect && !m_effect->IsFinished()); }

void CEffectBullet::StartPlayback(const Ogre::Vector3&, const Ogre::Vector3&)
{
    const BulletData* data = GetBulletData();
    if (!data || !m_effect) return;
    const std::string& mode = data->playName;
    if (mode == "once") {
        m_effect->Play(false, 1.0f, true);
    } else if (mode == "loop") {
        m_effect->Play(true, 1.0f, true);
    } else if (mode == "extend") {
        const int32_t life = GetLifeTime();
        // The speed is effect length over life: 3000 ms in a life of 1500 ms plays at 2. Very long
        // lives are held at 0.1, and a life of 0 or less plays at 1, which avoids the division.
        const float speed =
            life > 0 ? std::max(0.1f, static_cast<float>(m_effect->GetTimeLength()) / static_cast<float>(life)) : 1.0f;
        m_effect->Play(false, speed, true);
    }
}

void CEffectBullet::RotateVisual(float x, float y, float z, float angle)
{
    if (m_effect) m_effect->Rotate(x, y, z, angle, false);
}

void CEffectBullet::SetDisplayScale(float s)
{
    if (m_effect) m_effect->SetScale(s);
}

void CEffectBullet::AttachBoundEffect(const EffectHandle& effect)
{
    // An effect without a mesh offers nothing to attach to, so the bound effect is then left
    // unattached.
    if (m_effect && m_effect->GetMesh()) effect->AttachTo(m_effect->GetMesh().get());
}
