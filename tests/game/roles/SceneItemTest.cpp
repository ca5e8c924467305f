// Items lying on the map: the model stands on the item's map point, the
// hover rectangle is the model's box as the view shows it, and the name
// goes over the top of the box.
#include "game/roles/SceneItem.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/roles/RoleModel.h"
#include "tests/game/roles/RoleTestSupport.h"

namespace {

// An item whose model box in the world is given by the test.
class BoxedItem : public CSceneItem {
public:
    bool GetModelBox(Ogre::AxisAlignedBox& out) const override
    {
        if (!hasBox) return false;
        out = box;
        return true;
    }
    bool hasBox = true;
    Ogre::AxisAlignedBox box{Ogre::Vector3(-10, 40, 0), Ogre::Vector3(10, 60, 30)};
};

class SceneItemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetRoleModelLoader([this](const std::string& name) -> std::shared_ptr<VyLib::CVy3DObj> {
            if (name == "missing") return nullptr;
            model = std::make_shared<RoleTest::FakeModel>();
            return model;
        });
    }
    void TearDown() override { SetRoleModelLoader(nullptr); }

    RoleTest::MapWorld world{MapTest::OpenArt(40, 24)};
    std::shared_ptr<RoleTest::FakeModel> model;
};

TEST_F(SceneItemTest, TheModelStandsOnTheItemAndTheRectangleFollowsItsBox)
{
    BoxedItem item;
    ASSERT_TRUE(item.ChangeResource("drop_sword"));
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(item.GetKind(), kSceneObjItem);
    EXPECT_EQ(model->queryFlags, CSceneItem::kQueryFlags);
    item.SetMeshScale(0.5f);
    EXPECT_FLOAT_EQ(model->scale, 0.5f);
    item.SetPosition(VyLib::IntPos(150, 100));
    EXPECT_EQ(item.GetPosition(), VyLib::IntPos(150, 100));

    item.Draw(150, 100, 0xffffffff);
    float wx = 0, wy = 0, wz = 0;
    world.map->ScreenToWorld(150, 100, wx, wy, wz);
    EXPECT_EQ(model->x, static_cast<int32_t>(wx));
    EXPECT_EQ(model->y, static_cast<int32_t>(wy));
    // On a 1024 x 768 view: x = 512 + wx, y = 384 - wy / 2 - 0.866025 wz; the
    // near top-left corner (-10, 60, 30) and the far bottom-right (10, 40, 0).
    EXPECT_EQ(*item.GetRect(), VyLib::IntRect(502, 328, 522, 364));
}

TEST_F(SceneItemTest, TheNameGoesOverTheTopCentreOfTheModel)
{
    BoxedItem item;
    item.ChangeResource("drop_sword");
    VyLib::IntPos label;
    ASSERT_TRUE(item.GetLabelPoint(label));
    // The top of the box (0, 60, 30) is the view point (512, 328), shown on
    // the screen where the map's view puts it.
    EXPECT_EQ(label, world.map->MapToScreen(512, 328));
    item.box = Ogre::AxisAlignedBox(Ogre::Vector3(90, 0, 0), Ogre::Vector3(110, 20, 80));
    ASSERT_TRUE(item.GetLabelPoint(label));
    EXPECT_EQ(label, world.map->MapToScreen(612, 304)) << "384 - 20 / 2 - 0.866025 x 80, truncated";

    item.hasBox = false;
    EXPECT_FALSE(item.GetLabelPoint(label)) << "no model in the scene, no place for the name";
    item.DrawLabel();   // no item instance: nothing is drawn
}

TEST_F(SceneItemTest, AnItemWithoutItsModelStaysButShowsAndHighlightsNothing)
{
    BoxedItem item;
    EXPECT_TRUE(item.ChangeResource("missing"));
    EXPECT_EQ(item.model, nullptr);
    EXPECT_EQ(item.SetColour(0.7f, 0.7f, 0.7f, 1.0f), -1);
    item.Draw(10, 10, 0xffffffff);
    EXPECT_EQ(*item.GetRect(), VyLib::IntRect()) << "nothing drawn, no rectangle";

    BoxedItem shown;
    shown.ChangeResource("drop_bottle");
    EXPECT_EQ(shown.SetColour(0.7f, 0.7f, 0.7f, 1.0f), 0);
    EXPECT_FLOAT_EQ(model->tint[1], 0.7f);
    shown.SetVisible(false);
    EXPECT_FALSE(model->visible);
    EXPECT_FALSE(shown.visible);
}

} // namespace
