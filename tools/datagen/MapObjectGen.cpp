// The sample game's map-object and dropped-item models, built in code like
// the roles' (ModelBuilder): the chest "chest_wood" (its lid swings up in
// "open"), the gate "gate_iron" (its bars sink into the ground in "open"),
// the save statue "save_statue", the village's healing shrine "shrine", the forest's "barrel", and one small model
// per item picture of
// the item table's map-model column ("drop_sword", "drop_bottle", ...).
// They are archive entries at the top level with their own material script
// "ZoltMapObjects.material".
#include <cstdint>
#include <string>
#include <vector>

#include <OGRE/OgreMath.h>

#include "tools/datagen/DataGenContext.h"
#include "tools/datagen/ModelBuilder.h"

namespace {

using ModelGen::AnimationSpec;
using ModelGen::BoxSpec;
using ModelGen::KeySpec;
using ModelGen::ModelRecipe;
using Ogre::Vector3;

ModelRecipe Base(const std::string& name, uint32_t colour)
{
    ModelRecipe m;
    m.name = name;
    m.material = name + "/Body";
    m.texture = name + ".png";
    m.colour = colour;
    m.bones = {{"root", "", {0, 0, 0}}};
    // Every model holds one still animation, so it stands like the roles do.
    m.animations = {{"stand", 1.0f, {{"root", {{0.0f}, {1.0f}}}}}};
    return m;
}

// A wooden chest, 56 wide and 36 deep; "open" swings its lid up about its
// back edge.
ModelRecipe Chest()
{
    ModelRecipe m = Base("chest_wood", 0xffb07828);
    m.bones.push_back({"lid", "root", {0, 18, 30}});
    m.boxes = {{"root", {0, 0, 15}, {28, 18, 15}}, {"lid", {0, 0, 35}, {29, 19, 5}}};
    const Ogre::Quaternion shut = Ogre::Quaternion::IDENTITY;
    const Ogre::Quaternion up(Ogre::Degree(-100), Vector3::UNIT_X);
    m.animations.push_back({"open", 0.8f, {{"lid", {{0.0f, shut}, {0.8f, up}}}}});
    return m;
}

// An iron gate: two posts and a grille of bars between them; "open" sinks
// the grille into the ground.
ModelRecipe Gate()
{
    ModelRecipe m = Base("gate_iron", 0xff505a68);
    m.bones.push_back({"grille", "root", {0, 0, 0}});
    m.boxes = {{"root", {-48, 0, 45}, {7, 7, 45}}, {"root", {48, 0, 45}, {7, 7, 45}}};
    for (int i = 0; i < 5; ++i)
        m.boxes.push_back({"grille", {-32.0f + 16.0f * float(i), 0, 40}, {3, 3, 38}});
    m.boxes.push_back({"grille", {0, 0, 70}, {41, 3, 3}});
    m.animations.push_back(
        {"open", 1.0f, {{"grille", {{0.0f}, {1.0f, Ogre::Quaternion::IDENTITY, Vector3(0, 0, -80)}}}}});
    return m;
}

// A pale stone figure on a pedestal.
ModelRecipe Statue()
{
    ModelRecipe m = Base("save_statue", 0xffd8d4c8);
    m.boxes = {{"root", {0, 0, 10}, {26, 20, 10}},
               {"root", {0, 0, 50}, {12, 9, 30}},
               {"root", {0, 0, 90}, {9, 9, 10}},
               {"root", {-18, 0, 62}, {5, 5, 16}},
               {"root", {18, 0, 62}, {5, 5, 16}}};
    return m;
}

// The village's healing shrine, of sandstone: a plinth, four pillars round
// a small altar and a roof of three tiers with a finial, on the square of
// ground it stands on (64 by 64).
ModelRecipe Shrine()
{
    ModelRecipe m = Base("shrine", 0xffc8a070);
    m.boxes = {{"root", {0, 0, 3}, {34, 34, 3}},
               {"root", {-24, -24, 26}, {3, 3, 20}},
               {"root", {24, -24, 26}, {3, 3, 20}},
               {"root", {-24, 24, 26}, {3, 3, 20}},
               {"root", {24, 24, 26}, {3, 3, 20}},
               {"root", {0, 0, 14}, {8, 8, 8}},
               {"root", {0, 0, 50}, {40, 40, 4}},
               {"root", {0, 0, 58}, {28, 28, 4}},
               {"root", {0, 0, 65}, {15, 15, 3}},
               {"root", {0, 0, 73}, {3, 3, 5}}};
    return m;
}

// A dropped item: a flat block of the item's colour lying on the ground
// with a bright top, big enough to be pointed at.
ModelRecipe Drop(const std::string& name, uint32_t colour, const Vector3& half)
{
    ModelRecipe m = Base(name, colour);
    m.boxes = {{"root", {0, 0, half.z}, half}};
    return m;
}

std::vector<ModelRecipe> MapObjectModels()
{
    return {
        Chest(),
        Gate(),
        Statue(),
        Shrine(),
        Drop("barrel", 0xff8a5a2a, Vector3(18, 18, 26)),
        Drop("drop_sword", 0xffe8e8f0, Vector3(24, 5, 4)),
        Drop("drop_armour", 0xff986030, Vector3(16, 12, 6)),
        Drop("drop_ring", 0xff40d080, Vector3(8, 8, 4)),
        Drop("drop_boots", 0xff805838, Vector3(12, 10, 8)),
        Drop("drop_charm", 0xffe0c040, Vector3(8, 8, 6)),
        Drop("drop_bottle", 0xffe03040, Vector3(7, 7, 12)),
        Drop("drop_ore", 0xff9098a8, Vector3(11, 10, 8)),
        Drop("drop_fang", 0xfff0ecd8, Vector3(10, 4, 4)),
        Drop("drop_letter", 0xfff0e0b0, Vector3(12, 9, 2)),
    };
}

} // namespace

void GenerateMapObjectModels(DataGenContext& context)
{
    ModelGen::HeadlessOgre ogre;
    const std::vector<ModelRecipe> models = MapObjectModels();
    for (const ModelRecipe& model : models) {
        const ModelGen::ModelFiles files = ModelGen::WriteModel(model);
        context.AddPackEntry(model.name + ".mesh", files.mesh);
        context.AddPackEntry(model.name + ".skeleton", files.skeleton);
        context.AddPackEntry(model.texture, files.texture);
    }
    // The roles' script already holds the trail material the script ends with.
    std::string script = ModelGen::MaterialScript(models);
    script.erase(script.find("material SwordTrail/Glow"));
    context.AddPackEntry("ZoltMapObjects.material", script);
}
