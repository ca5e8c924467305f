/*
 * Holds the attack definitions and runs the attacks made from them. CreateAttack turns a skill's
 * definition into a running attack with its times scaled for speed; Update then fires the areas
 * that have come due, and FireArea starts their sounds, trails, effects, hits and bullets.
 * FireArea rewrites offsets in the attack's own data as map positions, so an area is meant to fire
 * once. Speed changes are applied to a shared game clock and must be undone with the same values,
 * which is why Update, UpdateSlowHits and Clear keep track of what is in effect. The remaining
 * methods answer range questions from the unscaled table.
 */
#include "game/data/AttackManager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "effects/effect/EffectManager.h"
#include "effects/effect/VyMultiEffect.h"
#include "effects/screen/Effect2DManager.h"
#include "engine/audio/AudioManager.h"
#include "engine/files/ConfigFile.h"
#include "engine/files/LogSystem.h"
#include "engine/files/PackFileSystem.h"
#include "engine/graphics/GraphicsManager.h"
#include "engine/math/GameMath.h"
#include "game/data/FormulaBridge.h"
#include "game/data/GameDataRecords.h"
#include "game/data/TableRowReader.h"
#include "game/data/bullets/BulletHitHandoff.h"
#include "game/data/bullets/BulletManager.h"
#include "game/flow/config/GameConfig.h"
#include "game/flow/session/GameStateController.h"
#include "game/map/MapManager.h"
#include "game/map/ZOLTMap.h"
#include "game/roles/CombatRole.h"
#include "game/roles/MainRole.h"
#include "game/roles/RoleManager.h"
#include "platform/SafeFile.h"

