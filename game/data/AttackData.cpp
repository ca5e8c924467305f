/*
 * Compares attack definitions by value, field by field, from the whole definition down to its
 * areas and what they hold. Each operator lists its fields by hand and stops at the first
 * difference, so a field added to a struct counts only once it is added here as well.
 */
#include "game/data/AttackData.h"

bool EffectParams::operator==(const EffectParams& o) const
{
    return effectFileName == o.effectFileName && effectType == o.effectType && effectHeight == o.effectHeight &&
           effectSpeed == o.effectSpeed && useGameTime == o.useGameTime;
}

bool EffectPoint::operator==(const EffectPoint& o) const
{
    return FollowAttacker == o.FollowAttacker && effectDir == o.effectDir && xPos == o.xPos && yPos == o.yPos &&
           effect == o.effect;
}

bool ProjectPoint::operator==(const ProjectPoint& o) const
{
    return xPos == o.xPos && yPos == o.yPos && zPos == o.zPos && barrage == o.barrage && bullet == o.bullet &&
           count == o.count && power == o.power && bindEffect == o.bindEffect;
}

bool SwordTrail::operator==(const SwordTrail& o) const
{
    return duration == o.duration && boneId == o.boneId && minLength == o.minLength && fade == o.fade &&
           matName == o.matName;
}

bool AttackArea::operator==(const AttackArea& o) const
{
    return workTime == o.workTime && hurtTime == o.hurtTime && movePos == o.movePos && areaPower == o.areaPower &&
           sound == o.sound && speed == o.speed && slowHitSpeed == o.slowHitSpeed && slowHitTime == o.slowHitTime &&
           forceMoveTime == o.forceMoveTime && forceMoveLength == o.forceMoveLength && moveType == o.moveType &&
           invincible == o.invincible && samplePoints == o.samplePoints && effectPoints == o.effectPoints &&
           targetEffects == o.targetEffects && projectPoints == o.projectPoints && screenEffects == o.screenEffects &&
           selfEffects == o.selfEffects && targetRoleEffects == o.targetRoleEffects && swordTrails == o.swordTrails &&
           targetSounds == o.targetSounds;
}

bool AttackData::operator==(const AttackData& o) const
{
    // The areas match only when both vectors have the same number of them in the same order, each
    // pair compared by AttackArea's operator. attackType counts too: CAttack's constructor
    // overwrites it in its copy with the skill's type, so that copy can differ from the definition
    // it was made from.
    return attackCode == o.attackCode && attackCenterX == o.attackCenterX && attackCenterY == o.attackCenterY &&
           minRange == o.minRange && maxRange == o.maxRange && fastStart == o.fastStart && fastEnd == o.fastEnd &&
           fastInvalid == o.fastInvalid && weaknessStart == o.weaknessStart && weaknessEnd == o.weaknessEnd &&
           areas == o.areas && attackType == o.attackType;
}
