/*
 * Turns a bullet's contact with a role into a result code and starts the effects that the
 * launching area lists for it. ResolveBulletHit asks an installed resolver first and otherwise
 * falls back to the target's TakeAttack; the code it returns is what StartBulletTargetEffects
 * tests before showing anything. The resolver is the one piece of state kept between calls.
 */
#include "game/data/bullets/BulletHitHandoff.h"

#include <cmath>

#include "effects/effect/EffectManager.h"
#include "effects/effect/VyMultiEffect.h"
#include "effects/screen/Effect2DManager.h"
#include "game/data/AttackData.h"
#include "game/map/MapManager.h"
#include "game/map/ZOLTMap.h"
#include "game/roles/CombatRole.h"

namespace {

// The local static is built on the first call, so a resolver can be set even during another file's
// static initialisation.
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
                              float height, const CCombatRole* attacker)
{
    if (result < kHitLanded) return;
    CEffectManager* effects = GetEffectManager();
    CEffect2DManager* screen = GetEffect2DManager();
    const CMapManager* maps = GetMapManager();
    const CZOLTMap* map = maps ? maps->GetCurrentMap() : nullptr;
    const VyLib::IntPos at = target.GetPosition();
    for (const TargetEffect& entry : area.targetEffects) {
        const EffectParams& params = entry.effect;
        if (params.effectFileName.empty()) break;
        // A height of -9999 selects the entry's own effectHeight, while 0 is a real override that
        // puts the effect at the foot.
        const float lift = height < -9000.0f ? params.effectHeight : height;
        if (params.effectType == 0) {
            if (!screen) continue;
            VyLib::IntPos spot = at;
            // Heights shrink by 0.866025 in the picture and y grows downward: a lift of 100 moves
            // the sprite up by trunc(86.6) = 86 pixels.
            if (lift != 0.0f) spot.y -= static_cast<int32_t>(std::trunc(lift * 0.866025f));
            screen->PlayEventEffect(4, params.effectFileName, 0, &spot, nullptr, false,
                                    entry.pickWeaponDir == 1 ? rotation : 0);
            continue;
        }
        // The effect manager and the map are needed for 3-D effects alone, so sprites still start
        // without them.
        if (params.effectType != 1 || !effects || !map) continue;
        const EffectHandle effect = params.useGameTime == 1
                                        ? effects->ShowEffect(params.effectFileName, true, params.effectSpeed)
                                        : effects->ShowRealTimeEffect(params.effectFileName, params.effectSpeed);
        if (!effect) continue;
        // The weapon bone's own turn (pickWeaponDir 1) is not followed: the
        // models carry no weapon bone the effects could read.
        if (attacker && entry.pickWeaponDir == 2) {
            const VyLib::IntPos from = attacker->GetPosition();
            effect->Rotate(0.0f, 0.5f, 0.866025f,
                           std::atan2(static_cast<float>(at.x - from.x), static_cast<float>(at.y - from.y)), true);
        }
        float wx = 0.0f, wy = 0.0f, wz = 0.0f;
        map->ScreenToWorld(at.x, at.y + 40, wx, wy, wz);
        // The ground point was taken 40 pixels further down the picture. The extra height of 40 *
        // 1.154701 = 46.19 makes up for it, since 46.19 * 0.866025 = 40.
        effect->SetPosition(static_cast<int32_t>(std::trunc(wx)), static_cast<int32_t>(std::trunc(wy)),
                            wz + lift + 40.0f * 1.154701f);
    }
}

void StartTargetRoleEffects(const AttackArea& area, const CCombatRole& target, float angle)
{
    // No hit result is tested here, so the caller must call this for landed hits only.
    if (CEffect2DManager* screen = GetEffect2DManager())
        for (int32_t id : area.targetRoleEffects) screen->AttachToRole(id, target.GetRoleId(), angle);
}
