// Writes well-formed walk grids into the folder given: ".wgm" files and
// "type octile" maps (each prefixed with the byte that picks its reader in
// the walk-grid fuzz target), small enough for quick runs. The target takes
// its route's cells from the bytes after the selector, so the header.
#include <cstdio>
#include <fstream>
#include <string>

#include "tools/pathtool/GridMapFiles.h"

namespace {

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string OctileText(const CWalkGrid& grid)
{
    std::string text = "type octile\nheight " + std::to_string(grid.GetHeight()) + "\nwidth " +
                       std::to_string(grid.GetWidth()) + "\nmap\n";
    for (int32_t y = 0; y < grid.GetHeight(); ++y) {
        for (int32_t x = 0; x < grid.GetWidth(); ++x)
            text.push_back(grid.IsWalkable(x, y) ? '.' : '@');
        text.push_back('\n');
    }
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    int n = 0;
    for (SyntheticGrid kind : {SyntheticGrid::OpenField, SyntheticGrid::Rooms, SyntheticGrid::Maze})
        for (int32_t size : {16, 40}) {
            auto grid = MakeSyntheticGrid(kind, size, 7u + static_cast<uint32_t>(size));
            std::string wgm;
            grid->Serialize(0, 0, wgm);
            WriteFile(folder + "/seed" + std::to_string(n++) + ".wgm", std::string(1, '\0') + wgm);
            WriteFile(folder + "/seed" + std::to_string(n++) + ".map", std::string(1, '\1') + OctileText(*grid));
        }
    return 0;
}
