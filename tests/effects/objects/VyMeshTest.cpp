// Meshes and multi-meshes on the sample models in a headless scene: loading
// and bad input, animation through the entity, tint and diffuse materials,
// bone attachments, turning, the facade's mesh cache and multi-mesh parts.
#include <OGRE/Ogre.h>
#include <OGRE/OgreTagPoint.h>

#include <gtest/gtest.h>


#include "effects/objects/VyMesh.h"
#include "effects/objects/VyMultiMesh.h"
#include "engine/files/LogSystem.h"
#include "tests/effects/objects/ObjectTestSupport.h"

namespace {

using VyLib::CVyMesh;
using VyLib::CVyMultiMesh;

// Fixture on the headless scene, which lends the tests its graphics facade, Scene() and Pose().
// Each test loads its meshes as locals, so they are destroyed before the fixture takes the scene
// down. Pass0 lets a test look at the material a mesh uses at that moment.
class VyMesh : public ObjectTest::HeadlessScene {
protected:
    // Looks the material up anew on every call, so after SetTint has swapped in a copy this
    // returns the copy's pass and not the shared one. The mesh must be loaded: a null entity is
    // dereferenced here.
    static Ogre::Pass* Pass0(CVyMesh& mesh)
    {
        return mesh.GetEntity()->getSubEntity(0)->getMaterial()->getTechnique(0)->getPass(0);
    }
};

TEST_F(VyMesh, LoadsAModelAndRefusesMissingNullAndEmptyNames)
{
    CVyMesh hero;
    ASSERT_TRUE(hero.Load("hero"));
    ASSERT_NE(hero.GetEntity(), nullptr);
    // The entity name is the model name followed by the mesh's number, e.g. "hero7" for number 7.
    // Ogre refuses two entities of one name in a scene, so the number lets one model be loaded
    // several times.
    EXPECT_EQ(hero.GetEntity()->getName(), "hero" + std::to_string(hero.GetNumber()));
    EXPECT_EQ(hero.GetEntity()->getParentSceneNode(), hero.GetSceneNode());
    EXPECT_TRUE(hero.HasAnimation("attack"));
    EXPECT_FALSE(hero.HasAnimation("fly"));
    EXPECT_FLOAT_EQ(hero.GetAnimationLength("attack"), 0.6f);
    // An animation the model lacks has length 0 and raises no error.
    EXPECT_FLOAT_EQ(hero.GetAnimationLength("fly"), 0.0f);

    // "null" is refused like a missing file, and later tests use Load("null") to empty a mesh that
    // was loaded.
    for (const char* name : {"missing", "null", ""}) {
        SCOPED_TRACE(name);
        CVyMesh mesh;
        EXPECT_FALSE(mesh.Load(name));
        EXPECT_EQ(mesh.GetEntity(), nullptr);
        EXPECT_EQ(mesh.GetSceneNode(), nullptr);
        // With no entity behind them these calls have nothing to act on and must simply return.
        // The bone query must say false, and it gets null outputs to show that they may be left
        // out.
        mesh.PlayAnimation("stand", true, 0, 1.0f, true);
        mesh.Update(2000);
        mesh.SetTint(1, 0, 0, 3);
        EXPECT_FALSE(mesh.GetBonePosition("head", nullptr, nullptr, nullptr));
    }
    // A loaded mesh that fails its next load keeps nothing of the old one.
    ASSERT_TRUE(hero.Load("null") == false);
    EXPECT_EQ(hero.GetEntity(), nullptr);
}

TEST_F(VyMesh, DamagedMeshFilesFailToLoad)
{
    // The damaged files are cut or patched from the bytes of the good wolf mesh, so each differs
    // from a loadable file in one known way.
    std::string bytes;
    {
        Ogre::DataStreamPtr stream = Ogre::ResourceGroupManager::getSingleton().openResource("wolf.mesh", "Sample");
        bytes = stream->getAsString();
    }
    TestSupport::ScratchDir scratch;
    // Cuts at byte 40, at the middle and 7 bytes before the end stop the reader at different
    // depths; the other two hold nothing at all and plain text.
    const struct {
        const char* name;
        std::string content;
    } kFiles[] = {
        {"empty", ""},
        {"header", bytes.substr(0, 40)},
        {"half", bytes.substr(0, bytes.size() / 2)},
        {"tail", bytes.substr(0, bytes.size() - 7)},
        {"text", "this is not a mesh at all, only some words"},
    };
    for (const auto& f : kFiles) scratch.Write(std::string("broken_") + f.name + ".mesh", f.content);
    // A whole mesh whose skeleton is missing loads without bones.
    std::string lone = bytes;
    const size_t skeleton = lone.find("wolf.skeleton");
    // Without this stop a failed search would pass npos to replace(), which throws
    // std::out_of_range.
    ASSERT_NE(skeleton, std::string::npos);
    // Four letters replace four, turning "wolf.skeleton" into "none.skeleton". The length stays
    // the same, so the rest of the binary file keeps its offsets.
    lone.replace(skeleton, 4, "none");
    scratch.Write("lone.mesh", lone);
    // A mesh bound to a bone its skeleton lacks, and a cut-off skeleton.
    std::string farBone = bytes;
    // The explicit length 6 is needed because the pattern holds zero bytes: built as a plain C
    // string it would end before its first byte.
    const size_t assignment = farBone.find(std::string("\x00\x41\x10\x00\x00\x00", 6));
    ASSERT_NE(assignment, std::string::npos);
    // Steps over the 6 matched bytes and 4 more to the bone index and makes it 200, the number the
    // log line further down must name.
    farBone[assignment + 6 + 4] = char(200);
    scratch.Write("broken_bone.mesh", farBone);
    std::string cutSkeleton = bytes;
    // This mesh names a skeleton file that does exist, wolx.skeleton, but that file is written 9
    // bytes short. The failure is then in the skeleton, not in the mesh.
    cutSkeleton.replace(skeleton, 4, "wolx");
    scratch.Write("broken_skeleton.mesh", cutSkeleton);
    const std::string wolfSkeleton =
        Ogre::ResourceGroupManager::getSingleton().openResource("wolf.skeleton", "Sample")->getAsString();
    scratch.Write("wolx.skeleton", wolfSkeleton.substr(0, wolfSkeleton.size() - 9));
    auto& groups = Ogre::ResourceGroupManager::getSingleton();
    // Ogre indexes the files of a location when it is added, so the meshes and the skeleton have
    // to be on disk by now.
    groups.addResourceLocation(scratch.Path(), "FileSystem", "Broken");
    groups.initialiseResourceGroup("Broken");
    scratch.Write("log/.keep", "");
    // The log folder and the working directory are set up before the log system is built.
    // Destruction runs the other way round: the log goes first, then the working directory is
    // left, then the scratch directory goes.
    TestSupport::WorkingDir cwd(scratch.Path());
    CLogSystem log;
    // A damaged hero used to be left out of the game with nothing in the log.
    const struct {
        const char* name;
        // Only the start of the reason is compared, so the text for "bone" can stop just before
        // the skeleton's bone count.
        const char* why;
    } kDamaged[] = {
        {"empty", "the file is cut off, damaged or not a mesh"},
        {"header", "the file is cut off, damaged or not a mesh"},
        {"half", "the file is cut off, damaged or not a mesh"},
        {"tail", "the file is cut off, damaged or not a mesh"},
        {"text", "the file is cut off, damaged or not a mesh"},
        {"bone", "a vertex is bound to bone 200 but its skeleton wolf.skeleton has "},
        {"skeleton", "its skeleton wolx.skeleton is cut off, damaged or not a skeleton"},
    };
    for (const auto& damaged : kDamaged) {
        SCOPED_TRACE(damaged.name);
        // The second round loads the same file through a fresh mesh: it must fail again but add no
        // second line to the log.
        for (int again = 0; again < 2; ++again) {
            CVyMesh mesh;
            EXPECT_FALSE(mesh.Load(std::string("broken_") + damaged.name));
            EXPECT_EQ(mesh.GetEntity(), nullptr);
        }
        const std::string text = TestSupport::ReadFileBytes(log.GetFileName());
        const std::string line = std::string("Mesh broken_") + damaged.name + ".mesh does not load: " + damaged.why;
        const size_t first = text.find(line);
        EXPECT_NE(first, std::string::npos) << text;
        // Looks for the shorter text without the reason, from one character past the first hit, so
        // a second report with a different reason fails the test too.
        EXPECT_EQ(text.find("Mesh broken_" + std::string(damaged.name) + ".mesh", first + 1), std::string::npos)
            << "once for each file";
    }
    CVyMesh missing;
    EXPECT_FALSE(missing.Load("no_such_model"));
    EXPECT_NE(TestSupport::ReadFileBytes(log.GetFileName()).find("Mesh no_such_model.mesh does not load: "),
              std::string::npos);
    CVyMesh lonely;
    // The mesh loads although none.skeleton does not exist. Playing, updating and asking for a
    // bone must then cope with an entity that has no skeleton.
    ASSERT_TRUE(lonely.Load("lone"));
    EXPECT_FALSE(lonely.HasAnimation("walk"));
    lonely.PlayAnimation("walk", true, 100, 1.0f, true);
    lonely.Update(3000);
    EXPECT_FALSE(lonely.GetBonePosition("head", nullptr, nullptr, nullptr));
    // The resource group manager is a singleton, so the group does not go away with the locals of
    // this test and has to be destroyed by hand.
    groups.destroyResourceGroup("Broken");
}

TEST_F(VyMesh, PlayingAnAnimationDrivesTheEntitysStatesOnTheGameClock)
{
    CVyMesh hero;
    ASSERT_TRUE(hero.Load("hero"));
    graphics.UpdateFrameTime(60, 10);   // game time 1 + 160
    const uint32_t start = static_cast<uint32_t>(graphics.GetGameTime());
    hero.PlayAnimation("stand", true, 0, 1.0f, true);
    hero.PlayAnimation("walk", true, 200, 1.0f, true);
    EXPECT_EQ(hero.GetAnimationPlayer().GetLastTime(), start);
    // Half of walk's 200 ms blend has passed: 100 / 200 gives walk a weight of 0.5 and leaves 0.5
    // to stand. At speed 1 walk has also run for 100 ms, which reads as 0.1 because animation
    // times are in seconds.
    hero.Update(start + 100);
    Ogre::AnimationState* walk = hero.GetEntity()->getAnimationState("walk");
    EXPECT_TRUE(walk->getEnabled());
    EXPECT_FLOAT_EQ(walk->getWeight(), 0.5f);
    EXPECT_FLOAT_EQ(hero.GetEntity()->getAnimationState("stand")->getWeight(), 0.5f);
    EXPECT_FLOAT_EQ(hero.GetAnimationTime("walk"), 0.1f);
    hero.SetAnimationTime("walk", 0.25f);
    EXPECT_FLOAT_EQ(hero.GetAnimationTime("walk"), 0.25f);
    // A one-shot on the real clock.
    ObjectTest::g_tick = 5000;
    // The last argument, false, puts the mesh on the real clock, and GetCurrentTime follows that
    // choice. The tick is set before the call because the start time is taken from it: attack
    // lasts 0.6 s, so it ends at 5600 and is done at 5700.
    hero.PlayAnimation("attack", false, 0, 1.0f, false);
    EXPECT_EQ(hero.GetCurrentTime(), graphics.GetRealTime());
    hero.Update(5000 + 700);
    EXPECT_TRUE(hero.IsAnimationDone());
}

TEST_F(VyMesh, TintAddsOneColourUnitToACopyOfEachMaterialOnce)
{
    CVyMesh hero;
    ASSERT_TRUE(hero.Load("hero"));
    // Holding the shared material lets the test check, once the entity uses a copy, that the
    // original was not touched.
    const Ogre::MaterialPtr shared = hero.GetEntity()->getSubEntity(0)->getMaterial();
    // The copy counter is static and so common to all meshes; the test compares differences, not
    // absolute values.
    const int32_t copies = CVyMesh::GetMaterialCopyCount();
    hero.SetTint(1, 1, 1, 0);
    EXPECT_EQ(CVyMesh::GetMaterialCopyCount(), copies + 1);
    EXPECT_NE(hero.GetEntity()->getSubEntity(0)->getMaterial(), shared);
    EXPECT_EQ(shared->getTechnique(0)->getPass(0)->getNumTextureUnitStates(), 1u) << "the shared material stays";
    ASSERT_EQ(Pass0(hero)->getNumTextureUnitStates(), 2u);
    // This raw pointer is used through all the tints below. It stays valid because they change the
    // unit in place and make no further copy.
    Ogre::TextureUnitState* unit = Pass0(hero)->getTextureUnitState(1);
    EXPECT_EQ(unit->getTextureName(), "roleColor_white.jpg");
    EXPECT_EQ(unit->getTextureCoordSet(), 1u);

    const struct {
        int32_t mode;
        Ogre::LayerBlendOperationEx op;
    } kModes[] = {{0, Ogre::LBX_MODULATE}, {1, Ogre::LBX_MODULATE_X2}, {2, Ogre::LBX_MODULATE_X4}, {3, Ogre::LBX_ADD}};
    for (const auto& m : kModes) {
        // The tint goes in as the manual first source with alpha filled in as 1, and the mode
        // picks the operation that blends it with the current colour.
        hero.SetTint(0.5f, 0, 0, m.mode);
        const Ogre::LayerBlendModeEx& blend = unit->getColourBlendMode();
        EXPECT_EQ(blend.operation, m.op) << m.mode;
        EXPECT_EQ(blend.source1, Ogre::LBS_MANUAL);
        EXPECT_EQ(blend.source2, Ogre::LBS_CURRENT);
        EXPECT_EQ(blend.colourArg1, Ogre::ColourValue(0.5f, 0, 0, 1));
    }
    // An unknown mode leaves the unit; the values are stored all the same.
    hero.SetTint(0, 1, 0, 9);
    EXPECT_EQ(unit->getColourBlendMode().operation, Ogre::LBX_ADD);
    float r, g, b;
    int32_t mode;
    hero.GetTint(&r, &g, &b, &mode);
    EXPECT_EQ(mode, 9);
    EXPECT_FLOAT_EQ(g, 1.0f);
    EXPECT_EQ(CVyMesh::GetMaterialCopyCount(), copies + 1) << "later tints copy nothing";

    // Setting an alpha of 0.25 must also give the pass source-alpha blending, since the alpha
    // alone would not make the mesh translucent.
    hero.SetDiffuse(1, 1, 1, 0.25f);
    EXPECT_FLOAT_EQ(Pass0(hero)->getDiffuse().a, 0.25f);
    EXPECT_EQ(Pass0(hero)->getSourceBlendFactor(), Ogre::SBF_SOURCE_ALPHA);

    // The copies go with the entity.
    const std::string copy = hero.GetEntity()->getSubEntity(0)->getMaterial()->getName();
    EXPECT_FALSE(hero.Load("null"));
    EXPECT_FALSE(Ogre::MaterialManager::getSingleton().resourceExists(
        copy, Ogre::ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME));
    EXPECT_TRUE(Ogre::MaterialManager::getSingleton().resourceExists(
        shared->getName(), Ogre::ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME));
}

TEST_F(VyMesh, ObjectsHangOnBonesOneToABone)
{
    CVyMesh hero;
    ASSERT_TRUE(hero.Load("hero"));
    auto sword = std::make_shared<CVyMesh>();
    auto other = std::make_shared<CVyMesh>();
    ASSERT_TRUE(sword->Load("sword"));
    ASSERT_TRUE(other->Load("sword"));

    hero.AttachObject("hand_r", sword);
    // Has to hold before the cast below: the parent node is a TagPoint only when the entity hangs
    // on a bone.
    ASSERT_TRUE(sword->GetEntity()->isParentTagPoint());
    EXPECT_EQ(static_cast<Ogre::TagPoint*>(sword->GetEntity()->getParentNode())->getParent(),
              hero.GetEntity()->getSkeleton()->getBone("hand_r"));
    hero.AttachObject("hand_r", other);
    EXPECT_FALSE(sword->GetEntity()->isAttached()) << "the bone's old object comes off";
    EXPECT_TRUE(other->GetEntity()->isParentTagPoint());
    EXPECT_EQ(hero.GetAttachments().size(), 1u);

    // Moving an object to another bone takes it off the first.
    hero.AttachObject("hand_l", other);
    // One attached object in all shows that the entity was moved; had it stayed on hand_r as well,
    // the old link would still be there.
    EXPECT_EQ(hero.GetEntity()->getAttachedObjects().size(), 1u);
    hero.AttachObject("tail", sword);
    EXPECT_EQ(hero.GetAttachments().count("tail"), 0u) << "a bone the skeleton lacks takes nothing";
    // Nothing hangs on hand_r any more, since the object moved to hand_l, so this also covers
    // detaching from an empty bone.
    hero.DetachFromBone("hand_r");
    hero.DetachFromBone("hand_l");
    EXPECT_FALSE(other->GetEntity()->isAttached());
    EXPECT_TRUE(hero.GetAttachments().empty());
}

TEST_F(VyMesh, BonePositionsFollowTheNodeAndTurnsAboutZAreTakenBack)
{
    CVyMesh hero;
    ASSERT_TRUE(hero.Load("hero"));
    hero.SetPosition(100, 50, 10);
    hero.SetScale(2.0f);
    // The pose is brought up to date after the move and the scaling, as the bone positions below
    // must include both.
    Pose(hero.GetEntity());
    float x, y, z;
    ASSERT_TRUE(hero.GetBonePosition("head", &x, &y, &z));
    EXPECT_FLOAT_EQ(x, 100);
    EXPECT_FLOAT_EQ(y, 50);
    // The head is 80 above the model's origin. The node's scale applies before its position, so 80
    // * 2 + 10 = 170. The root bone lies at the origin and stays at 10 whatever the scale.
    EXPECT_FLOAT_EQ(z, 10 + 80 * 2);
    EXPECT_FALSE(hero.GetBonePosition("wing", &x, &y, &z));
    ASSERT_TRUE(hero.GetRootBonePosition(&x, &y, &z));
    EXPECT_FLOAT_EQ(z, 10);

    // The angles about z add up, 0.3 - 0.1 = 0.2, while the turn about x is not counted. ResetTurn
    // takes back just that 0.2.
    hero.Rotate(0, 0, 1, 0.3f, true);
    hero.Rotate(0, 0, 1, -0.1f, true);
    hero.Rotate(1, 0, 0, 0.5f, true);
    EXPECT_FLOAT_EQ(hero.GetTurnAngle(), 0.2f);
    hero.ResetTurn(false);
    EXPECT_FLOAT_EQ(hero.GetTurnAngle(), 0.0f);
    // Only the turn about x remains.
    Ogre::Radian angle;
    Ogre::Vector3 axis;
    hero.GetOrientation().ToAngleAxis(angle, axis);
    EXPECT_NEAR(angle.valueRadians(), 0.5f, 1e-4f);
    // The angle alone would not prove it: undoing the z turn on the wrong side of the rotation
    // keeps the angle at 0.5 but tilts the axis by 0.2, giving x = cos 0.2 = 0.98.
    EXPECT_NEAR(axis.x, 1.0f, 1e-4f);
}

TEST_F(VyMesh, TheCacheKeepsOneLoadAndHandsOutCopies)
{
    // The true asks for a copy, yet the first request for a model returns the kept mesh, so a
    // caller cannot count on owning what it gets.
    auto first = graphics.GetMesh("hero", true);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(graphics.GetMesh("hero", false), first) << "the first call gives the kept mesh itself";
    // Tinted before the copy is made: the copy takes the tint over but has a material of its own,
    // and it starts with an empty animation table.
    first->SetTint(1, 0, 0, 3);
    auto copy = graphics.GetMesh("hero", true);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, first);
    EXPECT_NE(copy->GetEntity(), first->GetEntity());
    EXPECT_NE(copy->GetEntity()->getSubEntity(0)->getMaterial(), first->GetEntity()->getSubEntity(0)->getMaterial());
    EXPECT_TRUE(copy->GetAnimationPlayer().GetTable().empty());
    float r;
    copy->GetTint(&r, nullptr, nullptr, nullptr);
    EXPECT_FLOAT_EQ(r, 1.0f);

