/*
 * Tinting takes two steps: AddTintUnit gives a pass its second texture unit once, and
 * SetTintColour then rewrites that unit's blend each time the colour or mode changes. FirstPass
 * finds the pass to hand to them.
 */
#include "effects/objects/MaterialTint.h"

#include <OGRE/OgrePass.h>
#include <OGRE/OgreTechnique.h>
#include <OGRE/OgreTextureUnitState.h>

namespace VyLib {

Ogre::Pass* FirstPass(const Ogre::MaterialPtr& material)
{
    if (!material || material->getNumTechniques() == 0) return nullptr;
    Ogre::Technique* technique = material->getTechnique(0);
    return technique->getNumPasses() ? technique->getPass(0) : nullptr;
}

void AddTintUnit(Ogre::Pass& pass)
{
    Ogre::TextureUnitState* unit = pass.createTextureUnitState("roleColor_white.jpg", 1);
    unit->setColourOperationEx(Ogre::LBX_MODULATE, Ogre::LBS_MANUAL, Ogre::LBS_CURRENT, Ogre::ColourValue(1, 1, 1, 1));
}

void SetTintColour(Ogre::Pass& pass, float r, float g, float b, int32_t mode)
{
    static const Ogre::LayerBlendOperationEx kOperations[4] = {Ogre::LBX_MODULATE, Ogre::LBX_MODULATE_X2,
                                                               Ogre::LBX_MODULATE_X4, Ogre::LBX_ADD};
    // Unit 1 is taken to be the tint unit, so AddTintUnit belongs on a pass with one unit. The
    // mode test also keeps the table index in range.
    if (mode < 0 || mode > 3 || pass.getNumTextureUnitStates() < 2) return;
    pass.getTextureUnitState(1)->setColourOperationEx(kOperations[mode], Ogre::LBS_MANUAL, Ogre::LBS_CURRENT,
                                                      Ogre::ColourValue(r, g, b, 1));
}

} // namespace VyLib
