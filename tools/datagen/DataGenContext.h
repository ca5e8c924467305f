// What a generator of the sample game writes into: the archive being built
// and the data root on the disk.
#pragma once
#include <filesystem>
#include <string>

#include "engine/math/IntGeometry.h"
#include "game/map/WalkGrid.h"
#include "platform/ZipArchive.h"

struct DataGenContext {
    std::filesystem::path sources;   // data/sample in the repo
    std::filesystem::path root;      // the data root being written
    CZipWriter pack;                 // becomes root/ZOLTData.pak

    // Adds an archive entry; name relative to the data root, "\" or "/".
    void AddPackEntry(const std::string& name, const std::string& bytes) { pack.AddEntry(name, bytes); }
    // Writes a loose file below the data root; throws std::runtime_error on failure.
    void WriteLoose(const std::string& relative, const std::string& bytes) const;
    // Reads a source file below data/sample; throws std::runtime_error when missing.
    std::string ReadSource(const std::string& relative) const;
};

// Each generator adds one format of the sample game. They run in the order
// listed in DataGen.cpp, after the plain copies of loose/ and pack/.
// Generators throw std::runtime_error with a message on failure.

void GenerateOgreSetup(DataGenContext& context);
void GenerateCursors(DataGenContext& context);
// Walk grids of the sample maps: walkgrids/<map>.txt -> archive entry "<map>.wgm".
void GenerateWalkGrids(DataGenContext& context);
// The walk grid of one sample map as GenerateWalkGrids writes it, and the
// size of the picture it was drawn for.
CWalkGrid ReadSampleWalkGrid(const DataGenContext& context, const std::string& name, VyLib::IntPos& picture);
// The sample maps' pictures, drawn from their walk grids: the village as a
// streamed map (loose "bin/village.mapData"), the forest as a whole map
// (archive entry "forest.mapData").
void GenerateMapPictures(DataGenContext& context);

// Image sets, sprites and the key-frame animation's pictures.
void GeneratePictures(DataGenContext& context);
// The running game's interface pictures: "Image\InGameGUI", the hero's
// portrait and the main menu's blinking ring.
void GenerateInGameGui(DataGenContext& context);
// The 24 role-state sprites "Image\RoleState\RoleState<n>.Sprite".
void GenerateRoleStateSprites(DataGenContext& context);
void GenerateHudSprites(DataGenContext& context);

// The interface font, the code-page tables and the GBK text tables.
void GenerateTexts(DataGenContext& context);

// The sounds of sound/Sounds.txt with the sound list, and the intro movies.
void GenerateSoundsAndMovies(DataGenContext& context);
// The frame images of the particle scripts: "Particle\Texture\*.tga".
void GenerateParticleTextures(DataGenContext& context);
// The 3-D models with their skeletons, materials and textures.
void GenerateModels(DataGenContext& context);
// The carrier meshes and textures of the sample effects.
void GenerateEffects(DataGenContext& context);
// The dialog board's and the tips' pictures, the portraits and the story movie.
void GenerateStory(DataGenContext& context);
// The map objects' and dropped items' models with their material script.
void GenerateMapObjectModels(DataGenContext& context);
// The attack and bullet data files from combat/, and the arrow mesh.
void GenerateCombatData(DataGenContext& context);
