/*
 * Runs a role on the map: its model, actions, facing, movement, AI and effects. Update drives the
 * frame, with movement first, then the turn, the model and the AI, while Draw places the model
 * from a screen position. A move goes from MoveTo through RequestPath to StartMoving; FollowPath
 * then advances along m_path until StopMove ends it. SetMapPosition remembers recent places, and
 * AbandonPath falls back on them when the role is left on ground it cannot stand on. Load has to
 * succeed before there is a model.
 */
#include "game/roles/ActionRole.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <OGRE/OgreAxisAlignedBox.h>
#include <OGRE/OgreSceneManager.h>
#include <OGRE/OgreSceneNode.h>

#include "effects/effect/EffectManager.h"
#include "effects/effect/VyMultiEffect.h"
#include "effects/objects/Vy3DObj.h"
#include "effects/objects/VyMesh.h"
#include "effects/objects/VySwordTrail.h"
#include "engine/audio/AudioManager.h"
#include "engine/files/ConfigFile.h"
#include "engine/files/TextTableReader.h"
#include "engine/graphics/GraphicsManager.h"
#include "engine/math/GameMath.h"
#include "game/flow/config/GameConfig.h"
#include "game/flow/frontend/LoadingBar.h"
#include "game/flow/session/GameStateController.h"
#include "game/map/MapManager.h"
#include "game/map/ZOLTMap.h"
#include "game/map/ZOLTWalkHelpMap.h"
#include "game/roles/ai/AIFactory.h"
#include "game/roles/RoleManager.h"
#include "game/roles/RoleMessage.h"
#include "game/roles/RoleModel.h"
#include "game/roles/SceneObjManager.h"

namespace {

// Stands for "no position" in the movement code, so (-1, -1) is refused as a place to step to.
const VyLib::IntPos kNoPoint(-1, -1);
constexpr size_t kStandHistorySize = 5;

CZOLTMap* CurrentMap()
{
    CMapManager* maps = GetMapManager();
    return maps ? maps->GetCurrentMap() : nullptr;
}

CZOLTWalkHelpMap* CurrentWalkHelp()
{
    CMapManager* maps = GetMapManager();
    return maps ? maps->GetCurrentWalkHelp() : nullptr;
}

// Without a graphics manager the result is 0, which leaves IsNear with its smallest radius.
int32_t FrameDelta()
{
    const CGraphicsManager* graphics = GetGraphicsManager();
    return graphics ? graphics->GetFrameDelta() : 0;
}

// The width and height of an ellipse's box turned by `facing`, keeping its area.
void EllipseExtent(const VyLib::IntPos& axes, float facing, float& w, float& h)
{
    const float a = static_cast<float>(axes.x);
    const float b = static_cast<float>(axes.y);
    // A circle looks the same at every angle, so turning it is skipped.
    if (axes.x == axes.y) {
        w = a;
        h = b;
        return;
    }
    const float c = std::cos(facing);
    const float s = std::sin(facing);
    w = std::max(std::fabs(a * c), std::fabs(b * s));
    h = std::max(std::fabs(a * s), std::fabs(b * c));
    // Axes 40 and 20 turned by 30 degrees give about 34.6 by 20, an area of 693 instead of 800; k
    // is about 1.07 and makes it 37.2 by 21.5. An axis of zero would divide by zero here.
    if (w * h > 0.0f) {
        const float k = std::sqrt(a * b / (w * h));
        w *= k;
        h *= k;
    }
}

VyLib::IntRect RectAround(const VyLib::IntPos& p, int32_t w, int32_t h)
{
    // The size is kept exactly and an odd unit goes to the right or bottom: p.x 100 with w 5 gives
    // 98 to 103.
    const int32_t left = p.x - w / 2;
    const int32_t top = p.y - h / 2;
    return VyLib::IntRect(left, top, left + w, top + h);
}

} // namespace

CActionRole::CActionRole() : CSceneObj(0, true), m_pathNode(m_path.end()) {}

CActionRole::~CActionRole()
{
    // The effects go first, because taking them off the model needs the model's scene node. The
    // trails were built on the model's mesh and go before it too.
    ReleaseEffects();
    m_trails.reset();
    m_ai.reset();
    m_savedAI.reset();
    m_model.reset();
}

// ---- scene object -------------------------------------------------------

void CActionRole::Draw(int32_t drawX, int32_t drawY, uint32_t)
{
    CZOLTMap* map = CurrentMap();
    if (!map || !m_model)
        return;
    float wx = 0.0f, wy = 0.0f, wz = 0.0f;
    // The draw offset is in screen units and is added before the conversion; m_drawHeight is a
    // world height and is added after it.
    map->ScreenToWorld(drawX + m_drawOffsetX, drawY + m_drawOffsetY, wx, wy, wz);
    wz += m_drawHeight;
    m_model->SetPosition(static_cast<int32_t>(wx), static_cast<int32_t>(wy), wz);
    // From here on GetDrawnRects may report the model; before the first Draw its place means
    // nothing.
    m_placed = true;
    // Bound effects are not children of the model's node, so they have to be moved along on every
    // Draw, each at its own height.
    for (auto& entry : m_boundEffects)
        entry.second.effect->SetPosition(static_cast<int32_t>(wx), static_cast<int32_t>(wy),
                                         wz + entry.second.height);
}

void CActionRole::Update(int32_t now)
{
    if (IsMoving()) {
        FollowPath(now);
        UpdateStepEffect(now);
    }
    // The argument false lets go of finished effects only.
    if (!m_followEffects.empty())
        ReleaseFollowEffects(false);
    // A nonzero m_turnStepTime means a turn is under way. TurnTo divides the speed by 100, so it
    // is multiplied back here: 12 goes in as 1200 again.
    if (m_turnStepTime != 0)
        TurnTo(m_targetFacing, false, static_cast<int32_t>(m_turnSpeed * 100.0f));
    if (m_model)
        m_model->Update(static_cast<uint32_t>(now));
    if (m_trails)
        m_trails->Update(static_cast<uint32_t>(now));
    // The old draw position must be read before UpdateAnchor changes the anchor offset. The
    // difference carries m_bounds along with the animated bone, without working out its size
    // again.
    const VyLib::IntPos old = GetDrawPosition();
    UpdateAnchor();
    const VyLib::IntPos moved = GetDrawPosition();
    m_bounds = m_bounds.Offset(moved.x - old.x, moved.y - old.y);
    if (m_ai && !m_aiPaused) {
        // The target is kept as an id and looked up on each update, so the controller does not
        // hold on to a role pointer that the role manager no longer gives out.
        if (m_aiTargetId != -1) {
            CRoleManager* roles = GetRoleManager();
            CActionRole* target = roles ? roles->FindRole(m_aiTargetId) : nullptr;
            if (m_ai->GetTarget() != target)
                m_ai->SetTarget(target);
        }
        UpdateAI(now);
    }
}

