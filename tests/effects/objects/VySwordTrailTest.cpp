// Sword trails on the sample sword in a headless scene: the life and final
// fade, the points the spline adds, ageing and dying of points, the set's
// starts, and the ribbon rewritten in place.
#include <OGRE/Ogre.h>

#include <gtest/gtest.h>

#include <cmath>

#include "effects/objects/VyHermiteSpline.h"
#include "effects/objects/VyMesh.h"
#include "effects/objects/VySwordTrail.h"
#include "engine/files/LogSystem.h"
#include "tests/effects/objects/ObjectTestSupport.h"

namespace {

using VyLib::CVySwordTrail;
using VyLib::CVySwordTrailSet;

// Fixture with one posed sword whose bones trail_a and trail_b span the ribbon. A test moves the
// sword with SetPosition and then calls Update with a time of its own choosing, so every age and
// point count follows from numbers in the test. The trails made here bypass CVySwordTrailSet, and
// the helpers read the ribbon's first section.
class VySwordTrail : public ObjectTest::HeadlessScene {
protected:
    // EXPECT and not ASSERT, because ASSERT returns from the function and cannot be used in a
    // constructor.
    VySwordTrail()
    {
        sword = std::make_shared<VyLib::CVyMesh>();
        EXPECT_TRUE(sword->Load("sword"));
        Pose(sword->GetEntity());
    }
    // Does by hand what a trail needs before its first Update: it is put in the running state and
    // its last update is set to the start time. Times are in milliseconds; minLength is the
    // spacing between the points that fill a stretch.
    std::unique_ptr<CVySwordTrail> Trail(uint32_t start, uint32_t last, uint32_t fade, float minLength = 10.0f)
    {
        auto trail = std::make_unique<CVySwordTrail>(start, last, fade, "SwordTrail/Glow", minLength, "trail_a",
                                                     "trail_b", sword);
        trail->SetState(CVySwordTrail::kRunning);
        trail->SetLastUpdate(start);
        return trail;
    }
    // The fade shows in the ambient colour of the ribbon's material, from 1 at full brightness
    // down to 0.
    static float Ambient(const CVySwordTrail& trail)
    {
        return trail.GetRibbon()->getSections()[0]->getMaterial()->getTechnique(0)->getPass(0)->getAmbient().r;
    }
    // Returns the bare address of the vertex buffer, so that a test can tell a rewritten buffer
    // from a new one.
    static Ogre::HardwareVertexBuffer* Buffer(const CVySwordTrail& trail)
    {
        return trail.GetRibbon()->getSections()[0]->getRenderOperation()->vertexData->vertexBufferBinding->getBuffer(0).get();
    }

