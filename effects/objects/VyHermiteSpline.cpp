/*
 * Evaluates a smooth curve through a list of points, each stretch a cubic shaped by the tangents
 * at its two ends. Points and tangents sit in two parallel lists that are changed together, so one
 * index serves both. The whole-curve Interpolate turns its t into a segment and a local t and
 * hands them to the other overload.
 */
#include "effects/objects/VyHermiteSpline.h"

namespace VyLib {

// Rows belong to t^3, t^2, t and 1, columns to the start point, end point, start tangent and end
// tangent. At t = 0.5 the weights come to 0.5, 0.5, 0.125 and -0.125.
CVyHermiteSpline::CVyHermiteSpline() : m_basis(2, -2, 1, 1, -3, 3, -2, -1, 0, 0, 1, 0, 1, 0, 0, 0) {}

CVyHermiteSpline::CVyHermiteSpline(const Ogre::Vector3& a, const Ogre::Vector3& b, const Ogre::Vector3& tangentA,
                                   const Ogre::Vector3& tangentB)
    : CVyHermiteSpline()
{
    AddPoint(a, tangentA);
    AddPoint(b, tangentB);
}

void CVyHermiteSpline::AddPoint(const Ogre::Vector3& point, const Ogre::Vector3& tangent)
{
    m_points.push_back(point);
    m_tangents.push_back(tangent);
}

void CVyHermiteSpline::InsertPoint(size_t index, const Ogre::Vector3& point, const Ogre::Vector3& tangent)
{
    if (index > m_points.size()) return;
    m_points.insert(m_points.begin() + static_cast<std::ptrdiff_t>(index), point);
    m_tangents.insert(m_tangents.begin() + static_cast<std::ptrdiff_t>(index), tangent);
}

void CVyHermiteSpline::RemovePoint(size_t index)
{
    if (index >= m_points.size()) return;
    m_points.erase(m_points.begin() + static_cast<std::ptrdiff_t>(index));
    m_tangents.erase(m_tangents.begin() + static_cast<std::ptrdiff_t>(index));
}

void CVyHermiteSpline::SetPoint(size_t index, const Ogre::Vector3& point, const Ogre::Vector3& tangent)
{
    if (index >= m_points.size()) return;
    m_points[index] = point;
    m_tangents[index] = tangent;
}

void CVyHermiteSpline::Clear()
{
    m_points.clear();
    m_tangents.clear();
}

Ogre::Vector3 CVyHermiteSpline::Interpolate(size_t segment, float t) const
{
    if (m_points.empty()) return Ogre::Vector3::ZERO;
    if (segment >= m_points.size()) return m_points.back();
    // The last point has no segment after it, and the exact ends return stored points free of
    // rounding. Other values of t are not clamped.
    if (segment + 1 == m_points.size() || t == 0.0f) return m_points[segment];
    if (t == 1.0f) return m_points[segment + 1];
    const Ogre::Vector4 powers(t * t * t, t * t, t, 1);
    Ogre::Matrix4 rows;
    const Ogre::Vector3* r[4] = {&m_points[segment], &m_points[segment + 1], &m_tangents[segment],
                                 &m_tangents[segment + 1]};
    for (int i = 0; i < 4; ++i) {
        rows[i][0] = r[i]->x;
        rows[i][1] = r[i]->y;
        rows[i][2] = r[i]->z;
        // Filler: only the first three columns are read below.
        rows[i][3] = 1;
    }
    // (t^3, t^2, t, 1) x basis x rows, as a row vector.
    const Ogre::Matrix4 product = m_basis * rows;
    Ogre::Vector3 out;
    for (int c = 0; c < 3; ++c)
        out[c] = powers[0] * product[0][c] + powers[1] * product[1][c] + powers[2] * product[2][c] +
                 powers[3] * product[3][c];
    return out;
}

Ogre::Vector3 CVyHermiteSpline::Interpolate(float t) const
{
    if (m_points.size() < 2) return Interpolate(size_t(0), 0.0f);
    // With 5 points t = 0.6 gives s = 2.4: segment 2 at 0.4. t = 1 gives segment 4, the last
    // point. t must not be negative, since s becomes an unsigned index.
    const float s = t * float(m_points.size() - 1);
    const size_t segment = static_cast<size_t>(s);
    return Interpolate(segment, s - float(segment));
}

} // namespace VyLib
