// Writes the walk grids of the sample maps ("<map>.wgm" archive entries)
// from their ASCII art under walkgrids/: "//" comment lines, one line
// "cell <width> <height>" (pixels), then one line per row, '.' for walkable
// and '#' for blocked. Every row must be as wide as the first. Each
// character is one cell, or with "cell <w> <h> art <aw> <ah>" a block of
// aw x ah pixels: the picture is then the art's size in blocks times the
// block size, and a cell is blocked when any block it touches is.
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/map/WalkGrid.h"
#include "tools/datagen/DataGenContext.h"

namespace {

const char* const kSampleMaps[] = {"village", "forest"};

[[noreturn]] void Fail(const std::string& file, int row, int column, const std::string& what)
{
    std::ostringstream text;
    text << file << ", row " << row << ", column " << column << ": " << what;
    throw std::runtime_error(text.str());
}

CWalkGrid ParseWalkGridArt(const std::string& file, const std::string& text, VyLib::IntPos& picture)
{
    std::istringstream in(text);
    std::string line;
    int lineNumber = 0;
    int cellWidth = 0, cellHeight = 0;
    int artWidth = 0, artHeight = 0;
    std::vector<std::string> rows;
    std::vector<int> rowLines;
    while (std::getline(in, line)) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line.compare(0, 2, "//") == 0)
            continue;
        if (cellWidth == 0) {
            std::istringstream header(line);
            std::string word, art, rest;
            const bool ok = (header >> word >> cellWidth >> cellHeight) && word == "cell" && cellWidth > 0 &&
                            cellHeight > 0;
            const bool hasArt = ok && (header >> art);
            if (!ok || (hasArt && (art != "art" || !(header >> artWidth >> artHeight) || artWidth <= 0 ||
                                   artHeight <= 0 || (header >> rest))))
                Fail(file, lineNumber, 1,
                     "expected \"cell <width> <height>\" (and \"art <width> <height>\") with sizes above 0");
            continue;
        }
        if (!rows.empty() && line.size() != rows.front().size())
            Fail(file, lineNumber, static_cast<int>(line.size()) + 1,
                 "row is " + std::to_string(line.size()) + " cells wide, the first row " +
                     std::to_string(rows.front().size()));
        for (size_t x = 0; x < line.size(); ++x)
            if (line[x] != '.' && line[x] != '#')
                Fail(file, lineNumber, static_cast<int>(x) + 1, std::string("unknown cell '") + line[x] + "'");
        rows.push_back(line);
        rowLines.push_back(lineNumber);
    }
    if (cellWidth == 0)
        Fail(file, lineNumber, 1, "no \"cell\" line");
    if (rows.empty())
        Fail(file, lineNumber, 1, "no cell rows");
    const int width = static_cast<int>(rows.front().size());
    const int height = static_cast<int>(rows.size());
    if (artWidth == 0) {
        artWidth = cellWidth;
        artHeight = cellHeight;
    }
    picture = VyLib::IntPos(width * artWidth, height * artHeight);
    CWalkGrid grid(picture.x, picture.y, cellWidth, cellHeight);
    for (int y = 0; y < grid.GetHeight(); ++y) {
        for (int x = 0; x < grid.GetWidth(); ++x) {
            bool walkable = true;
            for (int ay = y * cellHeight / artHeight; ay <= ((y + 1) * cellHeight - 1) / artHeight; ++ay)
                for (int ax = x * cellWidth / artWidth; ax <= ((x + 1) * cellWidth - 1) / artWidth; ++ax)
                    walkable = walkable && rows[static_cast<size_t>(ay)][static_cast<size_t>(ax)] == '.';
            grid.SetCell(x, y, walkable ? 1 : 0);
        }
    }
    return grid;
}

} // namespace

CWalkGrid ReadSampleWalkGrid(const DataGenContext& context, const std::string& name, VyLib::IntPos& picture)
{
    const std::string source = "walkgrids/" + name + ".txt";
    return ParseWalkGridArt(source, context.ReadSource(source), picture);
}

void GenerateWalkGrids(DataGenContext& context)
{
    for (const char* name : kSampleMaps) {
        const std::string source = std::string("walkgrids/") + name + ".txt";
        VyLib::IntPos picture;
        const CWalkGrid grid = ReadSampleWalkGrid(context, name, picture);
        std::string bytes;
        if (!grid.Serialize(0, 0, bytes))
            throw std::runtime_error(source + ": empty walk grid");
        context.AddPackEntry(std::string(name) + ".wgm", bytes);
    }
}