namespace {

constexpr const char* kAttackFileKey = "AttackDataXML";
// The work time given to areas that lie before the entry point of a chained attack: one second
// before the attack's start.
constexpr int32_t kFirstTick = -1000;

// False when there is no configuration or the registry lacks the key; only the missing key is
// logged here.
bool AttackFileName(std::string& file)
{
    const CGameConfig* config = GetGameConfig();
    if (!config) return false;
    if (config->GetResourceFile().GetStringTo(kAttackFileKey, file)) return true;
    LogLine("resource registry: no key \"%s\"; no attack is defined", kAttackFileKey);
    return false;
}

const CZOLTMap* CurrentMap()
{
    const CMapManager* maps = GetMapManager();
    return maps ? maps->GetCurrentMap() : nullptr;
}

// Null for an unknown id and also for a role that is no fighter, so one test at the caller covers
// both. Attacks keep ids and look them up again instead of holding role pointers, since a role can
// vanish between two uses.
CCombatRole* FindFighter(int32_t id)
{
    const CRoleManager* roles = GetRoleManager();
    return roles ? dynamic_cast<CCombatRole*>(roles->FindRole(id)) : nullptr;
}

// Into (-pi, pi].
float Normalised(float angle)
{
    constexpr float kPi = 3.14159265f;
    // The remainder keeps the sign of the angle and lies within one full turn, so a single
    // correction is enough. For facings 3.1 and -3.1 the difference 6.2 becomes about -0.083: the
    // two are nearly the same direction, as they should be.
    angle = std::fmod(angle, 2.0f * kPi);
    if (angle <= -kPi) angle += 2.0f * kPi;
    if (angle > kPi) angle -= 2.0f * kPi;
    return angle;
}

// Stays squared and in 64 bits, so that differences between 32-bit coordinates do not overflow
// when multiplied at ordinary map sizes. Without a map, plain pixel distance is used.
int64_t GroundDistanceSquared(const VyLib::IntPos& a, const VyLib::IntPos& b)
{
    if (const CZOLTMap* map = CurrentMap()) return map->DistanceSquared(a, b);
    const int64_t dx = int64_t(a.x) - b.x, dy = int64_t(a.y) - b.y;
    return dx * dx + dy * dy;
}

// The angle of the way from `from` to `to`. Map y grows downwards, so the y difference is taken
// the other way round: in the fallback, a target straight above gives a quarter turn of +1.57.
float GroundDirection(const VyLib::IntPos& to, const VyLib::IntPos& from)
{
    if (const CZOLTMap* map = CurrentMap()) return map->DirectionAngle(to, from);
    return std::atan2(static_cast<float>(from.y - to.y), static_cast<float>(to.x - from.x));
}

// The factor by which a ground offset's y shrinks on the map picture; 1 without a map, which
// leaves offsets unchanged and keeps divisions by it harmless.
float ViewSine()
{
    const CZOLTMap* map = CurrentMap();
    return map ? map->GetScaleValue() : 1.0f;
}

// An offset in the attack's frame turned by `angle`.
void Turn(float x, float y, float angle, float& rx, float& ry)
{
    // The signs suit y growing downwards: 100 forward at angle 0 gives (100, 0), and at a quarter
    // turn gives (0, -100), which is up. At angle 0 a positive y offset points down, to the right
    // of the attack.
    const float c = std::cos(angle), s = std::sin(angle);
    rx = x * c + y * s;
    ry = -x * s + y * c;
}

// Turns first and foreshortens second; the other order would shrink the wrong axis. With base
// (500, 500), 100 forward at a quarter turn and a factor of 0.5, the point lands at (500, 450).
VyLib::IntPos Place(const VyLib::IntPos& base, int32_t x, int32_t y, float angle)
{
    float rx = 0.0f, ry = 0.0f;
    Turn(static_cast<float>(x), static_cast<float>(y), angle, rx, ry);
    return VyLib::IntPos(static_cast<int32_t>(std::trunc(base.x + rx)),
                         static_cast<int32_t>(std::trunc(base.y + ry * ViewSine())));
}

void PlayOneShot(int32_t id)
{
    if (VyLib::CVyAudioManager* audio = GetAudioManager()) audio->PlaySound(id, false, 0, -1.0f, 1);
}

// Sounds 225-239 are voice lines, in the form of the player's voice style.
void PlayAreaSound(int32_t sound)
{
    if (sound < 0) return;
    if (sound >= 225 && sound <= 239) {
        // Style 1 plays the number as written and style 0, also used without a configuration,
        // plays the one 15 lower, so 230 becomes 215. Any other style leaves the voice line
        // silent.
        const CGameConfig* config = GetGameConfig();
        const int32_t style = config ? config->GetVoiceStyle() : 0;
        if (style == 1)
            PlayOneShot(sound);
        else if (style == 0)
            PlayOneShot(sound - 15);
        return;
    }
    PlayOneShot(sound);
}

// The reach of a skill's attack for the role, as the formula gives it.
int32_t Reach(CCombatRole& role, const SkillData& skill, const AttackData& data)
{
    return FormulaFireDistance(&role, data.minRange, data.maxRange, skill.skillCase, skill.attackType);
}

// Both ends count as inside. The ends are put in order first, so a minimum above the reach still
// gives a band: minimum 100 with reach 50 accepts distances from 50 to 100.
bool InBand(int64_t distanceSquared, int32_t minRange, int32_t reach)
{
    const int64_t a = int64_t(minRange) * minRange, b = int64_t(reach) * reach;
    return std::min(a, b) <= distanceSquared && distanceSquared <= std::max(a, b);
}

// The 2-D screen event a sprite resource plays on: one on the game clock,
// one on the real clock.
constexpr int32_t kGameClockSpriteEvent = 4;
constexpr int32_t kRealClockSpriteEvent = 16;

// For a following point `at` is an offset from the attacker; otherwise it is a map position.
// FireArea makes that distinction before calling, and the two branches below must keep to it.
void StartPointEffect(const EffectPoint& point, const VyLib::IntPos& at, float angle, float speed,
                      CCombatRole* attacker)
{
    const EffectParams& params = point.effect;
    if (params.effectFileName.empty()) return;
    if (point.FollowAttacker != 0 && !attacker) return;
    if (params.effectType == 0) {
        CEffect2DManager* screen = GetEffect2DManager();
        if (!screen) return;
        // A following point holds its offset from the attacker: the sprite
        // starts there.
        VyLib::IntPos spot = at;
        if (point.FollowAttacker != 0) {
            const VyLib::IntPos self = attacker->GetPosition();
            spot = VyLib::IntPos(at.x + self.x, at.y + self.y);
        }
        // Height lifts a flat sprite by moving it up the picture, with y decreasing: a height of
        // 100 moves it 86 pixels.
        if (params.effectHeight != 0.0f) spot.y -= static_cast<int32_t>(std::trunc(params.effectHeight * 0.866025f));
        screen->PlayEventEffect(params.useGameTime == 1 ? kGameClockSpriteEvent : kRealClockSpriteEvent,
                                params.effectFileName, 0, &spot, nullptr, false, 0.0);
        return;
    }
    if (params.effectType != 1) return;
    CEffectManager* effects = GetEffectManager();
    const CZOLTMap* map = CurrentMap();
    if (!effects || !map) return;
    const float effectSpeed = speed * params.effectSpeed;
    const EffectHandle effect = params.useGameTime == 1 ? effects->ShowEffect(params.effectFileName, true, effectSpeed)
                                                      : effects->ShowRealTimeEffect(params.effectFileName, effectSpeed);
    if (!effect) return;
    // A following 3-D effect is handed over with its offset and leaves here, so neither the turn
    // nor the world position below is applied to it.
    if (point.FollowAttacker != 0) {
        attacker->AttachEffect(effect, 0, at.x, at.y);
        return;
    }
    // An effect whose file turns it about a positive X axis turns in world
    // space, a quarter turn (1.57) further; any other in its own space.
    if (angle != 0.0f) {
        if (effect->GetRotateX() > 0.0f)
            effect->Rotate(0.0f, 0.0f, 1.0f, angle + 1.57f, false);
        else
            effect->Rotate(0.0f, 0.0f, 1.0f, angle, true);
    }
    float wx = 0.0f, wy = 0.0f, wz = 0.0f;
    map->ScreenToWorld(at.x, at.y, wx, wy, wz);
    effect->SetPosition(static_cast<int32_t>(std::trunc(wx)), static_cast<int32_t>(std::trunc(wy)),
                        wz + params.effectHeight);
}

// Grants up to `wanted` of what `limit` leaves the attack of one kind; the
// first time an attack runs short, the log names it.
int32_t Take(CAttack& attack, int32_t& started, int32_t limit, int32_t wanted, const char* what)
{
    // With a limit of 10, 8 started and 5 wanted, 2 are granted and the count reaches 10. A
    // negative wish grants nothing. The log flag belongs to the attack and not to the kind, so a
    // later shortage of another kind is not logged.
    const int32_t granted = std::clamp(limit - started, 0, std::max(wanted, 0));
    started += granted;
    if (granted < wanted && !attack.overLimitLogged) {
        attack.overLimitLogged = true;
        LogLine("Attack %d starts more than %d %s; the rest are left out", attack.data ? attack.data->attackCode : -1,
                limit, what);
    }
    return granted;
}

} // namespace

