/*
 * Carries a map object from its table record to the script function it triggers. Load turns the
 * record into rectangles, blocking, model and scale. Activate checks state, script and row limits,
 * then starts the animation and effect; the function itself waits for a later Update that finds
 * both ended, so Update must keep being called. What the function does is settled by
 * RunFunctionAt, which may follow further records under a shared budget. The use counts and pause
 * live in the automatic row, not in the object, and records are looked up by code each time they
 * are needed.
 */
#include "game/roles/MapObj.h"

#include <cstdio>
#include <vector>

#include "effects/effect/EffectManager.h"
#include "effects/effect/VyMultiEffect.h"
#include "effects/objects/Vy3DObj.h"
#include "engine/audio/AudioManager.h"
#include "engine/files/LogSystem.h"
#include "engine/graphics/GraphicsManager.h"
#include "engine/math/GameMath.h"
#include "game/data/GameDataManager.h"
#include "game/data/MapSpawnData.h"
#include "game/map/MapManager.h"
#include "game/map/ZOLTMap.h"
#include "game/roles/RoleModel.h"
#include "script/LuaScriptManager.h"
#include "script/ScriptSlot.h"

namespace {

// Shared by all map objects and empty until SetSaveWindowOpener is called, so it is tested before
// use.
std::function<void()> g_saveWindowOpener;

CZOLTMap* CurrentMap()
{
    const CMapManager* maps = GetMapManager();
    return maps ? maps->GetCurrentMap() : nullptr;
}

const MapObjectData* RecordOf(int32_t code)
{
    const CGameDataManager* data = CGameDataManager::GetSingletonPtr();
    return data ? data->FindMapObjectData(code) : nullptr;
}

// The 3-D world point a map point stands on.
void WorldPoint(int32_t x, int32_t y, float& wx, float& wy, float& wz)
{
    wx = static_cast<float>(x);
    // The plain map pixels are filled in first, so without a current map the caller still gets a
    // usable point at height 0.
    wy = static_cast<float>(y);
    wz = 0.0f;
    if (const CZOLTMap* map = CurrentMap()) map->ScreenToWorld(x, y, wx, wy, wz);
}

std::string FunctionName(const char* format, int32_t number)
{
    // The longest name, "GlobalMapObjFunc" with an 11-character number, takes 28 bytes with its
    // terminator; snprintf would cut a longer one rather than overrun.
    char name[48];
    std::snprintf(name, sizeof name, format, number);
    return name;
}

} // namespace

void SetSaveWindowOpener(std::function<void()> opener) { g_saveWindowOpener = std::move(opener); }

CMapObj::CMapObj(int32_t code) : CSceneObj(0, true), objectCode(code) {}

CMapObj::~CMapObj() { Unload(); }

// The rectangles are built around the current x and y; a later move must go through PlaceAt, which
// shifts them along. A missing record gives zero sizes, no blocking and scale 1.
bool CMapObj::Load(const std::string& modelName)
{
    const MapObjectData* d = RecordOf(objectCode);
    const int32_t width = d ? d->objParams[0] : 0;
    const int32_t height = d ? d->objParams[1] : 0;
    if (d) {
        reach = d->objKind;
        bottomTrim = d->objParams[2];
        topTrim = d->objParams[3];
    }
    // The right and bottom edges add the full size to the left and top, so odd sizes lose nothing:
    // width 5 at x 10 spans 8 to 13.
    rect = VyLib::IntRect(x - width / 2, y - height / 2, x - width / 2 + width, y - height / 2 + height);
    // Both trims move an edge upwards: with top 180, bottom 220, topTrim 30 and bottomTrim 10, the
    // click area runs from 150 to 210.
    clickRect = VyLib::IntRect(rect.left, rect.top - topTrim, rect.right, rect.bottom - bottomTrim);
    blockLevel = d && (d->objFlags & 1) ? 3 : 0;
    hittable = d && (d->objFlags & 2) != 0;
    footprint = VyLib::IntPos(0, 0);
    if (const CZOLTMap* map = CurrentMap()) {
        const VyLib::IntPos cell = map->GetWalkCellSize();
        // Half the size in whole walk cells, rounded down: width 100 with cells 32 wide gives 50 /
        // 32 = 1. The test above it prevents a division by zero.
        if (cell.x > 0 && cell.y > 0) footprint = VyLib::IntPos(width / 2 / cell.x, height / 2 / cell.y);
    }
    model.reset();
    if (!modelName.empty() && modelName != "null") {
        model = LoadRoleModel(modelName);
        if (model) {
            model->SetQueryFlags(kQueryFlags);
            model->ResetTurn(true);
        }
    }
    // Comes after the model is loaded, because SetScale does nothing without one.
    SetScale(d ? d->objScale : 1.0f);
    facing = DirectionToAngle(0);
    // Loading again leaves a locked, activating or used-up object in its state.
    if (state == kNotLoaded) state = kReady;
    name = modelName;
    return true;
}

