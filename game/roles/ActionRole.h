// CActionRole: the base of every role (hero, enemies, partners, allies,
// non-player characters). Beyond the scene object it has a 3-D model with a
// table of named actions, a facing that turns over time, walking along
// routes from the current map's walk help (with detours around the objects
// that stand in the way), display offsets for the screen effects, and the
// binding of the AI controller it updates at the end of its frame.
//
// Effects on a role: footstep effects left on the ground while it walks,
// effects bound to it by id that follow it where it is drawn (shared
// between ids of the same file), and follow effects hung on its model. The
// role holds them and lets them go with its model, so no effect is left
// hanging under a model that is gone.
//
// Angles are radians; direction k (0..7) has the angle (k - 2) * pi / 4.
// Speeds are pixels per second of ground, velocities pixels per ms; the
// vertical part is scaled by the map's vertical scale. Times are game ms.
//
// It is the walk help's view of a role (CWalkRole): its standing-space test
// asks the scene-object manager for the blocking objects near a point.
// Main thread only.
#pragma once
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/IntGeometry.h"
#include "game/roles/SceneObj.h"

class CRoleAIController;
class CTextTableReader;
struct RoleParam;
namespace VyLib {
class CVy3DObj;
class CVySwordTrailSet;
class CVyMultiEffect;
}

enum RoleKind : int32_t {
    kRoleMain = 0,
    kRoleEnemy = 1,
    kRoleNPC = 2,
    kRolePartner = 3,
    kRoleAlly = 4,
};

struct BoundEffect {
    std::shared_ptr<VyLib::CVyMultiEffect> effect;
    float height = 0.0f;   // above the drawn position
};

struct ActionRecord {
    std::string animation;   // empty plays nothing
    float speed = 1.0f;
    std::vector<int32_t> sounds;
};

class CActionRole : public CSceneObj {
public:
    CActionRole();
    ~CActionRole() override;

    // Scene object.
    const VyLib::IntRect* GetRect() const override { return &m_bounds; }
    // Places the model at the world point of the map position.
    void Draw(int32_t drawX, int32_t drawY, uint32_t colour) override;
    void Update(int32_t now) override;
    void SetVisible(bool value) override;
    VyLib::CVy3DObj* Get3DObject() const override { return m_model.get(); }
    int32_t GetKind() const override { return kSceneObjRole; }
    // The model by name and everything the role parameter row of the
    // role's code gives; false without a row or a model.
    bool Load(const std::string& modelName) override;
    void Unload() override;

    // Slots the roles add.
    // Starts the sword trail of that index (defined by the role bone table
    // for the role's code); the part index is the hero's to use.
    virtual void ShowEffect(int32_t trailIndex, uint32_t totalTime, uint32_t fadeTime, const std::string& material,
                            float minLength, int32_t partIndex);
    virtual bool HitTestKnockAway(int32_t px, int32_t py)
    {
        (void)px;
        (void)py;
        return false;
    }
    // `speed` in hundredths of a radian per second.
    virtual void TurnTo(float angle, bool immediate, int32_t speed);
    virtual bool GetAnchorPosition(float& ax, float& ay, float& az) const;
    // Starts or prolongs (35 ms) a walk in a direction; true when the
    // direction is new (the caller then starts the walk).
    virtual bool WalkDirection(int32_t direction);
    // Plans the walk to a point (with findPath) or jumps there (without);
    // true when a walk can start. MoveTo is what callers use.
    virtual bool PlanMoveTo(int32_t px, int32_t py, bool findPath);
    virtual void StopMove();
    virtual void OnMoveStarted() {}
    virtual bool IsMoving() const { return m_moving; }
    virtual bool HasArrived() const;
    virtual int32_t GetMoveSpeed() const { return m_moveSpeed; }
    virtual bool FilterStandSpace(bool blocked, const VyLib::IntPos& position, int32_t radius)
    {
        (void)position;
        (void)radius;
        return blocked;
    }
    virtual void StartAI(CRoleAIController* ai) { (void)ai; }
    virtual void StopAI(CRoleAIController* ai) { (void)ai; }
    virtual void UpdateAI(int32_t now) { (void)now; }

    // Identity.
    int32_t GetId() const { return m_roleId; }
    int32_t GetRoleKind() const { return m_roleKind; }
    int32_t GetCode() const { return m_roleCode; }
    int32_t GetSide() const { return m_side; }
    void SetSide(int32_t side);
    float GetFacing() const { return m_facing; }
    int32_t GetFootOffset() const { return m_footOffset; }
    int32_t GetHeight() const { return m_height; }
    const RoleParam* GetRoleParam() const { return m_roleParam; }
    const std::string& GetRoleName() const { return m_roleName; }
    VyLib::CVy3DObj* GetModel() const { return m_model.get(); }
    // The role's state code, 0 from construction: a role in state 2 is out
    // of the attack areas' reach, and a shatter breaks the whole model of a
    // role in any state but 0.
    int32_t GetStateCode() const { return m_stateCode; }
    void SetStateCode(int32_t code) { m_stateCode = code; }
    // Set by the role manager.
    void SetRoleId(int32_t id) { m_roleId = id; }
    void SetRoleCode(int32_t code) { m_roleCode = code; }
    void SetMoveSpeed(int32_t speed) { m_moveSpeed = speed; }