void ApplyAttackSpeedChange(float change, bool undo)
{
    // trunc(|change| x 100) of 0 would stop the clock, and undoing that
    // could not start it again.
    const int32_t percent = static_cast<int32_t>(std::trunc(std::fabs(change) * 100.0f));
    // A change of 0.5 is sent as 50 with the flag true and undone as 50 with the flag false; for
    // -0.5 the two flags are swapped. Applying and undoing must be given the same value, since
    // both derive the percentage from it.
    if (std::fabs(change) <= 0.001f || percent < 1) return;
    CGameStateController* controller = GetGameStateController();
    if (!controller) return;
    controller->ChangeSpeedPercent(percent, undo ? change < 0.0f : change > 0.0f);
}

CAttackManager::CAttackManager()
{
    SetAttackSystem(this);
    LoadAttackData();
}

CAttackManager::~CAttackManager()
{
    m_running.clear();
    m_slowHits.clear();
    m_attacks.clear();
    // Unregisters only itself, so that another manager registered in the meantime keeps its place.
    if (GetAttackSystem() == this) SetAttackSystem(nullptr);
}

// A failed read leaves the present table in use. A good one is merged into it without clearing, so
// codes missing from the file keep their earlier records.
bool CAttackManager::LoadAttackData()
{
    std::string file;
    if (!AttackFileName(file)) return false;
    CPackFileSystem* files = GetPackFileSystem();
    std::string text;
    if (!files || !files->ReadWholeFile(file, text)) {
        LogLine("cannot read \"%s\" (registry key \"%s\"): %s; no attack is defined", file.c_str(), kAttackFileKey,
                files ? files->GetLastError().c_str() : "no pack file system");
        return false;
    }
    CLoadReport report;
    std::string error;
    if (!ReadAttackDataXml(text, file, m_attacks, &report, &error)) {
        LogLine("\"%s\" is no attack data file: %s", file.c_str(), error.c_str());
        return false;
    }
    return true;
}

// An empty name means the file the registry names. Saving also reorders the areas of the table in
// memory, because the writer sorts them there.
bool CAttackManager::SaveAttackData(const std::string& file)
{
    std::string path = file;
    if (path.empty() && !AttackFileName(path)) return false;
    std::string error;
    if (!Sys::WriteFileSafely(path, WriteAttackDataXml(m_attacks), &error)) {
        LogLine("cannot write the attack data to \"%s\": %s", path.c_str(), error.c_str());
        return false;
    }
    return true;
}


// ---- Creating

