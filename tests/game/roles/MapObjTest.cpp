// Map objects: what their record gives them, activation with its script
// hooks and their arguments, locks, the use limits of an automatic row, the
// functions by kind (records naming records stay bounded), and a failing
// script.
#include "game/roles/MapObj.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/math/GameMath.h"
#include "game/data/GameDataRecords.h"
#include "game/map/ZOLTMap.h"
#include "game/roles/RoleModel.h"
#include "script/LuaScriptManager.h"
#include "tests/game/data/GameDataTestSupport.h"
#include "tests/game/roles/RoleTestSupport.h"
#include "tests/script/ScriptTestSupport.h"

namespace {

// Records: code model reach size scale cursor kind params blocks bullets name animation effect.
const char* const kObjects =
    "1 chest 90 64,40,0,50 1.5 13 7 1,2,3,4,5 1 0 Chest open null\n"
    "2 null 50 40,40,0,0 1.0 -1 24 6,7,8,9,10 0 1 Lever null null\n"
    "3 statue 100 50,30,0,90 1.0 -1 0 200,160,0,0,0 1 0 Statue null null\n"
    "4 null 50 40,40,0,0 1.0 -1 25 11,12,13,14,15 0 0 null null null\n"
    // 10 runs 10 (itself) and 11; 11 calls MapObjCase8; 12 picks among nothing known.
    "10 null 50 40,40,0,0 1.0 -1 31 10,11,-1,-1,-1 0 0 null null null\n"
    "11 null 50 40,40,0,0 1.0 -1 8 0,0,0,0,0 0 0 null null null\n"
    "12 null 50 40,40,0,0 1.0 -1 30 999,-1,-1,-1,-1 0 0 null null null\n";

// Automatic rows: id map flag range position code maxCreate usesPerObject pauseMs facing followUp params.
const char* const kAutoRows =
    "1 1 -1 0,0 100,60 2 3 1 500 0 9 21,22,23,24,25\n"
    "2 1 -1 0,0 100,60 2 0 0 0 0 -1 0,0,0,0,0\n";

// The global script notes every hook and its arguments; `allow` answers
// "CanActiveMapObj".
const char* const kGlobalScript = R"(
calls = ""
allow = 1
local function note(name, ...)
    local text = name
    for _, v in ipairs({...}) do text = text .. " " .. v end
    calls = calls .. text .. ";"
end
function CanActiveMapObj(code, kind) note("Can", code, kind) return allow ~= 0 end
function OnActiveMapObj(code, kind) note("On", code, kind) end
function GlobalMapObjFunc6(x, y, a, b, c, d) note("Global6", x, y, a, b, c, d) end
function MapObjCase7(x, y, a, b, c, d, e) note("Case7", x, y, a, b, c, d, e) end
function MapObjCase8(x, y, a, b, c, d, e) note("Case8", x, y) end
function MapObjCase9(x, y, a, b, c, d, e) note("Case9", x, y, a, b, c, d, e) end
)";
// This script has its own `calls`, apart from the one in the global script. MapObjFunc notes just
// x, y and the first and last parameters, so record 4 with 11,12,13,14,15 at (100, 60) gives
// "MapObjFunc 100 60 11 15;".
const char* const kMapScript = R"(
calls = ""
function MapObjFunc(x, y, a, b, c, d, e) calls = calls .. "MapObjFunc " .. x .. " " .. y .. " " .. a .. " " .. e .. ";" end
)";

