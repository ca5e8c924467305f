// The definitions of the attacks a role can perform, as the attack data
// file holds them (AttackDataFile.h reads and writes it). One AttackData per
// attack code, with its range, its chaining and weakness windows and its
// timed areas; each area carries the points that hit roles, the effects,
// sounds and screen effects it starts, the bullets it launches and the
// sword trails it draws.
//
// Times are milliseconds from the start of the attack before any speed
// scaling; distances and offsets are map pixels; angles radians. Offsets in
// an attack's own frame have x forward along the attack direction and y to
// its right. Plain records, copied whole.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct SamplePoint {
    int32_t xPos = 0;
    int32_t yPos = 0;
    int32_t power = 100;

    bool operator==(const SamplePoint& o) const { return xPos == o.xPos && yPos == o.yPos && power == o.power; }
};

// What "EffectPoint" and "TargetEffect" share. effectType 0 is a 2-D screen
// effect, 1 a 3-D effect file; other values start nothing. useGameTime 1
// runs the effect on the game clock, any other value on the real clock.
struct EffectParams {
    std::string effectFileName;
    int32_t effectType = 1;
    float effectHeight = 0.0f;
    float effectSpeed = 1.0f;
    int32_t useGameTime = 1;

    bool operator==(const EffectParams& o) const;
};

struct EffectPoint {
    int32_t FollowAttacker = 0;   // non-zero: hung on the attacker, the point kept relative to it
    int32_t effectDir = 0;        // 1 or -1: turned along or against centre-to-point
    int32_t xPos = 0;
    int32_t yPos = 0;
    EffectParams effect;

    bool operator==(const EffectPoint& o) const;
};

struct TargetEffect {
    EffectParams effect;
    int32_t pickWeaponDir = 0;    // 1 the attacker's weapon bone, 2 along attacker-to-target

    bool operator==(const TargetEffect& o) const { return effect == o.effect && pickWeaponDir == o.pickWeaponDir; }
};

struct ProjectPoint {
    int32_t xPos = 0;
    int32_t yPos = 0;
    float zPos = 0.0f;            // launch height
    int32_t barrage = 0;          // barrage code
    int32_t bullet = -1;          // bullet code; -1 the attacker's own bullet
    int32_t count = 1;            // bullets per launch
    int32_t power = 100;          // hit power of each bullet
    std::string bindEffect;       // effect bound to each bullet

    bool operator==(const ProjectPoint& o) const;
};

struct SwordTrail {
    int32_t duration = 0;
    int32_t boneId = -1;
    float minLength = 1.0f;
    int32_t fade = 0;
    std::string matName;

    bool operator==(const SwordTrail& o) const;
};

struct AttackArea {
    int32_t workTime = 0;
    int32_t hurtTime = 0;
    int32_t movePos = 0;
    int32_t areaPower = 100;      // per cent of the hit power; negative: a counter area
    int32_t sound = -1;
    float speed = 0.0f;           // game-speed change while the attack lasts
    int32_t slowHitSpeed = -1;
    int32_t slowHitTime = 0;      // real milliseconds
    int32_t forceMoveTime = 0;
    int32_t forceMoveLength = 0;
    int32_t moveType = -1;
    int32_t invincible = -1;
    std::vector<SamplePoint> samplePoints;
    std::vector<EffectPoint> effectPoints;
    std::vector<TargetEffect> targetEffects;
    std::vector<ProjectPoint> projectPoints;
    std::vector<int32_t> screenEffects;
    std::vector<int32_t> selfEffects;
    std::vector<int32_t> targetRoleEffects;
    std::vector<SwordTrail> swordTrails;
    std::vector<int32_t> targetSounds;

    bool operator==(const AttackArea& o) const;
};

struct AttackData {
    int32_t attackCode = 0;
    int32_t attackCenterX = 0;
    int32_t attackCenterY = 0;
    int32_t minRange = 0;
    int32_t maxRange = 0;
    int32_t fastStart = 0;        // below 1: no chained form
    int32_t fastEnd = 0;
    int32_t fastInvalid = 0;      // not above fastEnd: none
    int32_t weaknessStart = 0;
    int32_t weaknessEnd = 0;
    std::vector<AttackArea> areas;
    // Not in the file: a running attack's copy takes its skill's attack type.
    int32_t attackType = 0;

    bool operator==(const AttackData& o) const;
};
