/*
 * Builds jointed box models from recipes and turns them into the bytes of Ogre mesh and skeleton
 * files, PNG textures and a material script. Small functions fill recipes with bones, boxes and
 * key frames; BuildSkeleton and BuildMesh make live Ogre objects of one recipe, and WriteModel
 * exports these through temporary files and paints the texture. Building goes through Ogre's
 * global managers, so a HeadlessOgre, or an Ogre already running, has to be there first. Bone
 * positions are relative to the parent bone, but box centres are in model space at the rest pose,
 * so a moved joint needs its boxes moved too.
 */
#include "tools/datagen/ModelBuilder.h"

#include <OGRE/OgreAnimation.h>
#include <OGRE/OgreAnimationTrack.h>
#include <OGRE/OgreBone.h>
#include <OGRE/OgreDefaultHardwareBufferManager.h>
#include <OGRE/OgreHardwareBufferManager.h>
#include <OGRE/OgreKeyFrame.h>
#include <OGRE/OgreLogManager.h>
#include <OGRE/OgreMaterialManager.h>
#include <OGRE/OgreMeshManager.h>
#include <OGRE/OgreMeshSerializer.h>
#include <OGRE/OgreResourceGroupManager.h>
#include <OGRE/OgreRoot.h>
#include <OGRE/OgreSkeletonManager.h>
#include <OGRE/OgreSkeletonSerializer.h>
#include <OGRE/OgreSubMesh.h>
#include <OGRE/OgreTextureManager.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace ModelGen {
namespace {

using Ogre::Degree;
using Ogre::Quaternion;
using Ogre::Vector3;

// The one resource group that resources are created and looked up in here, so that RemoveExisting
// searches where the build functions create.
const Ogre::String& Group() { return Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME; }

// Models face -y with z up, so a positive angle about x swings a limb that hangs along -z
// backward, towards +y, and tips an upright body forward.
Quaternion RotX(float degrees) { return Quaternion(Degree(degrees), Vector3::UNIT_X); }
Quaternion RotY(float degrees) { return Quaternion(Degree(degrees), Vector3::UNIT_Y); }

TrackSpec Track(const std::string& bone, std::vector<KeySpec> keys) { return TrackSpec{bone, std::move(keys)}; }

// Key frames rotating a bone about x through the given angles, evenly spaced
// over the length.
TrackSpec SwingX(const std::string& bone, float length, const std::vector<float>& degrees)
{
    // The keys run from 0 to the full length: {0, 150, -80, 0} over 0.6 s gives a step of 0.2 and
    // keys at 0, 0.2, 0.4 and 0.6. A single angle gives one key at time 0, without a division by
    // zero.
    TrackSpec track{bone, {}};
    const float step = degrees.size() > 1 ? length / float(degrees.size() - 1) : 0.0f;
    for (size_t i = 0; i < degrees.size(); ++i) track.keys.push_back({step * float(i), RotX(degrees[i])});
    return track;
}

// Makes a two-legged figure whose lengths all grow with s; at s = 1 the soles are at z = 0 and the
// top of the head at 96. The times and angles of the animations don't depend on s, so figures of
// all sizes move alike.
ModelRecipe Humanoid(const std::string& name, uint32_t colour, float s, bool trailBones)
{
    ModelRecipe m;
    m.name = name;
    m.material = name + "/Body";
    m.texture = name + ".png";
    m.colour = colour;
    // A parent has to stand before its children, as BuildSkeleton looks it up while creating the
    // child. Adding up the offsets gives the joint in model space: arm_r at s = 1 is at 44 + 6 +
    // 26 = 76 above the ground.
    m.bones = {
        {"root", "", {0, 0, 0}},
        {"pelvis", "root", {0, 0, 44 * s}},
        {"spine", "pelvis", {0, 0, 6 * s}},
        {"head", "spine", {0, 0, 30 * s}},
        {"arm_l", "spine", {-15 * s, 0, 26 * s}},
        {"hand_l", "arm_l", {0, 0, -28 * s}},
        {"arm_r", "spine", {15 * s, 0, 26 * s}},
        {"hand_r", "arm_r", {0, 0, -28 * s}},
        {"leg_l", "pelvis", {-7 * s, 0, 0}},
        {"leg_r", "pelvis", {7 * s, 0, 0}},
    };
    // Two bones without boxes that mark the ends of a line hanging down from the right hand.
    // HeroPart asks for a figure without them, since it adds its own under the same names.
    if (trailBones) {
        m.bones.push_back({"trail_a", "hand_r", {0, 0, -8 * s}});
        m.bones.push_back({"trail_b", "hand_r", {0, 0, -70 * s}});
    }
    // Each box is placed so that its bone's joint lies where the limb should turn: the arm box
    // spans 62 - 14 = 48 to 62 + 14 = 76, from the hand's joint up to the shoulder's, and the leg
    // box runs from the ground to the hip at 44.
    m.boxes = {
        {"pelvis", {0, 0, 44 * s}, {10 * s, 6 * s, 5 * s}},
        {"spine", {0, 0, 62 * s}, {11 * s, 6 * s, 14 * s}},
        {"head", {0, 0, 88 * s}, {7 * s, 7 * s, 8 * s}},
        {"arm_l", {-15 * s, 0, 62 * s}, {3.5f * s, 3.5f * s, 14 * s}},
        {"hand_l", {-15 * s, 0, 44 * s}, {4 * s, 4 * s, 4 * s}},
        {"arm_r", {15 * s, 0, 62 * s}, {3.5f * s, 3.5f * s, 14 * s}},
        {"hand_r", {15 * s, 0, 44 * s}, {4 * s, 4 * s, 4 * s}},
        {"leg_l", {-7 * s, 0, 22 * s}, {4.5f * s, 4.5f * s, 22 * s}},
        {"leg_r", {7 * s, 0, 22 * s}, {4.5f * s, 4.5f * s, 22 * s}},
    };
    // The names and their order match RoleAnimationNames. Walk and run end on the pose they begin
    // with, so they repeat without a jump, and each arm swings against the leg of its own side.
    // "die" turns the root, which carries the whole body, onto its back by 0.6 s and then holds it
    // there.
    m.animations = {
        {"stand", 2.0f, {SwingX("spine", 2.0f, {0, 3, 0}), SwingX("head", 2.0f, {0, -3, 0})}},
        {"walk", 1.0f,
         {SwingX("leg_l", 1.0f, {25, -25, 25}), SwingX("leg_r", 1.0f, {-25, 25, -25}),
          SwingX("arm_l", 1.0f, {-20, 20, -20}), SwingX("arm_r", 1.0f, {20, -20, 20})}},
        {"run", 0.6f,
         {SwingX("leg_l", 0.6f, {45, -45, 45}), SwingX("leg_r", 0.6f, {-45, 45, -45}),
          SwingX("arm_l", 0.6f, {-40, 40, -40}), SwingX("arm_r", 0.6f, {40, -40, 40}),
          SwingX("spine", 0.6f, {10, 10, 10})}},
        {"attack", 0.6f,
         {SwingX("arm_r", 0.6f, {0, 150, -80, 0}), SwingX("spine", 0.6f, {0, -10, 15, 0})}},
        {"skill", 0.8f,
         {Track("arm_l", {{0, RotX(0)}, {0.3f, RotX(170)}, {0.5f, RotX(170)}, {0.8f, RotX(0)}}),
          Track("arm_r", {{0, RotX(0)}, {0.3f, RotX(170)}, {0.5f, RotX(170)}, {0.8f, RotX(0)}})}},
        {"hit", 0.4f, {SwingX("spine", 0.4f, {0, -20, 0}), SwingX("head", 0.4f, {0, -15, 0})}},
        {"die", 1.0f, {Track("root", {{0, RotX(0)}, {0.6f, RotX(-85)}, {1.0f, RotX(-85)}})}},
    };
    return m;
}

// The hero's parts: the humanoid's bones, animations and boxes, the boxes
// shared out over the parts; the hand carries a grip bone and blade bones
// along a blade held upright.
ModelRecipe HeroPart(const std::string& name, uint32_t colour, const std::vector<std::string>& bones)
{
    // Starts from the complete figure at scale 1, so that each part has the same bones and
    // animations and parts played together stay in step.
    ModelRecipe whole = Humanoid(name, colour, 1.0f, false);
    // The parts name one common skeleton instead of one each; BuildSkeleton takes its file name
    // from here. A change to the bones or animations therefore has to reach every part.
    whole.skeleton = kHeroSkeleton;
    // Positions are relative to the hand's joint at (15, 0, 48), so the grip is at (17, -6, 44)
    // and the blade bones run from z = 54 to z = 110 in model space.
    whole.bones.push_back({"Bip01 R Hand", "hand_r", {2, -6, -4}});
    whole.bones.push_back({"trail_a", "hand_r", {2, -6, 6}});
    whole.bones.push_back({"trail_b", "hand_r", {2, -6, 62}});
    // Only the boxes are filtered; the bones stay complete. An empty list keeps no box, which the
    // weapons use before setting boxes of their own.
    std::vector<BoxSpec> kept;
    for (const BoxSpec& box : whole.boxes)
        if (std::find(bones.begin(), bones.end(), box.bone) != bones.end()) kept.push_back(box);
    whole.boxes = kept;
    return whole;
}

// A four-legged figure with the same animation names as the humanoid, so that both can be played
// by the same names. The leg joints are at z = 28 - 4 = 24, and the leg boxes reach from there
// down to the ground.
ModelRecipe Wolf()
{
    ModelRecipe m;
    m.name = "wolf";
    m.material = "wolf/Body";
    m.texture = "wolf.png";
    m.colour = 0xff707070;
    m.bones = {
        {"root", "", {0, 0, 0}},      {"body", "root", {0, 0, 28}},     {"head", "body", {0, -26, 6}},
        {"leg_fl", "body", {-7, -16, -4}}, {"leg_fr", "body", {7, -16, -4}}, {"leg_bl", "body", {-7, 16, -4}},
        {"leg_br", "body", {7, 16, -4}},   {"tail", "body", {0, 20, 4}},
    };
    m.boxes = {
        {"body", {0, 0, 28}, {9, 20, 8}},    {"head", {0, -32, 34}, {6, 8, 6}},
        {"leg_fl", {-7, -16, 12}, {3, 3, 12}}, {"leg_fr", {7, -16, 12}, {3, 3, 12}},
        {"leg_bl", {-7, 16, 12}, {3, 3, 12}},  {"leg_br", {7, 16, 12}, {3, 3, 12}},
        {"tail", {0, 28, 32}, {2, 8, 2}},
    };
    // A trot: the front left and back right legs swing together, the other pair opposite to them.
    // Ending on the first angle closes the loop.
    const auto legs = [](float length, float a) {
        return std::vector<TrackSpec>{SwingX("leg_fl", length, {a, -a, a}), SwingX("leg_br", length, {a, -a, a}),
                                      SwingX("leg_fr", length, {-a, a, -a}), SwingX("leg_bl", length, {-a, a, -a})};
    };
    // The bite also moves the head 8 forward and 4 down from its rest place, and "die" rolls the
    // wolf onto its side about y, where the humanoid falls along its length.
    m.animations = {
        {"stand", 2.0f, {SwingX("tail", 2.0f, {0, 15, 0}), SwingX("head", 2.0f, {0, 4, 0})}},
        {"walk", 1.0f, legs(1.0f, 20)},
        {"run", 0.5f, legs(0.5f, 40)},
        {"attack", 0.5f,
         {Track("head", {{0, RotX(0)}, {0.2f, RotX(-20), Vector3(0, -8, -4)}, {0.5f, RotX(0)}})}},
        {"skill", 0.8f, {Track("head", {{0, RotX(0)}, {0.4f, RotX(-35)}, {0.8f, RotX(0)}})}},
        {"hit", 0.4f, {SwingX("body", 0.4f, {0, -10, 0})}},
        {"die", 1.0f, {Track("root", {{0, RotY(0)}, {0.6f, RotY(90)}, {1.0f, RotY(90)}})}},
    };
    return m;
}

// The forest's foes each get a look of their own: the archer a teal
// hunter with a tall bow in the left hand, the caster a near-black robe to
// the ground under a pointed hood, the alpha wolf a pale wolf with a
// shaggy mane over its shoulders.
ModelRecipe Archer()
{
    // Boxes added after Humanoid returns are bound to its bones, so the bow follows the left hand
    // through all the animations. The stave spans z = 20 to 80, and the two short pieces at its
    // ends point forward.
    ModelRecipe m = Humanoid("archer", 0xff1f9a94, 1.0f, false);
    m.boxes.push_back({"hand_l", {-17, -4, 50}, {1.2f, 1.2f, 30}});
    m.boxes.push_back({"hand_l", {-17, -9, 78}, {1.5f, 5, 2}});
    m.boxes.push_back({"hand_l", {-17, -9, 22}, {1.5f, 5, 2}});
    return m;
}

// The robe is one stiff box on the pelvis, from z = 2 to 46, so it stays still while the legs
// swing inside it. The hood begins at z = 92, below the head's top at 96, which leaves no gap
// between them.
ModelRecipe Caster()
{
    ModelRecipe m = Humanoid("caster", 0xff2a2030, 1.0f, false);
    m.boxes.push_back({"pelvis", {0, 0, 24}, {14, 9, 22}});
    m.boxes.push_back({"head", {0, 0, 100}, {5, 5, 8}});
    m.boxes.push_back({"hand_r", {15, -6, 40}, {5, 5, 5}});
    return m;
}

// Name, material and texture all have to change with the colour: they become file and material
// names, and a forgotten one would collide with the plain wolf's. The mane starts at z = 31,
// inside the body box, which ends at 36.
ModelRecipe AlphaWolf()
{
    ModelRecipe m = Wolf();
    m.name = "alpha";
    m.material = "alpha/Body";
    m.texture = "alpha.png";
    m.colour = 0xffacacac;
    m.boxes.push_back({"body", {0, -12, 40}, {12, 8, 9}});
    return m;
}

// A weapon model of its own, with trail bones from just below the guard to the blade's tip at z =
// -70. "stand" holds two equal keys, and "swing" sweeps from -70 to 70 degrees about y.
ModelRecipe Sword()
{
    ModelRecipe m;
    m.name = "sword";
    m.material = "sword/Body";
    m.texture = "sword.png";
    m.colour = 0xffc0c8d0;
    // The grip at the origin, the blade hanging down along -z, as a hand
    // holds it.
    m.bones = {{"root", "", {0, 0, 0}}, {"trail_a", "root", {0, 0, -8}}, {"trail_b", "root", {0, 0, -70}}};
    m.boxes = {
        {"root", {0, 0, 4}, {1.5f, 1.5f, 5}},
        {"root", {0, 0, -2}, {7, 2, 1.5f}},
        {"root", {0, 0, -37}, {2.5f, 0.8f, 33}},
    };
    m.animations = {
        {"stand", 1.0f, {Track("root", {{0, RotY(0)}, {1.0f, RotY(0)}})}},
        {"swing", 0.5f, {Track("root", {{0, RotY(-70)}, {0.5f, RotY(70)}})}},
    };
    return m;
}

// Writes six faces of a box: 24 vertices (4 per face, own normals), 36
// indices.
void AddBox(const BoxSpec& box, uint16_t bone, std::vector<float>& positionNormal, std::vector<float>& uvs,
            std::vector<uint16_t>& indices, std::vector<uint16_t>& vertexBones)
{
    // Corners as signs of the half size, listed counter-clockwise as seen from outside the box.
    // Ogre culls clockwise faces by default, so a reversed row would make that face vanish.
    static const int kFaces[6][4][3] = {
        {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}},   // -y, front
        {{1, 1, -1}, {-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}},       // +y
        {{1, -1, -1}, {1, 1, -1}, {1, 1, 1}, {1, -1, 1}},       // +x
        {{-1, 1, -1}, {-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}},   // -x
        {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}},       // +z
        {{-1, 1, -1}, {1, 1, -1}, {1, -1, -1}, {-1, -1, -1}},   // -z
    };
    static const float kNormals[6][3] = {{0, -1, 0}, {0, 1, 0}, {1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}};
    // On the four upright faces the lower corners get v = 1 and the upper ones v = 0, so the
    // picture stands upright. Each face shows the whole texture, including its dark border.
    static const float kUv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (int f = 0; f < 6; ++f) {
        // There is one bone entry per vertex, so this size is the number of vertices so far, and
        // the new face's indices start there.
        const uint16_t first = static_cast<uint16_t>(vertexBones.size());
        for (int c = 0; c < 4; ++c) {
            positionNormal.push_back(box.centre.x + box.half.x * float(kFaces[f][c][0]));
            positionNormal.push_back(box.centre.y + box.half.y * float(kFaces[f][c][1]));
            positionNormal.push_back(box.centre.z + box.half.z * float(kFaces[f][c][2]));
            positionNormal.insert(positionNormal.end(), kNormals[f], kNormals[f] + 3);
            // Both texture coordinate sets get the same values.
            uvs.insert(uvs.end(), {kUv[c][0], kUv[c][1], kUv[c][0], kUv[c][1]});
            vertexBones.push_back(bone);
        }
        // Splits the face along the diagonal from corner 0 to corner 2; both triangles keep the
        // winding of the table.
        indices.insert(indices.end(), {first, uint16_t(first + 1), uint16_t(first + 2), first, uint16_t(first + 2),
                                       uint16_t(first + 3)});
    }
}