    // Actions.
    bool PlayAction(int32_t action, bool loop, float speed, int32_t offsetMs, int32_t blendMode);
    void StartAction(int32_t action, bool loop, float speed, int32_t offsetMs, int32_t fadeMs);
    float GetActionLength(int32_t action) const;
    float GetActionSpeed(int32_t action) const;
    bool IsActionDone() const;
    void SetAnimationPaused(bool paused);
    void LoadActions(const std::string& file);
    void ReadActions(CTextTableReader& table);
    const std::map<int32_t, ActionRecord>& GetActions() const { return m_actions; }
    int32_t GetCurrentAction() const { return m_currentAction; }

    // Facing.
    void TurnToDirection(int32_t direction);
    // Turns to face the map point from where the role stands.
    void TurnToward(const VyLib::IntPos& point, bool immediate, int32_t speed);
    void ResetFacing();
    bool IsTurning() const { return m_turnStepTime != 0; }
    float GetTargetFacing() const { return m_targetFacing; }

    // Movement.
    bool MoveTo(int32_t px, int32_t py, bool findPath);
    bool StopIfMoving();
    void SetMapPosition(const VyLib::IntPos& p);
    // True when blocked; the blocking objects become the overlap list.
    bool TestStandSpace(const VyLib::IntPos& point, int distance) override;
    const std::vector<const CWalkRole*>& GetOverlapList() const override { return m_blockers; }
    void SetRoleMoveOption(int32_t action, int32_t directionOffset, int32_t speedOverride);
    void SetApproachTarget(int32_t roleId) { m_approachTargetId = roleId; }
    int32_t GetApproachTarget() const { return m_approachTargetId; }
    void SetAvoidBlockers(bool avoid) { m_avoidBlockers = avoid; }
    // True: walks steer round blocking objects and the region search runs
    // unflagged; false: a blocked step ends the walk (what the AI and the
    // scripts' walks choose between).
    void SetCommandActive(bool active)
    {
        m_avoidBlockers = active;
        m_regionSearchFlag = !active;
    }
    bool AvoidsBlockers() const { return m_avoidBlockers; }
    const std::list<VyLib::IntPos>& GetPath() const { return m_path; }
    VyLib::IntPos GetDestination() const { return m_destination; }
    int32_t GetEffectiveSpeed() const { return m_moveSpeedOverride != -1 ? m_moveSpeedOverride : GetMoveSpeed(); }
    float GetVelocityX() const { return m_velocityX; }
    float GetVelocityY() const { return m_velocityY; }

    // Colour and display.
    void SetColour(float r, float g, float b, float w, bool remember);
    void SetRenderColour(float r, float g, float b, float a);
    void GetRenderColour(float& r, float& g, float& b, float& a) const;
    void SetDrawOffset(int32_t dx, int32_t dy, float dh);
    void GetDrawOffset(int32_t& dx, int32_t& dy, int32_t& dh) const;
    VyLib::IntPos GetDrawPosition() const;
    VyLib::IntPos GetHeadPosition() const;
    void SetQueryFlags(uint32_t mask);
    // What the role's model covers on the map as it was last drawn, in map
    // pixels: one rectangle for each part of it (each bone's share of a
    // skinned model, each piece hung on it, head and tail as well as body),
    // appended to `out`. None before the model is first drawn, without a
    // map or while the role is hidden.
    void GetDrawnRects(std::vector<VyLib::IntRect>& out) const;

    // Effects.
    // An empty name or "null" keeps the current footstep effect.
    void SetStepEffect(const std::string& name, float height);
    void SetShowStepEffect(bool show) { m_showStepEffect = show; }
    bool IsStepEffectShown() const { return m_showStepEffect; }
    const std::string& GetStepEffectName() const { return m_stepEffectName; }
    float GetStepEffectHeight() const { return m_stepEffectHeight; }
    // Binds the effect of the file under the id (a negative id takes the
    // next free one); the id, or -1 for an empty file, an id in use or an
    // effect that cannot be had.
    int32_t AddBindingEffect(const std::string& file, float height, int32_t id);
    // 1 when the id was bound, else 0.
    int32_t RemoveBindingEffect(int32_t id);
    // Hangs the effect on the model, moved by the world distance that
    // (dx, dy) screen pixels make at the role's position.
    void AttachEffect(const std::shared_ptr<VyLib::CVyMultiEffect>& effect, int32_t ignored, int32_t dx,
                      int32_t dy);
    const std::map<int32_t, BoundEffect>& GetBoundEffects() const { return m_boundEffects; }
    const std::list<std::shared_ptr<VyLib::CVyMultiEffect>>& GetFollowEffects() const { return m_followEffects; }

