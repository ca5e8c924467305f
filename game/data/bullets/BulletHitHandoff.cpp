#include "game/data/bullets/BulletHitHandoff.h"

#include <cmath>

#include <OGRE/OgreBone.h>
#include <OGRE/OgreEntity.h>
#include <OGRE/OgreSceneNode.h>
#include <OGRE/OgreSkeletonInstance.h>

#include "effects/effect/EffectManager.h"
#include "effects/effect/VyMultiEffect.h"
#include "effects/objects/Vy3DObj.h"
#include "effects/screen/Effect2DManager.h"
#include "game/data/AttackData.h"
#include "game/flow/config/GameConfig.h"
#include "game/map/MapManager.h"
#include "game/map/ZOLTMap.h"
#include "game/roles/CombatRole.h"

namespace {

// The turn of the role's weapon bone (its role parameters' attachment
// bone) in the world: the bone's turn on the model, and for a role in state
// 0 the model's own turn before it. The two turns are composed as turns; a
// sum of their components would be no turn at all. False when the role has
// no weapon bone or its model none of that name.
bool WeaponTurn(const CCombatRole& role, Ogre::Quaternion& turn)
{
    const RoleParam* param = role.GetRoleParam();
    VyLib::CVy3DObj* model = role.GetModel();
    if (!param || param->attachBone.empty() || !model) return false;
    Ogre::Entity* entity = model->GetEntity();
    if (!entity || !entity->hasSkeleton() || !entity->getSkeleton()->hasBone(param->attachBone)) return false;
    turn = entity->getSkeleton()->getBone(param->attachBone)->_getDerivedOrientation();
    if (role.GetStateCode() == 0)
        if (const Ogre::SceneNode* node = model->GetSceneNode()) turn = node->getOrientation() * turn;
    return true;
}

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
        const float lift = height < -9000.0f ? params.effectHeight : height;
        if (params.effectType == 0) {
            if (!screen) continue;
            VyLib::IntPos spot = at;
            if (lift != 0.0f) spot.y -= static_cast<int32_t>(std::trunc(lift * 0.866025f));
            screen->PlayEventEffect(4, params.effectFileName, 0, &spot, nullptr, false,
                                    entry.pickWeaponDir == 1 ? rotation : 0);
            continue;
        }
        if (params.effectType != 1 || !effects || !map) continue;
        const EffectHandle effect = params.useGameTime == 1
                                        ? effects->ShowEffect(params.effectFileName, true, params.effectSpeed)
                                        : effects->ShowRealTimeEffect(params.effectFileName, params.effectSpeed);
        if (!effect) continue;
        if (attacker && entry.pickWeaponDir == 1) {
            Ogre::Quaternion turn;
            if (WeaponTurn(*attacker, turn)) {
                Ogre::Radian angle;
                Ogre::Vector3 axis;
                turn.ToAngleAxis(angle, axis);
                effect->Rotate(axis.x, axis.y, axis.z, angle.valueRadians(), true);
            }
        }
        if (attacker && entry.pickWeaponDir == 2) {
            const VyLib::IntPos from = attacker->GetPosition();
            effect->Rotate(0.0f, 0.5f, 0.866025f,
                           std::atan2(static_cast<float>(at.x - from.x), static_cast<float>(at.y - from.y)), true);
        }
        float wx = 0.0f, wy = 0.0f, wz = 0.0f;
        map->ScreenToWorld(at.x, at.y + 40, wx, wy, wz);
        effect->SetPosition(static_cast<int32_t>(std::trunc(wx)), static_cast<int32_t>(std::trunc(wy)),
                            wz + lift + 40.0f * 1.154701f);
    }
}

void StartTargetRoleEffects(const AttackArea& area, const CCombatRole& target, float angle)
{
    if (CEffect2DManager* screen = GetEffect2DManager())
        for (int32_t id : area.targetRoleEffects) screen->AttachToRole(id, target.GetRoleId(), angle);
}