// Ogre refuses to create a second resource of the same name in a group, so an earlier build is
// dropped first. This lets a recipe be built again in one run.
template <class Manager>
void RemoveExisting(Manager& manager, const std::string& name)
{
    auto existing = manager.getResourceByName(name, Group());
    if (existing) manager.remove(existing);
}

// A file that can't be opened gives an empty string rather than an error; WriteModel checks for
// that.
std::string ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// High byte first, as PNG wants its numbers: 64 becomes 00 00 00 40.
void PutU32(std::string& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xff));
}

// The length counts only the data, while the checksum covers the type and the data. The type must
// have four characters, as exactly that many are read; empty data is fine and gives a length of 0.
void PutChunk(std::string& out, const char* type, const std::string& data)
{
    PutU32(out, static_cast<uint32_t>(data.size()));
    const std::string body = std::string(type, 4) + data;
    out += body;
    PutU32(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                            static_cast<uInt>(body.size()))));
}

// Textures without a render system: they load nothing and hold no pixels,
// so materials that name pictures can be parsed, cloned and changed.
class NullTexture : public Ogre::Texture {
public:
    using Ogre::Texture::Texture;

protected:
    void loadImpl() override {}
    void unloadImpl() override {}
    void createInternalResourcesImpl() override {}
    void freeInternalResourcesImpl() override {}
};

} // namespace

