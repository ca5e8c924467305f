/*
 * Moves a point along a straight line from a start to an end, as a function of elapsed time. Start
 * resets the state through Restart, whose last step, Prepare, derives direction, distance and the
 * times and lengths of the phases. Each Update then turns the time since the start into a distance
 * travelled and projects it onto x and y. End points and speeds therefore have to be set before
 * Start. The distance of the previous Update is kept, because it selects the phase of the next
 * one.
 */
#include "engine/math/Mover2D.h"

#include <cmath>
#include <limits>

#include "engine/graphics/GraphicsManager.h"

namespace {

// The millisecond factor as the 32-bit float it is stored in.
constexpr float kMsToSeconds = 0.001f;

double Seconds(uint32_t ms) { return static_cast<double>(ms) * static_cast<double>(kMsToSeconds); }

// Truncation toward zero into an int, saturating instead of overflowing
// (a profile that cannot be met yields infinities or NaN).
int32_t TruncToInt(double v)
{
    // NaN fails every comparison, so it would slip past both limits into the cast, which is
    // undefined for it.
    if (std::isnan(v)) return 0;
    if (v >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (v <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// V div A as a real, 1.0 when it comes out 0 (also for A = 0, which has no
// quotient).
float WholeSecondsToSpeed(int32_t v, int32_t a)
{
    // Integer division drops the fraction: V 100 and A 30 give 3 seconds, while V 20 and A 50 give
    // 0 and so end up as 1.
    const int32_t q = a == 0 ? 0 : v / a;
    return q == 0 ? 1.0f : static_cast<float>(q);
}

float OneWhenZero(float v) { return v == 0.0f ? 1.0f : v; }

} // namespace

void CMover2D::SetStart(int32_t x, int32_t y)
{
    m_startX = static_cast<float>(x);
    m_startY = static_cast<float>(y);
}

void CMover2D::SetEnd(int32_t x, int32_t y)
{
    m_endX = static_cast<float>(x);
    m_endY = static_cast<float>(y);
}

void CMover2D::SetMaxSpeed(int32_t v)
{
    m_maxSpeed = v;
    // Overwrites a duration set earlier, so the last setter called decides.
    m_duration = -1;
}

void CMover2D::SetSpeed(int32_t s)
{
    m_speed = s;
    m_duration = -1;
}

uint32_t CMover2D::Start(uint32_t time)
{
    // Must be set before Restart: Prepare clears it when there is nothing to move with, and
    // m_waiting below takes over that result. Such a move is then neither waiting nor moving, and
    // Update leaves it at the end point.
    m_moving = true;
    Restart();
    m_startTime = time != 0 ? time : CurrentGameTime();
    m_waiting = m_moving;
    return m_startTime;
}

void CMover2D::Update(uint32_t now)
{
    if (m_waiting) {
        // A start time in the future holds the move back. Passing this test once also ensures that
        // the unsigned subtraction below does not wrap on that call.
        if (now < m_startTime) {
            m_moving = false;
            return;
        }
        m_waiting = false;
        m_moving = true;
    }
    if (!m_moving) return;

    const double t = Seconds(now - m_startTime);
    // The phase is chosen by the distance of the previous call, so the call that crosses a border
    // still uses the old phase's formula.
    const double p = m_travelled;
    const double a = m_accel;
    const double v = m_maxSpeed;
    double s = 0;
    bool decelerationOver = false;
    switch (m_moveType) {
    case kUniform:
        s = t * m_speed;
        break;
    case kAccelerate:
        s = p < m_accelDistance ? 0.5 * a * t * t : m_accelDistance + (t - m_accelTime) * v;
        break;
    default:
        if (p < m_accelDistance) {
            s = 0.5 * a * t * t;
        } else if (p < static_cast<double>(m_accelDistance) + m_cruiseDistance) {
            // The accelerating formula may have run past its border, so max keeps the point from
            // stepping back.
            s = std::max(p, m_accelDistance + (t - m_accelTime) * v);
        } else {
            const double td = t - m_accelTime - m_cruiseTime;
            // With V 100, A 50 and a distance of 400, the phases cover 100, 200 and 100 in 2
            // seconds each. At t = 5, td is 1 and s = 100 + 200 + 100 - 25 = 375.
            s = std::max(p, m_accelDistance + static_cast<double>(m_cruiseDistance) + td * v - 0.5 * a * td * td);
            // The braking curve peaks at the end point itself when V is a
            // whole multiple of A, so "beyond the end" would never come: the
            // move also ends once its braking time is used up.
            decelerationOver = td >= m_decelTime;
        }
        break;
    }
    m_travelled = static_cast<float>(s);
    m_currentX = m_startX + static_cast<float>(m_signX) * m_factorX * m_travelled;
    m_currentY = m_startY + static_cast<float>(m_signY) * m_factorY * m_travelled;

    if (m_travelled > m_distance || decelerationOver) {
        // Restart puts the current position back to the start and may leave m_moving set, so the
        // flag and the end position have to be written after it.
        Restart();
        m_moving = false;
        m_currentX = m_endX;
        m_currentY = m_endY;
    }
}

void CMover2D::JumpToEnd()
{
    m_moving = false;
    m_waiting = false;
    // The start moves along too, so a later SetEnd and Start continue from here.
    m_startX = m_currentX = m_endX;
    m_startY = m_currentY = m_endY;
}

void CMover2D::Restart()
{
    m_travelled = 0;
    m_factorX = m_factorY = 0;
    m_distance = 0;
    m_travelTime = 0;
    m_accelTime = m_cruiseTime = m_decelTime = 0;
    m_accelDistance = m_cruiseDistance = m_decelDistance = 0;
    m_signX = m_signY = 1;
    m_currentX = m_startX;
    m_currentY = m_startY;
    // Has to come last: with a zero key Prepare places the point at the end, which the resets
    // above would undo.
    Prepare();
}

void CMover2D::Prepare()
{
    int32_t key = m_duration;
    // The key is the value that drives the chosen profile. When it is 0 the move is skipped and
    // the point stands at its end at once.
    if (!InDurationMode()) key = m_moveType == kUniform ? m_speed : m_moveType == kAccelerate ? m_accel : m_maxSpeed;
    if (key == 0) {
        m_moving = false;
        m_currentX = m_endX;
        m_currentY = m_endY;
        return;
    }

    const double dx = static_cast<double>(m_endX) - m_startX;
    const double dy = static_cast<double>(m_endY) - m_startY;
    m_distance = static_cast<float>(std::sqrt(static_cast<double>(TruncToInt(dx * dx)) + TruncToInt(dy * dy)));
    // Handling equal x first also keeps dx = 0 out of the division below.
    if (m_startX == m_endX) {
        m_factorX = 0;
        m_factorY = 1;
    } else if (m_startY == m_endY) {
        m_factorX = 1;
        m_factorY = 0;
    } else {
        const double theta = std::atan(dy / dx);
        // The factors are magnitudes only; the direction comes from the signs. For dx = -30 and dy
        // = 40 the distance is 50, the factors are 0.6 and 0.8 and the signs -1 and 1.
        m_factorX = static_cast<float>(std::fabs(std::cos(theta)));
        m_factorY = static_cast<float>(std::fabs(std::sin(theta)));
    }
    m_signX = m_endX > m_startX ? 1 : -1;
    m_signY = m_endY > m_startY ? 1 : -1;

    const double ts = static_cast<double>(m_duration) * static_cast<double>(kMsToSeconds);
    const double d = m_distance;
    const double v = m_maxSpeed;
    switch (m_moveType) {
    case kUniform:
        // A given duration replaces m_speed by a whole number of at least 1: 100 pixels in 3
        // seconds give 33.
        if (InDurationMode())
            m_speed = std::max(1, TruncToInt(d / ts));
        else
            m_travelTime = static_cast<float>(d / m_speed);
        break;
    case kAccelerate:
        if (InDurationMode()) {
            m_accel = std::max(1, TruncToInt(v * v / (v * ts - d)));
            m_accelTime = WholeSecondsToSpeed(m_maxSpeed, m_accel);
            m_accelDistance = static_cast<float>(0.5 * m_accel * m_accelTime * m_accelTime);
            m_cruiseTime = static_cast<float>(ts - m_accelTime);
            m_cruiseDistance = static_cast<float>(static_cast<double>(m_cruiseTime) * v);
        } else {
            m_accelTime = WholeSecondsToSpeed(m_maxSpeed, m_accel);
            m_accelDistance = static_cast<float>(0.5 * m_accel * m_accelTime * m_accelTime);
            // The distance is too short to finish accelerating, so the whole move accelerates.
            // With V 100 and A 50, acceleration needs 100 pixels; a distance of 50 is covered in
            // sqrt(2) seconds.
            if (m_accelDistance >= d) {
                m_accelDistance = static_cast<float>(d);
                m_accelTime = static_cast<float>(std::sqrt(2.0 * d / m_accel));
                m_travelTime = m_accelTime;
            } else {
                m_travelTime = static_cast<float>(m_accelTime + (d - m_accelDistance) / v);
            }
            m_accelTime = OneWhenZero(m_accelTime);
        }
        break;
    default:
        if (InDurationMode()) {
            // Speeding up and braking together lose V times one ramp time against moving at V
            // throughout, which gives the ramp time. V 100, 6 seconds and 400 pixels give (600 -
            // 400) / 100 = 2 seconds, hence A 50.
            m_accelTime = OneWhenZero(static_cast<float>((v * ts - d) / v));
            m_decelTime = m_accelTime;
            m_accel = std::max(1, TruncToInt(v / m_accelTime));
            m_accelDistance = static_cast<float>(0.5 * m_accel * m_accelTime * m_accelTime);
            m_decelDistance = static_cast<float>(v * m_accelTime - m_accelDistance);
            m_cruiseDistance = static_cast<float>(d - v * m_accelTime);
            m_cruiseTime = OneWhenZero(static_cast<float>(m_cruiseDistance / v));
        } else {
            m_accelTime = WholeSecondsToSpeed(m_maxSpeed, m_accel);
            m_accelDistance = static_cast<float>(0.5 * m_accel * m_accelTime * m_accelTime);
            // When acceleration would need half the distance or more, it is cut at the midpoint
            // and no cruise remains.
            if (m_accelDistance >= d / 2) {
                m_accelDistance = static_cast<float>(d / 2);
                m_accelTime = OneWhenZero(static_cast<float>(std::sqrt(2.0 * m_accelDistance / m_accel)));
                m_cruiseTime = 0;
                m_cruiseDistance = 0;
                m_decelDistance = m_accelDistance;
                m_decelTime = m_accelTime;
            } else {
                // Differs from the accelerating distance when V is no multiple of A: V 100 and A
                // 30 give 3 seconds, 135 pixels of acceleration and 300 - 135 = 165 of braking.
                // The cruise takes what is left.
                m_decelDistance = static_cast<float>(v * m_accelTime - 0.5 * m_accel * m_accelTime * m_accelTime);
                m_cruiseDistance = static_cast<float>(d - m_decelDistance - m_accelDistance);
                m_cruiseTime = OneWhenZero(static_cast<float>(m_cruiseDistance / v));
                m_decelTime = m_accelTime;
            }
        }
        break;
    }
}
