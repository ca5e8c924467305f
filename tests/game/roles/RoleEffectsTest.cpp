// Effects on a role over the engine's scene without a window: effects bound
// by id that follow the role where it is drawn, follow effects hung on its
// model, footstep effects while it walks, and the role going away with its
// effects still held.
#include <OGRE/Ogre.h>

#include <gtest/gtest.h>

#include "effects/effect/EffectManager.h"
#include "effects/effect/VyMultiEffect.h"
#include "effects/objects/VyMesh.h"
#include "effects/objects/VyMultiMesh.h"
#include "effects/screen/Effect2DHost.h"
#include "effects/screen/Effect2DManager.h"
#include "engine/files/TextTableReader.h"
#include "engine/files/PackFileSystem.h"
#include "game/roles/ActionRole.h"
#include "tests/effects/objects/ObjectTestSupport.h"
#include "tests/game/roles/RoleTestSupport.h"

namespace {

// The same text is written to two files, one for the aura and one for the steps. Played once it
// lasts 400 ms, so a longer frame is enough to end it.
const char* const kAura = R"(<EffectInfo>
  <Effect Name="aura" File="effect_carrier" RotateX="0" RotateY="0" RotateZ="1" RotateAngle="0"
          MaterialName="Effect/Carrier" TimeLength="400" ActionName="">
    <SubEffect Name="flash" Type="0" BoneName="core" NumOfMapSqrt="1" MaterialName="Effect/Spark" ColorR="255"
               ColorG="255" ColorB="255" ColorA="255" SizeX="50" SizeY="50" TextureIndex="0">
      <Keyframe Time="0"/><Keyframe Time="400" ColorA="0"/>
    </SubEffect>
  </Effect>
</EffectInfo>)";

// A fragment set of four pieces.
const char* const kFragData = R"(<F><FragParam EndTime="500" FadeTime="100" FragNum="4" FadeAlpha="0" FadeColorR="0"
    FadeColorG="0" FadeColorB="0"><InitState SpeedDirX="0" SpeedDirY="0" SpeedDirZ="1" AngleSpeed="0" Rand="0"/>
    </FragParam></F>)";

// A role whose model the test hands over, as loading would.
class ModelRole : public CActionRole {
public:
    // The model is set directly, so the role never goes through its own loading.
    explicit ModelRole(std::shared_ptr<VyLib::CVy3DObj> model) { m_model = std::move(model); }
};

// Roles, effects and map share one scene that needs no window. Time stands still until Frame moves
// it, and finished or released effects return to the cache only when a test calls the manager's
// Update.
class RoleEffectsTest : public ObjectTest::HeadlessScene {
protected:
    RoleEffectsTest()
    {
        aura = scratch.Write("aura.effect", kAura);
        step = scratch.Write("step.effect", kAura);
        graphics.UpdateFrameTime(60, 10);
    }
    // This runs before the members and the base scene are destroyed, so the effects let go of
    // their nodes while the scene still exists.
    ~RoleEffectsTest() override { manager.Clear(); }

    std::unique_ptr<ModelRole> MakeRole(const VyLib::IntPos& at)
    {
        auto role = std::make_unique<ModelRole>(graphics.GetMesh("hero", true));
        EXPECT_NE(role->GetModel(), nullptr);
        role->SetMapPosition(at);
        return role;
    }
    void Frame(int32_t ms)
    {
        // The tick moves before the frame time is updated, so GetGameTime already includes these
        // milliseconds when the role is updated.
        ObjectTest::g_tick += static_cast<uint32_t>(ms);
        graphics.UpdateFrameTime(1000, 1000000);
    }
    static Ogre::SceneNode* NodeOf(const EffectHandle& effect) { return effect->GetMesh()->GetSceneNode(); }

    TestSupport::ScratchDir scratch;
    CPackFileSystem files;
    CEffectManager manager;
    RoleTest::MapWorld world{MapTest::OpenArt(60, 20)};
    std::string aura;
    std::string step;
};