void CActionRole::SetVisible(bool value)
{
    // Pausing happens only on a real change, but the model's visibility is set every time, because
    // SetRenderColour can have hidden the model while this flag stayed true.
    if (value != visible) {
        SetAnimationPaused(!value);
        updatesEnabled = value;
    }
    if (m_model)
        m_model->SetVisible(value);
    visible = value;
}

bool CActionRole::Load(const std::string& modelName)
{
    const CGameConfig* config = GetGameConfig();
    // A role loaded while the game loads moves the loading bar on.
    const CGameStateController* controller = GetGameStateController();
    if (CLoadingBar* bar = config && controller && controller->IsLoadingShown() ? config->GetLoadingBar() : nullptr)
        bar->Advance("Loading character " + modelName);
    const RoleParam* param = config ? config->GetRoleParam(m_roleCode) : nullptr;
    if (!param)
        return false;
    // The new model is held in a local until it is known to exist, so a failed load leaves the
    // present one in place.
    std::shared_ptr<VyLib::CVy3DObj> model = MakeModel(modelName, *param);
    if (!model)
        return false;
    m_model = std::move(model);
    m_placed = false;
    m_roleParam = param;
    m_model->SetScale(param->scale);
    if (!param->attachBone.empty() && !param->attachMesh.empty())
        if (std::shared_ptr<VyLib::CVy3DObj> attached = LoadRoleModel(param->attachMesh)) {
            attached->SetScale(param->scale);
            m_model->AttachObject(param->attachBone, attached);
        }
    // The fresh model is taken to face direction 0; the angle is only noted, not turned to.
    m_facing = DirectionToAngle(0);
    m_targetFacing = m_facing;
    LoadActions(param->actionFile);
    // Lifts a pause that an earlier SetVisible(false) may have left, and must come after
    // LoadActions has filled m_actions only in so far as action 0 is started next.
    SetAnimationPaused(false);
    // StartAction is called directly because PlayAction would refuse action 0 on a reload when it
    // is already the current loop.
    StartAction(0, true, 1.0f, 0, 0);
    m_roleName = param->name;
    m_footOffset = param->range[0];
    m_height = param->range[1];
    hittable = true;
    // Set before RecalcShape, which may lower it to 0 again. The foot offset and height above are
    // needed by the same call.
    blockLevel = 1;
    RecalcShape();
    // The cast gives null when the model is not a CVyMesh.
    m_trails = std::make_unique<VyLib::CVySwordTrailSet>(std::dynamic_pointer_cast<VyLib::CVyMesh>(m_model));
    for (const auto& trail : param->boneMap)
        m_trails->DefineTrail(trail.first, trail.second.first, trail.second.second);
    // Remembering the neutral colour also clears m_tinted, so later temporary tints work again.
    SetColour(1.0f, 1.0f, 1.0f, 0.0f, true);
    SetRenderColour(1.0f, 1.0f, 1.0f, 1.0f);
    name = modelName;
    return true;
}

std::shared_ptr<VyLib::CVy3DObj> CActionRole::MakeModel(const std::string& modelName, const RoleParam&)
{
    return LoadRoleModel(modelName);
}

void CActionRole::Unload()
{
    // Same order as in the destructor, but the AI and the path stay. Draw and Update cope with the
    // missing model until the next Load.
    ReleaseEffects();
    m_trails.reset();
    m_model.reset();
}

void CActionRole::ShowEffect(int32_t trailIndex, uint32_t totalTime, uint32_t fadeTime, const std::string& material,
                             float minLength, int32_t)
{
    // The index refers to the trails that Load defined from the boneMap parameters.
    if (m_trails)
        m_trails->StartTrail(trailIndex, totalTime, fadeTime, material, minLength);
}

// ---- identity -----------------------------------------------------------

void CActionRole::SetSide(int32_t side)
{
    if (side >= 0 && side <= 2)
        m_side = side;
}

// ---- actions ------------------------------------------------------------

void CActionRole::LoadActions(const std::string& file)
{
    CTextTableReader table;
    // On failure the actions already in m_actions stay as they are.
    if (file.empty() || !table.Open(file)) {
        FormatRoleMessage("Cant Load %s", file.c_str());
        return;
    }
    ReadActions(table);
}

void CActionRole::ReadActions(CTextTableReader& table)
{
    // The columns are id, animation, speed and a list of sounds. Later columns may be missing,
    // which leaves the record's defaults; a repeated id replaces the earlier row.
    while (table.ReadRow()) {
        const std::vector<std::string>& c = table.GetColumns();
        if (c.empty())
            continue;
        ActionRecord record;
        const int32_t id = static_cast<int32_t>(std::strtol(c[0].c_str(), nullptr, 10));
        // "N/A" leaves the animation name empty, and StartAction then returns without playing
        // anything.
        if (c.size() > 1 && c[1] != "N/A")
            record.animation = c[1];
        if (c.size() > 2)
            record.speed = std::strtof(c[2].c_str(), nullptr);
        if (c.size() > 3)
            record.sounds = SplitIntList(c[3]);
        m_actions[id] = record;
    }
}

// True means that the request was passed on to StartAction, not that the action exists or has an
// animation.
bool CActionRole::PlayAction(int32_t action, bool loop, float speed, int32_t offsetMs, int32_t blendMode)
{
    if (m_animationPaused)
        return false;
    // A running loop is not restarted, so callers can ask for the same walk again and again
    // without a jump. An action played once can be repeated.
    if (action == m_currentAction && m_currentLoop)
        return false;
    // The sign carries a second meaning: mode 2 gives -100, which StartAction reads as a fade of
    // 100 ms with the animations frozen. Mode 1 fades more slowly into action 0 than into others.
    int32_t fade = 0;
    if (blendMode == 1)
        fade = action == 0 ? 400 : 150;
    else if (blendMode == 2)
        fade = -100;
    StartAction(action, loop, speed, offsetMs, fade);
    return true;
}