class HeadlessOgre::NullTextureManager : public Ogre::TextureManager {
public:
    // With no render system to ask, the requested format counts as supported.
    Ogre::PixelFormat getNativeFormat(Ogre::TextureType, Ogre::PixelFormat format, int) override { return format; }

protected:
    Ogre::Resource* createImpl(const Ogre::String& name, Ogre::ResourceHandle handle, const Ogre::String& group,
                               bool isManual, Ogre::ManualResourceLoader* loader,
                               const Ogre::NameValuePairList*) override
    {
        return new NullTexture(this, name, handle, group, isManual, loader);
    }
};

// The list is built once and lives until the program ends, so callers may keep the reference.
const std::vector<std::string>& RoleAnimationNames()
{
    static const std::vector<std::string> kNames = {"stand", "walk", "run", "attack", "skill", "hit", "die"};
    return kNames;
}

// The hero appears both as one whole model, with trail bones in the hand, and as the separate
// parts at the end of the list.
std::vector<ModelRecipe> SampleModels()
{
    std::vector<ModelRecipe> models;
    models.push_back(Humanoid("hero", 0xff3060c0, 1.0f, true));
    models.push_back(Wolf());
    models.push_back(Humanoid("bandit", 0xff805030, 1.05f, false));
    models.push_back(Humanoid("healer", 0xff40b070, 0.95f, false));
    // The Ranger, the partner the elder sends: an olive hunter's coat.
    models.push_back(Humanoid("ranger", 0xff6e7b34, 1.0f, false));
    models.push_back(Humanoid("elder", 0xff9070b0, 0.9f, false));
    models.push_back(Humanoid("trader", 0xffe0b020, 0.95f, false));
    models.push_back(Humanoid("smith", 0xffc03828, 1.1f, false));
    models.push_back(Archer());
    models.push_back(Caster());
    models.push_back(AlphaWolf());
    models.push_back(Sword());
    for (ModelRecipe& part : HeroPartModels()) models.push_back(std::move(part));
    return models;
}

