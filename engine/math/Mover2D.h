// CMover2D moves a point along a straight line from a start point to an end
// point over time with one of three speed profiles: 0 uniform, 1 accelerate
// then cruise, 2 accelerate, cruise and decelerate. A profile is given
// either by a duration (SetDuration) or by speeds (SetSpeed, SetMaxSpeed).
//
// The owner starts the move at a time (ms, the game clock when 0) and calls
// Update with the current time every frame; the mover reports the end by
// clearing its moving flag and placing the current point exactly on the end
// point. Times in ms become seconds through the factor 0.001 held as a
// 32-bit float, with the products formed in double precision, so 1000 ms
// count as slightly more than one second. A move started for a later time
// waits, at its start point, until an update reaches that time.
#pragma once
#include <cstdint>

class CMover2D {
public:
    enum MoveType : int32_t { kUniform = 0, kAccelerate = 1, kAccelerateDecelerate = 2 };

    void SetMoveType(int32_t type) { m_moveType = type; }
    void SetStart(int32_t x, int32_t y);
    void SetEnd(int32_t x, int32_t y);
    // Duration mode: the profile is fitted to ms.
    void SetDuration(int32_t ms) { m_duration = ms; }
    void SetAcceleration(int32_t a) { m_accel = a; }
    // Speed mode.
    void SetMaxSpeed(int32_t v);
    void SetSpeed(int32_t s);

    // Returns the start time used.
    uint32_t Start(uint32_t time);
    void Update(uint32_t now);
    // Stops the move; the end point becomes the start point too.
    void JumpToEnd();

    float GetX() const { return m_currentX; }
    float GetY() const { return m_currentY; }
    bool IsMoving() const { return m_moving; }
    float GetDistance() const { return m_distance; }
    int32_t GetSpeed() const { return m_speed; }
    int32_t GetAcceleration() const { return m_accel; }

private:
    void Restart();
    void Prepare();
    bool InDurationMode() const { return m_duration != -1; }

    float m_startX = 0, m_startY = 0;
    float m_endX = 0, m_endY = 0;
    float m_currentX = 0, m_currentY = 0;
    uint32_t m_startTime = 0;
    bool m_moving = false;
    int32_t m_moveType = kUniform;
    float m_factorX = 0, m_factorY = 0;
    int32_t m_signX = 1, m_signY = 1;
    float m_distance = 0;
    float m_travelTime = 0;
    float m_accelTime = 0, m_cruiseTime = 0, m_decelTime = 0;
    float m_accelDistance = 0, m_cruiseDistance = 0, m_decelDistance = 0;
    float m_travelled = 0;
    int32_t m_accel = 0;
    int32_t m_maxSpeed = 0;
    int32_t m_speed = 0;
    int32_t m_duration = 0;
    // A started move that has not reached its start time yet.
    bool m_waiting = false;
};
