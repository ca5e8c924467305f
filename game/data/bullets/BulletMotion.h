// BulletMotion: the flight of a bullet through one trajectory after another.
// A trajectory (TrajectoryData) is given in the frame whose x axis points
// from the bullet to its aim point; setting it turns its velocity,
// acceleration and spin into the map's frame. Each step then moves the
// bullet by its velocity (the vertical picture distance shrunk by the map's
// view, verticalScale = sin of the view angle), changes the velocity by the
// acceleration (turning the acceleration with it when it follows the
// velocity, keeping the speed when it is held), lets the acceleration decay
// and spins the bullet.
//
// Vectors are (map x, map y, height); speeds pixels per second, steps in
// milliseconds. The motion moves and turns its body (BulletBody), which is
// the bullet. Main thread only.
#pragma once
#include <OGRE/OgreQuaternion.h>
#include <OGRE/OgreVector.h>

#include <cstdint>

#include "game/data/BulletData.h"

// What a motion moves: the bullet, or a recorder in the tests.
class BulletBody {
public:
    virtual ~BulletBody() = default;
    virtual void MoveTo(const Ogre::Vector3& position) = 0;
    // A turn of the bullet's look (about an axis in the map's frame, radians).
    virtual void Turn(const Ogre::Vector3& axis, float angle) = 0;
};

class BulletMotion {
public:
    // Starts `trajectory` at `from` toward `aim`; `verticalScale` is the
    // current map's sine of its view angle (above 0).
    void SetTrajectory(BulletBody& body, const TrajectoryData& trajectory, const Ogre::Vector3& from,
                       const Ogre::Vector3& aim, float verticalScale);
    void Step(BulletBody& body, int32_t elapsedMs);

    Ogre::Vector3 position = Ogre::Vector3::ZERO;
    Ogre::Vector3 velocity = Ogre::Vector3::ZERO;
    Ogre::Vector3 acceleration = Ogre::Vector3::ZERO;
    Ogre::Vector3 spinAxis = Ogre::Vector3::ZERO;
    float spinSpeed = 0.0f;       // radians per second
    float decay = 1.0f;
    bool followVelocity = false;
    float maxSpeed = 0.0f;        // 0: the speed is free
    float verticalScale = 1.0f;
};

// A turn given as a rotation, as the body takes turns (axis and angle).
void TurnBody(BulletBody& body, const Ogre::Quaternion& rotation);
