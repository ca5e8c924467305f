// Skinned box models built in code: a skeleton of named bones, boxes bound
// each to one bone, and named skeletal animations given as key frames per
// bone. The sample-data generator writes the sample game's models with it
// (OGRE's mesh and skeleton serializers); tests and benchmarks build models
// of their own the same way.
//
// Space: z up, the model standing on z = 0 and facing -y (towards the game's
// camera); one unit is one screen pixel. A key frame's rotation and
// translation are relative to the bone's bind pose.
#pragma once
#include <OGRE/OgreMesh.h>
#include <OGRE/OgreQuaternion.h>
#include <OGRE/OgreSkeleton.h>
#include <OGRE/OgreVector.h>

#include <memory>
#include <string>
#include <vector>

namespace Ogre {
class DefaultHardwareBufferManager;
class LogManager;
class Root;
} // namespace Ogre

namespace ModelGen {

struct BoneSpec {
    std::string name;
    std::string parent;          // empty for the root bone
    Ogre::Vector3 position;      // relative to the parent
};

// A box in model space at the bind pose, moved by one bone.
struct BoxSpec {
    std::string bone;
    Ogre::Vector3 centre;
    Ogre::Vector3 half;
};

struct KeySpec {
    float time;
    Ogre::Quaternion rotation = Ogre::Quaternion::IDENTITY;
    Ogre::Vector3 translate = Ogre::Vector3::ZERO;
};

struct TrackSpec {
    std::string bone;
    std::vector<KeySpec> keys;
};

struct AnimationSpec {
    std::string name;
    float length;                // seconds
    std::vector<TrackSpec> tracks;
};

struct ModelRecipe {
    std::string name;            // file names: name + ".mesh", name + ".skeleton"
    // Part meshes over one skeleton name it here (file: skeleton +
    // ".skeleton"); empty: the model's own skeleton.
    std::string skeleton;
    std::string material;        // the one sub-mesh's material
    std::string texture;         // the material's texture file
    uint32_t colour = 0xff808080;   // ARGB base colour of the texture
    std::vector<BoneSpec> bones;
    std::vector<BoxSpec> boxes;
    std::vector<AnimationSpec> animations;
};

// The animations every role model has.
const std::vector<std::string>& RoleAnimationNames();

// The sample game's models: "hero", "wolf", "bandit", "healer", "ranger", "elder"
// and "sword" (bones "trail_a" at the hilt and "trail_b" at the tip; the
// hero's right hand carries bones of the same names), and the hero's part
// meshes over the one skeleton "kestavin" (see HeroPartModels).
std::vector<ModelRecipe> SampleModels();

// The player's hero in parts over the skeleton "kestavin", each part in a
// colour of its own: "wuqi00" the bare-handed weapon (a short orange
// dagger), "kestavin-00" the body and arms (blue), "kestavin-j-00" the
// pelvis and legs (red-brown), "kestavin-t-00" the head (yellow), and
// "sword_iron" the iron sword's weapon part (a long white blade held up in
// the right hand). The skeleton's blade bones "trail_a" (hilt) and
// "trail_b" (tip) run along the held sword.
std::vector<ModelRecipe> HeroPartModels();
// The skeleton's name of the hero's parts.
constexpr const char* kHeroSkeleton = "kestavin";

// A model of about `triangles` triangles (boxes of 12 on one bone), for
// benchmarks and tests of large meshes.
ModelRecipe ManyBoxModel(const std::string& name, int triangles);

// An OGRE session that needs no render system or window: a root without
// configuration files, default (memory) hardware buffers and textures that
// hold no pixels, so meshes and skeletons can be built, written and read
// back, and entities made, animated and their materials changed. Creates
// each piece only when none exists.
class HeadlessOgre {
public:
    HeadlessOgre();
    ~HeadlessOgre();
    HeadlessOgre(const HeadlessOgre&) = delete;
    HeadlessOgre& operator=(const HeadlessOgre&) = delete;

private:
    class NullTextureManager;
    std::unique_ptr<Ogre::LogManager> m_log;
    std::unique_ptr<Ogre::Root> m_root;
    std::unique_ptr<Ogre::DefaultHardwareBufferManager> m_buffers;
    std::unique_ptr<NullTextureManager> m_textures;
};

// The skeleton and mesh of a model as OGRE resources (manual, in the default
// resource group). Existing resources of the same names are replaced.
Ogre::SkeletonPtr BuildSkeleton(const ModelRecipe& recipe);
Ogre::MeshPtr BuildMesh(const ModelRecipe& recipe);

struct ModelFiles {
    std::string mesh;            // bytes of name + ".mesh"
    std::string skeleton;        // bytes of name + ".skeleton"
    std::string texture;         // PNG bytes of recipe.texture
};
// Builds the model and serializes it. Throws std::runtime_error on failure.
ModelFiles WriteModel(const ModelRecipe& recipe);

// The material script of the models (one textured, lit material each) and
// of the sword trail "SwordTrail/Glow" (texture "swordtrail.png").
std::string MaterialScript(const std::vector<ModelRecipe>& models);

// PNG bytes of an RGBA picture (rows top to bottom, 4 bytes per pixel).
std::string EncodePng(int width, int height, const std::vector<uint8_t>& rgba);
// A model's texture: its colour with darker edges and a light band.
std::vector<uint8_t> ModelTexturePixels(uint32_t colour, int size);
// The trail's texture: white, fading with u (left to right) to black.
std::vector<uint8_t> TrailTexturePixels(int width, int height);

} // namespace ModelGen
