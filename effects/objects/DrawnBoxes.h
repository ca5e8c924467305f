// What a 3-D object covers as it was last posed, as boxes of the world: a
// skinned mesh gives one box per bone (the bind-pose box of the vertices
// bound to that bone, carried by the bone's pose, the object's scale, turn
// and place), a mesh without bones its own bounding box, and the objects hung
// on its bones theirs. A hidden object covers nothing.
//
// The bind-pose boxes of a mesh are read from its vertices once and kept
// while the mesh lives. Main thread only.
#pragma once
#include <OGRE/OgreAxisAlignedBox.h>

#include <vector>

namespace Ogre {
class Entity;
}

namespace VyLib {

// Appends the boxes of the entity and of the entities hung on its bones.
void AppendDrawnBoxes(const Ogre::Entity& entity, std::vector<Ogre::AxisAlignedBox>& out);

} // namespace VyLib