    std::shared_ptr<VyLib::CVyMesh> sword;
};

TEST_F(VySwordTrail, DrawsUntilItsEndLessTheFadeThenDimsAndFinishes)
{
    auto trail = Trail(1000, 500, 200);
    EXPECT_FLOAT_EQ(Ambient(*trail), 1.0f);
    // The trail ends at 1000 + 500 = 1500 and fades from 1300 on. Both updates come before that
    // and add a point each.
    trail->Update(1100);
    trail->Update(1250);
    const size_t points = trail->GetPoints().size();
    EXPECT_EQ(points, 2u);
    trail->Update(1400);
    // (1500 - 1400) / 200 = 0.5 of the fade is left.
    EXPECT_FLOAT_EQ(Ambient(*trail), 0.5f);
    EXPECT_EQ(trail->GetPoints().size(), points) << "the strip stands still while it fades";
    trail->Update(1500);
    EXPECT_FLOAT_EQ(Ambient(*trail), 0.0f);
    // The end itself still belongs to the trail: at 1500 it is dark but running, and one
    // millisecond later it is finished.
    EXPECT_EQ(trail->GetState(), CVySwordTrail::kRunning);
    trail->Update(1501);
    EXPECT_EQ(trail->GetState(), CVySwordTrail::kFinished);
}

TEST_F(VySwordTrail, AStretchLongerThanTheSpacingIsFilledAlongTheCurve)
{
    auto trail = Trail(1000, 5000, 300);
    // Taken before the sword moves, as the points are compared with the place where the tip was.
    const Ogre::Vector3 tipAtRest = trail->BoneWorldPosition("trail_b");
    sword->SetPosition(30, 0, 0);
    trail->Update(1010);   // the bones stood still until now: one point at the last sample
    ASSERT_EQ(trail->GetPoints().size(), 1u);
    EXPECT_EQ(trail->GetPoints().back().second, tipAtRest);
    trail->Update(1020);   // the last two samples lie 30 apart
    // A stretch of 30 at a spacing of 10 gives 3 points, which join the one already there.
    ASSERT_EQ(trail->GetPoints().size(), 4u);
    const VyLib::TrailPoint& last = trail->GetPoints().back();
    EXPECT_EQ(last.second, tipAtRest + Ogre::Vector3(30, 0, 0));
    EXPECT_FLOAT_EQ(last.uFirst, 0.0f);
    // Index 2 is the second of the three new points and so lies two thirds along the stretch.
    auto middle = std::next(trail->GetPoints().begin(), 2);
    EXPECT_GT(middle->second.x, tipAtRest.x);
    EXPECT_LT(middle->second.x, tipAtRest.x + 30);
    const float step = 10.0f / 300.0f;
    // The points of a stretch share out its 10 ms: at two thirds the point is 10 / 3 ms old, and
    // 3.33 / 300 is about 0.011. The newest point has age 0.
    EXPECT_NEAR(middle->uFirst, step - step * (2.0f / 3.0f), 1e-6f);
    // Standing still again: one point per update, at the last sample.
    trail->Update(1030);
    EXPECT_EQ(trail->GetPoints().size(), 5u);
}

// A trail key without "MinLength" read a spacing of 0, and every update
// added 1,000 points (updates of 40 to 215 ms).
TEST_F(VySwordTrail, WithoutAPositiveSpacingEachUpdateAddsOnePointAtTheLastSample)
{
    // NaN needs its own case, since every ordered comparison with it is false and a plain test for
    // "zero or less" lets it through.
    for (float spacing : {0.0f, -5.0f, std::nanf("")}) {
        SCOPED_TRACE(spacing);
        // The sword is shared by the three rounds and stands at 240 after each, so it has to go
        // back first.
        sword->SetPosition(0, 0, 0);
        auto trail = Trail(1000, 5000, 2000, spacing);
        for (int i = 1; i <= 6; ++i) {
            // Steps of 40 would give four points per update at a spacing of 10; without a usable
            // spacing it stays at one.
            sword->SetPosition(40 * i, 0, 0);
            trail->Update(1000 + 10 * i);
            EXPECT_EQ(trail->GetPoints().size(), size_t(i));
        }
        // After the sixth update the bones are at 240 and the last point is at 200.
        EXPECT_EQ(trail->GetPoints().back().second, trail->BoneWorldPosition("trail_b") - Ogre::Vector3(40, 0, 0))
            << "one sample behind the bones";
    }
}

TEST_F(VySwordTrail, AFarJumpOrATinySpacingFillsAStretchWithABoundedNumberOfPoints)
{
    // At this spacing a jump of 500 would ask for 500,000 points. The fade of 2000 ms keeps the
    // earlier points alive for the count.
    auto trail = Trail(1000, 5000, 2000, 0.001f);
    trail->Update(1010);
    sword->SetPosition(500, 0, 0);
    trail->Update(1020);
    trail->Update(1030);   // the stretch of 500 now lies between the last two samples
    // One point each from the first two updates, then the most a single stretch may add, 64.
    EXPECT_EQ(trail->GetPoints().size(), 2u + 64u);
    // Limiting one stretch does not count as a cut; that flag is for a ribbon that reaches its
    // total limit.
    EXPECT_FALSE(trail->WasCut());
}

TEST_F(VySwordTrail, ARibbonHoldsABoundedNumberOfPointsAndASetABoundedNumberOfTrails)
{
    TestSupport::ScratchDir scratch;
    scratch.Write("log/.keep", "");
    TestSupport::WorkingDir cwd(scratch.Path());
    CLogSystem log;
    CVySwordTrailSet crowded(sword);
    // The source has no effect on the trails here, but it is the name under which the log reports
    // them.
    crowded.SetSource("../Effect/crowded.effect");
    for (int i = 0; i < 40; ++i)
        crowded.StartTrailWithBones(5000, 200, "SwordTrail/Glow", 10.0f, "trail_a", "trail_b");
    EXPECT_EQ(crowded.GetTrails().size(), CVySwordTrailSet::kMostTrails);
    std::vector<std::unique_ptr<CVySwordTrailSet>> many;
    // Twenty per set stays below the limit of 32 for one set, so what stops these is the limit
    // shared by all sets. The 32 trails of the crowded set are still alive and count towards it.
    for (int i = 0; i < 10; ++i) {
        many.push_back(std::make_unique<CVySwordTrailSet>(sword));
        for (int j = 0; j < 20; ++j)
            many.back()->StartTrailWithBones(5000, 200, "SwordTrail/Glow", 10.0f, "trail_a", "trail_b");
    }
    EXPECT_EQ(CVySwordTrailSet::GetLiveTrailCount(), CVySwordTrailSet::kMostLiveTrails) << "all sets together";
    // Destroying a set and clearing one must both give their trails back to the static count, or
    // later sets could start fewer.
    many.clear();
    crowded.Clear();
    EXPECT_EQ(CVySwordTrailSet::GetLiveTrailCount(), 0u);

    // A fade of a day: no point ever dies.
    CVySwordTrailSet endless(sword);
    endless.SetSource("../Effect/endless.effect");
    endless.StartTrailWithBones(0x7FFFFFFF, 86400000, "SwordTrail/Glow", 10.0f, "trail_a", "trail_b");
    const uint32_t start = endless.GetCurrentTime();
    // One update per millisecond on a resting sword adds one point each time, so the last 30
    // updates run past the limit.
    for (uint32_t t = 1; t <= CVySwordTrail::kMostPoints + 30; ++t) endless.Update(start + t);
    const CVySwordTrail& trail = *endless.GetTrails().front();
    EXPECT_EQ(trail.GetPoints().size(), CVySwordTrail::kMostPoints);
    EXPECT_TRUE(trail.WasCut());

    const std::string text = TestSupport::ReadFileBytes(log.GetFileName());
    // The limits 32 and 512 are written out in these texts, so a change of kMostTrails or
    // kMostPoints has to be made here too.
    for (const char* line : {"Sword trails of ../Effect/crowded.effect on mesh sword: more than 32 trails at once",
                             "Sword trails of ../Effect/endless.effect on mesh sword: a ribbon of more than 512"}) {
        const size_t first = text.find(line);
        EXPECT_NE(first, std::string::npos) << line << "\n" << text;
        // The limits were passed many times, by 8 starts and 30 updates, but each is reported
        // once.
        EXPECT_EQ(text.find(line, first + 1), std::string::npos) << "once: " << line;
    }
}

TEST_F(VySwordTrail, APointAgesWithTimeAndDiesOnceFadeTimeHasPassed)
{
    auto trail = Trail(1000, 5000, 300);
    trail->Update(1000);
    ASSERT_EQ(trail->GetPoints().size(), 1u);
    const Ogre::Vector3 first = trail->GetPoints().front().first;
    sword->SetPosition(0, 0, 50);
    trail->Update(1200);
    // The texture coordinate is age over fade time: (1200 - 1000) / 300, about 0.67. A point dies
    // on reaching 1.
    EXPECT_NEAR(trail->GetPoints().front().uFirst, 200.0f / 300.0f, 1e-5f);
    trail->Update(1299);
    EXPECT_EQ(trail->GetPoints().front().first, first);
    EXPECT_NEAR(trail->GetPoints().front().uFirst, 299.0f / 300.0f, 1e-5f);
    trail->Update(1300);
    // The oldest point now is the one of 1200.
    EXPECT_NEAR(trail->GetPoints().front().uFirst, 100.0f / 300.0f, 1e-5f)
        << "the point of 1000 is gone once 300 ms have passed";
}

TEST_F(VySwordTrail, TheRibbonIsRewrittenInPlace)
{
    // The fade of 2000 ms outlasts the 490 ms of updates, so no point dies and the ribbon keeps
    // growing.
    auto trail = Trail(1000, 5000, 2000);
    Ogre::HardwareVertexBuffer* buffer = Buffer(*trail);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->getNumVertices(), size_t(CVySwordTrail::kPlaceholderQuads * 6));
    for (uint32_t t = 1010; t < 1500; t += 10) {
        sword->SetPosition(int32_t(t - 1000), 0, 0);
        trail->Update(t);
    }
    EXPECT_GT(trail->GetPoints().size(), 40u);
    // The address must not change although the number of vertices does; what varies is the
    // vertexCount used for drawing.
    EXPECT_EQ(Buffer(*trail), buffer);
    // n points make n - 1 quads, and each quad is two triangles of 3 vertices.
    EXPECT_EQ(trail->GetRibbon()->getSections()[0]->getRenderOperation()->vertexData->vertexCount,
              (trail->GetPoints().size() - 1) * 6);
}