void CActionRole::StartAction(int32_t action, bool loop, float speed, int32_t offsetMs, int32_t fadeMs)
{
    const auto found = m_actions.find(action);
    if (found == m_actions.end()) {
        FormatRoleMessage("Role %d Called Undefined Action %d To Play", m_roleCode, action);
        return;
    }
    const ActionRecord& record = found->second;
    // Leaves before m_currentAction changes, so the previous action still counts as current and no
    // sound is played.
    if (record.animation.empty())
        return;
    if (m_model) {
        // The speeds multiply: a call with 1.5 for an action recorded at 2 plays at 3.
        m_model->PlayAnimation(record.animation.c_str(), loop, std::abs(fadeMs), speed * record.speed, true);
        // The animation time is in seconds, so 250 ms becomes 0.25.
        if (offsetMs > 0)
            m_model->SetAnimationTime(record.animation.c_str(), static_cast<float>(offsetMs) / 1000.0f);
        if (fadeMs < 0)
            m_model->FreezeAnimations(true);
    }
    if (!record.sounds.empty()) {
        // One sound is picked at random. A negative entry means silence: with the list 12 and -1,
        // about half of the calls play nothing.
        const int32_t sound = record.sounds[static_cast<size_t>(std::rand()) % record.sounds.size()];
        if (sound >= 0)
            if (VyLib::CVyAudioManager* audio = GetAudioManager())
                audio->PlaySound(sound, false, 0, -1.0f, 1);
    }
    m_currentAction = action;
    m_currentLoop = loop;
}

float CActionRole::GetActionLength(int32_t action) const
{
    const auto found = m_actions.find(action);
    if (found == m_actions.end()) {
        FormatRoleMessage("Try To Get Undefined Action %d Length Of Role %d", action, m_roleCode);
        return 0.0f;
    }
    // A speed of zero has no finite length, and the check also prevents the division by it below.
    if (found->second.animation.empty() || !m_model || found->second.speed == 0.0f)
        return 0.0f;
    // Counts the action's own speed only: an animation of length 2 at speed 2 gives 1. A speed
    // passed to PlayAction is not included.
    return m_model->GetAnimationLength(found->second.animation.c_str()) / found->second.speed;
}

float CActionRole::GetActionSpeed(int32_t action) const
{
    const auto found = m_actions.find(action);
    // An unknown action gives 1, which is neutral as a factor.
    if (found == m_actions.end()) {
        FormatRoleMessage("Try To Get A Undefined Action %d Speed Of Role %d", action, m_roleId);
        return 1.0f;
    }
    return found->second.speed;
}

// Without a model the answer is true, so that nobody waits for an animation that cannot end.
bool CActionRole::IsActionDone() const { return !m_model || m_model->IsAnimationDone(); }

void CActionRole::SetAnimationPaused(bool paused)
{
    // The flag also makes PlayAction refuse new actions while paused; StartAction does not look at
    // it.
    m_animationPaused = paused;
    if (m_model)
        m_model->PauseAnimations(paused);
}

// ---- facing -------------------------------------------------------------

void CActionRole::RotateModel(float angle)
{
    // The angle is relative to the present pose, about the z axis. Callers have to keep m_facing
    // in step, as TurnTo does.
    if (m_model)
        m_model->Rotate(0.0f, 0.0f, 1.0f, angle, false);
}

// Turns at once or bit by bit. A gradual turn starts with a call that only notes the time; Update
// then repeats the call until the angle is reached. The speed is in hundredths of a radian per
// second, so 1200 means 12 radians per second.
void CActionRole::TurnTo(float angle, bool immediate, int32_t speed)
{
    const float d = AngleDifference(angle, m_facing);
    m_targetFacing = angle;
    m_turnSpeed = static_cast<float>(speed) / 100.0f;
    // Close enough counts as done, which also ends a turn under way.
    if (std::fabs(d) < 0.0001f) {
        m_turnStepTime = 0;
        return;
    }
    if (immediate) {
        RotateModel(d);
        m_facing = angle;
        m_turnStepTime = 0;
    } else if (m_turnStepTime == 0) {
        // No time has passed yet, so there is nothing to turn by; zero is kept free to mean "no
        // turn".
        m_turnStepTime = static_cast<int32_t>(CurrentGameTime());
        return;
    } else {
        const int32_t now = static_cast<int32_t>(CurrentGameTime());
        const int32_t e = now - m_turnStepTime;
        // With 16 ms and a speed of 12 the step is 0.192 radians.
        const float s = static_cast<float>(e) * m_turnSpeed / 1000.0f;
        if (std::fabs(d) < s) {
            // The rest is smaller than one step: the turn lands exactly on the angle instead of
            // swinging past it.
            RotateModel(d);
            m_facing = angle;
            m_turnStepTime = 0;
        } else {
            const float step = d < 0.0f ? -s : s;
            RotateModel(step);
            m_facing += step;
            m_turnStepTime += e;
        }
    }
    // The boxes depend on m_facing and have to follow each turn.
    UpdateShape();
}

void CActionRole::TurnToDirection(int32_t direction) { TurnTo(DirectionToAngle(direction), false, 1200); }

void CActionRole::TurnToward(const VyLib::IntPos& point, bool immediate, int32_t speed)
{
    // The angle of the way from here to the point: the point comes first.
    TurnTo(AngleBetweenPoints(point, VyLib::IntPos(x, y)), immediate, speed);
}

void CActionRole::ResetFacing()
{
    // For a model that stands at direction 0 again while the role faces elsewhere: m_facing is set
    // to what the model shows, and the immediate turn brings both back to the old angle. The
    // present turn speed is passed on unchanged.
    const float old = m_facing;
    m_facing = DirectionToAngle(0);
    TurnTo(old, true, static_cast<int32_t>(m_turnSpeed * 100.0f));
}

// ---- shape and display --------------------------------------------------

