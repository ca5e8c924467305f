// The sample game's 3-D models: the hero (whole, and in the parts the game
// puts together), the two enemies, the partner, the non-player character
// and the sword, built in code (ModelBuilder) and
// written with OGRE's mesh and skeleton serializers, with their material
// script and textures. They are archive entries at the archive's top level,
// where the engine's resource locations ("resources.cfg") find them.
#include <set>
#include <vector>

#include "tools/datagen/DataGenContext.h"
#include "tools/datagen/ModelBuilder.h"

void GenerateModels(DataGenContext& context)
{
    ModelGen::HeadlessOgre ogre;
    const std::vector<ModelGen::ModelRecipe> models = ModelGen::SampleModels();
    // Part meshes over one skeleton write it once.
    std::set<std::string> skeletons;
    for (const ModelGen::ModelRecipe& model : models) {
        const ModelGen::ModelFiles files = ModelGen::WriteModel(model);
        context.AddPackEntry(model.name + ".mesh", files.mesh);
        const std::string skeleton = (model.skeleton.empty() ? model.name : model.skeleton) + ".skeleton";
        if (skeletons.insert(skeleton).second) context.AddPackEntry(skeleton, files.skeleton);
        context.AddPackEntry(model.texture, files.texture);
    }
    context.AddPackEntry("ZoltModels.material", ModelGen::MaterialScript(models));
    context.AddPackEntry("swordtrail.png", ModelGen::EncodePng(64, 8, ModelGen::TrailTexturePixels(64, 8)));
    // The tint texture: plain white. Its name is fixed by the program; the
    // engine's image codec reads the picture by its content, so PNG bytes
    // serve under the ".jpg" name.
    context.AddPackEntry("roleColor_white.jpg",
                         ModelGen::EncodePng(8, 8, std::vector<uint8_t>(8 * 8 * 4, 255)));
}