TEST_F(RoleEffectsTest, BoundEffectsTakeIdsShareTheirFileAndFollowTheDrawnRole)
{
    std::unique_ptr<ModelRole> role = MakeRole(MapTest::Centre(10, 10));
    // An empty file name takes no id, which is why the next effect still gets 0.
    EXPECT_EQ(role->AddBindingEffect("", 0.0f, -1), -1);
    EXPECT_EQ(role->AddBindingEffect(aura, 30.0f, -1), 0);
    EffectHandle effect = role->GetBoundEffects().at(0).effect;
    EXPECT_TRUE(effect->IsPlaying());
    EXPECT_TRUE(effect->IsLooping()) << "it lasts while bound";

    const VyLib::IntPos at = role->GetDrawPosition();
    // Binding alone does not place the effect. Drawing moves the model and then the effect with
    // it, 30 above, the height given when it was bound.
    role->Draw(at.x, at.y, 0);
    const Ogre::Vector3 model = role->GetModel()->GetSceneNode()->getPosition();
    EXPECT_EQ(NodeOf(effect)->getPosition(), model + Ogre::Vector3(0, 0, 30));
    EXPECT_TRUE(effect->GetMesh()->GetEntity()->isAttached());

    // Ids: the next free one, a chosen one (raising the next), a used one.
    EXPECT_EQ(role->AddBindingEffect(aura, 0.0f, 5), 5);
    EXPECT_EQ(role->AddBindingEffect(aura, 0.0f, 5), -1);
    // The chosen 5 raised the counter, so the next id is 6 and the gap from 1 to 4 is not filled.
    EXPECT_EQ(role->AddBindingEffect(aura, 0.0f, -1), 6);
    EXPECT_EQ(role->GetBoundEffects().at(6).effect, effect) << "one instance per file";
    EXPECT_EQ(role->RemoveBindingEffect(5), 1);
    EXPECT_EQ(role->RemoveBindingEffect(5), 0);

    // Once no id holds it, the manager takes the instance back.
    effect.reset();
    role->RemoveBindingEffect(0);
    role->RemoveBindingEffect(6);
    Frame(16);
    manager.Update();
    EXPECT_EQ(manager.GetCache().IdleCount(), 1u);
}

// A role can lose its model by unloading or by being destroyed, and both ways run through the same
// checks. Otherwise a held effect would stay attached to a node that is gone.
TEST_F(RoleEffectsTest, ARoleThatGoesLeavesNoEffectOnItsModel)
{
    for (bool unload : {false, true}) {
        std::unique_ptr<ModelRole> role = MakeRole(MapTest::Centre(10, 10));
        ASSERT_EQ(role->AddBindingEffect(aura, 0.0f, -1), 0);
        // A weak pointer watches the bound instance without keeping it in use, so the counts below
        // show who else holds it.
        std::weak_ptr<VyLib::CVyMultiEffect> bound = role->GetBoundEffects().at(0).effect;
        EffectHandle follow = manager.ShowEffect(aura, true, 1.0f);
        role->AttachEffect(follow, 0, 20, 0);
        Ogre::SceneNode* modelNode = role->GetModel()->GetSceneNode();
        ASSERT_EQ(NodeOf(follow)->getParent(), modelNode);
        float x0, y0, z0, x1, y1, z1;
        // The offset of 20 is in map pixels. Converting two points 20 apart and subtracting gives
        // the same step in world units.
        const VyLib::IntPos p = role->GetPosition();
        world.map->ScreenToWorld(p.x, p.y, x0, y0, z0);
        world.map->ScreenToWorld(p.x + 20, p.y, x1, y1, z1);
        EXPECT_NEAR(NodeOf(follow)->getPosition().x, x1 - x0, 1e-3f);

        if (unload)
            role->Unload();
        else
            role.reset();
        EXPECT_EQ(NodeOf(follow)->getParent(), Scene()->getRootSceneNode()) << unload;
        EXPECT_EQ(bound.use_count(), 2) << "held by the manager's cache alone";
        // For the unloaded role this is where it is destroyed; after the other branch the pointer
        // is empty already and nothing happens.
        role.reset();

        // Both go back to the cache and come out again placed on their own.
        follow.reset();
        // One second is more than the effect's 400 ms, so the follow effect has ended as well when
        // Update collects.
        Frame(1000);
        manager.Update();
        EXPECT_EQ(bound.use_count(), 1) << "idle";
        EXPECT_EQ(manager.GetCache().IdleCount(), 2u);
        for (int i = 0; i < 2; ++i) {
            EffectHandle again = manager.ShowEffect(aura, true, 1.0f);
            again->SetPosition(40, 50, 0.0f);
            // The derived position includes the parents' transforms. It equals the position just
            // set only if no shift from the old model is left over.
            EXPECT_EQ(NodeOf(again)->_getDerivedPosition(), Ogre::Vector3(40, 50, 0)) << unload << i;
        }
        // The second pass expects exactly two idle instances again, so the cache has to start
        // empty.
        manager.Clear();
    }
}

// The screen effects' view of one role, with fragments on.
class OneRoleHost : public CEffect2DHost {
public:
    // The host borrows the role and asks it for its state at each call, so a state code set later
    // is seen at once. The role has to outlive the host.
    explicit OneRoleHost(const CActionRole* role) : m_role(role) {}
    bool IsFragEffectEnabled() const override { return true; }
    bool HasRole(int32_t id) const override { return id == kId; }
    int32_t GetRoleStateCode(int32_t id) const override { return id == kId ? m_role->GetStateCode() : 0; }
    VyLib::CVy3DObj* GetRoleModel(int32_t id) const override { return id == kId ? m_role->GetModel() : nullptr; }
    static constexpr int32_t kId = 7;

private:
    const CActionRole* m_role;
};