// The tests share one set of records, two script slots, a steerable clock and a small open map.
// The loader and the save window opener are process-wide hooks that capture this fixture, so SetUp
// and TearDown must stay a pair.
class MapObjTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        data.Read(&CGameDataTableLoader::ReadMapObjectTable, kObjects)
            .Read(&CGameDataTableLoader::ReadMapAutoObjTable, kAutoRows);
        ASSERT_EQ(scripts.LoadScript(ScriptSlot::kGlobalEvents, root.AddScript("global", kGlobalScript)),
                  ScriptSlot::kGlobalEvents);
        ASSERT_EQ(scripts.LoadScript(ScriptSlot::kMap, root.AddScript("map", kMapScript)), ScriptSlot::kMap);
        // The loader ignores the path and hands out a fake. The copy kept in `models` lets a fake
        // outlive the object that asked for it.
        SetRoleModelLoader([this](const std::string&) -> std::shared_ptr<VyLib::CVy3DObj> {
            auto model = std::make_shared<RoleTest::FakeModel>();
            models.push_back(model);
            return model;
        });
        SetSaveWindowOpener([this] { ++saveWindows; });
    }
    void TearDown() override
    {
        // Both hooks hold `this`. Left in place, they would point at a destroyed fixture when the
        // next load or save point used them.
        SetSaveWindowOpener(nullptr);
        SetRoleModelLoader(nullptr);
    }

    // An object of the code, loaded and placed as the map does it.
    std::unique_ptr<CMapObj> Make(int32_t code, const VyLib::IntPos& at = VyLib::IntPos(100, 60))
    {
        // The order matters: a new object counts as not loaded until ChangeResource has run, and
        // PlaceAt then gives it its rectangle. A code without a record passes an empty resource
        // name instead of reading through a null pointer.
        auto object = std::make_unique<CMapObj>(code);
        const MapObjectData* record = data.manager.FindMapObjectData(code);
        object->ChangeResource(record ? record->resourceName : std::string());
        object->PlaceAt(at);
        return object;
    }
    // Each slot has its own Lua state and so its own `calls`. A test of a map function has to name
    // the map slot, or it reads the global script's notes.
    std::string Calls(int32_t slot = ScriptSlot::kGlobalEvents)
    {
        return ScriptTest::GlobalText(scripts.GetState(slot), "calls");
    }
    // This stores the number 0, not an empty string. Lua turns it into text at the next
    // concatenation, so after a clear the notes begin with "0", as in "0Case8 100 60;".
    void ClearCalls() { scripts.SetIntVariable(ScriptSlot::kGlobalEvents, "calls", 0); }
    // Game time moves on in frames of 50 ms.
    void Advance(int32_t ms)
    {
        // The time is rounded up to whole frames: Advance(500) makes ten steps, while Advance(120)
        // would make three and move on 150 ms.
        for (int32_t t = 0; t < ms; t += 50) clock.Step(50);
    }
    // The cast is valid because the fixture's loader creates nothing but FakeModel. An object
    // without a model gives a null pointer.
    RoleTest::FakeModel* Model(const CMapObj& object) { return static_cast<RoleTest::FakeModel*>(object.model.get()); }

    // Members are destroyed in reverse order, so the script states go before the data root that
    // their files were written to.
    ScriptTest::ScriptDataRoot root;
    RoleTest::Clock clock;
    RoleTest::MapWorld world{MapTest::OpenArt(40, 24)};
    GameDataFromText data;
    CLuaScriptManager scripts;
    std::vector<std::shared_ptr<RoleTest::FakeModel>> models;
    int saveWindows = 0;
};