std::vector<ModelRecipe> HeroPartModels()
{
    // The hand box is centred at (15, 0, 44); the grip bone 4 below the
    // hand's joint at (15, 0, 48), offset towards the camera.
    ModelRecipe dagger = HeroPart("wuqi00", 0xffe08020, {});
    // Grip, guard and blade stand on one line through the grip bone at x = 17, y = -6. All are
    // bound to hand_r, so the weapon turns with the hand although its mesh is separate.
    dagger.boxes = {
        {"hand_r", {17, -6, 44}, {1.5f, 1.5f, 4}},
        {"hand_r", {17, -6, 49}, {4, 2, 1}},
        {"hand_r", {17, -6, 60}, {2, 1, 10}},
    };
    ModelRecipe sword = HeroPart("sword_iron", 0xfff0f0f0, {});
    // The blade spans z = 51 to 113, which covers the stretch between the two trail bones, 54 to
    // 110.
    sword.boxes = {
        {"hand_r", {17, -6, 44}, {1.5f, 1.5f, 5}},
        {"hand_r", {17, -6, 50}, {8, 2.5f, 1.5f}},
        {"hand_r", {17, -6, 82}, {3, 1, 31}},
    };
    // The three body parts share out the humanoid's nine boxes, each going to exactly one part.
    // Leaving a bone out of these lists would leave a hole in the assembled hero, and naming it
    // twice would draw its box twice.
    return {
        dagger,
        HeroPart("kestavin-00", 0xff2050e0, {"spine", "arm_l", "hand_l", "arm_r", "hand_r"}),
        HeroPart("kestavin-j-00", 0xffa03010, {"pelvis", "leg_l", "leg_r"}),
        HeroPart("kestavin-t-00", 0xffe0d020, {"head"}),
        sword,
    };
}