    EXPECT_EQ(graphics.GetMesh("nothing", true), nullptr);
    // Neither the failed load nor the copy counts; the cache holds one entry for hero.
    EXPECT_EQ(graphics.GetMeshCount(), 1u);
    copy.reset();
    // The caller's reference has to go before Update, which drops entries that nobody else holds.
    first.reset();
    graphics.Update();
    EXPECT_EQ(graphics.GetMeshCount(), 0u) << "a mesh only the cache holds is dropped";
}

// The main scene is kept once found: when the engine destroys it, no
// object is made in what is left of it, and a scene made again under its
// name (elsewhere in memory) is the one the next mesh lives in.
TEST_F(VyMesh, AMeshMadeAfterTheMainSceneWasMadeAgainLivesInTheNewScene)
{
    {
        CVyMesh before;
        // The inner block destroys this mesh before its scene goes, so no object is left pointing
        // into freed memory.
        ASSERT_TRUE(before.Load("hero"));
        ASSERT_EQ(before.GetSceneManager(), Scene());
    }
    Ogre::Root& root = Ogre::Root::getSingleton();
    root.destroySceneManager(Scene());
    EXPECT_EQ(VyLib::CVy3DObj::FindMainScene(), nullptr) << "the engine has no main scene";
    // Takes the memory the destroyed scene freed.
    Ogre::SceneManager* other = root.createSceneManager("DefaultSceneManager", "OtherScene");
    // Made under the main scene's name, by which the next mesh must find it instead of through the
    // old address, where the other scene may now lie.
    root.createSceneManager("DefaultSceneManager", "ExampleSMInstance");
    CVyMesh after;
    ASSERT_TRUE(after.Load("hero"));
    EXPECT_EQ(after.GetSceneManager(), Scene());
    EXPECT_EQ(after.GetSceneNode()->getCreator(), Scene());
    EXPECT_FALSE(other->hasEntity(after.GetEntity()->getName()));
    // Just the extra scene goes; the new main scene stays for the fixture.
    root.destroySceneManager(other);
}

