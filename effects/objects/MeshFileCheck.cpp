/*
 * Walks the bytes of a mesh or skeleton file and refuses them at the first value that does not add
 * up. Both checks begin with Header and move a Reader over the bytes. The mesh check goes by chunk
 * lengths: each level opens a Reader on one chunk's body, passes it to the function for that chunk
 * and then skips to the chunk's end, so other kinds of chunk inside a mesh are passed over. The
 * skeleton check keeps a single Reader and refuses unknown ids, since the lengths there cannot
 * tell it where such a chunk ends.
 */
#include "effects/objects/MeshFileCheck.h"

#include <OGRE/OgreHardwareVertexBuffer.h>

#include <cstdint>
#include <map>
#include <set>

namespace VyLib {
namespace {

constexpr uint16_t kHeaderChunk = 0x1000;
// Two bytes of id and four of length; a chunk's length counts them too.
constexpr size_t kChunkHeaderSize = 6;
constexpr size_t kLongestLine = 1024;

// Mesh chunks.
constexpr uint16_t kMesh = 0x3000;
constexpr uint16_t kSubMesh = 0x4000;
constexpr uint16_t kSubMeshBoneAssignment = 0x4100;
constexpr uint16_t kGeometry = 0x5000;
constexpr uint16_t kVertexDeclaration = 0x5100;
constexpr uint16_t kVertexElement = 0x5110;
constexpr uint16_t kVertexBuffer = 0x5200;
constexpr uint16_t kVertexBufferData = 0x5210;
constexpr uint16_t kSkeletonLink = 0x6000;
constexpr uint16_t kMeshBoneAssignment = 0x7000;

// Skeleton chunks.
constexpr uint16_t kBlendMode = 0x1010;
constexpr uint16_t kBone = 0x2000;
constexpr uint16_t kBoneParent = 0x3000;
constexpr uint16_t kAnimation = 0x4000;
constexpr uint16_t kAnimationBaseInfo = 0x4010;
constexpr uint16_t kAnimationTrack = 0x4100;
constexpr uint16_t kKeyFrame = 0x4110;
constexpr uint16_t kAnimationLink = 0x5000;
constexpr size_t kMostBones = 256;

// A cursor over a byte range that refuses to read past its end.
class Reader {
public:
    Reader(const std::string& b, size_t at, size_t end) : m_b(b), m_at(at), m_end(end) {}
    // The rest of a parent's range up to `end`, or another part of its bytes.
    Reader(const Reader& parent, size_t end) : m_b(parent.m_b), m_at(parent.m_at), m_end(end) {}
    // The range is not checked here: the caller must already know that it lies inside the bytes,
    // as SubMesh does with Left before it comes back to the indices.
    Reader(const Reader& parent, size_t at, size_t end) : m_b(parent.m_b), m_at(at), m_end(end) {}
    // Subtracting instead of adding n to m_at keeps a huge n from wrapping round. This holds only
    // while m_at never passes m_end, so every method that moves the cursor tests the range first.
    bool Left(size_t n) const { return m_end - m_at >= n; }
    size_t At() const { return m_at; }
    size_t End() const { return m_end; }
    bool Done() const { return m_at == m_end; }
    bool Skip(size_t n)
    {
        if (!Left(n)) return false;
        m_at += n;
        return true;
    }
    bool U8(uint8_t& v)
    {
        if (!Left(1)) return false;
        v = static_cast<uint8_t>(m_b[m_at++]);
        return true;
    }
    bool U16(uint16_t& v)
    {
        if (!Left(2)) return false;
        // The low byte comes first: the bytes 00 10 read as 0x1000, the header chunk's id.
        v = static_cast<uint16_t>(Byte(0) | Byte(1) << 8);
        m_at += 2;
        return true;
    }
    bool U32(uint32_t& v)
    {
        if (!Left(4)) return false;
        v = Byte(0) | Byte(1) << 8 | Byte(2) << 16 | Byte(3) << 24;
        m_at += 4;
        return true;
    }
    // A text ending in a line feed.
    bool Line(std::string& out)
    {
        // The search runs over the whole string, so a line feed found beyond this reader's range
        // has to be refused as well. An empty line is accepted.
        const size_t stop = m_b.find('\n', m_at);
        if (stop == std::string::npos || stop >= m_end || stop - m_at > kLongestLine) return false;
        out.assign(m_b, m_at, stop - m_at);
        m_at = stop + 1;
        return true;
    }
    // A chunk header; the chunk must fit in the range.
    bool Chunk(uint16_t& id, size_t& bodyEnd)
    {
        uint32_t length = 0;
        const size_t start = m_at;
        // The length is compared with what was left before the header, because it counts the
        // header. A chunk at 100 with length 30 ends at 130 and leaves the cursor at 106. After a
        // failure the cursor may stand inside the header, so callers give up instead of trying
        // again.
        if (!U16(id) || !U32(length) || length < kChunkHeaderSize || length > m_end - start) return false;
        bodyEnd = start + length;
        return true;
    }
    // Looks at the next id without moving, which lets the skeleton check see whether another track
    // or key frame follows. With fewer than two bytes left it gives 0, which matches none of the
    // ids it is compared with.
    uint16_t PeekId() const
    {
        return Left(2) ? static_cast<uint16_t>(Byte(0) | Byte(1) << 8) : 0;
    }

private:
    uint32_t Byte(size_t i) const { return static_cast<uint8_t>(m_b[m_at + i]); }