void CActionRole::RecalcShape()
{
    if (const CGameConfig* config = GetGameConfig())
        m_roleParam = config->GetRoleParam(m_roleCode);
    if (m_roleParam) {
        // The footprint starts square and is flattened by the map's scale below: 30 with a scale
        // of 0.5 becomes 30 by 15. A negative column9 makes the role block nothing.
        footprint = VyLib::IntPos(m_roleParam->column9, m_roleParam->column9);
        if (m_roleParam->column9 < 0)
            blockLevel = 0;
    }
    if (CZOLTMap* map = CurrentMap()) {
        m_yScale = map->GetScaleValue();
        footprint.y = static_cast<int32_t>(std::floor(static_cast<float>(footprint.y) * m_yScale));
    } else {
        m_yScale = 1.0f;
    }
    // Has to come after m_yScale is set, since both boxes are scaled with it.
    UpdateShape();
}

void CActionRole::UpdateShape()
{
    if (!m_roleParam)
        return;
    float w5 = 0.0f, h5 = 0.0f, w8 = 0.0f, h8 = 0.0f;
    EllipseExtent(VyLib::IntPos(m_roleParam->size[0], m_roleParam->size[1]), m_facing, w5, h5);
    EllipseExtent(VyLib::IntPos(m_roleParam->boundingSize[0], m_roleParam->boundingSize[1]), m_facing, w8, h8);
    // The rect is centred on the map position, while m_bounds follows the drawn place with its
    // offset and anchor.
    rect = RectAround(GetPosition(), static_cast<int32_t>(w5), static_cast<int32_t>(h5 * m_yScale));
    m_bounds = RectAround(GetDrawPosition(), static_cast<int32_t>(w8), static_cast<int32_t>(h8 * m_yScale));
    // Screen y grows downwards, so both subtractions move an edge up. Edges at 180 and 220 with a
    // foot offset of 5 and a height of 60 become 120 and 215.
    m_bounds.bottom -= m_footOffset;
    m_bounds.top -= m_height;
}

bool CActionRole::GetAnchorPosition(float& ax, float& ay, float& az) const
{
    if (!m_model)
        return false;
    const std::string bone = m_roleParam ? m_roleParam->column12 : std::string();
    // Without a bone name in column12 the root bone serves as the anchor.
    if (bone.empty())
        return m_model->GetRootBonePosition(&ax, &ay, &az);
    return m_model->GetBonePosition(bone, &ax, &ay, &az);
}

void CActionRole::UpdateAnchor()
{
    float ax = 0.0f, ay = 0.0f, az = 0.0f;
    CZOLTMap* map = CurrentMap();
    if (!map || !GetAnchorPosition(ax, ay, az)) {
        // With no anchor, GetDrawPosition falls back to the position plus the draw offset.
        m_anchorOffset = VyLib::IntPos(0, 0);
        return;
    }
    // The bone's height is left out, so an animation that only lifts the bone does not move the
    // anchor on the screen.
    const VyLib::IntPos screen = map->WorldToScreen(ax, ay, 0.0f);
    m_anchorOffset = VyLib::IntPos(screen.x - (x + m_drawOffsetX), screen.y - (y + m_drawOffsetY));
}

VyLib::IntPos CActionRole::GetDrawPosition() const
{
    return VyLib::IntPos(x + m_drawOffsetX + m_anchorOffset.x, y + m_drawOffsetY + m_anchorOffset.y);
}

VyLib::IntPos CActionRole::GetHeadPosition() const
{
    float hx = 0.0f, hy = 0.0f, hz = 0.0f;
    CZOLTMap* map = CurrentMap();
    if (map && m_model && m_roleParam && !m_roleParam->boneName.empty() &&
        m_model->GetBonePosition(m_roleParam->boneName, &hx, &hy, &hz))
        return map->WorldToScreen(hx, hy, hz);
    // Without a usable head bone, the role's height above the drawn point stands in for it.
    return VyLib::IntPos(x + m_drawOffsetX, y + m_drawOffsetY - m_height);
}

void CActionRole::GetDrawnRects(std::vector<VyLib::IntRect>& out) const
{
    const CZOLTMap* map = CurrentMap();
    if (!map || !m_model || !m_placed || !visible)
        return;
    static std::vector<Ogre::AxisAlignedBox> boxes;   // reused: main thread only
    boxes.clear();
    m_model->GetDrawnBoxes(boxes);
    for (const Ogre::AxisAlignedBox& box : boxes) {
        // Null and infinite boxes have no corners to project, and getAllCorners requires a finite
        // box.
        if (!box.isFinite())
            continue;
        const Ogre::AxisAlignedBox::Corners corners = box.getAllCorners();
        const VyLib::IntPos first = map->WorldToScreen(corners[0].x, corners[0].y, corners[0].z);
        // The projection can put any corner outermost, so the rectangle starts at the first one
        // and grows over the other seven. Results are added to out, which is not cleared.
        VyLib::IntRect r(first.x, first.y, first.x, first.y);
        for (int i = 1; i < 8; ++i) {
            const VyLib::IntPos p = map->WorldToScreen(corners[i].x, corners[i].y, corners[i].z);
            r.left = std::min(r.left, p.x);
            r.right = std::max(r.right, p.x);
            r.top = std::min(r.top, p.y);
            r.bottom = std::max(r.bottom, p.y);
        }
        out.push_back(r);
    }
}

void CActionRole::SetDrawOffset(int32_t dx, int32_t dy, float dh)
{
    // Uses the difference from the old offset, so it has to run before the members change. The
    // rect stays, as it follows the map position alone.
    m_bounds = m_bounds.Offset(dx - m_drawOffsetX, dy - m_drawOffsetY);
    m_drawOffsetX = dx;
    m_drawOffsetY = dy;
    m_drawHeight = dh;
}

void CActionRole::GetDrawOffset(int32_t& dx, int32_t& dy, int32_t& dh) const
{
    dx = m_drawOffsetX;
    dy = m_drawOffsetY;
    dh = static_cast<int32_t>(m_drawHeight);
}

void CActionRole::SetColour(float r, float g, float b, float w, bool remember)
{
    // A remembered tint outranks passing ones: only another call with remember set can replace it,
    // and white with w 0 removes it.
    if (m_tinted && !remember)
        return;
    if (m_model)
        m_model->SetTint(r, g, b, static_cast<int32_t>(w));
    if (remember)
        m_tinted = !(r == 1.0f && g == 1.0f && b == 1.0f && w == 0.0f);
}

