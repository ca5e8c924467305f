// CShadowReceiverPlane: the ground plane of the fixed scene, which only
// receives the roles' modulative texture shadows. Its own material is fully
// transparent, so its pass in the scene's normal render would draw nothing
// at the cost of a draw call (and a blend over the whole view) every frame:
// the plane is drawn only in the scene manager's shadow receiver pass, where
// the shadows darken it. It shares the vertex and index data of a mesh's
// first submesh (the mesh is kept loaded with it).
#pragma once
#include <OGRE/OgreMesh.h>
#include <OGRE/OgreSimpleRenderable.h>

class CShadowReceiverPlane : public Ogre::SimpleRenderable {
public:
    CShadowReceiverPlane(const Ogre::String& name, const Ogre::MeshPtr& mesh);

    bool preRender(Ogre::SceneManager* sceneManager, Ogre::RenderSystem* renderSystem) override;
    Ogre::Real getSquaredViewDepth(const Ogre::Camera* camera) const override;
    Ogre::Real getBoundingRadius() const override;

private:
    Ogre::MeshPtr m_mesh;
};