void CMapObj::Unload()
{
    model.reset();
    activationEffect.reset();
}

void CMapObj::Draw(int32_t drawX, int32_t drawY, uint32_t)
{
    if (!model) return;
    float wx = 0.0f, wy = 0.0f, wz = 0.0f;
    WorldPoint(drawX, drawY, wx, wy, wz);
    model->SetPosition(static_cast<int32_t>(wx), static_cast<int32_t>(wy), wz);
}

void CMapObj::Update(int32_t now)
{
    if (model) model->Update(static_cast<uint32_t>(now));
    // Without a model or an effect there is nothing to wait for, and the function runs on the
    // first Update after Activate.
    if (state != kActivating) return;
    if (model && !model->IsAnimationDone()) return;
    if (activationEffect && !activationEffect->IsFinished()) return;
    if (const MapObjectData* d = RecordOf(objectCode)) RunFunction(d->objCol6, d->objCol7);
    // Activate has already taken one use off autoCol7Copy. From a count of 3 the third activation
    // reaches 0, the object is used up and the row's count is refilled. An autoCol7 of 0 or less
    // sets no such limit.
    if (MapAutoObjData* a = AutoRecord(); a && a->autoCol7 > 0 && a->autoCol7Copy <= 0) {
        state = kUsedUp;
        a->autoCol7Copy = a->autoCol7;
        if (a->autoCol10 != -1) RunFunction(a->autoCol10, a->autoParams);
    }
    // The function ran while the state was still kActivating; a script may have locked the object
    // meanwhile, and that must not be overwritten with ready.
    if (state == kActivating) state = kReady;
    if (activationEffect) activationEffect->Stop(0);
    activationEffect.reset();
}

void CMapObj::SetVisible(bool value)
{
    visible = value;
    if (model) model->SetVisible(value);
}

void CMapObj::PlaceAt(const VyLib::IntPos& position)
{
    // The shift is taken before x and y change; afterwards it would be zero.
    const int32_t dx = position.x - x, dy = position.y - y;
    rect = rect.Offset(dx, dy);
    clickRect = clickRect.Offset(dx, dy);
    x = position.x;
    y = position.y;
}

void CMapObj::SetScale(float scale)
{
    if (model) model->SetScale(scale);
}

// Locking during an activation also drops its pending function, since Update finishes nothing but
// kActivating.
void CMapObj::SetLocked(bool locked)
{
    if (state == kNotLoaded) return;
    if (locked)
        state = kLocked;
    else if (state == kLocked)
        state = kReady;
}

bool CMapObj::IsInReach(const VyLib::IntPos& point) const
{
    const CZOLTMap* map = CurrentMap();
    const VyLib::IntPos here(x, y);
    int64_t distance = 0;
    if (map) {
        distance = map->DistanceSquared(point, here);
    } else {
        const int64_t dx = int64_t{point.x} - x, dy = int64_t{point.y} - y;
        distance = dx * dx + dy * dy;
    }
    // Squares are compared in 64 bits, so no root is needed and the product cannot overflow. The
    // edge counts as inside: with reach 100, a point 60 across and 80 down gives 10000 without a
    // map and is accepted.
    return distance <= int64_t{reach} * reach;
}

MapAutoObjData* CMapObj::AutoRecord() const
{
    if (GetAutoObjId() == -1) return nullptr;
    CGameDataManager* data = CGameDataManager::GetSingletonPtr();
    return data ? data->FindMapAutoObjData(GetAutoObjId()) : nullptr;
}

bool CMapObj::Activate()
{
    if (state != kReady) return false;
    const MapObjectData* d = RecordOf(objectCode);
    const int32_t kind = d ? d->objCol6 : 0;
    CLuaScriptManager* scripts = GetLuaScriptManager();
    if (!scripts || !scripts->CallBool2(ScriptSlot::kGlobalEvents, "CanActiveMapObj", objectCode, kind)) return false;
    if (MapAutoObjData* a = AutoRecord()) {
        const int32_t now = static_cast<int32_t>(CurrentGameTime());
        if (a->maxCreate > 0 && a->created >= a->maxCreate) return false;
        if (now < a->autoReserved) return false;
        // The counters change only after all the checks have passed, so a refused attempt costs no
        // use. autoReserved is the earliest time of the next one: at 5000 with autoCol8 3000,
        // activation is refused until 8000.
        a->created += 1;
        a->autoCol7Copy -= 1;
        a->autoReserved = now + a->autoCol8;
    }
    // Set before the hook below is called, so a script that calls Activate again from there is
    // refused.
    state = kActivating;
    if (d && !d->objCol11.empty() && model) model->PlayAnimation(d->objCol11.c_str(), false, 0, 1.0f, true);
    if (d && !d->objCol12.empty()) {
        CEffectManager* effects = GetEffectManager();
        activationEffect = effects ? effects->ShowEffect(d->objCol12, true, 1.0f) : nullptr;
        if (activationEffect) {
            float wx = 0.0f, wy = 0.0f, wz = 0.0f;
            WorldPoint(x, y, wx, wy, wz);
            activationEffect->SetPosition(static_cast<int32_t>(wx), static_cast<int32_t>(wy), wz);
        }
        if (kind == kSavePoint)
            if (VyLib::CVyAudioManager* audio = GetAudioManager()) audio->PlaySound(kActivationSound, false, 0, -1.0f, 1);
    }
    scripts->CallVoid2A(ScriptSlot::kGlobalEvents, "OnActiveMapObj", objectCode, kind);
    return true;
}