void CActionRole::SetRenderColour(float r, float g, float b, float a)
{
    if (!m_model)
        return;
    m_model->SetDiffuse(r, g, b, a);
    // A nearly transparent model is hidden altogether, but the visible flag keeps its value. A
    // role hidden by SetVisible is not brought back by its alpha.
    if (visible)
        m_model->SetVisible(a > 0.01f);
}

void CActionRole::GetRenderColour(float& r, float& g, float& b, float& a) const
{
    r = g = b = a = 1.0f;
    if (m_model)
        m_model->GetDiffuse(&r, &g, &b, &a);
}

void CActionRole::SetQueryFlags(uint32_t mask)
{
    if (m_model)
        m_model->SetQueryFlags(mask);
}

// ---- movement -----------------------------------------------------------

void CActionRole::SetRoleMoveOption(int32_t action, int32_t directionOffset, int32_t speedOverride)
{
    // An action the role does not have keeps the previous walk action.
    if (m_actions.count(action))
        m_walkAction = action;
    // The offset counts eighths of a turn: 2 gives a quarter turn. It changes only where the role
    // looks, not where it goes.
    m_facingOffset = static_cast<float>(directionOffset) * kPi / 4.0f;
    m_moveSpeedOverride = speedOverride;
}

void CActionRole::SetMapPosition(const VyLib::IntPos& p)
{
    // The differences must be taken before x and y change, so that both boxes move by the same way
    // as the role.
    const int32_t dx = p.x - x;
    const int32_t dy = p.y - y;
    rect = rect.Offset(dx, dy);
    m_bounds = m_bounds.Offset(dx, dy);
    x = p.x;
    y = p.y;
    if (m_standHistory.size() < kStandHistorySize) {
        m_standHistory.push_back(p);
        m_standHistoryIndex = static_cast<int32_t>(m_standHistory.size()) - 1;
    } else {
        // The history is a ring of five, and the index names the newest entry: after index 4 comes
        // 0, where the oldest one is overwritten.
        m_standHistoryIndex = (m_standHistoryIndex + 1) % static_cast<int32_t>(kStandHistorySize);
        m_standHistory[static_cast<size_t>(m_standHistoryIndex)] = p;
    }
}

// True means blocked, despite the name. The objects found stay in m_blockers, where AvoidBlockers
// hands them on to the search for a way round.
bool CActionRole::TestStandSpace(const VyLib::IntPos& point, int distance)
{
    m_blockers.clear();
    CSceneObjManager* scene = GetSceneObjManager();
    bool blocked = scene && scene->FindObjectsNear(this, point, distance, m_blockers);
    // The role being approached does not count as an obstacle on the wider look ahead, or the path
    // would be led round it. At distance 0 it still blocks.
    if (blocked && m_approachTargetId != -1 && distance > 0) {
        for (auto it = m_blockers.begin(); it != m_blockers.end(); ++it) {
            const auto* role = dynamic_cast<const CActionRole*>(*it);
            if (role && role->GetKind() == kSceneObjRole && role->m_roleId == m_approachTargetId) {
                m_blockers.erase(it);
                break;
            }
        }
        blocked = !m_blockers.empty();
    }
    return FilterStandSpace(blocked, point, distance);
}

bool CActionRole::IsNear(const VyLib::IntPos& point, int32_t radius) const
{
    if (radius < 1)
        radius = std::max(2, GetEffectiveSpeed() * FrameDelta() / 2000);
    const CZOLTMap* map = CurrentMap();
    const VyLib::IntPos here = GetPosition();
    const int64_t squared = map ? map->DistanceSquared(point, here)
                                : int64_t{point.x - here.x} * (point.x - here.x) +
                                      int64_t{point.y - here.y} * (point.y - here.y);
    // Comparing squares needs no root, and 64 bits keep a large radius from overflowing.
    return int64_t{radius} * radius >= squared;
}

void CActionRole::SetVelocity(float groundAngle)
{
    const float speed = static_cast<float>(GetEffectiveSpeed());
    // The velocity is in units per millisecond. Speed 200 at angle 0 gives 0.2 in x; at a quarter
    // turn with a scale of 0.5 it gives -0.1 in y, which is upwards on the screen.
    m_velocityX = std::cos(groundAngle) * speed / 1000.0f;
    m_velocityY = -std::sin(groundAngle) * speed * m_yScale / 1000.0f;
    CMapManager* maps = GetMapManager();
    // Only the velocity is halved; StartMoving and IsNear read GetEffectiveSpeed directly.
    if (maps && maps->GetCurrentMapId() == 600) {
        m_velocityX *= 0.5f;
        m_velocityY *= 0.5f;
    }
}

void CActionRole::HeadToward(const VyLib::IntPos& from, const VyLib::IntPos& to, bool turn)
{
    const CZOLTMap* map = CurrentMap();
    // Two angles are needed: the map's ground angle sets the velocity, while the plain screen
    // angle sets where the model looks. Without a map they are the same.
    const float ground = map ? map->DirectionAngle(to, from)
                             : std::atan2(static_cast<float>(from.y - to.y), static_cast<float>(to.x - from.x));
    SetVelocity(ground);
    m_moveAngle = std::atan2(static_cast<float>(from.y - to.y), static_cast<float>(to.x - from.x));
    if (turn)
        TurnTo(m_moveAngle + m_facingOffset, false, 1200);
}

bool CActionRole::RequestPath(const VyLib::IntPos& target)
{
    // The path to this target is there already. True lets MoveTo start a role that stands still;
    // false leaves a role alone that is on its way.
    if (!m_path.empty() && target == m_destination)
        return !m_moving;
    // This may put the role back on an earlier place, so the distance is judged only afterwards.
    AbandonPath();
    if (IsNear(target))
        return false;
    CZOLTWalkHelpMap* help = CurrentWalkHelp();
    if (!help)
        return false;
    m_destination = target;
    bool found = help->FindRegionPath(this, target, m_path, m_searchBounds, m_regionSearchFlag);
    // No route starts from ground the role cannot stand on (a knock-back
    // left it against a tree): it goes back to where it last stood and plans
    // from there, or it would never walk again.
    if (!found && m_path.empty() && !help->CanStandAt(*this, GetPosition()) && ReturnToStandPoint())
        found = help->FindRegionPath(this, target, m_path, m_searchBounds, m_regionSearchFlag);
    // A search that reports failure but left nodes in m_path is still followed.
    if (!found && m_path.empty())
        return false;
    m_pathNode = m_path.begin();
    return true;
}

