// A Hermite spline over points with one tangent each.
#pragma once
#include <OGRE/OgreMatrix4.h>
#include <OGRE/OgreVector.h>

#include <vector>

namespace VyLib {

class CVyHermiteSpline {
public:
    CVyHermiteSpline();
    CVyHermiteSpline(const Ogre::Vector3& a, const Ogre::Vector3& b, const Ogre::Vector3& tangentA,
                     const Ogre::Vector3& tangentB);

    void AddPoint(const Ogre::Vector3& point, const Ogre::Vector3& tangent);
    // Indices outside the points change nothing.
    void InsertPoint(size_t index, const Ogre::Vector3& point, const Ogre::Vector3& tangent);
    void RemovePoint(size_t index);
    void SetPoint(size_t index, const Ogre::Vector3& point, const Ogre::Vector3& tangent);
    void Clear();
    size_t GetPointCount() const { return m_points.size(); }

    // Segment i at t in [0, 1]: point i at t = 0 (and on the last point),
    // point i + 1 at t = 1. An empty spline or a segment past the end gives
    // zero or the last point.
    Ogre::Vector3 Interpolate(size_t segment, float t) const;
    // t over the whole curve, 0 to 1.
    Ogre::Vector3 Interpolate(float t) const;

private:
    std::vector<Ogre::Vector3> m_points;
    std::vector<Ogre::Vector3> m_tangents;
    Ogre::Matrix4 m_basis;
};

} // namespace VyLib