TEST_F(VyMesh, MultiMeshPartsMoveTogetherAndKeepTheMainPartsWeapons)
{
    CVyMultiMesh body;
    // A part that fails to load leaves no slot behind.
    EXPECT_FALSE(body.SetPart("missing", 0));
    EXPECT_EQ(body.GetPartCount(), 0u);
    ASSERT_TRUE(body.SetPart("hero", 0));
    ASSERT_TRUE(body.SetPart("sword", 2));
    // The count is the highest used slot plus one: parts in 0 and 2 make 3, with slot 1 empty and
    // null.
    EXPECT_EQ(body.GetPartCount(), 3u);
    EXPECT_EQ(body.GetPart(1), nullptr);
    EXPECT_EQ(body.GetObjectKind(), 1);

    auto weapon = std::make_shared<CVyMesh>();
    ASSERT_TRUE(weapon->Load("sword"));
    body.AttachObject("hand_r", weapon);
    // An object attached to the whole body ends up with the main part, slot 0.
    ASSERT_EQ(body.GetPart(0)->GetAttachments().count("hand_r"), 1u);
    body.SetScale(1.5f);
    body.SetPosition(10, 20, 0);
    body.PlayAnimation("walk", true, 0, 1.0f, true);
    // 250 ms after the start at speed 1, so walk stands at 0.25 s. That value is checked again
    // once the main part has been changed.
    body.Update(static_cast<uint32_t>(graphics.GetGameTime()) + 250);
    EXPECT_FLOAT_EQ(body.GetAnimationTime("walk"), 0.25f);

    // A new main part takes the weapon and the running animation over.
    Ogre::Entity* oldBody = body.GetEntity();
    // No Update follows the swap, so SetPart itself must carry over the weapon, the animation's
    // time and enabled state, and the scale.
    ASSERT_TRUE(body.SetPart("bandit", 0));
    EXPECT_NE(body.GetEntity(), oldBody);
    EXPECT_EQ(static_cast<Ogre::TagPoint*>(weapon->GetEntity()->getParentNode())->getParentEntity(),
              body.GetEntity());
    EXPECT_FLOAT_EQ(body.GetAnimationTime("walk"), 0.25f);
    EXPECT_TRUE(body.GetEntity()->getAnimationState("walk")->getEnabled());
    EXPECT_FLOAT_EQ(body.GetSceneNode()->getScale().x, 1.5f);

    EXPECT_FALSE(body.RemovePart(0)) << "the main part stays";
    // Slot 7 lies past the end, and the call answers false without changing anything.
    EXPECT_FALSE(body.RemovePart(7));
    EXPECT_TRUE(body.RemovePart(2));
    EXPECT_EQ(body.GetPartCount(), 1u) << "trailing empty slots are trimmed";

    auto copy = body.Clone();
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->GetEntity(), nullptr);
    // The clone is built from the parts as they are now, so it shows bandit and not the hero first
    // set.
    EXPECT_EQ(copy->GetEntity()->getMesh()->getName(), "bandit.mesh");
}

} // namespace
