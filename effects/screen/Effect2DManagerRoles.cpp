// The role effects of the 2-D effect manager: colour flash (kind 7), push
// with jitter (8), stop (9), colour fade (10), shatter (11) and action (18),
// one list a kind keyed by role id, and the role-following sprite (17),
// which runs as a screen element.
#include <cmath>

#include "effects/effect/EffectManager.h"
#include "effects/objects/VyMultiMesh.h"
#include "effects/screen/Effect2DHost.h"
#include "effects/screen/Effect2DManager.h"
#include "engine/graphics/GraphicsManager.h"
#include "platform/Random.h"

namespace {

// Events that flash the hero whatever his state flag says.
constexpr int32_t kHeroFlashEvents[2] = {30, 31};
constexpr int32_t kActionTurnSpeed = 1200;

// The list that holds the role elements of a kind; -1 for other kinds.
int32_t ListOfKind(int32_t kind)
{
    switch (kind) {
    case 8: return CEffect2DManager::kPushList;
    case 7: return CEffect2DManager::kFlashList;
    case 10: return CEffect2DManager::kFadeList;
    case 11: return CEffect2DManager::kShatterList;
    case 18: return CEffect2DManager::kActionList;
    default: return -1;
    }
}

// Without a graphics manager the time is 0. An element keeps to one clock: its gameTime flag picks
// the clock both when startTime is set and whenever it is compared.
uint32_t ClockNow(bool gameClock)
{
    const CGraphicsManager* graphics = GetGraphicsManager();
    if (!graphics) return 0;
    return gameClock ? static_cast<uint32_t>(graphics->GetGameTime()) : graphics->GetRealTime();
}

// The share of a span [from, from + length) that f has reached, or -1
// when f lies outside it.
float ShareIn(uint32_t f, uint32_t from, int64_t length)
{
    // The f < from test must precede the unsigned subtraction, which would wrap. The end is
    // excluded: with from 100 and length 50, f = 125 gives 0.5 and f = 150 gives -1, so adjoining
    // phases never both match. A length of 0 also gives -1, which avoids the division.
    if (length <= 0 || f < from || static_cast<int64_t>(f - from) >= length) return -1.0f;
    return static_cast<float>(f - from) / static_cast<float>(length);
}

} // namespace

// Starts the rows of an event on one role. Each row is copied, so the run-time values written into
// p and work leave the event table unchanged. An unknown event or role does nothing.
void CEffect2DManager::AttachToRole(int32_t eventId, int32_t roleId, float angle)
{
    CEffect2DHost& host = GetEffect2DHost();
    const auto event = m_events.find(eventId);
    if (event == m_events.end() || !host.HasRole(roleId)) return;
    const std::vector<Effect2DElement>& rows = event->second;
    for (const Effect2DElement& row : rows) {
        Effect2DElement e = row;
        e.p[0] = roleId;
        e.startTime = ClockNow(e.gameTime) + static_cast<uint32_t>(e.delay);
        e.state = e.delay == 0 ? kEffectRunning : kEffectWaiting;
        switch (e.kind) {
        case 7:
            if (roleId == 0 && host.IsMainRoleStateFlagSet() && eventId != kHeroFlashEvents[0] &&
                eventId != kHeroFlashEvents[1])
                break;
            m_roleLists[kFlashList].emplace(roleId, e);
            break;
        case 8: {
            if (!host.HasRole(roleId)) break;
            e.work[0] = angle;
            const float distance = static_cast<float>(e.p[2]);
            // p[2] holds the push distance only up to here, so the target must be worked out
            // before p[2] is reused for the starting y. Angle 0 with distance 100 gives p[6] = 100
            // in x and p[5] = 0 in y; a positive angle below half a turn gives a negative y.
            e.p[5] = Effect2DPixel(-distance * std::sin(angle));
            e.p[6] = Effect2DPixel(distance * std::cos(angle));
            int32_t x = 0, y = 0, height = 0;
            host.GetRoleDrawOffset(roleId, x, y, height);
            e.p[2] = y;
            e.p[7] = x;
            m_roleLists[kPushList].emplace(roleId, e);
            break;
        }
        case 9:
            // A stop without delay acts at once and marks only what is already listed, so an
            // effect from a later row of the same event is not touched. A delayed stop waits in
            // m_pendingStops.
            if (e.delay == 0)
                RunStop(e);
            else
                m_pendingStops.emplace(roleId, e);
            break;
        case 10: m_roleLists[kFadeList].emplace(roleId, e); break;
        case 11: m_roleLists[kShatterList].emplace(roleId, e); break;
        case 17: {
            int32_t base = 0, head = 0;
            if (!host.GetRoleHeights(roleId, base, head)) break;
            // p[1] is a percentage of the way from base to head: base 20, head 120 and p[1] = 50
            // give 70.
            const float height = static_cast<float>(base) + static_cast<float>(head - base) * e.p[1] / 100.0f;
            StartElement(e, height);
            break;
        }
        case 18:
            if (!host.HasRole(roleId)) break;
            e.work[0] = angle;
            e.work[1] = static_cast<float>(e.p[3]) / 100.0f;
            // The last cycle played; -1 lets cycle 0 pass the test in StepAction.
            e.p[7] = -1;
            m_roleLists[kActionList].emplace(roleId, e);
            break;
        default:
            break;
        }
    }
}

