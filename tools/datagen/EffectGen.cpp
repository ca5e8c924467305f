// The engine resources of the sample effects: the meshes that carry them
// ("effect_carrier", nearly nothing on a bone "core"; "effect_rock", a rock
// for the explosion to shatter; "effect_blade", a blade that swings; each
// with the animation "effect") and the
// textures of their materials (a soft round glow, a ring, the connection
// marker's ring of arrowheads, the rock's surface). The effect files, materials and particle templates are readable
// sources in pack/.
#include <cmath>
#include <vector>

#include "tools/datagen/DataGenContext.h"
#include "tools/datagen/ModelBuilder.h"

namespace {

// A white picture whose alpha and brightness fall off from the centre as
// `shape` (distance 0..1 from the centre -> 0..1) says.
template <typename Shape>
std::vector<uint8_t> RadialPixels(int size, Shape shape)
{
    std::vector<uint8_t> rgba(static_cast<size_t>(size * size * 4));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = (x + 0.5f) / size * 2.0f - 1.0f;
            const float dy = (y + 0.5f) / size * 2.0f - 1.0f;
            const float v = std::fmax(0.0f, std::fmin(1.0f, shape(std::sqrt(dx * dx + dy * dy))));
            const auto byte = static_cast<uint8_t>(std::lround(v * 255.0f));
            uint8_t* p = &rgba[static_cast<size_t>((y * size + x) * 4)];
            p[0] = p[1] = p[2] = byte;   // additive: brightness is what shows
            p[3] = byte;
        }
    return rgba;
}

// The connection marker's picture: a ring with four arrowheads on it that
// point outwards, the sign of a way on. Bright where it shows, as
// RadialPixels.
std::vector<uint8_t> MarkerPixels(int size)
{
    std::vector<uint8_t> rgba(static_cast<size_t>(size * size * 4));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = (x + 0.5f) / size * 2.0f - 1.0f;
            const float dy = (y + 0.5f) / size * 2.0f - 1.0f;
            const float d = std::sqrt(dx * dx + dy * dy);
            float v = 1.0f - std::fabs(d - 0.62f) * 9.0f;
            // Folded into one quarter around the nearer axis: an arrowhead
            // whose tip points away from the centre.
            const float along = std::fmax(std::fabs(dx), std::fabs(dy));
            const float across = std::fmin(std::fabs(dx), std::fabs(dy));
            const float tip = 0.98f - along;
            if (tip >= 0.0f && tip < 0.24f && across < tip * 0.9f) v = std::fmax(v, 1.0f - across / (tip * 0.9f + 0.01f) * 0.3f);
            v = std::fmax(0.0f, std::fmin(1.0f, v));
            const auto byte = static_cast<uint8_t>(std::lround(v * 255.0f));
            uint8_t* p = &rgba[static_cast<size_t>((y * size + x) * 4)];
            p[0] = p[1] = p[2] = byte;
            p[3] = byte;
        }
    return rgba;
}

ModelGen::ModelRecipe Carrier(const std::string& name, const Ogre::Vector3& half, uint32_t colour)
{
    ModelGen::ModelRecipe recipe;
    recipe.name = name;
    recipe.material = "Effect/Carrier";
    recipe.texture = "effect_rock.png";
    recipe.colour = colour;
    recipe.bones = {{"root", "", Ogre::Vector3::ZERO}, {"core", "root", Ogre::Vector3(0, 0, 40)}};
    recipe.boxes = {{"core", Ogre::Vector3(0, 0, 40), half}};
    // The core rises a little and settles again over one second.
    recipe.animations = {{"effect", 1.0f,
                          {{"core",
                            {{0.0f, Ogre::Quaternion::IDENTITY, Ogre::Vector3::ZERO},
                             {0.5f, Ogre::Quaternion::IDENTITY, Ogre::Vector3(0, 0, 10)},
                             {1.0f, Ogre::Quaternion::IDENTITY, Ogre::Vector3::ZERO}}}}}};
    return recipe;
}

// A blade on a hinge at the root, swung through 120 degrees across the
// screen in 0.8 seconds; the trail bones "trail_a" (near the hinge) and
// "trail_b" (the tip) span its trails.
ModelGen::ModelRecipe Blade()
{
    ModelGen::ModelRecipe recipe;
    recipe.name = "effect_blade";
    recipe.material = "Effect/Carrier";
    recipe.texture = "effect_rock.png";
    recipe.bones = {{"root", "", Ogre::Vector3::ZERO},
                    {"trail_a", "root", Ogre::Vector3(0, 0, 20)},
                    {"trail_b", "root", Ogre::Vector3(0, 0, 110)}};
    recipe.boxes = {{"root", Ogre::Vector3(0, 0, 65), Ogre::Vector3(3, 3, 45)}};
    recipe.animations = {{"effect", 0.8f,
                          {{"root",
                            {{0.0f, Ogre::Quaternion(Ogre::Degree(-60), Ogre::Vector3::UNIT_Y), Ogre::Vector3::ZERO},
                             {0.4f, Ogre::Quaternion::IDENTITY, Ogre::Vector3::ZERO},
                             {0.8f, Ogre::Quaternion(Ogre::Degree(60), Ogre::Vector3::UNIT_Y), Ogre::Vector3::ZERO}}}}}};
    return recipe;
}

} // namespace

void GenerateEffects(DataGenContext& context)
{
    ModelGen::HeadlessOgre ogre;
    for (const ModelGen::ModelRecipe& recipe :
         {Carrier("effect_carrier", Ogre::Vector3(0.5f, 0.5f, 0.5f), 0xff808080),
          Carrier("effect_rock", Ogre::Vector3(30, 30, 30), 0xff8a6a4a), Blade()}) {
        const ModelGen::ModelFiles files = ModelGen::WriteModel(recipe);
        context.AddPackEntry(recipe.name + ".mesh", files.mesh);
        context.AddPackEntry(recipe.name + ".skeleton", files.skeleton);
        if (recipe.name == "effect_rock") context.AddPackEntry(recipe.texture, files.texture);
    }
    context.AddPackEntry("effect_glow.png", ModelGen::EncodePng(64, 64, RadialPixels(64, [](float d) {
                                                                    const float f = std::fmax(0.0f, 1.0f - d);
                                                                    return f * f * 1.2f;
                                                                })));
    context.AddPackEntry("effect_marker.png", ModelGen::EncodePng(128, 128, MarkerPixels(128)));
    context.AddPackEntry("effect_ring.png", ModelGen::EncodePng(64, 64, RadialPixels(64, [](float d) {
                                                                    return 1.0f - std::fabs(d - 0.8f) * 6.0f;
                                                                })));
}
