// The graphics facade's caches of meshes and character views, with a mesh
// factory and a display of the test's own: what is kept, what is copied,
// what a failed load leaves, and the per-frame sweep.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/Character.h"
#include "engine/graphics/GraphicsManager.h"
#include "tests/support/RecordingDisplay.h"

namespace VyLib {
// Stands in for the 3-D objects layer's mesh: the facade only keeps and
// hands out pointers to it.
class CVyMesh {
public:
    explicit CVyMesh(std::string f) : file(std::move(f)) {}
    std::string file;
    // Set by the fixture's copy function alone, so a test can tell a copy from the mesh that the
    // cache keeps.
    bool copy = false;
};
} // namespace VyLib

namespace {

// A clock moved by hand, so that elapsed times come out exact.
uint32_t g_tick = 5000;
uint32_t Tick() { return g_tick; }

struct CountingView : VyLib::CCharacter {
    void Draw(int32_t, int32_t, VyLib::CDisplay*) override {}
    void OnUpdate() override { ++steps; }
    int steps = 0;
};

class ViewDisplay : public TestSupport::RecordingDisplay {
public:
    VyLib::CCharacter* CreateCharacter(const char* name, int32_t a, int32_t, int32_t, int32_t d) override
    {
        // Plays a display that cannot make the view; it returns before the name is noted, so made
        // lists successes only.
        if (std::string(name) == "refused") return nullptr;
        // The sum shows that the first and the last number both arrived: 1 + 2 = 3 in the test.
        made[name] = a + d;
        // Handed over as a bare pointer; the caller has to take ownership.
        return new CountingView();
    }
    std::map<std::string, int32_t> made;
};

class GraphicsManagerMeshes : public ::testing::Test {
protected:
    GraphicsManagerMeshes()
    {
        graphics.SetMeshFactory(
            [this](const std::string& file) -> std::shared_ptr<VyLib::CVyMesh> {
                // Counts attempts, failed ones included, which is how the test sees that a failure
                // is not remembered.
                ++loads;
                return file == "missing" ? nullptr : std::make_shared<VyLib::CVyMesh>(file);
            },
            [](const std::shared_ptr<VyLib::CVyMesh>& mesh) {
                auto copy = std::make_shared<VyLib::CVyMesh>(mesh->file);
                copy->copy = true;
                return copy;
            });
        graphics.SetDisplay(&display);
    }

    CGraphicsManager graphics{Tick};
    ViewDisplay display;
    int loads = 0;
};

TEST_F(GraphicsManagerMeshes, AKeptMeshIsLoadedOnceAndCopiedOnRequest)
{
    auto first = graphics.GetMesh("hero", true);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->copy) << "the first call hands out the kept mesh, clone flag or not";
    EXPECT_EQ(graphics.GetMesh("hero", false), first);
    auto copy = graphics.GetMesh("hero", true);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->copy);
    EXPECT_EQ(loads, 1);

    // Neither call leaves an entry: loads goes from 1 to 3 while the mesh count stays at 1.
    EXPECT_EQ(graphics.GetMesh("missing", false), nullptr);
    EXPECT_EQ(graphics.GetMesh("missing", true), nullptr);
    EXPECT_EQ(loads, 3) << "a mesh that failed is tried again next time";
    EXPECT_EQ(graphics.GetMeshCount(), 1u);

    // The sweep drops what only the cache holds.
    graphics.Update();
    // Still there because first shares it. Once first is reset the entry goes, although copy is
    // alive: a copy does not hold the original.
    EXPECT_EQ(graphics.GetMeshCount(), 1u);
    first.reset();
    graphics.Update();
    EXPECT_EQ(graphics.GetMeshCount(), 0u);

    CGraphicsManager bare{Tick};
    EXPECT_EQ(bare.GetMesh("hero", false), nullptr) << "no factory, no meshes";
}

TEST_F(GraphicsManagerMeshes, CharacterViewsAreKeptByNameAndAdvancedOnTheGameClock)
{
    auto view = graphics.GetCharacter("hero", 1, 0, 0, 2);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(display.made.at("hero"), 3);
    // The name alone is the key. Other numbers still give the kept view, and the display is not
    // asked again.
    EXPECT_EQ(graphics.GetCharacter("hero", 9, 9, 9, 9), view);
    EXPECT_EQ(display.made.size(), 1u);
    EXPECT_EQ(graphics.GetCharacter("refused", 0, 0, 0, 0), nullptr);
    EXPECT_EQ(graphics.GetCharacterCount(), 1u);

    graphics.UpdateFrameTime(60, 10);   // game time 1 + 160
    graphics.Update();
    // The view's time starts at 0, so its first step is as long as the whole game time so far.
    EXPECT_EQ(view->GetTime(), 161u);
    EXPECT_EQ(view->GetElapsed(), 161u);
    g_tick += 20;
    graphics.UpdateFrameTime(60, 10);
    graphics.Update();
    // The tick moved by 20 ms, and the view sees just that difference, not its total time.
    EXPECT_EQ(view->GetElapsed(), 20u);
    // One step for each Update of the facade, two in all.
    EXPECT_EQ(static_cast<CountingView&>(*view).steps, 2);

    view.reset();
    graphics.Update();
    EXPECT_EQ(graphics.GetCharacterCount(), 0u);
    // Making a view needs the display, so without one the answer is null even for a name that
    // worked before.
    graphics.SetDisplay(nullptr);
    EXPECT_EQ(graphics.GetCharacter("hero", 0, 0, 0, 0), nullptr);
}

} // namespace

namespace {

// A view whose texture is a recorded surface: the base's bookkeeping only.
struct TurningView : VyLib::CCharacter {
    TurningView(int32_t w, int32_t h) : CCharacter(true, 2.0f, w, h) {}
    // The view learns of its texture through TextureMade; until then its draw origin is (0, 0).
    void CreateRenderTexture() override { TextureMade(std::make_shared<TestSupport::MemorySurface>("view")); }
    // Keeps the angle and drops the axis, as the tests turn about one axis only.
    void TurnModel(float, float, float, float angle) override { turned.push_back(angle); }
    std::vector<float> turned;
};

} // namespace

TEST(CharacterView, TheDrawOriginIsTheTexturesBottomCentreATenthAboveItsEdge)
{
    TurningView view(256, 256);
    EXPECT_EQ(view.GetDrawOrigin(), VyLib::IntPos(0, 0)) << "no texture yet";
    view.CreateRenderTexture();
    // Half of 256 is 128; a tenth off the height leaves 230.4, cut to 230. Draw subtracts this
    // origin, so (300, 400) puts the texture at (172, 170).
    EXPECT_EQ(view.GetDrawOrigin(), VyLib::IntPos(128, 230));
    TestSupport::RecordingDisplay display;
    view.Draw(300, 400, &display);
    ASSERT_EQ(display.draws.size(), 1u);
    EXPECT_EQ(display.draws[0].x, 300 - 128);
    EXPECT_EQ(display.draws[0].y, 400 - 230);
}

TEST(CharacterView, ResetTurnUndoesEveryTurnSinceTheModelWasLoaded)
{
    TurningView view(64, 64);
    view.Rotate(0, 0, 1, 0.5f);
    view.Rotate(0, 0, 1, 0.25f);
    view.ResetTurn();
    // The undoing is a single turn by the negated sum, 0.5 + 0.25. These fractions are exact in
    // binary, so the floats can be compared for equality.
    EXPECT_EQ(view.turned, (std::vector<float>{0.5f, 0.25f, -0.75f}));
    EXPECT_FLOAT_EQ(view.GetTurnAngle(), 0.0f);
}
