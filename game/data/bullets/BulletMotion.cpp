/*
 * Computes a bullet's path by small time steps. SetTrajectory must come first: it turns the
 * trajectory's vectors toward the aim and stores them, and Step then advances position, velocity,
 * acceleration and spin from that state. Velocity is kept in unshrunk map lengths, and only the
 * step added to the position is scaled to the picture.
 */
#include "game/data/bullets/BulletMotion.h"

#include <cmath>

namespace {

Ogre::Vector3 FromArray(const float (&v)[3]) { return Ogre::Vector3(v[0], v[1], v[2]); }

} // namespace

// A rotation that does nothing yields angle 0, and the body is then not turned at all.
void TurnBody(BulletBody& body, const Ogre::Quaternion& rotation)
{
    Ogre::Radian angle;
    Ogre::Vector3 axis;
    rotation.ToAngleAxis(angle, axis);
    if (angle.valueRadians() != 0.0f) body.Turn(axis, angle.valueRadians());
}

void BulletMotion::SetTrajectory(BulletBody& body, const TrajectoryData& t, const Ogre::Vector3& from,
                                 const Ogre::Vector3& aim, float scale)
{
    position = from;
    Ogre::Vector3 d = aim - from;
    const Ogre::Quaternion q0 = Ogre::Vector3::UNIT_X.getRotationTo(d);
    const Ogre::Quaternion q0Inverse = q0.Inverse();
    static const Ogre::Vector3 kAxes[3] = {Ogre::Vector3::UNIT_X, Ogre::Vector3::UNIT_Y, Ogre::Vector3::UNIT_Z};
    // The turns run in the order x, y, z; turns about different axes do not commute, so another
    // order gives another look.
    for (int i = 0; i < 3; ++i)
        if (t.initialRotation[i] != 0) body.Turn(q0Inverse * kAxes[i], t.InitialRotationRadians(i));
    if ((t.flags & TrajectoryData::kTiltToAim) && d.z != 0.0f)
        TurnBody(body, Ogre::Vector3(d.x, d.y, 0.0f).getRotationTo(d));

    verticalScale = scale;
    // Step shrinks y by the same scale, so the aim is stretched first. With scale 0.5 an aim of
    // (100, 50) becomes (100, 100); a speed of 100 gives velocity (70.7, 70.7) and a picture step
    // of (70.7, 35.4), which again points at the aim. The scale must not be 0.
    d.y /= scale;
    const Ogre::Quaternion q = Ogre::Vector3::UNIT_X.getRotationTo(d);
    spinAxis = q0Inverse * FromArray(t.spinAxis);
    spinSpeed = t.SpinSpeedRadians();
    decay = t.decay;
    followVelocity = (t.flags & TrajectoryData::kAccelerationFollowsVelocity) != 0;
    const Ogre::Vector3 trajectoryVelocity = FromArray(t.velocity);
    const Ogre::Vector3 trajectoryAcceleration = FromArray(t.acceleration);
    if (t.flags & TrajectoryData::kKeepVelocity) {
        // The kept velocity may point anywhere, so a following acceleration is laid relative to
        // it, not to the aim.
        acceleration = followVelocity ? trajectoryVelocity.getRotationTo(velocity) * trajectoryAcceleration
                                      : q * trajectoryAcceleration;
    } else {
        velocity = q * trajectoryVelocity;
        acceleration = q * trajectoryAcceleration;
    }
    // Without acceleration the speed cannot change, so there is nothing to hold.
    maxSpeed = (t.flags & TrajectoryData::kHoldSpeed) && acceleration != Ogre::Vector3::ZERO ? velocity.length() : 0.0f;
}

void BulletMotion::Step(BulletBody& body, int32_t elapsedMs)
{
    const float t = static_cast<float>(elapsedMs) / 1000.0f;
    // The move uses the velocity from before this step's acceleration: 200 pixels per second over
    // 500 ms gives 100 pixels.
    Ogre::Vector3 step = velocity * t;
    step.y *= verticalScale;
    position += step;
    body.MoveTo(position);

    if (followVelocity) {
        const Ogre::Vector3 old = velocity;
        velocity += acceleration * t;
        // Turning the acceleration by the same rotation keeps its angle to the velocity, which
        // bends the path into a steady curve.
        acceleration = old.getRotationTo(velocity) * acceleration;
    } else {
        velocity += acceleration * t;
    }
    if (maxSpeed > 0.0f) {
        const float speed = velocity.length();
        if (speed > 0.0f) velocity *= maxSpeed / speed;
    }
    // The decay is a factor per second, whatever the step length: 0.5 over 100 ms gives 0.933, and
    // ten such steps give 0.5.
    if (decay != 1.0f) acceleration *= std::pow(decay, t);
    if (spinSpeed != 0.0f) body.Turn(spinAxis, spinSpeed * t);
}
