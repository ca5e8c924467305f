// Angles, eight-way directions and random integers shared by every subsystem.
//
// Direction codes, y growing downwards: 0 down, 1 down-right, 2 right,
// 3 up-right, 4 up, 5 up-left, 6 left, 7 down-left, -1 none. Odd codes are
// the diagonals. Angles are float radians; right is 0 and up is pi/2.
// Random numbers come from the platform generator (0..32767), so the ranges
// and distributions the game's formulas were tuned for are kept.
#pragma once
#include "engine/math/IntGeometry.h"

constexpr float kPiOver4 = 0.7853982f;
constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;

float DirectionToAngle(int code);
int AngleToDirection(float angle);
// atan2(p2.y - p1.y, p1.x - p2.x): the x difference is p1 - p2.
float AngleBetweenPoints(const VyLib::IntPos& p1, const VyLib::IntPos& p2);
// a - b brought into [-pi, pi].
float AngleDifference(float a, float b);
bool AnglesEqual(float a, float b);
// -1 inside the square of half-size `half` around the centre (edges included),
// otherwise the code of the side or corner the point lies beyond.
int DirectionOfPoint(const VyLib::IntPos& point, const VyLib::IntPos& centre, int half);
bool IsDiagonalDirection(int code);
int DirectionFromKeys(bool up, bool down, bool left, bool right);
VyLib::IntPos OffsetInDirection(const VyLib::IntPos& point, int code, int distance);

float CosF(float x);
float SinF(float x);
float AtanF(float x);

// Uniform integer between a and b inclusive, in either order.
int RandomInt(int a, int b);
int RandomIntInPercentRange(int a, int b, int pMin, int pMax);
// The upper bound is tested first: hi when value > hi, else lo when value < lo.
int Clamp(int lo, int value, int hi);
int LerpInt(int a, int b, float t);

// 0..999 names a story flag and gives its current value; any other n stands
// for the constant ~n. Flag values come from the reader the story-flag
// manager installs; without one every flag reads 0.
using FlagValueReader = int (*)(int flag);
void SetFlagValueReader(FlagValueReader reader);
int FlagValueOrConstant(int n);