    // AI.
    void SetAI(int32_t code);
    void PushTempAI(int32_t code);
    void SetAIPaused(bool paused);
    bool IsAIPaused() const { return m_aiPaused; }
    void SetAITarget(int32_t roleId);
    int32_t GetAICode() const { return m_tempAICode != -1 ? m_tempAICode : m_aiCode; }
    // The AI set and the temporary one over it (-1 none), as a save keeps them.
    int32_t GetBaseAICode() const { return m_aiCode; }
    int32_t GetTempAICode() const { return m_tempAICode; }
    void ReapplyAI();
    CRoleAIController* GetAI() const { return m_ai.get(); }

protected:
    // The model Load puts under the role (the role model of the name; the
    // hero builds his of parts).
    virtual std::shared_ptr<VyLib::CVy3DObj> MakeModel(const std::string& modelName, const RoleParam& param);
    void RecalcShape();
    void UpdateShape();
    void UpdateAnchor();
    bool IsNear(const VyLib::IntPos& point, int32_t radius = 0) const;
    bool RequestPath(const VyLib::IntPos& target);
    void SetVelocity(float groundAngle);
    void HeadToward(const VyLib::IntPos& from, const VyLib::IntPos& to, bool turn);
    void StartMoving();
    void FollowPath(int32_t now);
    VyLib::IntPos StepAlongPath(int32_t elapsed);
    bool CanStepTo(const VyLib::IntPos& p);
    VyLib::IntPos AvoidBlockers(const VyLib::IntPos& from, bool replan);
    void AbandonPath();
    // Puts the role back on the last ground it stood on (or the nearest it
    // can stand on); false when there is none.
    bool ReturnToStandPoint();
    bool CanStandAt(const VyLib::IntPos& p);
    void RotateModel(float angle);
    void UpdateStepEffect(int32_t now);
    void ShowStep(int32_t now);
    // Drops the follow effects that have ended (all with `all`), taking
    // them off the model first.
    void ReleaseFollowEffects(bool all);
    void ReleaseEffects();

    int32_t m_roleKind = kRoleMain;
    int32_t m_roleId = -1;
    int32_t m_roleCode = -1;
    std::string m_roleName;
    std::shared_ptr<VyLib::CVy3DObj> m_model;
    int32_t m_footOffset = 0;
    int32_t m_height = 150;
    int32_t m_side = 0;
    int32_t m_stateCode = 0;
    int32_t m_drawOffsetX = 0;
    int32_t m_drawOffsetY = 0;
    float m_drawHeight = 0.0f;
    bool m_tinted = false;
    bool m_placed = false;   // the model was placed by a drawing
    std::map<int32_t, BoundEffect> m_boundEffects;
    int32_t m_nextBoundEffectId = -1;
    std::list<std::shared_ptr<VyLib::CVyMultiEffect>> m_followEffects;
    std::string m_stepEffectName;
    float m_stepEffectHeight = 0.0f;
    bool m_showStepEffect = false;
    int32_t m_lastStepTime = 0;
    std::map<int32_t, ActionRecord> m_actions;
    int32_t m_currentAction = 0;
    bool m_currentLoop = false;
    int32_t m_moveSpeed = 300;
    int32_t m_moveSpeedOverride = -1;
    VyLib::IntPos m_legOrigin{-1, -1};
    VyLib::IntPos m_destination{-1, -1};
    std::list<VyLib::IntPos> m_path;
    std::list<VyLib::IntPos>::iterator m_pathNode;
    std::vector<VyLib::IntPos> m_standHistory;
    int32_t m_standHistoryIndex = -1;
    std::vector<const CWalkRole*> m_blockers;
    int32_t m_approachTargetId = -1;
    VyLib::IntRect m_searchBounds{-1, -1, -1, -1};
    bool m_regionSearchFlag = false;
    float m_facing = 0.0f;
    float m_targetFacing = 0.0f;
    float m_turnSpeed = 12.0f;
    float m_moveAngle = 0.0f;
    const RoleParam* m_roleParam = nullptr;
    VyLib::IntRect m_bounds;
    VyLib::IntPos m_anchorOffset;
    float m_yScale = 1.0f;
    bool m_aiPaused = false;
    std::unique_ptr<CRoleAIController> m_ai;
    std::unique_ptr<CRoleAIController> m_savedAI;
    int32_t m_aiCode = -1;
    int32_t m_tempAICode = -1;
    bool m_tempAIRunning = false;
    int32_t m_aiTargetId = -1;
    int32_t m_walkAction = 1;
    std::unique_ptr<VyLib::CVySwordTrailSet> m_trails;
    int32_t m_turnStepTime = 0;
    int32_t m_lastMoveUpdate = 0;
    int32_t m_moveStartTime = 0;
    int32_t m_walkEndTime = 0;
    bool m_moving = false;
    bool m_avoidBlockers = true;
    int32_t m_blockRadius = 100;
    int32_t m_walkDirection = -1;
    int32_t m_legElapsed = 0;
    float m_velocityX = 0.0f;
    float m_velocityY = 0.0f;
    bool m_animationPaused = false;
    float m_facingOffset = 0.0f;
};