bool CActionRole::PlanMoveTo(int32_t px, int32_t py, bool findPath)
{
    m_walkEndTime = 0;
    m_walkDirection = -1;
    if (!findPath) {
        // The role is put there directly. The position changes first, so that AbandonPath tests
        // the new place and not the one left behind. False tells MoveTo that there is no walk to
        // start.
        SetMapPosition(VyLib::IntPos(px, py));
        AbandonPath();
        return false;
    }
    if (!RequestPath(VyLib::IntPos(px, py)))
        return false;
    m_legOrigin = GetPosition();
    // Sets velocity and angle only; the turn itself is left to StartMoving, as MoveTo may still
    // refuse the walk.
    if (m_pathNode != m_path.end())
        HeadToward(m_legOrigin, *m_pathNode, false);
    return true;
}

bool CActionRole::MoveTo(int32_t px, int32_t py, bool findPath)
{
    if (!PlanMoveTo(px, py, findPath))
        return false;
    bool start = true;
    if (HasBlockLevel()) {
        // Looks 100 ms ahead: a velocity of 0.2 tests a point 20 units away.
        const VyLib::IntPos ahead = m_legOrigin.Offset(static_cast<int32_t>(m_velocityX * 100.0f),
                                                       static_cast<int32_t>(m_velocityY * 100.0f));
        if (ahead == kNoPoint)
            start = false;
        else if (m_avoidBlockers)
            start = AvoidBlockers(GetPosition(), false) != kNoPoint;
        else
            start = !TestStandSpace(ahead, 0);
    }
    // A refused start must not leave a path behind, since RequestPath would take it for the
    // current one.
    if (start)
        StartMoving();
    else
        AbandonPath();
    return start;
}

void CActionRole::StartMoving()
{
    m_moveStartTime = static_cast<int32_t>(CurrentGameTime());
    // Zero tells FollowPath to measure its first step from m_moveStartTime.
    m_lastMoveUpdate = 0;
    m_legElapsed = 0;
    m_moving = true;
    TurnTo(m_moveAngle + m_facingOffset, false, 1200);
    // The walk animation is matched to the pace: 200 plays at normal speed and 300 at 1.5. The
    // fade of mode 1 applies.
    PlayAction(m_walkAction, true, static_cast<float>(GetEffectiveSpeed()) / 200.0f, 0, 1);
    OnMoveStarted();
}

bool CActionRole::WalkDirection(int32_t direction)
{
    // Each call extends the walk by 35 ms, even for the same direction; once the calls stop,
    // HasArrived ends it.
    m_walkEndTime = static_cast<int32_t>(CurrentGameTime()) + 35;
    if (direction == m_walkDirection)
        return false;
    m_walkDirection = direction;
    // Comes before the leg origin is read, because it can move the role.
    AbandonPath();
    m_legOrigin = GetPosition();
    const CZOLTMap* map = CurrentMap();
    SetVelocity(map ? map->ScreenToGroundAngle(direction) : DirectionToAngle(direction));
    m_moveAngle = DirectionToAngle(direction);
    // True means a new heading was set. Starting the movement is left to the caller.
    return true;
}

void CActionRole::FollowPath(int32_t now)
{
    if (m_avoidBlockers && AvoidBlockers(GetPosition(), false) == kNoPoint) {
        StopIfMoving();
        return;
    }
    const int32_t elapsed = now - (m_lastMoveUpdate != 0 ? m_lastMoveUpdate : m_moveStartTime);
    m_lastMoveUpdate = now;
    // The leg state moves on before the step is tested; a refused step therefore ends the whole
    // move and leaves the role where it was.
    const VyLib::IntPos next = StepAlongPath(elapsed);
    if (CanStepTo(next)) {
        SetMapPosition(next);
        if (HasArrived())
            StopIfMoving();
    } else {
        StopIfMoving();
    }
}

VyLib::IntPos CActionRole::StepAlongPath(int32_t elapsed)
{
    m_legElapsed += elapsed;
    // The place is worked out from the start of the leg and its whole time, so rounding does not
    // add up. At a velocity of 0.05, frames of 16 ms would each round to 0, but 48 ms in total
    // give 2.
    VyLib::IntPos q = m_legOrigin.Offset(static_cast<int32_t>(static_cast<float>(m_legElapsed) * m_velocityX),
                                         static_cast<int32_t>(static_cast<float>(m_legElapsed) * m_velocityY));
    if (m_path.empty() || m_pathNode == m_path.end())
        return q;
    const VyLib::IntPos w = *m_pathNode;
    const VyLib::IntPos& o = m_legOrigin;
    // The node counts as reached when it is near, or when the step has gone at least as far on
    // both axes. Until then the leg goes on.
    if (!IsNear(w) && (std::abs(w.x - o.x) > std::abs(q.x - o.x) || std::abs(w.y - o.y) > std::abs(q.y - o.y)))
        return q;
    // The role lands exactly on the node and the next leg starts there with no time used, so time
    // left over from this leg is dropped.
    m_legOrigin = w;
    q = w;
    m_legElapsed = 0;
    ++m_pathNode;
    if (m_pathNode != m_path.end())
        HeadToward(w, *m_pathNode, true);
    return q;
}

bool CActionRole::CanStepTo(const VyLib::IntPos& p)
{
    if (p == kNoPoint)
        return false;
    // A walk by direction has no planned route, so the straight way to the point is tested against
    // the ground here. On a path only the blockers are tested.
    if (m_path.empty()) {
        CZOLTWalkHelpMap* help = CurrentWalkHelp();
        if (!help || !help->CanWalkStraight(*this, p))
            return false;
    }
    return !TestStandSpace(p, 0);
}