std::shared_ptr<CAttack> CAttackManager::CreateAttack(int32_t attackerId, int32_t targetId,
                                                      const VyLib::IntPos& targetPoint, float direction,
                                                      const SkillData* skill, float damageFactor, float attackSpeed,
                                                      float actionSpeed, bool fast)
{
    if (!skill) return nullptr;
    const AttackData* data = FindAttackData(skill->skillCol10);
    if (!data) return nullptr;
    // A chained start needs an entry point of at least 1 ms; without one the request falls back to
    // a normal start.
    if (data->fastStart < 1) fast = false;
    // A chained attack starts 100 ms after the current time, and the times computed below count
    // from that later start.
    const int32_t start = static_cast<int32_t>(CurrentGameTime()) + (fast ? 100 : 0);
    auto attack = std::make_shared<CAttack>(data, skill, attackerId, targetId, start, direction, damageFactor,
                                            attackSpeed, targetPoint);
    if (const CZOLTMap* map = CurrentMap()) attack->screenDirection = map->GroundToScreenAngle(direction);
    // A speed of 0 (or less) would scale every time past any measure: such
    // an attack runs at its written times.
    const double product = double(attackSpeed) * double(actionSpeed);
    const double r = product > 0.0 && std::isfinite(product) ? 1.0 / product : 1.0;
    // Clamped before the conversion, because casting a double outside the range of int32_t is
    // undefined.
    auto scaled = [r](double ms) {
        return static_cast<int32_t>(std::clamp(ms * r, -1e9, 1e9));
    };
    AttackData& copy = *attack->data;
    int32_t latest = 0;
    for (AttackArea& area : copy.areas) {
        // Chained attacks skip to fastStart, so work times are counted from there. With fastStart
        // 200 and r 0.5, an area written at 500 fires 150 ms after the start, while one written at
        // 100 gets kFirstTick.
        if (fast)
            area.workTime = area.workTime < data->fastStart
                                ? kFirstTick
                                : static_cast<int32_t>(std::floor(std::clamp((area.workTime - data->fastStart) * r,
                                                                             -1e9, 1e9)));
        else
            area.workTime = static_cast<int32_t>(std::floor(std::clamp(area.workTime * r, -1e9, 1e9)));
        // Durations are rounded up where work times are rounded down, so a positive duration never
        // scales to 0. Areas of a skill with skillCase 0 keep their hurtTime as written.
        if (skill->skillCase != 0 && area.hurtTime > 0)
            area.hurtTime = static_cast<int32_t>(std::ceil(std::clamp(area.hurtTime * r, -1e9, 1e9)));
        for (SwordTrail& trail : area.swordTrails)
            if (trail.duration > 0)
                trail.duration = static_cast<int32_t>(std::ceil(std::clamp(trail.duration * r, -1e9, 1e9)));
        latest = std::max(latest, area.workTime);
    }
    // The latest work time, counted from 0, so the end cannot come before the start even if the
    // areas all lie earlier.
    attack->endTime = start + latest;
    if (copy.fastInvalid <= copy.fastEnd) copy.fastInvalid = 0;
    // The windows are moved by the same base as the work times, so they keep their place relative
    // to the areas. With fastStart 200, fastEnd 600 and r 0.5, a chained attack's fastEndTime is
    // 200 ms after its start.
    const int32_t base = fast ? data->fastStart : 0;
    if (copy.fastEnd > copy.fastStart) {
        attack->fastEndTime = start + scaled(copy.fastEnd - base);
        if (copy.fastInvalid != 0) attack->fastInvalidTime = start + scaled(copy.fastInvalid - base);
    } else {
        // With no usable chaining window the attack counts as chainable from its end, and 0 marks
        // that there is no invalid time.
        attack->fastEndTime = attack->endTime;
        attack->fastInvalidTime = 0;
    }
    attack->weaknessStartTime = start + scaled(copy.weaknessStart - base);
    attack->weaknessEndTime = start + scaled(copy.weaknessEnd - base);
    m_running.push_back(attack);
    return attack;
}

// ---- The tick

void CAttackManager::Track(CAttack& attack, CCombatRole& attacker)
{
    VyLib::IntPos p = attack.position;
    // A dead or missing target leaves the last aim point in force, so the attack finishes where it
    // was heading.
    if (CCombatRole* target = FindFighter(attack.targetId); target && !target->IsDead()) p = target->GetPosition();
    const VyLib::IntPos self = attacker.GetPosition();
    const float a = AngleBetweenPoints(p, self);
    if (p != attack.position) {
        const int32_t speed = attacker.GetTurnSpeed();
        attacker.TurnTo(a, speed == 0, speed);
    }
    const float off = Normalised(attacker.GetFacing() - a);
    // While the attacker lags behind the target by more than 0.1 radian, the aim point is swung
    // round the attacker by that difference, at the same distance, so the attack follows the turn
    // made so far. The stored point then differs from the target's position, which makes the next
    // tick go on turning.
    if (std::fabs(off) > 0.1f) {
        float rx = 0.0f, ry = 0.0f;
        Turn(static_cast<float>(p.x - self.x), static_cast<float>(p.y - self.y), off, rx, ry);
        p = VyLib::IntPos(static_cast<int32_t>(std::trunc(self.x + rx)), static_cast<int32_t>(std::trunc(self.y + ry)));
    }
    attack.position = p;
    attack.direction = GroundDirection(p, self);
}

