// Writes the sample game's data root from the readable sources in the repo.
//
//   zolt_datagen <sources> <data root>
//
// <sources>/loose is copied as it stands, <sources>/pack becomes the archive
// "ZOLTData.pak" (entries named with "\" separators), and the working folder
// bin/ with its log/ folder is created. Later generators add the binary
// formats. Exits non-zero with a message on any failure.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/datagen/DataGenContext.h"
#include "tools/datagen/ScreenEffectGen.h"

namespace fs = std::filesystem;

namespace {

bool ReadAll(const fs::path& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

bool WriteAll(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

std::string EntryName(const fs::path& relative)
{
    std::string name;
    for (const auto& part : relative) {
        if (!name.empty()) name += '\\';
        name += part.string();
    }
    return name;
}

// Files below a folder in a stable order, so the archive is reproducible.
std::vector<fs::path> FilesBelow(const fs::path& folder)
{
    std::vector<fs::path> files;
    if (!fs::is_directory(folder)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

void DataGenContext::WriteLoose(const std::string& relative, const std::string& bytes) const
{
    if (!WriteAll(root / relative, bytes))
        throw std::runtime_error("cannot write " + (root / relative).string());
}

std::string DataGenContext::ReadSource(const std::string& relative) const
{
    std::string bytes;
    if (!ReadAll(sources / relative, bytes))
        throw std::runtime_error("cannot read source " + (sources / relative).string());
    return bytes;
}

// Generators of the binary formats, in the order they run.
using Generator = void (*)(DataGenContext&);
static const Generator kGenerators[] = {
    GenerateOgreSetup,
    GenerateCursors,
    GenerateWalkGrids,
    GenerateMapPictures,
    GeneratePictures,
    GenerateInGameGui,
    GenerateRoleStateSprites,
    GenerateHudSprites,
    GenerateTexts,
    GenerateSoundsAndMovies,
    GenerateParticleTextures,
    GenerateModels,
    GenerateEffects,
    GenerateMapObjectModels,
    GenerateCombatData,
    GenerateScreenEffectSprites,
    GenerateStory,
};

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <sources> <data root>\n", argv[0]);
        return 2;
    }
    const fs::path sources = argv[1];
    const fs::path root = argv[2];

    try {
        fs::create_directories(root / "bin" / "log");
        fs::create_directories(root / "Save");

        for (const auto& file : FilesBelow(sources / "loose")) {
            std::string bytes;
            if (!ReadAll(file, bytes) || !WriteAll(root / fs::relative(file, sources / "loose"), bytes)) {
                std::fprintf(stderr, "zolt_datagen: cannot copy %s\n", file.string().c_str());
                return 1;
            }
        }

        DataGenContext context;
        context.sources = sources;
        context.root = root;
        CZipWriter& pack = context.pack;
        for (const auto& file : FilesBelow(sources / "pack")) {
            std::string bytes;
            if (!ReadAll(file, bytes)) {
                std::fprintf(stderr, "zolt_datagen: cannot read %s\n", file.string().c_str());
                return 1;
            }
            pack.AddEntry(EntryName(fs::relative(file, sources / "pack")), bytes);
        }
        for (Generator generate : kGenerators)
            if (generate) generate(context);

        if (!pack.Save((root / "ZOLTData.pak").string())) {
            std::fprintf(stderr, "zolt_datagen: cannot write %s\n", (root / "ZOLTData.pak").string().c_str());
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zolt_datagen: %s\n", e.what());
        return 1;
    }
    return 0;
}