TEST_F(VySwordTrail, TheSetStartsTrailsByIdAndDeletesFinishedOnes)
{
    CVySwordTrailSet empty;
    empty.StartTrail(0, 500, 100, "SwordTrail/Glow", 10);
    empty.Update(5000);
    EXPECT_TRUE(empty.GetTrails().empty()) << "a set without a mesh starts nothing";

    CVySwordTrailSet set(sword);
    set.DefineTrail(1, "trail_a", "trail_b");
    // Defining an id again replaces its pair of bones.
    set.DefineTrail(1, "trail_b", "trail_a");
    EXPECT_EQ(set.GetDefinitions().at(1).first, "trail_b");
    set.StartTrail(1, 500, 100, "SwordTrail/Glow", 10);
    set.StartTrail(7, 500, 100, "SwordTrail/Glow", 10);
    // Starting an id that was not defined adds an entry with two empty bone names, and the trail
    // is started all the same.
    EXPECT_EQ(set.GetDefinitions().at(7), std::make_pair(std::string(), std::string()));
    ASSERT_EQ(set.GetTrails().size(), 2u);
    const CVySwordTrail& a = *set.GetTrails().front();
    const CVySwordTrail& b = *set.GetTrails().back();
    EXPECT_NE(a.GetRibbon()->getName(), b.GetRibbon()->getName());
    EXPECT_NE(a.GetMaterialName(), b.GetMaterialName());
    EXPECT_EQ(a.GetMaterialName().rfind("swordTrailMatCounter", 0), 0u);
    // Started on the game clock at its current time.
    const std::string material = a.GetMaterialName();
    const uint32_t start = set.GetCurrentTime();
    // 400 ms is where the last 100 ms, the fade, begin, so both trails are still there; 501 ms is
    // past their end.
    set.Update(start + 400);
    EXPECT_EQ(set.GetTrails().size(), 2u);
    set.Update(start + 501);
    EXPECT_TRUE(set.GetTrails().empty());
    EXPECT_FALSE(Ogre::MaterialManager::getSingleton().resourceExists(material, Ogre::ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME))
        << "the material copy goes too";

    set.StartTrail(1, 500, 100, "SwordTrail/Glow", 10);
    // FinishAll leaves the deleting to the next Update. That comes at start + 1, long before the
    // 500 ms are over, so the empty list is due to FinishAll alone.
    set.FinishAll();
    set.Update(start + 1);
    EXPECT_TRUE(set.GetTrails().empty());
}