void CEffect2DManager::EndRoleFlash(int32_t roleId)
{
    // Only marks the flashes; the next StepRoleElement resets the colour and lets them be erased.
    auto range = m_roleLists[kFlashList].equal_range(roleId);
    for (auto it = range.first; it != range.second; ++it) it->second.state = kEffectEnding;
}

// Marks all elements of the kind in p[1] on the role in p[0] as ending, waiting ones included. A
// stop that is not yet due returns still waiting, which is how UpdateRoleElements knows to keep
// it.
void CEffect2DManager::RunStop(Effect2DElement& stop)
{
    if (stop.state == kEffectWaiting) {
        if (stop.startTime > ClockNow(stop.gameTime)) return;
        stop.state = kEffectRunning;
    }
    const int32_t list = ListOfKind(stop.p[1]);
    if (list < 0) return;
    auto range = m_roleLists[list].equal_range(stop.p[0]);
    for (auto it = range.first; it != range.second; ++it) it->second.state = kEffectEnding;
}

void CEffect2DManager::UpdateRoleElements()
{
    // Due stops run before the lists are stepped, so the effects they mark are reset and removed
    // in this same update.
    for (auto it = m_pendingStops.begin(); it != m_pendingStops.end();) {
        RunStop(it->second);
        it = it->second.state == kEffectWaiting ? std::next(it) : m_pendingStops.erase(it);
    }
    for (int32_t list = 0; list < kRoleListCount; ++list) {
        RoleElements& elements = m_roleLists[list];
        for (auto it = elements.begin(); it != elements.end();) {
            StepRoleElement(static_cast<RoleList>(list), it->second);
            if (it->second.state == kEffectDone) {
                it = elements.erase(it);
                continue;
            }
            // The newest running effect of a kind replaces the older ones.
            if (it->second.state == kEffectRunning)
                for (auto older = elements.lower_bound(it->first); older != it; ++older)
                    if (older->second.state == kEffectRunning) older->second.state = kEffectEnding;
            ++it;
        }
    }
}