// The rectangles follow from the size 64,40,0,50 at (100, 60). Half of 64 and 40 gives 100 ± 32
// and 60 ± 20. The last number lifts the click rectangle's top from 40 to -10, which is 70 above
// the position and so the name height. The footprint drops fractions: 32 / 10 is 3 and 20 / 10 is
// 2.
TEST_F(MapObjTest, ItsRecordGivesReachRectanglesBlockingFootprintAndModel)
{
    std::unique_ptr<CMapObj> chest = Make(1);
    EXPECT_EQ(chest->GetKind(), kSceneObjMapObject);
    EXPECT_EQ(chest->GetState(), CMapObj::kReady);
    EXPECT_EQ(chest->reach, 90);
    EXPECT_EQ(chest->rect, VyLib::IntRect(68, 40, 132, 80));
    EXPECT_EQ(*chest->GetRect(), VyLib::IntRect(68, -10, 132, 80)) << "the click rectangle rises by the top trim";
    EXPECT_EQ(chest->GetNameHeight(), 70);
    EXPECT_EQ(chest->blockLevel, 3);
    EXPECT_FALSE(chest->hittable);
    EXPECT_EQ(chest->footprint, VyLib::IntPos(3, 2)) << "half its size in 10-pixel cells";
    ASSERT_NE(Model(*chest), nullptr);
    EXPECT_EQ(Model(*chest)->queryFlags, CMapObj::kQueryFlags);
    EXPECT_FLOAT_EQ(Model(*chest)->scale, 1.5f);

    std::unique_ptr<CMapObj> lever = Make(2);
    EXPECT_EQ(lever->model, nullptr) << "\"null\" names no model";
    EXPECT_EQ(lever->blockLevel, 0);
    EXPECT_TRUE(lever->hittable);

    // The reach is a ground distance on the current map.
    EXPECT_TRUE(chest->IsInReach(VyLib::IntPos(190, 60)));
    // The limit is inclusive: 190 is exactly 90 away from 100 and passes, while 191 is one too
    // many.
    EXPECT_FALSE(chest->IsInReach(VyLib::IntPos(191, 60)));
    // At 30 degrees the sine is 0.5, so vertical picture distances double on the ground. From y 60
    // to 110 is 50, or 100 on the ground and beyond the reach of 90. To 105 is 45, or exactly 90,
    // and still within it.
    world.map->SetViewAngle(30.0f);
    EXPECT_FALSE(chest->IsInReach(VyLib::IntPos(100, 110))) << "50 pixels up the picture are 100 on the ground";
    EXPECT_TRUE(chest->IsInReach(VyLib::IntPos(100, 105)));

    // The model stands on the world point of the map point it is drawn at.
    chest->Draw(100, 60, 0xffffffff);
    // The expected place comes from the map's own conversion, cut to whole numbers as the model's
    // coordinates are, so the check holds at the view angle set above.
    float wx = 0, wy = 0, wz = 0;
    world.map->ScreenToWorld(100, 60, wx, wy, wz);
    EXPECT_EQ(Model(*chest)->x, static_cast<int32_t>(wx));
    EXPECT_EQ(Model(*chest)->y, static_cast<int32_t>(wy));
}

// Activation is spread over two calls. Activate asks CanActiveMapObj, tells OnActiveMapObj and
// starts the record's animation once without looping. A later Update that finds the animation done
// runs the function of kind 7 and makes the object ready again.
TEST_F(MapObjTest, ActivationAsksTheScriptPlaysOutThenRunsItsFunctionWithItsPosition)
{
    std::unique_ptr<CMapObj> chest = Make(1);
    ASSERT_TRUE(chest->Activate());
    EXPECT_EQ(chest->GetState(), CMapObj::kActivating);
    EXPECT_EQ(Calls(), "Can 1 7;On 1 7;");
    ASSERT_EQ(Model(*chest)->played.size(), 1u);
    EXPECT_EQ(Model(*chest)->played[0], "open");
    EXPECT_FALSE(Model(*chest)->lastLoop);

    // The function waits for the animation's end.
    EXPECT_FALSE(chest->Activate()) << "an activating object refuses";
    chest->Update(clock.Now());
    EXPECT_EQ(Calls(), "Can 1 7;On 1 7;") << "nothing more while the animation plays";
    // The fake never finishes by itself. Until this flag is set, Update has to leave the object
    // activating.
    Model(*chest)->done = true;
    chest->Update(clock.Now());
    EXPECT_EQ(Calls(), "Can 1 7;On 1 7;Case7 100 60 1 2 3 4 5;");
    EXPECT_EQ(chest->GetState(), CMapObj::kReady);
}