TEST(VyHermiteSpline, PassesThroughItsPointsAndFollowsItsTangents)
{
    const Ogre::Vector3 a(0, 0, 0), b(10, 0, 0);
    // With both tangents equal to the step from a to b the cubic becomes a straight line run at
    // even speed, so its middle is at 5.
    VyLib::CVyHermiteSpline line(a, b, b - a, b - a);
    EXPECT_EQ(line.Interpolate(size_t(0), 0.0f), a);
    EXPECT_EQ(line.Interpolate(size_t(0), 1.0f), b);
    EXPECT_EQ(line.Interpolate(size_t(1), 0.5f), b) << "the last point ends the curve";
    const Ogre::Vector3 mid = line.Interpolate(size_t(0), 0.5f);
    EXPECT_NEAR(mid.x, 5.0f, 1e-5f);
    EXPECT_NEAR(mid.y, 0.0f, 1e-5f);
    VyLib::CVyHermiteSpline bend(a, b, Ogre::Vector3(0, 20, 0), Ogre::Vector3(0, -20, 0));
    // At the middle each tangent counts for an eighth, the end one negatively: y = 20 / 8 + 20 / 8
    // = 5.
    EXPECT_GT(bend.Interpolate(0.5f).y, 0.0f) << "a tangent pulls the curve aside";
    bend.AddPoint(Ogre::Vector3(20, 0, 0), Ogre::Vector3(10, 0, 0));
    // With one argument the parameter covers the whole curve. Three points make two segments, so
    // 0.5 falls exactly on the middle point b.
    EXPECT_EQ(bend.Interpolate(0.5f), b);
    // An index past the end is ignored, and the three points stay.
    bend.RemovePoint(9);
    EXPECT_EQ(bend.GetPointCount(), 3u);
}

} // namespace

// A game that ends takes its scene down before its roles; the trails those
// roles still held must not leave their material copies behind, round after round.
TEST_F(VySwordTrail, ATrailWhoseSceneWentFirstStillGivesBackItsMaterialCopy)
{
    auto trail = Trail(1000, 500, 200);
    // The name has to be read now, since the ribbon that leads to the material goes with the
    // scene.
    const std::string copy = trail->GetRibbon()->getSections()[0]->getMaterialName();
    ASSERT_TRUE(Ogre::MaterialManager::getSingleton().resourceExists(copy));
    sword.reset();
    Ogre::Root::getSingleton().destroySceneManager(Scene());
    // Last on purpose: the trail is destroyed when its scene is already gone, so it must release
    // the material copy without going through the ribbon.
    trail.reset();
    EXPECT_FALSE(Ogre::MaterialManager::getSingleton().resourceExists(copy));
    // Puts a main scene back under the usual name for whatever runs after the test body.
    Ogre::Root::getSingleton().createSceneManager("DefaultSceneManager", "ExampleSMInstance");
}
