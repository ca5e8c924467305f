/*
 * Passes each call straight on to the 2-D effect manager, the graphics manager or the 3-D effect
 * manager, looked up at the moment of the call, so no manager pointer is kept here. ShowEffect
 * alone hands something back: it wraps the manager's effect handle in an adapter, through which a
 * map drives the effect without knowing its class.
 */
#include "game/flow/session/services/EffectServices.h"

#include "effects/effect/EffectManager.h"
#include "effects/screen/Effect2DManager.h"
#include "engine/graphics/GraphicsManager.h"
#include "game/map/MapHost.h"

namespace {

// An effect instance of the effect manager as a map shows it.
class GameMarkerEffect : public CMapMarkerEffect {
public:
    // The handle must not be null, because the calls below use it untested; ShowEffect checks it
    // before making the adapter.
    explicit GameMarkerEffect(EffectHandle effect) : m_effect(std::move(effect)) {}
    const std::string& GetFile() const override { return m_effect->GetPath(); }
    void Init(bool visible) override { m_effect->Init(visible); }
    bool IsVisible() const override { return m_effect->IsVisible(); }
    void Play(bool loop, float speed, bool gameClock) override { m_effect->Play(loop, speed, gameClock); }
    void Stop(int32_t mode) override { m_effect->Stop(mode); }
    void SetPosition(float x, float y, float z) override
    {
        // The cast cuts x and y toward zero, so 10.9 becomes 10 and -0.5 becomes 0; z goes on
        // uncut.
        m_effect->SetPosition(static_cast<int32_t>(x), static_cast<int32_t>(y), z);
    }

private:
    EffectHandle m_effect;
};

} // namespace

void CEffectServices::UpdateEffects2D()
{
    if (CEffect2DManager* effects = GetEffect2DManager()) effects->Update();
}

void CEffectServices::DrawEffectLayer(int32_t layer, bool skipGameClock)
{
    if (CEffect2DManager* effects = GetEffect2DManager()) effects->Draw(layer, skipGameClock);
}

void CEffectServices::EndRoleFlash(int32_t roleId)
{
    if (CEffect2DManager* effects = GetEffect2DManager()) effects->EndRoleFlash(roleId);
}

void CEffectServices::ReleaseOldMapResources()
{
    if (CGraphicsManager* graphics = GetGraphicsManager()) graphics->Update();
    if (CEffectManager* effects = GetEffectManager()) effects->Update();
}

std::shared_ptr<CMapMarkerEffect> CEffectServices::ShowEffect(const std::string& file, bool play, float speed)
{
    CEffectManager* effects = GetEffectManager();
    EffectHandle effect = effects ? effects->ShowEffect(file, play, speed) : nullptr;
    if (!effect) return nullptr;
    return std::make_shared<GameMarkerEffect>(std::move(effect));
}