// The state is tested before the script is asked, which is why the notes are still empty after the
// refusals for locked and activating objects. Just the last part, with a ready lever, gets as far
// as the script.
TEST_F(MapObjTest, LockedActivatingOrRefusedObjectsDoNotActivate)
{
    std::unique_ptr<CMapObj> lever = Make(2);
    lever->SetLocked(true);
    EXPECT_EQ(lever->GetState(), CMapObj::kLocked);
    EXPECT_FALSE(lever->Activate());
    lever->SetLocked(false);
    EXPECT_EQ(lever->GetState(), CMapObj::kReady);
    lever->SetLocked(false);
    EXPECT_EQ(lever->GetState(), CMapObj::kReady) << "unlocking a ready object leaves it ready";
    // The state is set directly, as no activation is needed to reach the refusal.
    lever->SetState(CMapObj::kActivating);
    EXPECT_FALSE(lever->Activate());
    lever->SetLocked(true);
    EXPECT_EQ(lever->GetState(), CMapObj::kLocked) << "an activating object can be locked";
    // This object skips Make and so never gets its resource. Locking must not move it out of
    // kNotLoaded, or a later unlock could make an unloaded object look ready.
    CMapObj unloaded(2);
    unloaded.SetLocked(true);
    EXPECT_EQ(unloaded.GetState(), CMapObj::kNotLoaded);
    EXPECT_EQ(Calls(), "") << "no script is asked";

    lever->SetState(CMapObj::kReady);
    // The script compares with `allow ~= 0` because the number 0 counts as true in Lua. Returning
    // the variable itself would still permit the activation.
    scripts.SetIntVariable(ScriptSlot::kGlobalEvents, "allow", 0);
    EXPECT_FALSE(lever->Activate());
    EXPECT_EQ(lever->GetState(), CMapObj::kReady);
    EXPECT_EQ(Calls(), "Can 2 24;") << "a refusal calls no OnActiveMapObj";
}

// The map's lock commands lock an object the way the object locks itself,
// so a gate that is still opening is locked as well.
TEST_F(MapObjTest, TheMapsLocksReachAnActivatingObject)
{
    // The map creates its objects through the registered host. This one registers itself on
    // construction and takes itself out on destruction, and it builds an object by the same steps
    // as Make.
    struct Host : CMapHost {
        Host() { SetMapHost(this); }
        ~Host() override { SetMapHost(nullptr); }
        std::unique_ptr<CMapSceneObject> CreateMapObject(int32_t code, const MapObjectData& record,
                                                         const VyLib::IntPos& position) override
        {
            auto object = std::make_unique<CMapObj>(code);
            object->ChangeResource(record.resourceName);
            object->PlaceAt(position);
            return object;
        }
    } host;
    // Both objects use record 2, so a lock command by record code reaches the two of them, while
    // one by id reaches a single object. An id of -1 means that nothing was added.
    const int32_t id = world.map->AddMapObject(2, VyLib::IntPos(100, 60), -1);
    const int32_t other = world.map->AddMapObject(2, VyLib::IntPos(300, 60), -1);
    ASSERT_NE(id, -1);
    ASSERT_NE(other, -1);
    auto* lever = dynamic_cast<CMapObj*>(world.map->GetMapObject(id));
    auto* second = dynamic_cast<CMapObj*>(world.map->GetMapObject(other));
    ASSERT_NE(lever, nullptr);
    ASSERT_NE(second, nullptr);
    lever->SetState(CMapObj::kActivating);
    world.map->SetMapObjectLocked(id, true);
    EXPECT_EQ(lever->GetState(), CMapObj::kLocked);
    // This also reaches the second lever, which is already ready and stays so. The first goes from
    // locked to ready, not back to activating: its earlier state is not restored.
    world.map->SetLockOfObjectsWithData(2, false);
    EXPECT_EQ(lever->GetState(), CMapObj::kReady);
    second->SetState(CMapObj::kActivating);
    world.map->SetLockOfObjectsWithData(2, true);
    EXPECT_EQ(second->GetState(), CMapObj::kLocked);
    // The objects leave the map while the host is still registered, as its destructor runs at the
    // end of this scope.
    world.map->RemoveMapObject(id);
    world.map->RemoveMapObject(other);
}

