// The looks a model's files get before the engine reads them: the sample
// files pass with their facts, and each kind of damage the engine's readers
// would trust is refused.
#include <gtest/gtest.h>

#include <OGRE/OgreResourceGroupManager.h>

#include <cstring>
#include <string>
#include <vector>

#include "effects/objects/MeshFileCheck.h"
#include "tests/effects/objects/ObjectTestSupport.h"

namespace {

using VyLib::IsWholeMeshFile;
using VyLib::IsWholeSkeletonFile;

// Checks the tests that mesh and skeleton bytes must pass before the engine parses them. Meshes
// are damaged by overwriting a few bytes of a sample file at computed offsets; skeletons are put
// together chunk by chunk from the small builders here, so one record at a time can be wrong. The
// builders write numbers low byte first, and a chunk is a two-byte id, a four-byte length and its
// body. The undamaged bytes are shown to pass as well, so a refusal can be put down to the damage.
std::string U16(uint16_t v) { return std::string{char(v & 0xff), char(v >> 8)}; }
std::string U32(uint32_t v) { return U16(uint16_t(v & 0xffff)) + U16(uint16_t(v >> 16)); }
std::string Floats(int n) { return std::string(size_t(n) * 4, '\0'); }
// A skeleton chunk as the engine writes it: the length leaves the name out.
std::string Chunk(uint16_t id, uint32_t counted, const std::string& body) { return U16(id) + U32(counted) + body; }
std::string Header() { return U16(0x1000) + "[Serializer_v1.80]\n"; }
// The counted 36 bytes are 6 for id and length, 2 for the handle and 28 for seven floats; the name
// and its newline come on top.
std::string Bone(const std::string& name, uint16_t handle) { return Chunk(0x2000, 36, name + "\n" + U16(handle) + Floats(7)); }
std::string Parent(uint16_t child, uint16_t parent) { return Chunk(0x3000, 10, U16(child) + U16(parent)); }
// One animation with one track of two key frames. Each length covers only its own record and not
// the records that follow: 6 + 4 = 10, 6 + 2 = 8, and 6 + 8 * 4 = 38 for a key frame.
std::string Animation(uint16_t bone)
{
    return Chunk(0x4000, 10, "swing\n" + Floats(1)) + Chunk(0x4100, 8, U16(bone)) +
           Chunk(0x4110, 38, Floats(1 + 4 + 3)) + Chunk(0x4110, 38, Floats(8));
}

class MeshFileCheck : public ObjectTest::HeadlessScene {
protected:
    static std::string Sample(const char* name)
    {
        return Ogre::ResourceGroupManager::getSingleton().openResource(name, "Sample")->getAsString();
    }
    // Offset of the first chunk of that id and counted length.
    static size_t Find(const std::string& bytes, uint16_t id, uint32_t length)
    {
        // Matches the six raw bytes of id and length together, since the id alone could easily
        // turn up inside other data.
        const size_t at = bytes.find(U16(id) + U32(length));
        EXPECT_NE(at, std::string::npos);
        return at;
    }
};

TEST_F(MeshFileCheck, TheSampleFilesPassWithTheirFacts)
{
    VyLib::MeshFileFacts facts;
    ASSERT_TRUE(IsWholeMeshFile(Sample("hero.mesh"), &facts));
    EXPECT_EQ(facts.skeleton, "hero.skeleton");
    // This is a bone number, while the skeleton reports a count, so the two files fit when the
    // number is below the count: 9 < 12.
    EXPECT_EQ(facts.highestBone, 9);   // leg_r; the trail bones hold no vertex
    int bones = 0;
    ASSERT_TRUE(IsWholeSkeletonFile(Sample("hero.skeleton"), &bones));
    EXPECT_EQ(bones, 12);
    for (const char* model : {"wolf", "bandit", "healer", "elder", "sword"}) {
        EXPECT_TRUE(IsWholeMeshFile(Sample((std::string(model) + ".mesh").c_str()))) << model;
        EXPECT_TRUE(IsWholeSkeletonFile(Sample((std::string(model) + ".skeleton").c_str()))) << model;
    }
}

TEST_F(MeshFileCheck, DamagedMeshesAreRefused)
{
    const std::string hero = Sample("hero.mesh");
    // Steps over the ten characters of the material name with its newline, the shared-vertices
    // flag (1), the index count (4) and the index-width flag (1).
    const size_t firstIndex = hero.find("hero/Body\n") + 10 + 1 + 4 + 1;
    const size_t firstElement = Find(hero, 0x5110, 16);
    // The body has 216 vertices of 24 bytes, so index 216 is the first one past the end, and an
    // element at offset 22 has only two bytes left in its vertex.
    const size_t firstData = Find(hero, 0x5210, 6 + 216 * 24);
    const struct {
        const char* what;
        size_t at;
        std::string bytes;
    } kDamage[] = {
        {"an index past the vertices", firstIndex, U16(216)},
        {"an element past its vertex", firstElement + 6 + 6, U16(22)},
        {"an element of no known type", firstElement + 6 + 2, U16(0x3f)},
        {"a vertex buffer one vertex short", firstData + 2, U32(6 + 215 * 24)},
        {"a foreign header", 2, "[Serializer_v"},
    };
    for (const auto& d : kDamage) {
        std::string damaged = hero;
        // Overwrites as many bytes as it inserts, so the file keeps its size and the offsets
        // computed above stay right.
        damaged.replace(d.at, d.bytes.size(), d.bytes);
        EXPECT_FALSE(IsWholeMeshFile(damaged)) << d.what;
    }
    // A bone assignment past the skeleton's bones passes the mesh's own look
    // and is caught against the skeleton.
    std::string farBone = hero;
    // Behind the 6 bytes of id and length come the four-byte vertex index and then the bone
    // number.
    farBone.replace(Find(hero, 0x4100, 16) + 6 + 4, 2, U16(200));
    VyLib::MeshFileFacts facts;
    ASSERT_TRUE(IsWholeMeshFile(farBone, &facts));
    EXPECT_EQ(facts.highestBone, 200);
}

TEST_F(MeshFileCheck, DamagedSkeletonsAreRefused)
{
    const std::string good = Header() + Chunk(0x1010, 8, U16(0)) + Bone("root", 0) + Bone("arm", 1) +
                             Bone("hand", 2) + Parent(1, 0) + Parent(2, 1) + Animation(2);
    int bones = 0;
    ASSERT_TRUE(IsWholeSkeletonFile(good, &bones));
    EXPECT_EQ(bones, 3);
    // Three valid bones without parents, the common base for the damage below, so that a case
    // differs by the records it adds.
    const std::string three = Header() + Bone("root", 0) + Bone("arm", 1) + Bone("hand", 2);
    // The first cut leaves 27 of the last key frame's 32 data bytes. The second keeps the header,
    // the 8-byte chunk after it and 8 bytes of the first bone: its id, its length and "ro". The
    // parent not yet read depends on order alone, as both of its bones do appear in the file.
    const struct {
        const char* what;
        std::string bytes;
    } kDamage[] = {
        {"cut off in a key frame", good.substr(0, good.size() - 5)},
        {"cut off in a name", good.substr(0, Header().size() + 8 + 8)},
        {"a parent loop", three + Parent(1, 2) + Parent(2, 1)},
        {"its own parent", three + Parent(1, 1)},
        {"two parents", three + Parent(2, 0) + Parent(2, 1)},
        {"a parent not yet read", Header() + Bone("root", 0) + Parent(0, 1) + Bone("arm", 1)},
        {"a gap in the bone numbers", Header() + Bone("root", 0) + Bone("arm", 2)},
        {"a name twice", Header() + Bone("root", 0) + Bone("root", 1)},
        {"a track of no bone", three + Animation(7)},
        {"a chunk of another kind", three + Chunk(0x7777, 6, "")},
        {"a mesh header", U16(0x1000) + "[MeshSerializer_v1.100]\n" + Bone("root", 0)},
    };
    for (const auto& d : kDamage) EXPECT_FALSE(IsWholeSkeletonFile(d.bytes)) << d.what;
}

} // namespace