// Makes a model of roughly the wanted number of triangles, on a single bone and with the hero's
// material and picture. Above 2730 boxes, that is from 32772 triangles, BuildMesh throws because
// 16-bit indices no longer suffice.
ModelRecipe ManyBoxModel(const std::string& name, int triangles)
{
    ModelRecipe m;
    m.name = name;
    m.material = "hero/Body";
    m.texture = "hero.png";
    m.bones = {{"root", "", {0, 0, 0}}};
    // A box has 12 triangles and the division rounds down: 1000 gives 83 boxes, or 996 triangles,
    // laid out in rows of 10. Less than 12 still gives one box.
    const int boxes = std::max(1, triangles / 12);
    const int side = static_cast<int>(std::ceil(std::sqrt(double(boxes))));
    for (int i = 0; i < boxes; ++i)
        m.boxes.push_back({"root", {float(i % side) * 6 - float(side) * 3, 0, float(i / side) * 6}, {2, 2, 2}});
    m.animations = {{"stand", 1.0f, {Track("root", {{0, RotX(0)}, {1.0f, RotX(10)}})}}};
    return m;
}

// Each Ogre singleton is made only where none exists yet. What this object made it holds in its
// members; what was already there stays untouched, also on destruction.
HeadlessOgre::HeadlessOgre()
{
    if (!Ogre::Root::getSingletonPtr()) {
        if (!Ogre::LogManager::getSingletonPtr()) {
            // Made before the root, which would otherwise open a log of its own. The last argument
            // keeps this log from writing a file.
            m_log = std::make_unique<Ogre::LogManager>();
            m_log->createLog("ModelBuilder.log", true, false, true);
        }
        m_root = std::make_unique<Ogre::Root>("", "", "");
    }
    // A render system would normally bring the buffer and texture managers. These stand-alone ones
    // keep vertex and index data in ordinary memory, which is enough to build and export a mesh.
    if (!Ogre::HardwareBufferManager::getSingletonPtr())
        m_buffers = std::make_unique<Ogre::DefaultHardwareBufferManager>();
    if (!Ogre::TextureManager::getSingletonPtr()) m_textures = std::make_unique<NullTextureManager>();
    // A root that never meets a render system never makes its default
    // materials.
    if (m_root) Ogre::MaterialManager::getSingleton().initialise();
}