// An error inside the hook takes the same way out as a refusal: Activate returns false and the
// lever stays ready. The recorder has to exist before the call so that the box is noted.
TEST_F(MapObjTest, AFailingCanActiveMapObjShowsItsBoxAndCountsAsNo)
{
    TestSupport::RecordedMessageBoxes boxes;
    ASSERT_EQ(scripts.LoadScript(ScriptSlot::kGlobalEvents,
                                 root.AddScript("broken", "function CanActiveMapObj() error('no') end")),
              ScriptSlot::kGlobalEvents);
    std::unique_ptr<CMapObj> lever = Make(2);
    EXPECT_FALSE(lever->Activate());
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, "Function \"CanActiveMapObj\"");
    EXPECT_EQ(lever->GetState(), CMapObj::kReady);
}

// RunFunction is called directly, so neither hook appears in the notes. For record 2 the first
// parameter, 6, becomes part of the function name GlobalMapObjFunc6, and 7 to 10 are left as its
// arguments. Records 4 and 11 pass all five parameters, to the map's and the global script.
TEST_F(MapObjTest, FunctionsRunByKindWithTheirArguments)
{
    struct Case {
        int32_t code;
        int32_t slot;
        const char* calls;
    };
    const Case cases[] = {
        {2, ScriptSlot::kGlobalEvents, "Global6 100 60 7 8 9 10;"},
        {4, ScriptSlot::kMap, "MapObjFunc 100 60 11 15;"},
        {11, ScriptSlot::kGlobalEvents, "Case8 100 60;"},
    };
    for (const Case& c : cases) {
        ClearCalls();
        // The map slot is reset too, so both expected texts can start with the same "0".
        scripts.SetIntVariable(ScriptSlot::kMap, "calls", 0);
        std::unique_ptr<CMapObj> object = Make(c.code);
        const MapObjectData* record = data.manager.FindMapObjectData(c.code);
        object->RunFunction(record->objCol6, record->objCol7);
        EXPECT_EQ(Calls(c.slot), std::string("0") + c.calls) << "record " << c.code;
    }

    // The save point opens the save window unless the map's save points are off.
    std::unique_ptr<CMapObj> statue = Make(3);
    const int32_t none[5] = {0, 0, 0, 0, 0};
    // The parameters are all zero because the save point needs none of them. The counter must stay
    // at 1 after the second run, when the map forbids saving.
    statue->RunFunction(CMapObj::kSavePoint, none);
    EXPECT_EQ(saveWindows, 1);
    world.map->SetSavePointsDisabled(true);
    statue->RunFunction(CMapObj::kSavePoint, none);
    EXPECT_EQ(saveWindows, 1);
}

// A record may name itself, directly or through others, so the runs have to be capped in number
// and not by looking for repeated codes in the data.
TEST_F(MapObjTest, RecordsNamingRecordsStayBoundedAndUnknownOnesRunNothing)
{
    std::unique_ptr<CMapObj> object = Make(2);
    ClearCalls();
    // Record 10 runs itself and 11: without a bound this never ends.
    const int32_t loop[5] = {10, -1, -1, -1, -1};
    object->RunFunction(CMapObj::kRunAll, loop);
    const std::string calls = Calls();
    size_t count = 0;
    // The search resumes one character after the last hit, which counts each note once.
    for (size_t at = calls.find("Case8"); at != std::string::npos; at = calls.find("Case8", at + 1)) ++count;
    // The lower limit matters as well: a cap that cut off the whole chain would keep record 11
    // from ever running.
    EXPECT_GE(count, 1u);
    EXPECT_LE(count, static_cast<size_t>(CMapObj::kMaxFunctionRuns));

    ClearCalls();
    const int32_t nothing[5] = {-1, -1, -1, -1, -1};
    object->RunFunction(CMapObj::kPickOne, nothing);
    // Code 12 does have a record, but that one picks from 999 alone, which is unknown. The lookup
    // therefore fails one level down for 12 and at once for 999 and -5.
    const int32_t unknown[5] = {12, 999, -5, -1, -1};
    object->RunFunction(CMapObj::kPickOne, unknown);
    object->RunFunction(CMapObj::kRunAll, unknown);
    EXPECT_EQ(Calls(), "0") << "negative and unknown codes run nothing";
}

