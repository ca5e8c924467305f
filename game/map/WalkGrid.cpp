/*
 * Holds one byte per cell of a map picture and converts it to and from the walk grid file format.
 * Load reads a file whole and passes it to LoadFromBytes, which checks the header fully before it
 * changes a member. Save writes the bytes that Serialize builds. Allocate makes blocked cells from
 * the sizes already set, and the constructors use it when there is no file to take cells from.
 * Width, height and the cell array must agree, since IsWalkable checks only the bounds before it
 * indexes.
 */
#include "game/map/WalkGrid.h"

#include <algorithm>
#include <cstdio>

#include "engine/files/LogSystem.h"
#include "engine/files/PackFileSystem.h"
#include "platform/SafeFile.h"

namespace {

// Puts the value together byte by byte, so neither the alignment of the pointer nor the machine's
// byte order matters. The bytes 44, 1, 0, 0 give 44 + 256 = 300.
int32_t ReadInt32(const uint8_t* p)
{
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

// The reverse of ReadInt32, lowest byte first. The shift is done unsigned so that negative values
// keep their bit pattern.
void AppendInt32(std::string& out, int32_t value)
{
    const uint32_t v = static_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>((v >> shift) & 0xff));
}

} // namespace

// The sizes from the picture matter only if Load fails, as a successful Load replaces them.
// Division drops a partial cell: 1024 x 768 pixels give 102 x 76 cells, and the last 4 columns and
// 8 rows of pixels have none.
CWalkGrid::CWalkGrid(const std::string& path, int32_t pictureWidth, int32_t pictureHeight)
    : m_width(pictureWidth / kDefaultCellSize), m_height(pictureHeight / kDefaultCellSize)
{
    if (!Load(path))
        Allocate();
}

CWalkGrid::CWalkGrid(int32_t pictureWidth, int32_t pictureHeight, int32_t cellWidth, int32_t cellHeight)
{
    m_cellSize.x = cellWidth == 0 ? kDefaultCellSize : cellWidth;
    m_cellSize.y = cellHeight == 0 ? kDefaultCellSize : cellHeight;
    m_width = pictureWidth / m_cellSize.x;
    m_height = pictureHeight / m_cellSize.y;
    // Allocate leaves the cells blocked, so they are set to walkable afterwards. For a size
    // without cells the fill has nothing to do.
    Allocate();
    std::fill(m_cells.begin(), m_cells.end(), uint8_t{1});
}

CWalkGrid::CWalkGrid(const CWalkGrid& other) = default;
CWalkGrid& CWalkGrid::operator=(const CWalkGrid& other) = default;
CWalkGrid::~CWalkGrid() = default;

// With 10 x 10 cells, cell (2, 1) gives left 20, top 10, right 30, bottom 20.
VyLib::IntRect CWalkGrid::CellRect(int32_t x, int32_t y) const
{
    if (x < 0 || x >= m_width || y < 0 || y >= m_height)
        return VyLib::IntRect(-1, -1, -1, -1);
    return VyLib::IntRect(x * m_cellSize.x, y * m_cellSize.y, (x + 1) * m_cellSize.x, (y + 1) * m_cellSize.y);
}

uint8_t CWalkGrid::GetCell(int32_t x, int32_t y) const
{
    if (x < 0 || x >= m_width || y < 0 || y >= m_height || m_cells.empty())
        return 0;
    return m_cells[static_cast<size_t>(y) * m_width + x];
}

void CWalkGrid::SetCell(int32_t x, int32_t y, uint8_t value)
{
    if (x < 0 || x >= m_width || y < 0 || y >= m_height || m_cells.empty())
        return;
    m_cells[static_cast<size_t>(y) * m_width + x] = value;
}

// The sides are tested before the product, so the 64-bit multiplication cannot overflow. A grid of
// 4096 x 4096 cells is exactly at the cell limit and passes; 32768 x 513 has allowed sides but too
// many cells.
bool CWalkGrid::SizeWithinLimits(int64_t width, int64_t height, int64_t cellWidth, int64_t cellHeight)
{
    return width <= kMaxSide && height <= kMaxSide && width * height <= kMaxCells && cellWidth <= kMaxCellSize &&
           cellHeight <= kMaxCellSize;
}

void CWalkGrid::Allocate()
{
    m_cells.clear();
    // clear alone keeps the capacity; this asks for the memory back as well.
    m_cells.shrink_to_fit();
    if (m_width <= 0 || m_height <= 0)
        return;
    // Zeros stand in for the cell size, so only the cell counts are tested here.
    if (!SizeWithinLimits(m_width, m_height, 0, 0)) {
        LogLine("walk grid: %d x %d cells is past the limit, the grid holds no cells", m_width, m_height);
        // The sizes go to 0 with the cells, or IsWalkable would pass its bounds test and index an
        // empty array.
        m_width = 0;
        m_height = 0;
        return;
    }
    m_cells.assign(static_cast<size_t>(m_width) * static_cast<size_t>(m_height), uint8_t{0});
}

