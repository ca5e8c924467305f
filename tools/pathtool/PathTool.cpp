// zolt_pathtool: plans a route on a walk grid and prints its waypoints.
//
//   zolt_pathtool <grid> <start x> <start y> <goal x> <goal y> [--pixels] [--straight] [--plain]
//
// <grid> is a ".wgm" walk grid (read from the disk) or a "type octile"
// benchmark map. Points are cells unless --pixels is given (then map
// pixels); --plain plans without route tightening (the region distance as
// the search's estimate, every gate looked at). Prints one waypoint per line as pixel and cell, the planner's
// result, the length of the walk along the route (cell steps of 1 and sqrt 2)
// and the shortest octile path over every walkable cell for comparison.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "game/map/WalkRole.h"
#include "tools/pathtool/GridMapFiles.h"

namespace {

class ToolRole : public CWalkRole {
public:
    explicit ToolRole(VyLib::IntPos p) : m_position(p) {}
    int SceneObjKind() const override { return kRoleKind; }
    VyLib::IntPos GetPosition() const override { return m_position; }
    VyLib::IntPos GetWalkSize() const override { return VyLib::IntPos(0, 0); }
    bool TestStandSpace(const VyLib::IntPos&, int) override { return false; }
    const std::vector<const CWalkRole*>& GetOverlapList() const override { return m_none; }

private:
    VyLib::IntPos m_position;
    std::vector<const CWalkRole*> m_none;
};

bool ParseInt(const char* text, int& value)
{
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < -1000000000L || v > 1000000000L)
        return false;
    value = static_cast<int>(v);
    return true;
}

int Usage(const char* program)
{
    std::fprintf(stderr, "usage: %s <grid.wgm|map> <start x> <start y> <goal x> <goal y> [--pixels] [--straight] [--plain]\n",
                 program);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 6)
        return Usage(argv[0]);
    const std::string path = argv[1];
    int coords[4];
    for (int i = 0; i < 4; ++i)
        if (!ParseInt(argv[2 + i], coords[i])) {
            std::fprintf(stderr, "zolt_pathtool: '%s' is not a number\n", argv[2 + i]);
            return 2;
        }
    bool pixels = false, straight = false, plain = false;
    for (int i = 6; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--pixels")
            pixels = true;
        else if (option == "--straight")
            straight = true;
        else if (option == "--plain")
            plain = true;
        else
            return Usage(argv[0]);
    }

    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "zolt_pathtool: cannot read %s\n", path.c_str());
        return 1;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    const std::string bytes = ss.str();

    std::unique_ptr<CWalkGrid> grid;
    if (bytes.compare(0, 4, "type") == 0) {
        std::string error;
        grid = ParseOctileMap(path, bytes, error);
        if (!grid) {
            std::fprintf(stderr, "zolt_pathtool: %s\n", error.c_str());
            return 1;
        }
    } else {
        grid = std::make_unique<CWalkGrid>(0, 0, 0, 0);
        if (!grid->LoadFromBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), path)) {
            std::fprintf(stderr, "zolt_pathtool: %s is neither a walk grid nor a \"type octile\" map\n", path.c_str());
            return 1;
        }
    }

    const VyLib::IntPos cell = grid->GetCellSize();
    auto toPixel = [&](int x, int y) {
        return pixels ? VyLib::IntPos(x, y) : VyLib::IntPos(x * cell.x + cell.x / 2, y * cell.y + cell.y / 2);
    };
    const VyLib::IntPos start = toPixel(coords[0], coords[1]);
    const VyLib::IntPos goal = toPixel(coords[2], coords[3]);

    auto map = MapOverGrid(std::move(grid));
    CZOLTWalkHelpMap help(map.get());
    help.SetRouteTightening(!plain);
    ToolRole role(start);
    WaypointList route;
    const bool reached =
        help.FindRegionPath(&role, goal, route, VyLib::IntRect(-1, -1, -1, -1), straight);

    std::printf("grid %d x %d cells of %d x %d pixels, %d regions\n", help.GetWidth(), help.GetHeight(), cell.x,
                cell.y, help.GetRegionCount());
    const VyLib::IntPos startCell = help.PixelToCell(start);
    std::printf("start pixel (%d, %d) cell (%d, %d)\n", start.x, start.y, startCell.x, startCell.y);
    for (const VyLib::IntPos& p : route) {
        const VyLib::IntPos c = help.PixelToCell(p);
        std::printf("waypoint pixel (%d, %d) cell (%d, %d)\n", p.x, p.y, c.x, c.y);
    }
    std::printf("result %s, %zu waypoints, walked %.2f cells (%.2f in straight lines between waypoints)\n",
                reached ? "reached" : "not reached", route.size(), WalkedLength(help, startCell, route),
                RouteLength(help, startCell, route));
    COctileReference reference(help, COctileReference::kGrid);
    const double shortest = reference.ShortestLength(startCell, help.PixelToCell(goal));
    if (shortest < 0)
        std::printf("shortest octile path: none\n");
    else
        std::printf("shortest octile path %.2f cells\n", shortest);
    return reached ? 0 : 3;
}
