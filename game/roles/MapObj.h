// CMapObj: an interactive object standing on the map (a chest, a gate, a
// save statue, a switch): a 3-D model with a reach, an activation animation
// and effect, use limits, and a function that runs in the scripts once the
// activation has played out.
//
// Its record in the map-object table gives the model, the reach, the size
// (width, height and the trims of its click rectangle), the scale, the
// function kind with five parameters, whether it blocks and whether bullets
// hit it, the activation animation and the activation effect. An object
// placed from a row of the map's automatic objects (autoRecordId) also obeys
// that row: a total activation limit, a pause between uses and a number of
// uses per object, after which the object is used up (state 3) and its map
// deletes it; the row's follow-up function then runs as well.
//
// Activation asks the global script "CanActiveMapObj" (code, function kind),
// plays the animation and the effect, and calls "OnActiveMapObj"; when both
// have ended the function runs: 0 opens the save window (unless the map's
// save points are disabled), 24 "GlobalMapObjFunc<p0>" and any kind other
// than 25, 30 and 31 "MapObjCase<kind>" in the global script, 25
// "MapObjFunc" in the map's script, 30 the function of one of the records
// its parameters name, 31 the functions of all of them. Records naming
// records are followed at most kMaxFunctionDepth deep and at most
// kMaxFunctionRuns functions run for one call: a record that names itself
// ends there with a log line instead of running forever.
//
// The map owns it through its CMapSceneObject view. Main thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "game/map/MapHost.h"
#include "game/roles/SceneObj.h"

namespace VyLib {
class CVy3DObj;
class CVyMultiEffect;
} // namespace VyLib

struct MapAutoObjData;

class CMapObj : public CSceneObj, public CMapSceneObject {
public:
    enum State : int32_t { kNotLoaded = 0, kReady = 1, kActivating = 2, kUsedUp = 3, kLocked = 4 };
    // Function kinds with a meaning of their own.
    static constexpr int32_t kSavePoint = 0;
    static constexpr int32_t kGlobalFunction = 24;
    static constexpr int32_t kMapFunction = 25;
    static constexpr int32_t kPickOne = 30;
    static constexpr int32_t kRunAll = 31;
    static constexpr int32_t kMaxFunctionDepth = 8;
    static constexpr int32_t kMaxFunctionRuns = 32;
    // Query flags of the model, for the engine's picking.
    static constexpr uint32_t kQueryFlags = 128;
    static constexpr int32_t kActivationSound = 3082;

    explicit CMapObj(int32_t objectCode);
    ~CMapObj() override;

    // CSceneObj
    const VyLib::IntRect* GetRect() const override { return &clickRect; }
    // (x, y) are map pixels: the model stands on that point.
    void Draw(int32_t drawX, int32_t drawY, uint32_t colour) override;
    // The model's animations, and an activation that has played out runs
    // the function.
    void Update(int32_t now) override;
    // Also shows or hides the model.
    void SetVisible(bool value) override;
    VyLib::CVy3DObj* Get3DObject() const override { return model.get(); }
    int32_t GetKind() const override { return kSceneObjMapObject; }
    // Reads the record and loads the model ("null" or empty: none); true
    // even without a record or a model.
    bool Load(const std::string& modelName) override;
    void Unload() override;

    // CMapSceneObject
    int32_t GetState() const override { return state; }
    void SetState(int32_t value) override { state = value; }
    // 0-7; -1 a random direction; anything else does nothing.
    void TurnToDirection(int32_t direction) override;
    VyLib::IntPos GetMapPosition() const override { return GetPosition(); }

    void PlaceAt(const VyLib::IntPos& position);
    void SetScale(float scale);
    // Locking turns any loaded state into 4, an activating object's too;
    // unlocking turns 4 back into 1.
    void SetLocked(bool locked) override;
    // The point lies within the reach (ground distance on the current map).
    bool IsInReach(const VyLib::IntPos& point) const;
    // Starts the activation; false when the object is not ready, the script
    // refuses or the automatic row's limits or pause forbid it.
    bool Activate();
    // Runs a function of the kind with its five parameters.
    void RunFunction(int32_t kind, const int32_t params[5]);
    void TurnToAngle(float angle);
    // The hover highlight; -1 without a model.
    int32_t SetColour(float r, float g, float b, float w);
    // Pixels above the position where the hover name is drawn.
    int32_t GetNameHeight() const { return y - clickRect.top; }

    int32_t GetObjectCode() const { return objectCode; }
    int32_t GetAutoRecordId() const { return GetAutoObjId(); }
    float GetFacing() const { return facing; }
    const std::shared_ptr<VyLib::CVyMultiEffect>& GetActivationEffect() const { return activationEffect; }

    std::shared_ptr<VyLib::CVy3DObj> model;
    std::shared_ptr<VyLib::CVyMultiEffect> activationEffect;
    int32_t objectCode;
    int32_t reach = 0;
    int32_t bottomTrim = 0;
    int32_t topTrim = 0;
    VyLib::IntRect clickRect;
    int32_t state = kNotLoaded;
    float facing = 0.0f;

private:
    // What one RunFunction may still do: functions left to run, and whether
    // running out was logged.
    struct FunctionBudget {
        int32_t runs = kMaxFunctionRuns;
        bool reported = false;
    };
    void RunFunctionAt(int32_t kind, const int32_t params[5], int32_t depth, FunctionBudget& budget);
    void RunRecordFunction(int32_t code, int32_t depth, FunctionBudget& budget);
    MapAutoObjData* AutoRecord() const;
};

// How a save point opens the save window: the running game installs it;
// without one a save point's function does nothing.
void SetSaveWindowOpener(std::function<void()> opener);