// The row's counters are shared by the objects that carry its id, so they carry over from one
// lever to the next. Row 1 allows three activations in all, one use per object and a pause of 500
// ms between them.
TEST_F(MapObjTest, AnAutomaticRowLimitsUsesPausesAndUsesUpItsObject)
{
    MapAutoObjData* row = data.manager.FindMapAutoObjData(1);
    ASSERT_NE(row, nullptr);
    std::unique_ptr<CMapObj> first = Make(2);
    first->SetAutoObjId(1);
    ASSERT_TRUE(first->Activate());
    EXPECT_EQ(row->created, 1);
    // The lever has no model to wait for, so a single Update completes the activation.
    first->Update(clock.Now());
    EXPECT_EQ(first->GetState(), CMapObj::kUsedUp) << "one use per object";
    EXPECT_EQ(row->autoCol7Copy, 1) << "the uses are refilled for the next object";
    EXPECT_NE(Calls().find("Case9 100 60 21 22 23 24 25;"), std::string::npos) << "the row's follow-up runs";

    std::unique_ptr<CMapObj> second = Make(2);
    second->SetAutoObjId(1);
    EXPECT_FALSE(second->Activate()) << "the row's pause has not passed";
    // Exactly 500 ms is enough: the pause has passed once the elapsed time equals it.
    Advance(500);
    ASSERT_TRUE(second->Activate());
    second->Update(clock.Now());
    std::unique_ptr<CMapObj> third = Make(2);
    third->SetAutoObjId(1);
    Advance(600);
    ASSERT_TRUE(third->Activate());
    third->Update(clock.Now());
    std::unique_ptr<CMapObj> fourth = Make(2);
    fourth->SetAutoObjId(1);
    // This wait is longer than the pause, so the refusal that follows can come only from the total
    // of three.
    Advance(600);
    EXPECT_FALSE(fourth->Activate()) << "the row allows three activations in all";
    EXPECT_EQ(row->created, 3);

    // A row without limits lets its object be used again and again.
    std::unique_ptr<CMapObj> free = Make(2);
    // In row 2 a zero stands for no limit. The three uses follow each other without the clock
    // moving, which also shows that there is no pause.
    free->SetAutoObjId(2);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(free->Activate());
        free->Update(clock.Now());
        EXPECT_EQ(free->GetState(), CMapObj::kReady);
    }
}

TEST_F(MapObjTest, TurningFollowsDirectionsAndIgnoresOthers)
{
    std::unique_ptr<CMapObj> chest = Make(1);
    const float start = chest->GetFacing();
    // Directions run from 0 to 7, so 9 leaves the facing alone.
    chest->TurnToDirection(9);
    EXPECT_FLOAT_EQ(chest->GetFacing(), start);
    chest->TurnToDirection(2);
    EXPECT_TRUE(AnglesEqual(chest->GetFacing(), DirectionToAngle(2)));
    // The model is told the turn relative to where it stood, not the new angle.
    EXPECT_NEAR(Model(*chest)->turned, AngleDifference(DirectionToAngle(2), start), 1e-5);
    for (int i = 0; i < 10; ++i) {
        // The check pins no particular direction for -1, just one within the range, and repeats it
        // because the result need not be the same each time.
        chest->TurnToDirection(-1);
        const int direction = AngleToDirection(chest->GetFacing());
        EXPECT_TRUE(direction >= 0 && direction <= 7);
    }
    chest->SetColour(0.7f, 0.7f, 0.7f, 1.0f);
    EXPECT_FLOAT_EQ(Model(*chest)->tint[0], 0.7f);
    EXPECT_EQ(Make(2)->SetColour(0.7f, 0.7f, 0.7f, 1.0f), -1) << "no model, no highlight";
    chest->SetVisible(false);
    EXPECT_FALSE(Model(*chest)->visible);
}

} // namespace
