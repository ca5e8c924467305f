#include "game/data/Attack.h"

#include "game/data/GameDataRecords.h"

CAttack::CAttack(const AttackData* definition, const SkillData* performed, int32_t attacker, int32_t target,
                 int32_t start, float angle, float factor, float speed, const VyLib::IntPos& centre)
    : position(centre),
      attackerId(attacker),
      targetId(target),
      startTime(start),
      skill(performed),
      direction(angle),
      damageFactor(factor),
      attackSpeed(speed)
{
    if (definition) {
        data = std::make_unique<AttackData>(*definition);
        if (skill) data->attackType = skill->attackType;
    }
}

std::shared_ptr<CAttack> CAttack::Clone() const
{
    auto copy = std::make_shared<CAttack>(nullptr, skill, attackerId, targetId, startTime, direction, damageFactor,
                                          attackSpeed, position);
    copy->endTime = endTime;
    copy->fastEndTime = fastEndTime;
    copy->screenDirection = screenDirection;
    copy->weaknessStartTime = weaknessStartTime;
    copy->weaknessEndTime = weaknessEndTime;
    copy->lastTickTime = lastTickTime;
    copy->fastInvalidTime = fastInvalidTime;
    copy->speedChange = speedChange;
    copy->invincible = invincible;
    copy->lastMovePos = lastMovePos;
    copy->moveType = moveType;
    return copy;
}
