// Writes the sample hero and sword meshes into the folder given as the
// argument: the starting corpus of the mesh-file fuzz target.
#include <cstdio>
#include <fstream>
#include <string>

#include "tools/datagen/ModelBuilder.h"

int main(int argc, char** argv)
{
    if (argc != 2) return 2;
    ModelGen::HeadlessOgre ogre;
    for (const ModelGen::ModelSpec& model : ModelGen::SampleModels()) {
        if (model.name != "hero" && model.name != "sword") continue;
        const std::string bytes = ModelGen::WriteModel(model).mesh;
        std::ofstream(std::string(argv[1]) + "/" + model.name + ".mesh", std::ios::binary) << bytes;
    }
    return 0;
}