void CMapObj::RunFunction(int32_t kind, const int32_t params[5])
{
    FunctionBudget budget;
    RunFunctionAt(kind, params, 0, budget);
}

void CMapObj::RunRecordFunction(int32_t code, int32_t depth, FunctionBudget& budget)
{
    // The object's own function runs at depth 0, so a kind 30 record naming only itself runs at
    // depths 0 to 8, nine times, before this stops it. Kind 31 can branch five ways at each level,
    // which is why the runs are counted too.
    if (depth >= kMaxFunctionDepth || budget.runs <= 0) {
        if (!budget.reported)
            LogLine("map object %d: the functions its records name run too deep or too often; record %d and "
                    "others do not run",
                    objectCode, code);
        budget.reported = true;
        return;
    }
    if (const MapObjectData* d = RecordOf(code)) RunFunctionAt(d->objCol6, d->objCol7, depth + 1, budget);
}

void CMapObj::RunFunctionAt(int32_t kind, const int32_t p[5], int32_t depth, FunctionBudget& budget)
{
    if (budget.runs <= 0) return;
    --budget.runs;
    CLuaScriptManager* scripts = GetLuaScriptManager();
    const double fx = GetX(), fy = GetY();
    switch (kind) {
    case kSavePoint: {
        const CZOLTMap* map = CurrentMap();
        if ((!map || !map->AreSavePointsDisabled()) && g_saveWindowOpener) g_saveWindowOpener();
        return;
    }
    case kGlobalFunction:
        // p[0] goes into the function's name, so just the other four parameters are passed on:
        // p[0] = 7 calls "GlobalMapObjFunc7".
        if (scripts)
            scripts->CallVoid6(ScriptSlot::kGlobalEvents, FunctionName("GlobalMapObjFunc%d", p[0]).c_str(), fx, fy,
                               p[1], p[2], p[3], p[4]);
        return;
    case kMapFunction:
        if (scripts) scripts->CallVoid7(ScriptSlot::kMap, "MapObjFunc", fx, fy, p[0], p[1], p[2], p[3], p[4]);
        return;
    case kPickOne: {
        // Negative parameters are empty places, while 0 is a valid code: {12, -1, 15, -1, -1}
        // leaves 12 and 15 to draw from. A code given twice is in the list twice.
        std::vector<int32_t> codes;
        for (int32_t i = 0; i < 5; ++i)
            if (p[i] >= 0) codes.push_back(p[i]);
        if (!codes.empty())
            RunRecordFunction(codes[static_cast<size_t>(RandomInt(0, static_cast<int>(codes.size()) - 1))], depth,
                              budget);
        return;
    }
    case kRunAll:
        for (int32_t i = 0; i < 5; ++i)
            if (p[i] >= 0) RunRecordFunction(p[i], depth, budget);
        return;
    default:
        if (scripts)
            scripts->CallVoid7(ScriptSlot::kGlobalEvents, FunctionName("MapObjCase%d", kind).c_str(), fx, fy, p[0], p[1],
                               p[2], p[3], p[4]);
        return;
    }
}

void CMapObj::TurnToDirection(int32_t direction)
{
    if (direction == -1) direction = RandomInt(0, 7);
    if (direction < 0 || direction > 7) return;
    TurnToAngle(DirectionToAngle(direction));
}

void CMapObj::TurnToAngle(float angle)
{
    if (AnglesEqual(angle, facing)) return;
    // The model is turned by the difference, not set to an angle, so facing has to record each
    // turn, even when there is no model to rotate.
    const float turn = AngleDifference(angle, facing);
    if (model) model->Rotate(0.0f, 0.0f, 1.0f, turn, true);
    facing += turn;
}

int32_t CMapObj::SetColour(float r, float g, float b, float w)
{
    if (!model) return -1;
    model->SetTint(r, g, b, static_cast<int32_t>(w));
    return 0;
}