HeadlessOgre::~HeadlessOgre()
{
    // The texture manager leaves the root's resource groups; the root frees
    // the meshes, whose buffers the buffer manager tracks.
    m_textures.reset();
    // The order matters: the root goes while the buffer manager still exists, and the log goes
    // last so that the others can write to it while closing. Resetting a member that was never
    // filled does nothing.
    m_root.reset();
    m_buffers.reset();
    m_log.reset();
}

// Turns the recipe's bones and animations into a skeleton registered under its file name. Recipes
// that share a skeleton name replace each other's entry here, so their bones and animations have
// to be the same.
Ogre::SkeletonPtr BuildSkeleton(const ModelRecipe& recipe)
{
    auto& manager = Ogre::SkeletonManager::getSingleton();
    const std::string file = (recipe.skeleton.empty() ? recipe.name : recipe.skeleton) + ".skeleton";
    RemoveExisting(manager, file);
    Ogre::SkeletonPtr skeleton = manager.create(file, Group(), true);
    for (const BoneSpec& b : recipe.bones) {
        Ogre::Bone* bone = skeleton->createBone(b.name);
        // The position set below is relative to this parent. An empty parent name makes the bone a
        // root.
        if (!b.parent.empty()) skeleton->getBone(b.parent)->addChild(bone);
        bone->setPosition(b.position);
    }
    // Fixes the rest pose once all the bones are placed. Key frames are offsets from it, so a key
    // with no turn and no shift leaves the bone where the recipe put it.
    skeleton->setBindingPose();
    for (const AnimationSpec& a : recipe.animations) {
        Ogre::Animation* animation = skeleton->createAnimation(a.name, a.length);
        for (const TrackSpec& t : a.tracks) {
            // Looked up by name, so a track for a bone the recipe lacks fails here instead of
            // being dropped.
            Ogre::Bone* bone = skeleton->getBone(t.bone);
            Ogre::NodeAnimationTrack* track = animation->createNodeTrack(bone->getHandle(), bone);
            for (const KeySpec& k : t.keys) {
                Ogre::TransformKeyFrame* key = track->createNodeKeyFrame(k.time);
                key->setRotation(k.rotation);
                key->setTranslate(k.translate);
            }
        }
    }
    // Marked loaded, so that unloading frees the bones built here.
    skeleton->load();
    return skeleton;
}

