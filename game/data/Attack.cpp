/*
 * Builds attack records, copies them for bullets, and derives movement and the weakness window
 * from the time passed in. The constructor makes its own copy of the definition, and GetMoveDelta
 * reads the areas from it. GetMoveDelta also changes lastMovePos, so a second caller would take
 * displacement away from the first.
 */
#include "game/data/Attack.h"

#include "game/data/FormulaBridge.h"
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
        // Done on the copy, so the caller's definition keeps its own type.
        if (skill) data->attackType = skill->attackType;
    }
}

std::shared_ptr<CAttack> CAttack::Clone() const
{
    auto copy = std::make_shared<CAttack>(nullptr, skill, attackerId, targetId, startTime, direction, damageFactor,
                                          attackSpeed, position);
    // The constructor has set the rest; the hit and start counters are left at 0, so the clone
    // counts its own.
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

int32_t CAttack::GetMoveDelta(int32_t now)
{
    int32_t value = 0;
    if (data && !data->areas.empty()) {
        const std::vector<AttackArea>& areas = data->areas;
        const int64_t t = int64_t(now) - startTime;
        size_t n = areas.size();
        // Ends with the last area whose workTime lies before t; if there is none, the first area's
        // movePos applies.
        for (size_t i = 0; i < areas.size(); ++i)
            if (areas[i].workTime < t) n = i;
        if (n == areas.size()) {
            value = areas.front().movePos;
        } else if (n + 1 == areas.size()) {
            value = areas[n].movePos;
        } else {
            // The next workTime is at least t, or n would be larger, so the value lies between the
            // two positions. With workTime 100 and 300, movePos 0 and 50 and t = 200 it is 100 *
            // 50 / 200 + 0 = 25; if lastMovePos was 10, the call returns 15.
            const int64_t span = int64_t(areas[n + 1].workTime) - areas[n].workTime;
            value = span == 0 ? areas[n].movePos
                              : static_cast<int32_t>((t - areas[n].workTime) *
                                                         (int64_t(areas[n + 1].movePos) - areas[n].movePos) / span +
                                                     areas[n].movePos);
        }
    }
    const int32_t delta = value - lastMovePos;
    lastMovePos = value;
    return delta;
}

bool CAttack::InWeaknessWindow(uint32_t now) const
{
    // Both times start at 0, and such an empty window is refused before the formula is asked.
    return weaknessStartTime < weaknessEndTime &&
           FormulaCheckWeakness(now, static_cast<uint32_t>(weaknessStartTime), static_cast<uint32_t>(weaknessEndTime));
}