void CAttackManager::Update()
{
    const uint32_t now = CurrentGameTime();
    const uint32_t realNow = CurrentRealTime();
    for (auto it = m_running.begin(); it != m_running.end();) {
        // This copy keeps the attack alive while its areas fire, and it is one of the two
        // references the release test below allows for.
        const std::shared_ptr<CAttack> shared = *it;
        CAttack& attack = *shared;
        CCombatRole* attacker = FindFighter(attack.attackerId);
        // What the game clock currently carries for this attack. FireArea adds to speedChange, so
        // the old sum must be kept to undo it exactly.
        const float speedBefore = attack.speedChange;
        bool changed = false;
        if (attacker && attack.skill && attack.skill->attackTypeFlag && attack.targetId != -1) {
            Track(attack, *attacker);
            changed = true;
        }
        if (attack.data) {
            for (size_t i = 0; i < attack.data->areas.size(); ++i) {
                // An area is due when its time lies after the last tick and not after now.
                // lastTickTime moves on after the loop, so areas sharing one time all fire in the
                // same tick, and none of them fires again in the next.
                const uint32_t fireAt = uint32_t(attack.startTime) + uint32_t(attack.data->areas[i].workTime);
                if (fireAt > now || fireAt <= uint32_t(attack.lastTickTime)) continue;
                changed = true;
                FireArea(attack, shared, i, attacker, now, realNow);
                // A hit may have removed the attacker (a reflected kill
                // leaves it in place, but a script may not).
                attacker = FindFighter(attack.attackerId);
            }
        }
        if (changed) attack.lastTickTime = static_cast<int32_t>(now);
        // Only this list holds it: the role has let the attack go.
        const bool released = shared.use_count() <= 2;
        if (attacker && (uint32_t(attack.endTime) <= now || released)) attacker->ResolveAttackOverlap();
        if (released || !attacker) {
            // What this tick's areas added was never applied.
            ApplyAttackSpeedChange(speedBefore, true);
            it = m_running.erase(it);
            continue;
        }
        // The old sum is taken off before the new one is applied. Going from 0.2 to 0.5 undoes 20
        // per cent and applies 50, so a single undo of 0.5 later restores the clock.
        if (attack.speedChange != speedBefore) {
            ApplyAttackSpeedChange(speedBefore, true);
            ApplyAttackSpeedChange(attack.speedChange, false);
        }
        ++it;
    }
    // Runs after the attacks, so a slow hit landed in this tick takes effect at once.
    UpdateSlowHits(realNow);
}

