#include "effects/objects/Vy3DObj.h"

#include <OGRE/OgreRoot.h>
#include <OGRE/OgreSceneManager.h>

namespace VyLib {
namespace {

int32_t g_objectCounter = 0;

} // namespace

int32_t CVy3DObj::TakeObjectNumber() { return g_objectCounter++; }

Ogre::SceneManager* CVy3DObj::FindMainScene()
{
    Ogre::Root* root = Ogre::Root::getSingletonPtr();
    if (!root || !root->hasSceneManager("ExampleSMInstance")) return nullptr;
    return root->getSceneManager("ExampleSMInstance");
}

CVy3DObj::CVy3DObj() : m_number(TakeObjectNumber()) {}

CVy3DObj::~CVy3DObj() = default;

void CVy3DObj::PlayAnimation(const char*, bool, int32_t, float, bool)
{
    // Effects bound to animations have no user yet: nothing starts with one.
}

void CVy3DObj::AttachObject(const std::string& bone, const std::shared_ptr<CVy3DObj>& object)
{
    if (!object) return;
    if (m_attachments.count(bone)) DetachFromBone(bone);
    m_attachments[bone] = object;
    AttachToBone(bone, object);
}

} // namespace VyLib