// Builds the skeleton first, because the boxes name their bones and the vertices need the bones'
// handles. All boxes go into one sub-mesh with one material.
Ogre::MeshPtr BuildMesh(const ModelRecipe& recipe)
{
    Ogre::SkeletonPtr skeleton = BuildSkeleton(recipe);
    auto& manager = Ogre::MeshManager::getSingleton();
    RemoveExisting(manager, recipe.name + ".mesh");
    Ogre::MeshPtr mesh = manager.createManual(recipe.name + ".mesh", Group());

    std::vector<float> positionNormal, uvs;
    std::vector<uint16_t> indices, vertexBones;
    for (const BoxSpec& box : recipe.boxes)
        AddBox(box, skeleton->getBone(box.bone)->getHandle(), positionNormal, uvs, indices, vertexBones);
    const size_t vertexCount = vertexBones.size();
    // With 24 vertices a box, 2730 boxes (65520 vertices) pass and 2731 (65544) don't. Beyond that
    // the 16-bit indices made by AddBox would have wrapped round, so the mesh is given up before
    // they are used.
    if (vertexCount > 0xffff) throw std::runtime_error(recipe.name + ": too many vertices for 16-bit indices");

    Ogre::SubMesh* sub = mesh->createSubMesh();
    sub->useSharedVertices = false;
    // The sub-mesh owns this vertex data and frees it.
    sub->vertexData = new Ogre::VertexData();
    sub->vertexData->vertexCount = vertexCount;
    Ogre::VertexDeclaration* declaration = sub->vertexData->vertexDeclaration;
    // Source 0 holds position and normal, 6 floats or 24 bytes a vertex; source 1 holds two
    // coordinate pairs, 4 floats or 16 bytes. These offsets, the sizes given to createVertexBuffer
    // and the order in which AddBox appends have to change together.
    declaration->addElement(0, 0, Ogre::VET_FLOAT3, Ogre::VES_POSITION);
    declaration->addElement(0, 12, Ogre::VET_FLOAT3, Ogre::VES_NORMAL);
    declaration->addElement(1, 0, Ogre::VET_FLOAT2, Ogre::VES_TEXTURE_COORDINATES, 0);
    declaration->addElement(1, 8, Ogre::VET_FLOAT2, Ogre::VES_TEXTURE_COORDINATES, 1);
    auto& buffers = Ogre::HardwareBufferManager::getSingleton();
    // The last argument asks for a shadow copy, through which the exporter can read back a buffer
    // that is otherwise write-only.
    auto positions = buffers.createVertexBuffer(24, vertexCount, Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY, true);
    positions->writeData(0, positions->getSizeInBytes(), positionNormal.data(), true);
    auto coordinates = buffers.createVertexBuffer(16, vertexCount, Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY, true);
    coordinates->writeData(0, coordinates->getSizeInBytes(), uvs.data(), true);
    sub->vertexData->vertexBufferBinding->setBinding(0, positions);
    sub->vertexData->vertexBufferBinding->setBinding(1, coordinates);

    auto indexBuffer = buffers.createIndexBuffer(Ogre::HardwareIndexBuffer::IT_16BIT, indices.size(),
                                                 Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY, true);
    indexBuffer->writeData(0, indexBuffer->getSizeInBytes(), indices.data(), true);
    sub->indexData->indexBuffer = indexBuffer;
    sub->indexData->indexStart = 0;
    sub->indexData->indexCount = indices.size();
    // The sub-mesh names its material through the material itself: an
    // empty one stands in where the script has not been read.
    auto& materials = Ogre::MaterialManager::getSingleton();
    Ogre::MaterialPtr material = materials.getByName(recipe.material, Group());
    if (!material) material = materials.create(recipe.material, Group());
    sub->setMaterial(material);
    // Each vertex follows a single bone with full weight, so boxes turn as stiff pieces and never
    // bend at a joint.
    for (size_t v = 0; v < vertexCount; ++v) {
        Ogre::VertexBoneAssignment assignment;
        assignment.vertexIndex = static_cast<unsigned>(v);
        assignment.boneIndex = vertexBones[v];
        assignment.weight = 1.0f;
        sub->addBoneAssignment(assignment);
    }

    // The floats come in sixes, position before normal, so the step of 6 picks out the positions
    // alone.
    Ogre::AxisAlignedBox bounds;
    for (size_t v = 0; v < vertexCount; ++v)
        bounds.merge(Vector3(positionNormal[v * 6], positionNormal[v * 6 + 1], positionNormal[v * 6 + 2]));
    // Room for the poses the animations reach (limbs swing, the body lies down).
    const Vector3 size = bounds.getSize();
    const float reach = std::max({size.x, size.y, size.z});
    bounds.merge(bounds.getCenter() + Vector3(reach, reach, reach));
    bounds.merge(bounds.getCenter() - Vector3(reach, reach, reach));
    mesh->_setBounds(bounds);
    mesh->_setBoundingSphereRadius(bounds.getHalfSize().length());
    // Ties the mesh to the skeleton object itself rather than to a file to be loaded; WriteModel
    // gets the skeleton back from the mesh.
    mesh->_notifySkeleton(skeleton);
    mesh->load();
    return mesh;
}

// Ogre's serializers are given file names here, so the model goes out to temporary files and is
// read back as bytes. The process id in their names keeps generators running side by side apart.
ModelFiles WriteModel(const ModelRecipe& recipe)
{
    Ogre::MeshPtr mesh = BuildMesh(recipe);
    const std::string base = (std::filesystem::temp_directory_path() /
                              ("zolt_model_" + std::to_string(::getpid()) + "_" + recipe.name))
                                 .string();
    ModelFiles files;
    try {
        Ogre::SkeletonSerializer().exportSkeleton(mesh->getSkeleton().get(), base + ".skeleton",
                                                  Ogre::SKELETON_VERSION_LATEST, Ogre::Serializer::ENDIAN_LITTLE);
        Ogre::MeshSerializer().exportMesh(mesh.get(), base + ".mesh", Ogre::Serializer::ENDIAN_LITTLE);
    } catch (const Ogre::Exception& e) {
        // Ogre's error is passed on as a plain runtime error that names the model, so callers
        // needn't know Ogre's exception type.
        throw std::runtime_error(recipe.name + ": " + e.getDescription());
    }
    files.mesh = ReadFileBytes(base + ".mesh");
    files.skeleton = ReadFileBytes(base + ".skeleton");
    std::remove((base + ".mesh").c_str());
    std::remove((base + ".skeleton").c_str());
    if (files.mesh.empty() || files.skeleton.empty()) throw std::runtime_error(recipe.name + ": nothing written");
    files.texture = EncodePng(64, 64, ModelTexturePixels(recipe.colour, 64));
    return files;
}