void CEffect2DManager::StepRoleElement(RoleList list, Effect2DElement& e)
{
    CEffect2DHost& host = GetEffect2DHost();
    const int32_t role = e.p[0];
    // With the role gone there is nothing to reset, so the element goes straight to done.
    if (!host.HasRole(role)) {
        e.state = kEffectDone;
        return;
    }
    // Tested before the waiting state, so an effect stopped before its start time is removed
    // without ever running.
    if (e.state == kEffectEnding) {
        if (list == kFlashList) host.SetRoleColour(role, 1.0f, 1.0f, 1.0f, 0, true);
        if (list == kFadeList) host.SetRoleColourScale(role, 1.0f, 1.0f, 1.0f, 1.0f);
        if (list == kPushList) {
            int32_t x = 0, y = 0, height = 0;
            // Read only to keep the height, which is written back unchanged while x and y return
            // to 0.
            host.GetRoleDrawOffset(role, x, y, height);
            host.SetRoleDrawOffset(role, 0, 0, height);
        }
        e.state = kEffectDone;
        return;
    }
    const uint32_t now = ClockNow(e.gameTime);
    if (e.state == kEffectWaiting) {
        if (now < e.startTime) return;
        e.state = kEffectRunning;
    }
    // The acts happen in the first running step even when the element's
    // time is already over (a shatter or action row of no duration).
    if (list == kShatterList) {
        StepShatter(e);
        return;
    }
    if (list == kActionList) StepAction(e, now);
    uint32_t cycle = e.startTime;
    if (e.loop) {
        // A negative loopTime loops until something else ends the element. Otherwise it ends at
        // the first step past the limit: start 1000 with loopTime 5000 still runs at 6000 and ends
        // after it.
        if (e.loopTime >= 0 && e.startTime + static_cast<uint32_t>(e.loopTime) < now) {
            e.state = kEffectEnding;
            return;
        }
        // A pattern of no length cannot repeat: it stays at its start.
        if (e.duration > 0) cycle = now - (now - e.startTime) % static_cast<uint32_t>(e.duration);
    } else if (static_cast<int64_t>(e.startTime) + e.duration < static_cast<int64_t>(now)) {
        // Only marks the end; the reset to neutral values follows in the next update.
        e.state = kEffectEnding;
        return;
    }
    switch (list) {
    case kFlashList: StepFlash(e, cycle, now); break;
    case kFadeList: StepFade(e, cycle, now); break;
    case kPushList: StepPush(e, cycle, now); break;
    default: break;
    }
}

// Scales the colour in p[2] to p[4] by a strength x that rises over p[1] ms, holds at 1 for p[5]
// ms and falls over what is left. With duration 1000, rise 200 and hold 300, the fall takes 500,
// so 750 ms in x is 0.5. Outside the phases x is 0.
void CEffect2DManager::StepFlash(Effect2DElement& e, uint32_t c, uint32_t f)
{
    const int32_t fadeIn = e.p[1], hold = e.p[5];
    const int64_t fadeOut = static_cast<int64_t>(e.duration) - fadeIn - hold;
    float x = 0.0f;
    if (f > c && ShareIn(f, c, fadeIn) >= 0.0f)
        x = ShareIn(f, c, fadeIn);
    else if (ShareIn(f, c + static_cast<uint32_t>(fadeIn), hold) >= 0.0f)
        x = 1.0f;
    else if (ShareIn(f, c + static_cast<uint32_t>(fadeIn + hold), fadeOut) >= 0.0f)
        x = 1.0f - ShareIn(f, c + static_cast<uint32_t>(fadeIn + hold), fadeOut);
    GetEffect2DHost().SetRoleColour(e.p[0], static_cast<float>(e.p[2]) * x / 255.0f,
                                    static_cast<float>(e.p[3]) * x / 255.0f, static_cast<float>(e.p[4]) * x / 255.0f,
                                    3, true);
}

// Moves each of four channels from the neutral scale 1 to p[1 + i] / 255, holds it there and
// brings it back. A target of 102 is 0.4; halfway through the return the channel is 0.5 + 0.5 *
// 0.4 = 0.7.
void CEffect2DManager::StepFade(Effect2DElement& e, uint32_t c, uint32_t f)
{
    const int32_t fadeIn = e.p[5], hold = e.p[6];
    const int64_t fadeOut = static_cast<int64_t>(e.duration) - fadeIn - hold;
    float value[4];
    for (int i = 0; i < 4; ++i) {
        const float v = static_cast<float>(e.p[1 + i]) / 255.0f;
        float share = 0.0f;
        if ((share = ShareIn(f, c, fadeIn)) >= 0.0f)
            value[i] = 1.0f + (v - 1.0f) * share;
        else if (ShareIn(f, c + static_cast<uint32_t>(fadeIn), hold) >= 0.0f)
            value[i] = v;
        else if ((share = ShareIn(f, c + static_cast<uint32_t>(fadeIn + hold), fadeOut)) >= 0.0f)
            value[i] = share + (1.0f - share) * v;
        else
            value[i] = 1.0f;
    }
    GetEffect2DHost().SetRoleColourScale(e.p[0], value[0], value[1], value[2], value[3]);
}

