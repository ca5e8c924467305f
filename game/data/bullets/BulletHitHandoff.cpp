#include "game/data/bullets/BulletHitHandoff.h"

#include <cmath>

#include "effects/effect/EffectManager.h"
#include "game/data/AttackData.h"
#include "game/map/MapManager.h"
#include "game/map/ZOLTMap.h"
#include "game/roles/CombatRole.h"

namespace {

BulletHitResolver& Resolver()
{
    static BulletHitResolver resolver;
    return resolver;
}

} // namespace

void SetBulletHitResolver(BulletHitResolver resolver) { Resolver() = std::move(resolver); }

int32_t ResolveBulletHit(CCombatRole& target, CAttack& attack, int32_t power, int32_t hurtTime)
{
    if (Resolver()) return Resolver()(target, attack, power, hurtTime);
    return target.TakeAttack(attack, power, hurtTime);
}

void StartBulletTargetEffects(const AttackArea& area, const CCombatRole& target, int32_t result, int32_t rotation,
                              float height)
{
    (void)rotation;
    if (result < kHitLanded) return;
    CEffectManager* effects = GetEffectManager();
    const CMapManager* maps = GetMapManager();
    const CZOLTMap* map = maps ? maps->GetCurrentMap() : nullptr;
    for (const TargetEffect& entry : area.targetEffects) {
        const EffectParams& params = entry.effect;
        if (params.effectFileName.empty()) break;
        if (params.effectType != 1 || !effects || !map) continue;
        const EffectHandle effect = params.useGameTime == 1
                                        ? effects->ShowEffect(params.effectFileName, true, params.effectSpeed)
                                        : effects->ShowRealTimeEffect(params.effectFileName, params.effectSpeed);
        float wx = 0.0f, wy = 0.0f, wz = 0.0f;
        const VyLib::IntPos at = target.GetPosition();
        map->ScreenToWorld(at.x, at.y + 40, wx, wy, wz);
        effect->SetPosition(static_cast<int32_t>(std::trunc(wx)), static_cast<int32_t>(std::trunc(wy)),
                            wz + height + 40.0f * 1.154701f);
    }
}
