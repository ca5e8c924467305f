// What the walk help needs of the things that stand on a map: the roles
// implement CWalkRole, the scene-object manager implements
// CWalkObjectQuery. Navigation only reads through these; it never moves,
// creates or deletes a role.
#pragma once
#include <vector>

#include "engine/math/IntGeometry.h"

class CWalkRole {
public:
    virtual ~CWalkRole() = default;

    // Scene-object kind; roles answer kRoleKind.
    virtual int SceneObjKind() const = 0;
    // Foot point in map pixels.
    virtual VyLib::IntPos GetPosition() const = 0;
    // Cells the role takes beyond its own in x and y; negative means the
    // role needs no free room at all.
    virtual VyLib::IntPos GetWalkSize() const = 0;
    // True when other objects stand within reach of the point (distance in
    // pixels; see CZOLTWalkHelpMap::RolesWithinReach); those objects become
    // the overlap list.
    virtual bool TestStandSpace(const VyLib::IntPos& point, int distance) = 0;
    virtual const std::vector<const CWalkRole*>& GetOverlapList() const = 0;

    static constexpr int kRoleKind = 2;
};

class CWalkObjectQuery {
public:
    virtual ~CWalkObjectQuery() = default;
    // Appends the blocking objects other than `self` within reach of the
    // point; true when any was found.
    virtual bool FindObjectsNear(const CWalkRole& self, const VyLib::IntPos& point, int distance,
                                 std::vector<const CWalkRole*>& out) = 0;
};