// Writes one block per recipe and then always the trail material. GenerateMapObjectModels cuts its
// script off at the text "material SwordTrail/Glow", so that name has to stay and has to come
// after all the models' blocks.
std::string MaterialScript(const std::vector<ModelRecipe>& models)
{
    std::string text = "// Materials of the sample game's models, written by the sample-data generator.\n";
    for (const ModelRecipe& m : models) {
        text += "material " + m.material + "\n{\n    technique\n    {\n        pass\n        {\n";
        text += "            ambient 1 1 1\n            diffuse 1 1 1\n";
        text += "            texture_unit\n            {\n                texture " + m.texture + "\n";
        text += "            }\n        }\n    }\n}\n";
    }
    // The trail's ribbon: lit by the ambient colour only, which the trail
    // dims in its final fade; the texture fades along u.
    text += "material SwordTrail/Glow\n{\n    technique\n    {\n        pass\n        {\n";
    // Added light makes black texels invisible, so the ribbon fades out without sorting by alpha.
    // It writes no depth, so it hides nothing drawn later, and is drawn from both sides.
    text += "            ambient 1 1 1\n            diffuse 0 0 0\n            scene_blend add\n";
    text += "            depth_write off\n            cull_hardware none\n            cull_software none\n";
    text += "            texture_unit\n            {\n                texture swordtrail.png\n";
    // Clamping keeps filtering at the dark end from mixing in the bright end of the picture.
    text += "                tex_address_mode clamp\n            }\n        }\n    }\n}\n";
    return text;
}

// Expects width * height * 4 bytes in rows from the top; the size isn't checked.
std::string EncodePng(int width, int height, const std::vector<uint8_t>& rgba)
{
    std::string raw;
    // Each row takes one extra byte for its filter type: 64 x 64 pixels give 64 * 257 = 16448
    // bytes.
    raw.reserve(static_cast<size_t>(height) * (static_cast<size_t>(width) * 4 + 1));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);   // no filter
        raw.append(reinterpret_cast<const char*>(rgba.data()) + static_cast<size_t>(y) * width * 4,
                   static_cast<size_t>(width) * 4);
    }
    // Reserves zlib's worst case; compress then sets packedSize to the length really used, and the
    // string is cut to that.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    if (compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
                 static_cast<uLong>(raw.size())) != Z_OK)
        throw std::runtime_error("cannot compress a picture");
    packed.resize(packedSize);

    std::string out("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    PutU32(header, static_cast<uint32_t>(width));
    PutU32(header, static_cast<uint32_t>(height));
    // The explicit length is needed because the bytes include zeros, at which a plain literal
    // would end. With the two sizes the header makes 13 bytes.
    header += std::string("\x08\x06\x00\x00\x00", 5);   // 8 bits, RGBA
    PutChunk(out, "IHDR", header);
    PutChunk(out, "IDAT", packed);
    PutChunk(out, "IEND", "");
    return out;
}

// Paints a square in the given colour with a dark border and a lighter band across the middle, so
// that box edges show on the flat model. The top byte of the colour is ignored and the result is
// opaque.
std::vector<uint8_t> ModelTexturePixels(uint32_t colour, int size)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(size) * size * 4);
    const int r = (colour >> 16) & 0xff, g = (colour >> 8) & 0xff, b = colour & 0xff;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // At size 64 the border is the outer 3 pixels and the band covers rows 24 to 39. Where
            // the two meet, the border wins.
            const bool edge = x < 3 || y < 3 || x >= size - 3 || y >= size - 3;
            const bool band = y >= size * 3 / 8 && y < size * 5 / 8;
            // The scale is in 256ths: a channel of 192 becomes 120 on the border and 225 in the
            // band. The band can pass 255, as 240 gives 281, hence the limit below.
            const int scale = edge ? 160 : band ? 300 : 256;
            uint8_t* p = &pixels[(static_cast<size_t>(y) * size + x) * 4];
            p[0] = static_cast<uint8_t>(std::min(255, r * scale / 256));
            p[1] = static_cast<uint8_t>(std::min(255, g * scale / 256));
            p[2] = static_cast<uint8_t>(std::min(255, b * scale / 256));
            p[3] = 255;
        }
    return pixels;
}

std::vector<uint8_t> TrailTexturePixels(int width, int height)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Falls from 255 in the first column to 0 in the last: a width of 5 gives 255, 192,
            // 128, 64, 0. The lower bound of 1 avoids a division by zero for a single column.
            const int fade = 255 - x * 255 / std::max(1, width - 1);
            uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
            // Red is held at three quarters, which tints the trail slightly blue-green; colour and
            // alpha fade together.
            p[0] = static_cast<uint8_t>(fade * 3 / 4);
            p[1] = static_cast<uint8_t>(fade);
            p[2] = static_cast<uint8_t>(fade);
            p[3] = static_cast<uint8_t>(fade);
        }
    return pixels;
}

} // namespace ModelGen
