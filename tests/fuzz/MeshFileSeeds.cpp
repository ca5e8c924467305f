// Writes the sample hero and sword meshes and skeletons into the folder
// given as the argument, each behind its kind byte (0 mesh, 1 skeleton): the
// starting corpus of the model-file fuzz target.
#include <cstdio>
#include <fstream>
#include <string>

#include "tools/datagen/ModelBuilder.h"

int main(int argc, char** argv)
{
    if (argc != 2) return 2;
    ModelGen::HeadlessOgre ogre;
    for (const ModelGen::ModelRecipe& model : ModelGen::SampleModels()) {
        if (model.name != "hero" && model.name != "sword") continue;
        const ModelGen::ModelFiles files = ModelGen::WriteModel(model);
        std::ofstream(std::string(argv[1]) + "/" + model.name + ".mesh", std::ios::binary) << '\0' << files.mesh;
        std::ofstream(std::string(argv[1]) + "/" + model.name + ".skeleton", std::ios::binary)
            << '\1' << files.skeleton;
    }
    return 0;
}