void CAttackManager::FireArea(CAttack& attack, const std::shared_ptr<CAttack>& shared, size_t areaIndex,
                              CCombatRole* attacker, uint32_t now, uint32_t realNow)
{
    AttackArea& area = attack.data->areas[areaIndex];
    int32_t result = 4;
    if (area.speed != 0.0f) attack.speedChange += area.speed;
    PlayAreaSound(area.sound);
    const int32_t type = attack.data->attackType;
    // Types 0 and 1 are centred on the attacker, others on the attack's aim point, which also
    // serves when the attacker is gone.
    const VyLib::IntPos base = attacker && (type == 0 || type == 1) ? attacker->GetPosition() : attack.position;
    // The offsets are overwritten with map positions because AreaHitPower compares them with role
    // rectangles in map pixels. Placing the same area twice would add the base twice, so this has
    // to stay ahead of the hits and run once.
    for (SamplePoint& point : area.samplePoints) {
        const VyLib::IntPos placed = Place(base, point.xPos, point.yPos, attack.direction);
        point.xPos = placed.x;
        point.yPos = placed.y;
    }
    if (area.moveType != -1) attack.moveType = area.moveType;
    if (area.invincible != -1) attack.invincible = area.invincible == 1;
    if (attacker) {
        const bool second = attack.skill && attack.skill->skillCol17 == 3;
        const int32_t allowed =
            Take(attack, attack.trailsStarted, kMostTrailsPerAttack, int32_t(area.swordTrails.size()), "sword trails");
        for (int32_t i = 0; i < allowed; ++i) {
            const SwordTrail& trail = area.swordTrails[size_t(i)];
            // The trail's total time includes its fade: a duration of 300 with a fade of 100 is
            // passed as 400 in all and 100 of fading.
            attacker->StartSwordTrail(trail.boneId, trail.duration + trail.fade, trail.fade, trail.matName,
                                      trail.minLength, second);
        }
    }
    const float sine = ViewSine();
    const int32_t effectsAllowed =
        Take(attack, attack.effectsStarted, kMostEffectsPerAttack, int32_t(area.effectPoints.size()), "effects");
    for (int32_t i = 0; i < effectsAllowed; ++i) {
        EffectPoint& point = area.effectPoints[size_t(i)];
        float rx = 0.0f, ry = 0.0f;
        Turn(static_cast<float>(point.xPos), static_cast<float>(point.yPos), attack.direction, rx, ry);
        float angle = attack.direction;
        // The y sign is flipped because map y grows downwards. effectDir -1 negates both arguments
        // and so gives the opposite way: an offset of (10, 0) yields 0 for 1 and a half turn for
        // -1. A point on the centre has no direction and keeps the attack's.
        if ((point.xPos != 0 || point.yPos != 0) && point.effectDir == 1) angle = std::atan2(-ry / sine, rx);
        if ((point.xPos != 0 || point.yPos != 0) && point.effectDir == -1) angle = std::atan2(ry / sine, -rx);
        VyLib::IntPos at;
        if (point.FollowAttacker == 0)
            at = VyLib::IntPos(static_cast<int32_t>(std::trunc(base.x + rx)),
                               static_cast<int32_t>(std::trunc(base.y + ry * sine)));
        else
            at = VyLib::IntPos(static_cast<int32_t>(std::trunc(rx)), static_cast<int32_t>(std::trunc(ry * sine)));
        point.xPos = at.x;
        point.yPos = at.y;
        StartPointEffect(point, at, angle, attack.attackSpeed, attacker);
    }
    if (CEffect2DManager* screen = GetEffect2DManager()) {
        if (attacker) {
            // Self effects and the area's screen effects draw on one allowance, and the self
            // effects are served first.
            const int32_t allowed = Take(attack, attack.screenEffectsStarted, kMostScreenEffectsPerAttack,
                                         int32_t(area.selfEffects.size()), "screen effects");
            for (int32_t i = 0; i < allowed; ++i)
                screen->AttachToRole(area.selfEffects[size_t(i)], attacker->GetRoleId(), attacker->GetFacing());
        }
        const int32_t allowed = Take(attack, attack.screenEffectsStarted, kMostScreenEffectsPerAttack,
                                     int32_t(area.screenEffects.size()), "screen effects");
        for (int32_t i = 0; i < allowed; ++i) screen->StartEvent(area.screenEffects[size_t(i)]);
    }
    if (attacker && attack.skill) {
        const SkillData& skill = *attack.skill;
        // Three ways to hit: types 0 and 3 strike the chosen target, types 1 and 2 strike whoever
        // stands on a sample point, and a skill whose own type is not 0 may catch its target. A
        // counter area, with negative power, works only in the second.
        if (skill.type == 0 && (type == 0 || type == 3)) {
            CCombatRole* target = FindFighter(attack.targetId);
            if (area.areaPower > 0 && target && !target->IsDead() && target->GetSide() != attacker->GetSide()) {
                const AttackData* table = FindAttackData(skill.skillCol10);
                const AttackData& ranges = table ? *table : *attack.data;
                int32_t odds = ConeHitOdds(type == 3 ? 0 : ranges.minRange, ranges.maxRange, *attacker, *target,
                                           attack.direction);
                // The order decides: skillCase 5 hits whatever the distance and angle, but a
                // blocked attacker still misses because that test comes last.
                if (skill.skillCase == 5) odds = 100;
                if (attacker->IsHitBlocked()) odds = 0;
                if (odds > 0) {
                    const int32_t r = target->TakeAttack(attack, area.areaPower * odds / 100, area.hurtTime);
                    LandHit(*target, area, attack, r, base, attacker);
                    CountHeroHit(attack.attackerId, r, now);
                    result = std::max(result, r);
                }
            }
        } else if (skill.type == 0 && (type == 1 || type == 2) && !area.samplePoints.empty()) {
            const CRoleManager* roles = GetRoleManager();
            if (roles) {
                // A hit can kill, and a death can change the role list.
                std::vector<int32_t> ids;
                ids.reserve(roles->GetRoles().size());
                for (const auto& entry : roles->GetRoles()) ids.push_back(entry.first);
                for (int32_t id : ids) {
                    // Looked up afresh for each id, since an earlier hit in this loop may have
                    // removed the role.
                    CCombatRole* role = FindFighter(id);
                    if (!role || !role->hittable || role->GetStateCode() == 2 || role->IsDead() ||
                        role->GetSide() == attacker->GetSide())
                        continue;
                    int32_t power = AreaHitPower(area, *role);
                    // A negative power marks a counter area, which hits a role only while it is
                    // attacking. Combat types 1 and 0 each have their own test for that; other
                    // types always count as attacking.
                    if (power < 0) {
                        const int32_t combatType = role->GetType();
                        const bool attacking = combatType == 1   ? role->IsSkillAttackActive(now)
                                               : combatType == 0 ? role->IsAttacking(now)
                                                                 : true;
                        if (!attacking) power = 0;
                    }
                    if (power == 0) continue;
                    const int32_t r = role->TakeAttack(attack, power, area.hurtTime);
                    LandHit(*role, area, attack, r, base, attacker);
                    CountHeroHit(attack.attackerId, r, now);
                    result = std::max(result, r);
                }
            }
        } else if (skill.type != 0 && area.areaPower > 0 && !area.samplePoints.empty() &&
                   (skill.skillCase == 50 || skill.skillCase == 99)) {
            // The area's percentage goes in as a factor, so 150 becomes 1.5. The id that comes
            // back is the role actually caught and is looked up before use.
            const int32_t caught =
                attacker->CatchTarget(attack.targetId, attack.position, &skill, area.areaPower / 100.0f);
            if (CCombatRole* role = FindFighter(caught); role && !role->IsDead()) {
                result = 5;
                LandHit(*role, area, attack, 5, base, attacker);
            }
        }
    }
    if (result >= kHitLanded)
        for (int32_t id : area.targetSounds) PlayOneShot(id);
    // Stored under the real time at which it ends. Game time would not do, because the slow hit
    // changes the pace of that very clock.
    if (result >= kHitLanded && area.slowHitTime > 0 && area.slowHitSpeed >= 0)
        m_slowHits.emplace(realNow + uint32_t(area.slowHitTime), area.slowHitSpeed);
    if (!area.projectPoints.empty() && attacker && !attacker->IsDead()) {
        CBulletManager* bullets = CBulletManager::GetSingletonPtr();
        for (ProjectPoint& point : area.projectPoints) {
            // When neither the point nor the attacker names a bullet, the point is passed over
            // before it uses any of the bullet allowance.
            const int32_t bullet = point.bullet != -1 ? point.bullet : attacker->GetProjectileCode();
            if (bullet == -1) continue;
            const VyLib::IntPos placed = Place(base, point.xPos, point.yPos, attack.direction);
            point.xPos = placed.x;
            point.yPos = placed.y;
            const int32_t count = Take(attack, attack.bulletsStarted, kMostBulletsPerAttack, point.count, "bullets");
            if (bullets && count > 0)
                bullets->FireBarrage(point.barrage, bullet, count, placed, point.zPos, attack.position,
                                     static_cast<int32_t>(now), shared, point.power, area.hurtTime,
                                     static_cast<int32_t>(areaIndex), point.bindEffect);
        }
    }
}