// Moves the role from its offset at attach time (p[7], p[2]) to the target (p[6], p[5]) over p[1]
// ms, then back to 0, 0 in the remaining time, not to the offset it began with. The jitter limit
// is p[3] on the way out and p[4] on the way back.
void CEffect2DManager::StepPush(Effect2DElement& e, uint32_t c, uint32_t f)
{
    CEffect2DHost& host = GetEffect2DHost();
    int32_t ox = 0, oy = 0, height = 0;
    host.GetRoleDrawOffset(e.p[0], ox, oy, height);
    const int32_t out = e.p[1];
    const int64_t back = static_cast<int64_t>(e.duration) - out;
    float x = static_cast<float>(ox), y = static_cast<float>(oy);
    int32_t jitter = 0;
    float h = 0.0f;
    if ((h = ShareIn(f, c, out)) >= 0.0f) {
        y = static_cast<float>(e.p[2]) + static_cast<float>(e.p[5] - e.p[2]) * h;
        x = static_cast<float>(e.p[7]) + static_cast<float>(e.p[6] - e.p[7]) * h;
        jitter = e.p[3];
    } else if ((h = ShareIn(f, c + static_cast<uint32_t>(out), back)) >= 0.0f) {
        h = 1.0f - h;
        y = static_cast<float>(e.p[5]) * h;
        x = static_cast<float>(e.p[6]) * h;
        jitter = e.p[4];
    } else {
        host.SetRoleDrawOffset(e.p[0], ox, oy, height);
        return;
    }
    // A jitter limit of 0 or less shakes nothing (rand() mod 0 has no value).
    if (jitter > 0) {
        int32_t r = Sys::Rand() % jitter;
        if (Sys::Rand() % 2 == 1) r = -r;
        // The push runs along (cos, -sin) and the jitter along (sin, cos), so the shake is at
        // right angles to the push.
        x += static_cast<float>(r) * std::sin(e.work[0]);
        y += static_cast<float>(r) * std::cos(e.work[0]);
    }
    host.SetRoleDrawOffset(e.p[0], Effect2DPixel(x), Effect2DPixel(y), height);
}

void CEffect2DManager::StepShatter(Effect2DElement& e)
{
    CEffect2DHost& host = GetEffect2DHost();
    CEffectManager* effects = GetEffectManager();
    VyLib::CVy3DObj* model = host.GetRoleModel(e.p[0]);
    if (host.IsFragEffectEnabled() && effects && model) {
        // A nonzero state code shatters the whole model. Otherwise the flags p[2] to p[5] choose
        // among parts 0 to 3 of a multi-mesh, and empty parts are skipped.
        if (host.GetRoleStateCode(e.p[0]) != 0) {
            effects->ShatterMesh(model, e.p[1]);
        } else if (const auto* parts = dynamic_cast<const VyLib::CVyMultiMesh*>(model)) {
            for (int32_t i = 0; i < 4; ++i)
                if (e.p[2 + i] == 1)
                    if (const std::shared_ptr<VyLib::CVy3DObj> part = parts->GetPart(i))
                        effects->ShatterMesh(part.get(), e.p[1]);
        } else if (e.p[2] == 1) {
            // A role of one mesh (every role but the hero): that mesh is its part 0.
            effects->ShatterMesh(model, e.p[1]);
        }
    }
    // Done is set even if nothing could be shattered, so the row acts once and is erased in the
    // same update.
    e.state = kEffectDone;
}

void CEffect2DManager::StepAction(Effect2DElement& e, uint32_t now)
{
    // Number of whole repeats since the start: start 1000, duration 400 and now 1900 give cycle 2.
    // The action plays once for each new number seen, so cycles skipped by a long frame are not
    // made up. Without a loop the number stays 0 and the action plays once.
    const int32_t cycle = e.loop && e.duration > 0 ? static_cast<int32_t>((now - e.startTime) / static_cast<uint32_t>(e.duration)) : 0;
    if (cycle <= e.p[7]) return;
    CEffect2DHost& host = GetEffect2DHost();
    if (e.p[4] != 0) host.TurnRole(e.p[0], e.work[0], e.p[4] == -1, kActionTurnSpeed);
    host.PlayRoleAction(e.p[0], e.p[1], e.p[2] == 1, e.work[1], 0, e.p[5] == 1 ? 1 : 0);
    e.p[7] = cycle;
}