// Returns the point to go on from, or kNoPoint when there is no way round. With replan set it only
// answers whether a way exists and leaves the path alone.
VyLib::IntPos CActionRole::AvoidBlockers(const VyLib::IntPos& from, bool replan)
{
    if (m_path.empty())
        return replan ? kNoPoint : from;
    // A true result has also filled m_blockers for the search below.
    if (!TestStandSpace(from, m_blockRadius))
        return from;
    CZOLTWalkHelpMap* help = CurrentWalkHelp();
    if (!help)
        return kNoPoint;
    if (replan) {
        // The search works on a copy, so m_path and m_pathNode remain as they were.
        std::list<VyLib::IntPos> copy = m_path;
        return help->FindCellPath(this, from, copy.begin(), m_blockers, copy) == copy.end() ? kNoPoint : from;
    }
    if (m_pathNode == m_path.end())
        return kNoPoint;
    // Here the search is given m_path itself, so the current node is set anew from the iterator it
    // returns.
    const auto first = help->FindCellPath(this, from, m_pathNode, m_blockers, m_path);
    if (first == m_path.end())
        return kNoPoint;
    // The leg restarts at the first node of the detour and heads for the one after it; its time
    // must restart too, or the role would jump ahead.
    m_legOrigin = *first;
    m_pathNode = std::next(first);
    m_legElapsed = 0;
    if (m_pathNode != m_path.end())
        HeadToward(m_legOrigin, *m_pathNode, true);
    return m_legOrigin;
}

bool CActionRole::HasArrived() const
{
    if (!m_path.empty())
        return m_pathNode == m_path.end();
    // A walk by direction ends when its time is up. Started at 1000 with an end at 1135, it goes
    // on at 1130 (130 ms walked) and ends at 1140.
    return m_walkDirection < 0 || m_moveStartTime + m_legElapsed >= m_walkEndTime;
}

bool CActionRole::StopIfMoving()
{
    if (!IsMoving())
        return false;
    StopMove();
    return true;
}

void CActionRole::StopMove()
{
    m_moving = false;
    m_legElapsed = 0;
    m_approachTargetId = -1;
    AbandonPath();
    m_walkEndTime = 0;
    m_walkDirection = -1;
    // Drops the rest of a turn: the next TurnTo from Update finds no difference and clears the
    // step time.
    m_targetFacing = m_facing;
    PlayAction(0, true, 1.0f, 0, 1);
    // Runs after m_moving is cleared, so that the stop can leave its last step.
    UpdateStepEffect(static_cast<int32_t>(CurrentGameTime()));
}

void CActionRole::AbandonPath()
{
    // Without a path nothing is checked or moved, so a walk by direction ends where it stands.
    if (m_path.empty())
        return;
    m_path.clear();
    // Clearing the list makes the old iterator invalid.
    m_pathNode = m_path.end();
    m_destination = kNoPoint;
    // A path can be dropped while the role is on ground it cannot stand on; only then is it moved.
    if (CanStandAt(GetPosition()))
        return;
    ReturnToStandPoint();
}

bool CActionRole::ReturnToStandPoint()
{
    // Goes back from the newest place: with five entries and index 1 the order is 1, 0, 4, 3, 2.
    // The index is negative only while there is no history.
    int32_t index = m_standHistoryIndex;
    const int32_t size = static_cast<int32_t>(m_standHistory.size());
    for (int32_t tried = 0; tried < size && index >= 0; ++tried) {
        const VyLib::IntPos p = m_standHistory[static_cast<size_t>(index)];
        if (CanStandAt(p)) {
            SetMapPosition(p);
            return true;
        }
        index = (index + size - 1) % size;
    }
    // None of the remembered places will do, so the map is asked for one near the present
    // position. False leaves the role where it is.
    if (CZOLTWalkHelpMap* help = CurrentWalkHelp()) {
        const VyLib::IntPos p = help->FindStandPosition(*this, GetPosition(), 10, true);
        if (p != kNoPoint) {
            SetMapPosition(p);
            return true;
        }
    }
    return false;
}

bool CActionRole::CanStandAt(const VyLib::IntPos& p)
{
    CZOLTWalkHelpMap* help = CurrentWalkHelp();
    // Without walk help no place counts as one to stand on.
    if (!help || !help->CanStandAt(*this, p))
        return false;
    // Other objects matter only for roles that avoid blockers.
    return !m_avoidBlockers || !TestStandSpace(p, 0);
}

// ---- AI -----------------------------------------------------------------

void CActionRole::SetAI(int32_t code)
{
    m_aiCode = code;
    CAIFactory* factory = GetAIFactory();
    std::unique_ptr<CRoleAIController> created = factory ? factory->CreateAI(code) : nullptr;
    // The old controller is kept alive until the new one is in place and started, and is stopped
    // after that. While paused it is not stopped again, since SetAIPaused has done so.
    std::unique_ptr<CRoleAIController> old = std::move(m_ai);
    m_ai = std::move(created);
    if (m_ai)
        StartAI(m_ai.get());
    if (old && !m_aiPaused)
        StopAI(old.get());
    old.reset();
    // A permanent change also ends a temporary AI, together with the controller it had set aside.
    m_savedAI.reset();
    m_tempAICode = -1;
    m_tempAIRunning = false;
}

void CActionRole::PushTempAI(int32_t code)
{
    m_tempAICode = code;
    CAIFactory* factory = GetAIFactory();
    std::unique_ptr<CRoleAIController> created = factory ? factory->CreateAI(code) : nullptr;
    const bool tempRunning = m_tempAIRunning;
    if (created) {
        m_tempAIRunning = true;
        // A second temporary AI replaces the first and leaves m_savedAI alone, so the controller
        // set aside is still the permanent one.
        if (tempRunning) {
            std::unique_ptr<CRoleAIController> old = std::move(m_ai);
            m_ai = std::move(created);
            StartAI(m_ai.get());
            if (old)
                StopAI(old.get());
        } else {
            m_savedAI = std::move(m_ai);
            m_ai = std::move(created);
            StartAI(m_ai.get());
            if (m_savedAI)
                StopAI(m_savedAI.get());
        }
    } else if (tempRunning) {
        if (m_ai)
            StopAI(m_ai.get());
        m_ai = std::move(m_savedAI);
        m_tempAIRunning = false;
    }
}

void CActionRole::SetAIPaused(bool paused)
{
    // Repeated calls do nothing, so one pause stops the AI once. Ending the pause only clears the
    // flag, and Update then runs the AI again.
    if (paused == m_aiPaused)
        return;
    m_aiPaused = paused;
    if (paused && m_ai)
        StopAI(m_ai.get());
}

void CActionRole::SetAITarget(int32_t roleId)
{
    CRoleManager* roles = GetRoleManager();
    CActionRole* target = roles ? roles->FindRole(roleId) : nullptr;
    if (m_ai)
        m_ai->SetTarget(target);
    // The saved controller gets the target too, so that it is up to date when the temporary AI
    // ends.
    if (m_savedAI)
        m_savedAI->SetTarget(target);
    m_aiTargetId = roleId;
}