// Each refusal returns before a member is changed, and the handle is closed on every path after a
// successful open.
bool CWalkGrid::Load(const std::string& path)
{
    CPackFileSystem* fs = GetPackFileSystem();
    if (!fs) {
        LogLine("walk grid %s: no file system to read it through", path.c_str());
        return false;
    }
    const int32_t handle = fs->Open(path, "rb");
    if (handle == -1) {
        LogLine("walk grid %s: cannot open", path.c_str());
        return false;
    }
    const int32_t size = fs->GetSize(handle);
    if (size <= kHeaderSize) {
        fs->Close(handle);
        LogLine("walk grid %s: %d bytes, more than %d needed", path.c_str(), size, kHeaderSize);
        return false;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    // The whole file is read at once so that the parse below can check every
    // count against what is really there.
    const int32_t got = fs->Read(handle, bytes.data(), size);
    fs->Close(handle);
    if (got != size) {
        LogLine("walk grid %s: read %d of %d bytes", path.c_str(), got, size);
        return false;
    }
    return LoadFromBytes(bytes.data(), bytes.size(), path);
}

// The checks build on one another: enough bytes for the header, positive sizes, the limits, then
// the cell count against the bytes present. Members are assigned only after the last one.
bool CWalkGrid::LoadFromBytes(const uint8_t* bytes, size_t size, const std::string& source)
{
    if (size <= static_cast<size_t>(kHeaderSize)) {
        LogLine("walk grid %s: %zu bytes, more than %d needed", source.c_str(), size, kHeaderSize);
        return false;
    }
    const int32_t width = ReadInt32(bytes);
    const int32_t height = ReadInt32(bytes + 4);
    const int32_t cellWidth = ReadInt32(bytes + 8);
    const int32_t cellHeight = ReadInt32(bytes + 12);
    if (width <= 0 || height <= 0 || cellWidth <= 0 || cellHeight <= 0) {
        LogLine("walk grid %s: header %d x %d cells of %d x %d pixels, all must be above 0", source.c_str(), width,
                height, cellWidth, cellHeight);
        return false;
    }
    if (!SizeWithinLimits(width, height, cellWidth, cellHeight)) {
        LogLine("walk grid %s: %d x %d cells of %d x %d pixels is past the limit of %d cells a side, %lld cells "
                "and %d pixels a cell",
                source.c_str(), width, height, cellWidth, cellHeight, kMaxSide, static_cast<long long>(kMaxCells),
                kMaxCellSize);
        return false;
    }
    // 64-bit product: two valid int32 sizes cannot overflow it.
    const uint64_t cellCount = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    // The subtraction cannot wrap, because size is known to be above the header size. A 20 x 10
    // grid needs 200 bytes after the header; 199 are refused, while surplus bytes are accepted and
    // ignored.
    if (cellCount > size - kHeaderSize) {
        LogLine("walk grid %s: header announces %d x %d cells but the file holds %zu cell bytes", source.c_str(),
                width, height, size - kHeaderSize);
        return false;
    }
    m_width = width;
    m_height = height;
    m_cellSize = VyLib::IntPos(cellWidth, cellHeight);
    m_cells.assign(bytes + kHeaderSize, bytes + kHeaderSize + cellCount);
    return true;
}

// Gives false for a grid without cells and leaves out untouched then.
bool CWalkGrid::Serialize(int32_t clampWidth, int32_t clampHeight, std::string& out) const
{
    if (m_cells.empty() || m_width <= 0 || m_height <= 0)
        return false;
    int32_t outWidth = m_width;
    // The clamp is in pixels and rounds down to whole cells: 25 pixels with 10-pixel cells keep 2
    // columns. A clamp of one cell or less, such as 10 here, is ignored and the full width is
    // written.
    if (clampWidth > m_cellSize.x)
        outWidth = std::min(m_width, clampWidth / m_cellSize.x);
    int32_t outHeight = m_height;
    if (clampHeight > m_cellSize.y)
        outHeight = std::min(m_height, clampHeight / m_cellSize.y);

    out.clear();
    out.reserve(kHeaderSize + static_cast<size_t>(outWidth) * outHeight);
    AppendInt32(out, outWidth);
    AppendInt32(out, outHeight);
    AppendInt32(out, m_cellSize.x);
    AppendInt32(out, m_cellSize.y);
    for (int32_t y = 0; y < outHeight; ++y) {
        // Rows are found by the full width even when fewer columns are written; stepping by
        // outWidth would shift each row after the first.
        const uint8_t* row = m_cells.data() + static_cast<size_t>(y) * m_width;
        out.append(reinterpret_cast<const char*>(row), static_cast<size_t>(outWidth));
    }
    return true;
}

bool CWalkGrid::Save(const std::string& path, int32_t clampWidth, int32_t clampHeight) const
{
    std::string bytes;
    if (!Serialize(clampWidth, clampHeight, bytes))
        return false;
    CPackFileSystem* fs = GetPackFileSystem();
    if (!fs)
        return false;
    // Written safely, where the pack file system would read it.
    std::string disk;
    // The pack file system turns the game path into a disk path, and nothing is written if it
    // cannot.
    if (!fs->DiskPathOf(path, disk))
        return false;
    return Sys::WriteFileSafely(disk, bytes);
}
