// Feeds arbitrary bytes to the walk-grid readers: the ".wgm" file (first
// byte even) and the "type octile" benchmark map (first byte odd); the rest
// is the file. A grid that loads gets its walk help built and a few
// questions asked: a route between two cells the input picks, a stand
// position and a straight walk. Nothing may read or write out of bounds,
// overflow, hang or allocate past the grid's size; what comes back must lie
// in the grid or be the "none" answer.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "game/map/WalkGrid.h"
#include "game/map/WalkRole.h"
#include "tools/pathtool/GridMapFiles.h"

namespace {

void CheckAt(bool condition, const char* what, int line)
{
    if (!condition) {
        std::fprintf(stderr, "check failed at line %d: %s\n", line, what);
        std::abort();
    }
}
#define Check(condition) CheckAt((condition), #condition, __LINE__)

class FuzzRole : public CWalkRole {
public:
    FuzzRole(VyLib::IntPos p, int walkSize) : m_position(p), m_walkSize(walkSize, walkSize) {}
    int SceneObjKind() const override { return kRoleKind; }
    VyLib::IntPos GetPosition() const override { return m_position; }
    VyLib::IntPos GetWalkSize() const override { return m_walkSize; }
    bool TestStandSpace(const VyLib::IntPos&, int) override { return false; }
    const std::vector<const CWalkRole*>& GetOverlapList() const override { return m_none; }

private:
    VyLib::IntPos m_position;
    VyLib::IntPos m_walkSize;
    std::vector<const CWalkRole*> m_none;
};

uint32_t Pick(const uint8_t* data, size_t size, size_t at)
{
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i)
        v = (v << 8) | (at + i < size ? data[at + i] : 0u);
    return v;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t* file = data + 1;
    const size_t fileSize = size - 1;
    std::unique_ptr<CWalkGrid> grid;
    if ((data[0] & 1) == 0) {
        grid = std::make_unique<CWalkGrid>(0, 0, 0, 0);
        if (!grid->LoadFromBytes(file, fileSize, "fuzz.wgm"))
            return 0;
        Check(static_cast<size_t>(grid->GetWidth()) * static_cast<size_t>(grid->GetHeight()) <= fileSize);
    } else {
        std::string error;
        grid = ParseOctileMap("fuzz.map", std::string(reinterpret_cast<const char*>(file), fileSize), error);
        if (!grid) {
            Check(!error.empty());
            return 0;
        }
    }
    const int32_t width = grid->GetWidth();
    const int32_t height = grid->GetHeight();
    Check(width > 0 && height > 0);
    Check(CWalkGrid::SizeWithinLimits(width, height, grid->GetCellSize().x, grid->GetCellSize().y));

    auto map = MapOverGrid(std::move(grid));
    CZOLTWalkHelpMap help(map.get());
    for (int id = 0; id < help.GetRegionCount(); ++id) {
        const VyLib::IntRect& r = help.GetRegion(id).rect;
        Check(r.left >= 1 && r.top >= 1 && r.right <= width - 2 && r.bottom <= height - 2 && r.left <= r.right && r.top <= r.bottom);
    }

    // Cells chosen by the first bytes of the input, so the fuzzer steers them.
    const VyLib::IntPos s(static_cast<int32_t>(Pick(data, size, 1) % static_cast<uint32_t>(width)),
                          static_cast<int32_t>(Pick(data, size, 5) % static_cast<uint32_t>(height)));
    const VyLib::IntPos t(static_cast<int32_t>(Pick(data, size, 9) % static_cast<uint32_t>(width)),
                          static_cast<int32_t>(Pick(data, size, 13) % static_cast<uint32_t>(height)));
    const VyLib::IntPos sp = help.CellCentre(s);
    const VyLib::IntPos tp = help.CellCentre(t);
    Check(help.PixelToCell(sp) == s && help.PixelToCell(tp) == t);

    FuzzRole role(sp, 0);
    WaypointList route;
    const bool reached = help.FindRegionPath(&role, tp, route, VyLib::IntRect(-1, -1, -1, -1), false);
    Check(!reached || (!route.empty() && route.back() == tp));
    for (const VyLib::IntPos& p : route)
        Check(help.IsInside(help.PixelToCell(p)));

    const VyLib::IntPos stand = help.FindStandPosition(role, tp, 10, false);
    Check(stand == VyLib::IntPos(-1, -1) || help.IsInside(help.PixelToCell(stand)));
    const VyLib::IntPos end = help.StraightLineEnd(s, t, 1);
    Check(end == VyLib::IntPos(-1, -1) || help.IsInside(end));
    return 0;
}