void CActionRole::ReapplyAI()
{
    // Read first, because SetAI resets the temporary code to -1.
    const int32_t temp = m_tempAICode;
    SetAI(m_aiCode);
    PushTempAI(temp);
}

// ---- effects ------------------------------------------------------------

void CActionRole::SetStepEffect(const std::string& name, float height)
{
    // An empty name or "null" keeps the effect set before.
    if (name.empty() || name == "null")
        return;
    m_stepEffectName = name;
    m_stepEffectHeight = height;
}

void CActionRole::UpdateStepEffect(int32_t now)
{
    if (!m_showStepEffect)
        return;
    if (IsMoving()) {
        // The first step counts from the start of the walk: started at 1000, it appears at 1400 at
        // the earliest.
        if (m_lastStepTime == 0)
            m_lastStepTime = m_moveStartTime;
        if (now < m_lastStepTime + 400)
            return;
        ShowStep(now);
        m_lastStepTime = now;
        return;
    }
    // The stop leaves one last step unless one was just left; standing
    // still leaves none, and the next walk counts from its own start.
    const bool lastStep = m_lastStepTime != 0 && now >= m_lastStepTime + 200;
    // Reset only after the test above has used it. With the last step at 1400, a stop at 1650
    // leaves one more and a stop at 1500 does not.
    m_lastStepTime = 0;
    if (lastStep)
        ShowStep(now);
}

void CActionRole::ShowStep(int32_t)
{
    CEffectManager* effects = GetEffectManager();
    CZOLTMap* map = CurrentMap();
    if (!effects || !map || m_stepEffectName.empty())
        return;
    std::shared_ptr<VyLib::CVyMultiEffect> step = effects->ShowEffect(m_stepEffectName, true, 1.0f);
    if (!step)
        return;
    step->Init(true);
    step->Rotate(0.0f, 0.0f, 1.0f, m_facing, false);
    // The step belongs to the map position on the ground; the draw offset is not applied.
    const VyLib::IntPos p = GetPosition();
    float wx = 0.0f, wy = 0.0f, wz = 0.0f;
    map->ScreenToWorld(p.x, p.y, wx, wy, wz);
    step->SetPosition(static_cast<int32_t>(wx), static_cast<int32_t>(wy), wz + m_stepEffectHeight);
}

int32_t CActionRole::AddBindingEffect(const std::string& file, float height, int32_t id)
{
    // An id in use is refused rather than replaced.
    if (file.empty() || m_boundEffects.count(id))
        return -1;
    std::shared_ptr<VyLib::CVyMultiEffect> effect;
    // Ids with the same file share one effect, which stays alive until the last of them is
    // removed.
    for (const auto& entry : m_boundEffects)
        if (entry.second.effect->GetPath() == file) {
            effect = entry.second.effect;
            break;
        }
    if (!effect) {
        CEffectManager* effects = GetEffectManager();
        effect = effects ? effects->ShowEffect(file, false, 1.0f) : nullptr;
        if (!effect)
            return -1;
        // A new effect is taken to face direction 0, like a new model, so it is turned by the
        // difference only.
        effect->Rotate(0.0f, 0.0f, 1.0f, m_facing - DirectionToAngle(0), false);
        effect->Play(true, 1.0f, true);
    }
    if (id < 0)
        id = ++m_nextBoundEffectId;
    else
        m_nextBoundEffectId = std::max(m_nextBoundEffectId, id);
    m_boundEffects[id] = BoundEffect{effect, height};
    return id;
}

// The result is the number of entries removed, 0 for an unknown id.
int32_t CActionRole::RemoveBindingEffect(int32_t id) { return static_cast<int32_t>(m_boundEffects.erase(id)); }

void CActionRole::AttachEffect(const std::shared_ptr<VyLib::CVyMultiEffect>& effect, int32_t, int32_t dx,
                               int32_t dy)
{
    if (!effect || !m_model || !effect->GetMesh())
        return;
    Ogre::SceneNode* node = effect->GetMesh()->GetSceneNode();
    effect->AttachTo(m_model.get());
    // Only an effect whose node now hangs directly on the model's node is shifted and tracked for
    // release.
    if (!node || node->getParent() != m_model->GetSceneNode())
        return;
    if (CZOLTMap* map = CurrentMap()) {
        const VyLib::IntPos p = GetPosition();
        float x0 = 0.0f, y0 = 0.0f, z0 = 0.0f, x1 = 0.0f, y1 = 0.0f, z1 = 0.0f;
        // The screen offset becomes a world offset as the difference of two converted points.
        // Moving in world space keeps the model's own turn and scale out of it.
        map->ScreenToWorld(p.x, p.y, x0, y0, z0);
        map->ScreenToWorld(p.x + dx, p.y + dy, x1, y1, z1);
        node->translate(Ogre::Vector3(x1 - x0, y1 - y0, 0.0f), Ogre::Node::TS_WORLD);
    }
    // Attaching the same effect again must not list it twice.
    if (std::find(m_followEffects.begin(), m_followEffects.end(), effect) == m_followEffects.end())
        m_followEffects.push_back(effect);
}

void CActionRole::ReleaseFollowEffects(bool all)
{
    Ogre::SceneNode* modelNode = m_model ? m_model->GetSceneNode() : nullptr;
    for (auto it = m_followEffects.begin(); it != m_followEffects.end();) {
        VyLib::CVyMultiEffect& effect = **it;
        if (!all && !effect.IsFinished()) {
            ++it;
            continue;
        }
        // Off the model, back where the effect's own node lives when no
        // model carries it.
        Ogre::SceneNode* node = effect.GetMesh() ? effect.GetMesh()->GetSceneNode() : nullptr;
        // The parent is checked because the effect may have been moved to another node since; then
        // it is left there and only forgotten here.
        if (node && modelNode && node->getParent() == modelNode) effect.ReturnToSceneRoot();
        it = m_followEffects.erase(it);
    }
}

void CActionRole::ReleaseEffects()
{
    // Takes off unfinished effects too, and needs the model to be still there.
    ReleaseFollowEffects(true);
    m_boundEffects.clear();
}
