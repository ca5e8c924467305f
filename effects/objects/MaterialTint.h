// The tint of a 3-D object's material: a second texture unit (the white
// texture "roleColor_white.jpg", coordinate set 1) whose colour operation
// combines a manual colour with the texture: mode 0 modulate, 1 modulate x2,
// 2 modulate x4, 3 add. Meshes and shatter fragments tint this way.
#pragma once
#include <OGRE/OgreMaterial.h>

#include <cstdint>

namespace Ogre {
class Pass;
}

namespace VyLib {

// The first pass of the material's first technique; null when it has none.
Ogre::Pass* FirstPass(const Ogre::MaterialPtr& material);
// Adds the tint unit, modulating with white (the plain texture shows).
void AddTintUnit(Ogre::Pass& pass);
// Sets the tint unit's colour and operation; a mode outside 0..3 or a pass
// without a second unit changes nothing.
void SetTintColour(Ogre::Pass& pass, float r, float g, float b, int32_t mode);

} // namespace VyLib