void CAttackManager::LandHit(CCombatRole& target, const AttackArea& area, CAttack& attack, int32_t result,
                             const VyLib::IntPos& base, const CCombatRole* attacker)
{
    // The effects of one hit start together or not at all: if the allowance covers just part of
    // them, none is shown. They start for any result, while the knock-back and role effects below
    // need a landed hit. The random argument is a multiple of 30 from 0 to 150.
    if (Take(attack, attack.effectsStarted, kMostEffectsPerAttack, int32_t(area.targetEffects.size()), "effects") ==
        int32_t(area.targetEffects.size()))
        StartBulletTargetEffects(area, target, result, std::rand() % 6 * 30, kNoHeightOverride, attacker);
    if (result < kHitLanded) return;
    target.KnockBack(area.forceMoveLength, area.forceMoveTime, base);
    const int32_t roleEffects = int32_t(area.targetRoleEffects.size());
    if (Take(attack, attack.screenEffectsStarted, kMostScreenEffectsPerAttack, roleEffects, "screen effects") ==
        roleEffects)
        StartTargetRoleEffects(area, target, attack.direction);
}

void CAttackManager::CountHeroHit(int32_t attackerId, int32_t result, uint32_t now)
{
    if (result < kHitLanded) return;
    const CRoleManager* roles = GetRoleManager();
    CMainRole* hero = roles ? roles->GetMainRole() : nullptr;
    // Landed hits add to the hero's count only when the hero is the attacker, one for each role
    // struck.
    if (hero && hero->GetRoleId() == attackerId) hero->AddHits(1, now);
}

void CAttackManager::UpdateSlowHits(uint32_t realNow)
{
    // Stops at the first entry still running, which relies on the entries being ordered by end
    // time.
    for (auto it = m_slowHits.begin(); it != m_slowHits.end() && it->first <= realNow;) it = m_slowHits.erase(it);
    CGameStateController* controller = GetGameStateController();
    // A percentage of 0 would stop the clock for good: such a slow hit is
    // taken as the slowest speed the controller can give back.
    auto apply = [controller](int32_t percent, bool divide) {
        if (controller) controller->ChangeSpeedPercent(std::max(1, percent), divide);
    };
    if (m_slowHits.empty()) {
        if (m_slowSpeedInEffect != -1) apply(m_slowSpeedInEffect, true);
        m_slowSpeedInEffect = -1;
        return;
    }
    int32_t highest = -1;
    // Slow hits do not add up; the highest percentage wins. With 30 and 50 running, 50 is in
    // effect, and when it ends it is undone and 30 applied. The clock is left alone while the
    // winner stays the same.
    for (const auto& entry : m_slowHits) highest = std::max(highest, entry.second);
    if (highest == m_slowSpeedInEffect) return;
    if (m_slowSpeedInEffect != -1) apply(m_slowSpeedInEffect, true);
    apply(highest, false);
    m_slowSpeedInEffect = highest;
}

// Between ticks speedChange is what Update last applied for an attack, so undoing it here balances
// the clock. The undo must come before the list is emptied, and the slow hit needs the same floor
// of 1 per cent it was applied with.
void CAttackManager::Clear()
{
    for (const std::shared_ptr<CAttack>& attack : m_running) ApplyAttackSpeedChange(attack->speedChange, true);
    m_running.clear();
    m_slowHits.clear();
    if (m_slowSpeedInEffect != -1)
        if (CGameStateController* controller = GetGameStateController())
            controller->ChangeSpeedPercent(std::max(1, m_slowSpeedInEffect), true);
    m_slowSpeedInEffect = -1;
}

// ---- Questions

int32_t CAttackManager::ConeHitOdds(int32_t minRange, int32_t maxRange, const CActionRole& attacker,
                                    const CActionRole& target, float direction)
{
    // The qualified calls take CSceneObj's own position, bypassing any override in a derived
    // class.
    const VyLib::IntPos a = attacker.CSceneObj::GetPosition(), t = target.CSceneObj::GetPosition();
    const double distance = std::sqrt(static_cast<double>(GroundDistanceSquared(a, t)));
    if (distance < minRange || distance > maxRange) return 0;
    const float off = Normalised(GroundDirection(t, a) - direction);
    // The answer is all or nothing. Distances equal to either range limit still hit, but an angle
    // exactly at the half-angle misses.
    return std::fabs(off) < kConeHalfAngle ? 100 : 0;
}

