#include "effects/objects/DrawnBoxes.h"

#include <OGRE/OgreBone.h>
#include <OGRE/OgreEntity.h>
#include <OGRE/OgreException.h>
#include <OGRE/OgreMesh.h>
#include <OGRE/OgreSkeletonInstance.h>
#include <OGRE/OgreSubMesh.h>

#include <cstddef>
#include <iterator>
#include <map>
#include <memory>
#include <utility>

#include "effects/objects/LockedVertices.h"

namespace VyLib {
namespace {

using BoneBoxes = std::vector<Ogre::AxisAlignedBox>;

// Merges every vertex of the data into the box of each bone it is bound to.
void MergeBound(Ogre::VertexData* data, const Ogre::Mesh::VertexBoneAssignmentList& assignments, BoneBoxes& boxes)
{
    if (!data || assignments.empty()) return;
    LockedVertices vertices(data);
    const LockedVertices::Element positions = vertices.Find(Ogre::VES_POSITION);
    if (!positions.base) return;
    for (const auto& entry : assignments) {
        const Ogre::VertexBoneAssignment& a = entry.second;
        if (a.weight <= 0.0f || a.boneIndex >= boxes.size() || a.vertexIndex >= data->vertexCount) continue;
        boxes[a.boneIndex].merge(positions.At(a.vertexIndex));
    }
}

// The bind-pose box of each bone of the mesh's skeleton (null for a bone no
// vertex is bound to); empty when the vertices cannot be read. Kept while the
// mesh lives: an engine started anew may make another mesh at the same place.
const BoneBoxes& BindPoseBoxes(const Ogre::MeshPtr& mesh, unsigned short bones)
{
    struct Known {
        std::weak_ptr<Ogre::Mesh> mesh;
        BoneBoxes boxes;
    };
    static std::map<const Ogre::Mesh*, Known> known;
    const auto found = known.find(mesh.get());
    if (found != known.end() && found->second.mesh.lock() == mesh) return found->second.boxes;
    for (auto it = known.begin(); it != known.end();)
        it = it->second.mesh.expired() ? known.erase(it) : std::next(it);
    BoneBoxes boxes(bones);
    try {
        MergeBound(mesh->sharedVertexData, mesh->getBoneAssignments(), boxes);
        for (unsigned short i = 0; i < mesh->getNumSubMeshes(); ++i) {
            const Ogre::SubMesh* sub = mesh->getSubMesh(i);
            if (!sub->useSharedVertices) MergeBound(sub->vertexData, sub->getBoneAssignments(), boxes);
        }
    } catch (const Ogre::Exception&) {
        // Buffers that cannot be read back: the mesh's own box stands in.
        boxes.clear();
    }
    Known& entry = known[mesh.get()];
    entry.mesh = mesh;
    entry.boxes = std::move(boxes);
    return entry.boxes;
}

Ogre::AxisAlignedBox Moved(Ogre::AxisAlignedBox box, const Ogre::Affine3& m)
{
    box.transform(m);
    return box;
}

} // namespace

void AppendDrawnBoxes(const Ogre::Entity& entity, std::vector<Ogre::AxisAlignedBox>& out)
{
    if (!entity.getVisible() || !entity.isAttached()) return;
    const Ogre::MeshPtr& mesh = entity.getMesh();
    if (!mesh) return;
    const Ogre::Affine3& world = entity._getParentNodeFullTransform();
    bool posed = false;
    if (Ogre::SkeletonInstance* skeleton = entity.hasSkeleton() ? entity.getSkeleton() : nullptr) {
        const BoneBoxes& boxes = BindPoseBoxes(mesh, skeleton->getNumBones());
        for (unsigned short i = 0; i < boxes.size() && i < skeleton->getNumBones(); ++i) {
            if (boxes[i].isNull()) continue;
            Ogre::Affine3 pose;
            skeleton->getBone(i)->_getOffsetTransform(pose);
            out.push_back(Moved(boxes[i], world * pose));
            posed = true;
        }
    }
    if (!posed) out.push_back(Moved(mesh->getBounds(), world));
    for (const Ogre::MovableObject* child : entity.getAttachedObjects())
        if (const auto* hung = dynamic_cast<const Ogre::Entity*>(child)) AppendDrawnBoxes(*hung, out);
}

} // namespace VyLib
