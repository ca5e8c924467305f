/*
 * Draws a mesh's first submesh as a ground plane, and only while the scene manager renders shadow
 * receivers.
 */
#include "engine/app/ShadowReceiverPlane.h"

#include <OGRE/OgreNode.h>
#include <OGRE/OgreSceneManager.h>
#include <OGRE/OgreSubMesh.h>

CShadowReceiverPlane::CShadowReceiverPlane(const Ogre::String& name, const Ogre::MeshPtr& mesh)
    : Ogre::SimpleRenderable(name), m_mesh(mesh)
{
    m_mesh->load();
    // mRenderOp refers to the submesh's own buffers, so m_mesh has to be held as long as the plane
    // lives.
    m_mesh->getSubMesh(0)->_getRenderOperation(mRenderOp);
    setBoundingBox(m_mesh->getBounds());
}

bool CShadowReceiverPlane::preRender(Ogre::SceneManager* sceneManager, Ogre::RenderSystem*)
{
    return sceneManager->_getCurrentRenderStage() == Ogre::SceneManager::IRS_RENDER_RECEIVER_PASS;
}

Ogre::Real CShadowReceiverPlane::getSquaredViewDepth(const Ogre::Camera* camera) const
{
    // Depth comes from the parent node; a detached plane gives 0.
    return mParentNode ? mParentNode->getSquaredViewDepth(camera) : 0;
}

Ogre::Real CShadowReceiverPlane::getBoundingRadius() const { return m_mesh->getBoundingSphereRadius(); }