    // Held by reference and shared with the readers made from this one, so the string must outlive
    // them all.
    const std::string& m_b;
    size_t m_at;
    size_t m_end;
};

// Leaves the reader at the first chunk after the version line. Only the start of that line is
// compared, so any version number passes.
bool Header(Reader& r, const char* version)
{
    uint16_t id = 0;
    std::string line;
    return r.U16(id) && id == kHeaderChunk && r.Line(line) && line.rfind(version, 0) == 0;
}

// Vertex data: a declaration and buffers whose data fits it; vertexCount out.
bool Geometry(Reader& r, uint32_t& vertexCount)
{
    if (!r.U32(vertexCount)) return false;
    // Declaration and buffers may come in either order, so both are collected here and compared
    // once the whole chunk has been read.
    std::map<uint16_t, size_t> elementEnds;   // source -> furthest byte an element reaches
    std::map<uint16_t, size_t> vertexSizes;
    while (!r.Done()) {
        uint16_t id = 0;
        size_t end = 0;
        if (!r.Chunk(id, end)) return false;
        Reader body(r, end);
        if (id == kVertexDeclaration) {
            while (!body.Done()) {
                uint16_t elementId = 0, source = 0, type = 0, semantic = 0, offset = 0, index = 0;
                size_t elementEnd = 0;
                if (!body.Chunk(elementId, elementEnd) || elementId != kVertexElement) return false;
                if (!body.U16(source) || !body.U16(type) || !body.U16(semantic) || !body.U16(offset) ||
                    !body.U16(index) || body.At() != elementEnd)
                    return false;
                const size_t size =
                    type < 64 ? Ogre::VertexElement::getTypeSize(static_cast<Ogre::VertexElementType>(type)) : 0;
                // A type number of 64 or more, or one that has no size, cannot be measured and
                // refuses the file.
                if (size == 0) return false;
                size_t& reach = elementEnds[source];
                // Three floats at offset 12 reach byte 24, so the vertices of that source must be
                // at least 24 bytes long.
                reach = std::max(reach, size_t(offset) + size);
            }
        } else if (id == kVertexBuffer) {
            uint16_t bind = 0, vertexSize = 0, dataId = 0;
            size_t dataEnd = 0;
            if (!body.U16(bind) || !body.U16(vertexSize) || !body.Chunk(dataId, dataEnd) ||
                dataId != kVertexBufferData || dataEnd != end)
                return false;
            // Multiplied in 64 bits so that a large count cannot wrap to a small, fitting size.
            // 100 vertices of 32 bytes need exactly 3200 bytes of data.
            if (dataEnd - body.At() != uint64_t(vertexSize) * vertexCount) return false;
            vertexSizes[bind] = vertexSize;
        }
        if (!r.Skip(end - r.At())) return false;
    }
    // Every element lies inside a vertex of its buffer.
    for (const auto& e : elementEnds) {
        auto size = vertexSizes.find(e.first);
        // An element whose source has no buffer is refused too.
        if (size == vertexSizes.end() || e.second > size->second) return false;
    }
    return true;
}

// vertexCount is the number of vertices the assignment may refer to: the sub-mesh's own or the
// shared ones. highestBone starts at -1 and stays there when no vertex is bound.
bool BoneAssignment(Reader& r, uint32_t vertexCount, MeshFileFacts& facts)
{
    uint32_t vertex = 0, weight = 0;
    uint16_t bone = 0;
    if (!r.U32(vertex) || !r.U16(bone) || !r.U32(weight) || vertex >= vertexCount) return false;
    facts.highestBone = std::max(facts.highestBone, int(bone));
    return true;
}

bool SubMesh(Reader& r, uint32_t sharedVertices, MeshFileFacts& facts)
{
    std::string material;
    uint8_t useShared = 0, wide = 0;
    uint32_t indexCount = 0;
    if (!r.Line(material) || !r.U8(useShared) || !r.U32(indexCount) || !r.U8(wide)) return false;
    const size_t indexSize = wide ? 4 : 2;
    // Tested before the skip and the loop below, so a false count cannot send either past the
    // chunk. Six narrow indices need 12 bytes.
    if (!r.Left(uint64_t(indexCount) * indexSize)) return false;
    // The indices stand before the sub-mesh's own geometry in the file, so their place is kept and
    // they are checked once the vertex count is known.
    const size_t indicesAt = r.At();
    r.Skip(indexCount * indexSize);
    uint32_t vertexCount = sharedVertices;
    if (!useShared) {
        uint16_t id = 0;
        size_t end = 0;
        if (!r.Chunk(id, end) || id != kGeometry) return false;
        Reader geometry(r, end);
        if (!Geometry(geometry, vertexCount)) return false;
        r.Skip(end - r.At());
    }
    Reader indices(r, indicesAt, indicesAt + indexCount * indexSize);
    for (uint32_t i = 0; i < indexCount; ++i) {
        uint32_t index = 0;
        uint16_t narrow = 0;
        if (wide ? !indices.U32(index) : !indices.U16(narrow)) return false;
        if (!wide) index = narrow;
        // With no vertices at all, any index is refused.
        if (index >= vertexCount) return false;
    }
    while (!r.Done()) {
        uint16_t id = 0;
        size_t end = 0;
        if (!r.Chunk(id, end)) return false;
        Reader body(r, end);
        // An assignment must fill its chunk exactly: 4 bytes of vertex, 2 of bone, 4 of weight.
        if (id == kSubMeshBoneAssignment && (!BoneAssignment(body, vertexCount, facts) || !body.Done())) return false;
        r.Skip(end - r.At());
    }
    return true;
}

bool Mesh(Reader& r, MeshFileFacts& facts)
{
    uint8_t animated = 0;
    if (!r.U8(animated)) return false;
    // Stays 0 until the shared geometry has been read. That chunk must therefore come before the
    // sub-meshes and bone assignments that use it, or their vertices are refused.
    uint32_t sharedVertices = 0;
    while (!r.Done()) {
        uint16_t id = 0;
        size_t end = 0;
        if (!r.Chunk(id, end)) return false;
        Reader body(r, end);
        bool ok = true;
        switch (id) {
        case kGeometry: ok = Geometry(body, sharedVertices); break;
        case kSubMesh: ok = SubMesh(body, sharedVertices, facts); break;
        case kSkeletonLink: ok = body.Line(facts.skeleton); break;
        case kMeshBoneAssignment: ok = BoneAssignment(body, sharedVertices, facts); break;
        default: break;
        }
        if (!ok) return false;
        // Moves on to the next chunk however much of this one the body reader used; r itself still
        // stands just behind the header.
        r.Skip(end - r.At());
    }
    return true;
}

} // namespace

bool IsWholeMeshFile(const std::string& bytes, MeshFileFacts* facts)
{
    MeshFileFacts found;
    Reader r(bytes, 0, bytes.size());
    if (!Header(r, "[MeshSerializer_v")) return false;
    bool sawMesh = false;
    while (!r.Done()) {
        uint16_t id = 0;
        size_t end = 0;
        if (!r.Chunk(id, end)) return false;
        if (id == kMesh) {
            Reader body(bytes, r.At(), end);
            if (!Mesh(body, found)) return false;
            sawMesh = true;
        }
        r.Skip(end - r.At());
    }
    if (!sawMesh) return false;
    // Written only on acceptance, so a refused file leaves the caller's facts as they were.
    if (facts) *facts = found;
    return true;
}

bool IsWholeSkeletonFile(const std::string& bytes, int* boneCount)
{
    Reader r(bytes, 0, bytes.size());
    if (!Header(r, "[Serializer_v")) return false;
    // These hold what has been read so far. A parent link or track is checked against them on the
    // spot, so it can only name bones that stand earlier in the file.
    std::set<uint16_t> bones;
    std::map<uint16_t, uint16_t> parents;
    std::set<std::string> names;
    // Chunk lengths of this format do not count every field, so the chunks
    // are read field by field as the engine reads them; a chunk's length
    // only tells whether its optional scale follows.
    while (!r.Done()) {
        uint16_t id = 0;
        uint32_t length = 0;
        if (!r.U16(id) || !r.U32(length) || length < kChunkHeaderSize) return false;
        switch (id) {
        case kBlendMode: {
            uint16_t mode = 0;
            if (!r.U16(mode)) return false;
            break;
        }
        case kBone: {
            std::string name;
            uint16_t handle = 0;
            if (!r.Line(name) || !r.U16(handle) || !r.Skip(12 + 16)) return false;
            // The length leaves out the name: 6 + 2 + 12 + 16 = 36 bytes is a bone without scale,
            // and anything longer means that three more floats follow.
            if (length > kChunkHeaderSize + 2 + 12 + 16 && !r.Skip(12)) return false;
            // Handles run 0, 1, 2 ... in file order, as the engine numbers bones.
            if (handle >= kMostBones || handle != bones.size() || !names.insert(name).second) return false;
            bones.insert(handle);
            break;
        }
        case kBoneParent: {
            uint16_t child = 0, parent = 0;
            if (!r.U16(child) || !r.U16(parent) || !bones.count(child) || !bones.count(parent)) return false;
            // A bone gets at most one parent, which keeps each chain a single path upwards.
            if (parents.count(child)) return false;
            // No loops: the parent's own chain must not reach the child.
            for (uint16_t up = parent;;) {
                // Links already stored make no loop, so the walk ends. With 1 under 0 and 2 under
                // 1, putting 0 under 2 walks 2, 1, 0 and is refused; a bone named as its own
                // parent fails on the first turn.
                if (up == child) return false;
                auto next = parents.find(up);
                if (next == parents.end()) break;
                up = next->second;
            }
            parents[child] = parent;
            break;
        }
        case kAnimation: {
            std::string name;
            if (!r.Line(name) || !r.Skip(4)) return false;
            if (r.PeekId() == kAnimationBaseInfo) {
                std::string base;
                if (!r.Skip(kChunkHeaderSize) || !r.Line(base) || !r.Skip(4)) return false;
            }
            while (r.PeekId() == kAnimationTrack) {
                uint16_t handle = 0;
                // The track's length is skipped unread; the ids that follow decide where its key
                // frames and the animation's tracks end.
                if (!r.Skip(kChunkHeaderSize) || !r.U16(handle) || !bones.count(handle)) return false;
                while (r.PeekId() == kKeyFrame) {
                    uint16_t keyId = 0;
                    uint32_t keyLength = 0;
                    if (!r.U16(keyId) || !r.U32(keyLength) || !r.Skip(4 + 16 + 12)) return false;
                    // As with bones: 38 bytes is a key frame without scale.
                    if (keyLength > kChunkHeaderSize + 4 + 16 + 12 && !r.Skip(12)) return false;
                }
            }
            break;
        }
        case kAnimationLink: {
            std::string name;
            if (!r.Line(name) || !r.Skip(4)) return false;
            break;
        }
        default:
            // Without a known layout the reader could not find the next chunk.
            return false;
        }
    }
    if (boneCount) *boneCount = static_cast<int>(bones.size());
    return true;
}

} // namespace VyLib