TEST_F(RoleEffectsTest, AShatterBreaksTheOneMeshOfARoleThatIsNotTheHeroInAnyState)
{
    scratch.Write("Data/fragData.xml", kFragData);
    // Writing a placeholder creates the bin directory, which the next line needs in order to enter
    // it.
    scratch.Write("bin/.keep", "");
    TestSupport::WorkingDir bin(scratch.Path() + "/bin");
    std::unique_ptr<ModelRole> role = MakeRole(MapTest::Centre(10, 10));
    ASSERT_EQ(dynamic_cast<VyLib::CVyMultiMesh*>(role->GetModel()), nullptr) << "one mesh, not parts";
    OneRoleHost host(role.get());
    SetEffect2DHost(&host);
    {
        CEffect2DManager screen;
        CTextTableReader table;
        // 20: shatter part 0 with set 0; 21: shatter part 1 alone.
        table.OpenFromString("20 break 11 -1 0,0,1,0,0,0 0 0 0 0 0 0 0 0 1\n"
                             "21 chip 11 -1 0,0,0,1,0,0 0 0 0 0 0 0 0 0 1\n");
        screen.ReadTables(&table, nullptr);
        struct Case {
            int32_t state;
            int32_t event;
            size_t shatters;
        };
        // In state 0 the mesh answers to part 0, so event 21, which names part 1 alone, breaks
        // nothing. In state 1 that same event does break it, and in state 2 part 0 counts again.
        for (const Case& c : {Case{0, 20, 1}, Case{0, 21, 0}, Case{1, 21, 1}, Case{2, 20, 1}}) {
            role->SetStateCode(c.state);
            screen.AttachToRole(c.event, OneRoleHost::kId, 0.0f);
            screen.Update();
            EXPECT_EQ(manager.GetShatterCount(), c.shatters) << "state " << c.state << ", event " << c.event;
            // The shatter count would otherwise carry over into the next case.
            manager.Clear();
        }
    }
    SetEffect2DHost(nullptr);
}

TEST_F(RoleEffectsTest, AWalkOfOneSecondLeavesStepsAt400And800MsAndOneAtTheStop)
{
    std::unique_ptr<ModelRole> role = MakeRole(MapTest::Centre(5, 10));
    role->SetMoveSpeed(200);
    role->SetStepEffect(step, 4.0f);
    // The name "null" does not replace the effect set before it, as the walk below still leaves
    // its steps.
    role->SetStepEffect("null", 9.0f);
    role->SetShowStepEffect(true);
    const CEffectCache& cache = manager.GetCache();

    const VyLib::IntPos target = MapTest::Centre(25, 10);   // 200 pixels on
    ASSERT_TRUE(role->MoveTo(target.x, target.y, true));
    std::vector<int32_t> stepsAt;
    const int32_t start = graphics.GetGameTime();
    // The walk takes ten frames of 100 ms: 200 pixels at a speed of 200. The limit of 30 frames
    // keeps a role that never arrives from hanging the test.
    for (int frame = 0; frame < 30 && role->IsMoving(); ++frame) {
        const size_t before = cache.ActiveCount();
        Frame(100);
        role->Update(graphics.GetGameTime());
        // The manager is not updated during the walk, so finished steps stay in the active count.
        // It can only grow, and a change marks a new step.
        if (cache.ActiveCount() != before) stepsAt.push_back(graphics.GetGameTime() - start);
    }
    ASSERT_FALSE(role->IsMoving());
    ASSERT_EQ(stepsAt.size(), 3u);
    EXPECT_EQ(stepsAt[0], 400);
    EXPECT_EQ(stepsAt[1], 800);
    // The last step belongs to the stop, which comes in the frame of arrival, so just a lower
    // limit is given.
    EXPECT_GE(stepsAt[2], 1000);
    EXPECT_EQ(cache.StoredCount(), 3u);

    // Standing still leaves no more steps, however often the stop comes.
    Frame(300);
    role->StopMove();
    Frame(300);
    role->StopMove();
    EXPECT_EQ(cache.ActiveCount(), 3u);

    // Without the switch a walk leaves none.
    role->SetShowStepEffect(false);
    // This walks back the same distance, so with the switch on it would have raised the count
    // above 3.
    ASSERT_TRUE(role->MoveTo(MapTest::Centre(5, 10).x, target.y, true));
    for (int frame = 0; frame < 30 && role->IsMoving(); ++frame) {
        Frame(100);
        role->Update(graphics.GetGameTime());
    }
    EXPECT_FALSE(role->IsMoving());
    EXPECT_EQ(cache.ActiveCount(), 3u);
}

} // namespace
