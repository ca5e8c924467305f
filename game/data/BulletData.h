// The records of the three bullet data files (BulletDataFiles.h): the
// trajectory table (how a bullet moves in one flight phase), the bullet
// table (what a bullet looks like, its size, what it plays) and the barrage
// file (a formation of bullets: where they leave from, where they aim, how
// long they live and which trajectory each flight phase takes).
//
// Vectors are (x, y, z): in a trajectory x points from the bullet to its
// aim point and z up; in a barrage x points from the launch point toward
// the attack centre. Distances are map pixels, speeds pixels per second,
// times milliseconds. Angles are kept in the files' whole degrees, so that
// a table written back holds the same values; the Radians helpers give
// them as the flight uses them. Plain records, copied whole.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr float kDegreesToRadians = 3.1415927f / 180.0f;

struct TrajectoryData {
    // The flags' bits.
    static constexpr int32_t kAccelerationFollowsVelocity = 1;   // bit 0
    static constexpr int32_t kHoldSpeed = 2;                     // bit 1: the acceleration only turns the velocity
    static constexpr int32_t kTiltToAim = 4;                     // bit 2
    static constexpr int32_t kKeepVelocity = 8;                  // bit 3: the phase changes the acceleration only

    int32_t code = 0;
    float velocity[3] = {0.0f, 0.0f, 0.0f};
    float acceleration[3] = {0.0f, 0.0f, 0.0f};
    float decay = 1.0f;                        // acceleration x decay^t per second t
    int32_t initialRotation[3] = {0, 0, 0};    // degrees about x, y, z when the phase starts
    float spinAxis[3] = {0.0f, 0.0f, 0.0f};
    int32_t spinSpeed = 0;                     // degrees per second
    int32_t flags = 0;

    float InitialRotationRadians(int axis) const { return static_cast<float>(initialRotation[axis]) * kDegreesToRadians; }
    float SpinSpeedRadians() const { return static_cast<float>(spinSpeed) * kDegreesToRadians; }
    bool operator==(const TrajectoryData& o) const;
};

struct BulletData {
    static constexpr int32_t kMeshBullet = 1;
    static constexpr int32_t kEffectBullet = 4;

    int32_t code = 0;
    int32_t type = 0;            // kMeshBullet or kEffectBullet; others make no bullet
    std::string name;            // mesh name or effect file
    float scale = 1.0f;
    int32_t halfSize = 0;        // half the side of the square hit box, before scaling
    int32_t splashRadius = 0;    // ground distance around a direct hit
    int32_t rotation[3] = {0, 0, 0};   // degrees about x, y, z when loaded
    std::string hitEffect;       // empty or "null": none
    // An effect bullet's play mode ("once", "loop", "extend"), a mesh
    // bullet's flight animation; empty or "null": none.
    std::string playName;
    // An effect bullet's replay speed on its first hit, a mesh bullet's hit
    // animation; empty or "null": the bullet ends with its first hit.
    std::string hitPlay;

    float RotationRadians(int axis) const { return static_cast<float>(rotation[axis]) * kDegreesToRadians; }
    bool operator==(const BulletData& o) const;
};

struct BulletPhase {
    int32_t startTime = 0;       // after the launch
    int32_t trajectory = -1;     // -1 keeps the current motion

    bool operator==(const BulletPhase& o) const { return startTime == o.startTime && trajectory == o.trajectory; }
};

// How the bullets of a barrage aim (the low four bits of the mode) and how
// they stand at the launch (the next four).
enum BarrageEmission : int32_t { kEmitFocus = 0, kEmitParallel = 1, kEmitBurst = 2, kEmitRadiate = 3, kEmitRandom = 4 };
enum BarrageLineup : int32_t { kLineCluster = 0, kLineRow = 1, kLineArrow = 2, kLineCircle = 3, kLineSphere = 4 };

struct BarrageData {
    int32_t code = 0;
    int32_t lifeTime = -1;       // below 1: unlimited
    int32_t shotPosX = 0;
    int32_t shotPosY = 0;
    float shotHeight = 0.0f;
    float targetHeight = 0.0f;   // below -500: the launch height
    std::string param;           // the formation's numbers, by lineup
    int32_t mode = 0;            // emission + 16 x lineup
    std::vector<BulletPhase> phases;

    int32_t Emission() const { return mode & 0xf; }
    int32_t Lineup() const { return (mode >> 4) & 0xf; }
    bool operator==(const BarrageData& o) const;
};