// Needs sample points already placed on the map by FireArea. The strongest point inside the role's
// rectangle counts: points of 80 and 120 in an area of 50 per cent give 60. A counter area returns
// -1 as a mark, not as an amount.
int32_t CAttackManager::AreaHitPower(const AttackArea& area, const CActionRole& role)
{
    const VyLib::IntRect* rect = role.GetRect();
    if (!rect) return 0;
    bool inside = false;
    int32_t highest = 0;
    for (const SamplePoint& point : area.samplePoints) {
        if (!PointInRect(point.xPos, point.yPos, *rect)) continue;
        // The first point inside sets the value outright, so a negative power is not hidden by the
        // initial 0 and can lead to no hit.
        highest = inside ? std::max(highest, point.power) : point.power;
        inside = true;
    }
    if (!inside || highest < 0) return 0;
    if (area.areaPower < 0) return -1;
    return static_cast<int32_t>(int64_t(highest) * area.areaPower / 100);
}

bool CAttackManager::InAttackRange(int32_t skillCode, int32_t attackerId, int32_t targetId) const
{
    CCombatRole* attacker = FindFighter(attackerId);
    CCombatRole* target = FindFighter(targetId);
    if (!attacker || !target) return false;
    const SkillData* skill = attacker->GetSkill(skillCode);
    if (!skill || skill->type != 0) return false;
    const AttackData* data = FindAttackData(skill->skillCol10);
    if (!data) return false;
    const int32_t minRange = skill->attackType == 3 ? 0 : data->minRange;
    // The upper limit is the reach from the formula, which depends on the role and skill, not the
    // bare maxRange of the table. Type 3 has no minimum distance.
    return InBand(GroundDistanceSquared(attacker->GetPosition(), target->GetPosition()), minRange,
                  Reach(*attacker, *skill, *data));
}

bool CAttackManager::InAttackRangeOfPoint(int32_t skillCode, int32_t roleId, const VyLib::IntPos& point) const
{
    CCombatRole* role = FindFighter(roleId);
    if (!role) return false;
    const SkillData* skill = role->GetSkill(skillCode);
    // Types 0 and 3 are aimed at a role and not at a point, so the question is refused for them;
    // InAttackRange answers it.
    if (!skill || skill->attackType == 0 || skill->attackType == 3) return false;
    const AttackData* data = FindAttackData(skill->skillCol10);
    if (!data) return false;
    return InBand(GroundDistanceSquared(role->GetPosition(), point), data->minRange, Reach(*role, *skill, *data));
}

int32_t CAttackManager::GetSkillReach(int32_t skillCode, int32_t roleId) const
{
    CCombatRole* role = FindFighter(roleId);
    const SkillData* skill = role ? role->GetSkill(skillCode) : nullptr;
    if (!skill || skill->type != 0) return -1;
    const AttackData* data = FindAttackData(skill->skillCol10);
    return data ? Reach(*role, *skill, *data) : -1;
}

// Gives an offset from the role, not a map position, turned by its facing and without the
// foreshortening Place applies. An unknown code or role gives (0, 0), the same as a centre on the
// role itself.
VyLib::IntPos CAttackManager::GetAttackCenter(int32_t attackCode, int32_t roleId) const
{
    const AttackData* data = FindAttackData(attackCode);
    CCombatRole* role = FindFighter(roleId);
    if (!data || !role) return VyLib::IntPos(0, 0);
    float rx = 0.0f, ry = 0.0f;
    Turn(static_cast<float>(data->attackCenterX), static_cast<float>(data->attackCenterY), role->GetFacing(), rx, ry);
    return VyLib::IntPos(static_cast<int32_t>(std::trunc(rx)), static_cast<int32_t>(std::trunc(ry)));
}

void CAttackManager::PreloadAttackEffects(int32_t attackCode)
{
    const AttackData* data = FindAttackData(attackCode);
    CEffectManager* effects = GetEffectManager();
    if (!data || !effects) return;
    // Covers the areas' effect points but not their target effects. A file named by several points
    // is requested once per point, and ReleaseAttackEffects walks the same points, so the two
    // calls balance when paired.
    for (const AttackArea& area : data->areas)
        for (const EffectPoint& point : area.effectPoints) effects->PreloadEffect(point.effect.effectFileName);
}

void CAttackManager::ReleaseAttackEffects(int32_t attackCode)
{
    const AttackData* data = FindAttackData(attackCode);
    CEffectManager* effects = GetEffectManager();
    if (!data || !effects) return;
    for (const AttackArea& area : data->areas)
        for (const EffectPoint& point : area.effectPoints) effects->ReleasePreloadedEffect(point.effect.effectFileName);
}
