/*
 * Plays timed 2-D effects, where an event id selects table rows and each row is copied into a
 * running element with its own mover, clock and optional sprite or effect. Update refreshes the
 * cached clocks, advances the elements, erases those that have ended and then steps the colour and
 * bar transitions. Draw goes through the same element map and renders what belongs to the phase it
 * is given. Ending an element only marks its state; the next Update releases it. Shake, scene
 * colour, zoom and role positions go through the installed host.
 */
#include "effects/screen/Effect2DManager.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "effects/effect/EffectManager.h"
#include "effects/effect/VyMultiEffect.h"
#include "effects/screen/Effect2DHost.h"
#include "engine/files/TextTableReader.h"
#include "engine/graphics/GraphicsManager.h"
#include "engine/graphics/SpriteAnim.h"
#include "gui/ImageFrame.h"

namespace {

// The screen rise of one pixel of height above the ground (cos 30 degrees).
constexpr float kHeightProjection = 0.8660249710f;
// A non-looping picture element outlives its sprite's play by this much.
constexpr uint32_t kPictureLinger = 3000;
// The bars never cover more of the screen than this: the zoom bound that
// shows the rest stays finite.
constexpr float kLeastVisibleFraction = 0.01f;

// a + t (b - a) with t clamped to [0, 1], as an integer.
int32_t Lerp(int32_t a, int32_t b, float t)
{
    // Doubles hold every 32-bit integer exactly and keep b - a from overflowing. The result is cut
    // toward zero: from 0 to 255 at 0.5 gives 127.
    const double share = std::clamp(static_cast<double>(t), 0.0, 1.0);
    const double value = static_cast<double>(a) + share * (static_cast<double>(b) - static_cast<double>(a));
    return static_cast<int32_t>(std::clamp(value, static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX)));
}

// The share of a fade of T ms that has passed; a fade of no length is over.
float FadeShare(uint32_t now, uint32_t start, int32_t fadeTime)
{
    // The signed reading of the difference makes a time before the start a small negative share
    // instead of a huge one, and Lerp clamps it to 0. With a start of 1000, a time of 1250 and a
    // fade of 500, the share is 0.5.
    if (fadeTime <= 0) return 1.0f;
    return static_cast<float>(static_cast<int32_t>(now - start)) / static_cast<float>(fadeTime);
}

// One play of a sprite: frames x ms per frame.
uint32_t SpritePlayTime(const CSpriteAnim& sprite)
{
    // The product is formed in 64 bits so that it cannot overflow before the clamp; 12 frames of
    // 50 ms give 600.
    const int64_t total = static_cast<int64_t>(sprite.GetFrameCount()) * sprite.GetFrameTime();
    return static_cast<uint32_t>(std::clamp<int64_t>(total, 0, INT32_MAX));
}

void ReadClocks(uint32_t& game, uint32_t& real)
{
    // Without a graphics manager both arguments keep their old values, so callers pass in
    // variables that already hold a usable time.
    if (const CGraphicsManager* graphics = GetGraphicsManager()) {
        game = static_cast<uint32_t>(graphics->GetGameTime());
        real = graphics->GetRealTime();
    }
}

// These kinds share one ending rule in StepScreenElement; kind 2 joins them there only when its
// p[3] is not 0.
bool IsPictureKind(int32_t kind) { return kind == 0 || kind == 1 || kind == 4 || kind == 17 || kind == 22; }

} // namespace

CEffect2DManager* GetEffect2DManager() { return CEffect2DManager::GetSingletonPtr(); }

// The share is not clamped, so past the end the values overshoot the target and UpdateTransitions
// must switch to the target itself. From 255 to 55 over 1000 ms, 250 ms in gives 205. A length of
// 0 goes straight to the target.
void Effect2DTransition::Step(uint32_t now)
{
    elapsed = now - startTime;
    const uint32_t length = GetDuration();
    const float t = length == 0 ? 1.0f : static_cast<float>(elapsed) / static_cast<float>(length);
    for (size_t i = 0; i < current.size(); ++i) current[i] = origin[i] + (target[i] - origin[i]) * t;
}

CEffect2DManager::CEffect2DManager()
{
    // Slot 0 holds the three colour channels, slot 1 the top and bottom bar fractions; the
    // transition methods index them by these positions.
    m_transitions[0] = Effect2DTransition(3);
    m_transitions[1] = Effect2DTransition(2);
    const CEffect2DHost& host = GetEffect2DHost();
    std::string file;
    CTextTableReader effects, resources;
    // A table is opened only when the host names its file. One that is missing or fails to open is
    // passed on as null and skipped.
    const bool haveEffects = host.GetResourceFile("Effect2DList", file) && effects.Open(file);
    const bool haveResources = host.GetResourceFile("Effect2DResList", file) && resources.Open(file);
    ReadTables(haveEffects ? &effects : nullptr, haveResources ? &resources : nullptr);
    // Layouts are made for 1024 by 768, so a 1280 by 960 screen gives a ratio of 1.25 on both
    // axes. The host must be installed before construction for its size and tables to count here.
    const VyLib::IntPos screen = GetEffect2DHost().GetScreenSize();
    m_ratioX = static_cast<float>(screen.x) / 1024.0f;
    m_ratioY = static_cast<float>(screen.y) / 768.0f;
    m_board = std::make_unique<CImageFrame>("PublicSimpleBoard", 1);
    ReadClocks(m_gameTime, m_realTime);
}

CEffect2DManager::~CEffect2DManager() = default;

void CEffect2DManager::ReadTables(CTextTableReader* effects, CTextTableReader* resources)
{
    if (effects) ReadEffect2DList(*effects, m_events);
    if (resources)
        ReadEffect2DResList(*resources, m_resources, [](const Effect2DResource& resource) {
            // Resource kind 0 is a sprite and kind 1 an effect, the same coding CreateResource
            // uses. Without the manager concerned, the preload is skipped.
            if (resource.kind == 0) {
                if (CGraphicsManager* graphics = GetGraphicsManager()) graphics->PreloadSprite(resource.name);
            } else if (resource.kind == 1) {
                if (CEffectManager* effects = GetEffectManager()) effects->PreloadEffect(resource.name);
            }
        });
}

// ---- starting --------------------------------------------------------------

int32_t CEffect2DManager::AddEffect(int32_t eventId, const VyLib::IntPos* startOffset,
                                    const VyLib::IntPos* endOffset, float height)
{
    return StartEventElements(eventId, startOffset, endOffset, height, nullptr);
}

int32_t CEffect2DManager::PlayEventEffect(int32_t eventId, const std::string& resource, int32_t resourceKind,
                                          const VyLib::IntPos* startOffset, const VyLib::IntPos* endOffset, bool,
                                          double rotation)
{
    // The override only points at the caller's string, which is enough because it is used up
    // before this call returns.
    const ResourceOverride override{&resource, resourceKind, rotation};
    return StartEventElements(eventId, startOffset, endOffset, 0.0f, &override);
}

int32_t CEffect2DManager::StartEvent(int32_t eventId) { return StartEventElements(eventId, nullptr, nullptr, 0.0f, nullptr); }

int32_t CEffect2DManager::StartEventElements(int32_t eventId, const VyLib::IntPos* startOffset,
                                             const VyLib::IntPos* endOffset, float height,
                                             const ResourceOverride* override)
{
    const auto event = m_events.find(eventId);
    // An unknown event starts nothing and returns 0; otherwise the result is the number of the
    // event's rows.
    if (event == m_events.end()) return 0;
    const std::vector<Effect2DElement>& rows = event->second;
    for (const Effect2DElement& row : rows) {
        // Each start works on a copy, so offsets and overrides never reach the table.
        Effect2DElement element = row;
        if (startOffset) element.start = Effect2DShift(element.start, *startOffset);
        // Without an end offset the row's end is relative to the shifted start: a start of (10,
        // 20) moved by (100, 0) becomes (110, 20), and an end of (50, 0) then becomes (160, 20).
        const VyLib::IntPos endShift = endOffset ? *endOffset : element.start;
        element.end = Effect2DShift(element.end, endShift);
        if (override && element.kind != 3) {
            CreateResource(element, *override->name, override->kind);
            // Clearing the id keeps StartElement from replacing the override with the table's own
            // resource. Kind 3, the shake, takes no resource at all.
            element.resourceId = -1;
            element.rotation = override->rotation;
        }
        StartElement(std::move(element), height);
    }
    return static_cast<int32_t>(rows.size());
}

// Fills in the sprite or the effect according to the resource kind. Another kind, or a missing
// manager, adds neither, so later steps test both pointers.
void CEffect2DManager::CreateResource(Effect2DElement& element, const std::string& name, int32_t kind) const
{
    if (kind == 0) {
        if (CGraphicsManager* graphics = GetGraphicsManager())
            element.sprite = graphics->CreateSprite(name, element.gameTime, 0);
    } else if (kind == 1) {
        if (CEffectManager* effects = GetEffectManager())
            element.effect = element.gameTime ? effects->ShowEffect(name, element.delay == 0, 1.0f)
                                              : effects->ShowRealTimeEffect(name, 1.0f);
    }
}

// Turns a prepared row into a running element. The resource is created first because the length
// below may depend on it, and the element is moved into the map last, once its clocks, path and
// state are set.
void CEffect2DManager::StartElement(Effect2DElement element, float height)
{
    CEffect2DHost& host = GetEffect2DHost();
    if (element.resourceId != -1 && element.kind != 3) {
        const auto resource = m_resources.find(element.resourceId);
        if (resource != m_resources.end()) CreateResource(element, resource->second.name, resource->second.kind);
    }
    // The anchor is taken before the lift. For kind 17 the role's map position replaces it, and
    // the element's path is then drawn relative to that point.
    element.anchor = element.start;
    // For most kinds p[0] is the move time, but kind 3 keeps its shake amplitude there and kind 17
    // its role id, so those two must not use it as a time.
    int32_t moveTime = element.p[0];
    if (element.kind == 3) moveTime = 0;
    if (element.kind == 17) moveTime = element.p[3];
    // Height acts in two ways: kinds 5 and 6 keep it for the world z set in DrawElement, while
    // kinds 0, 1 and 17 have their whole path raised on the screen. A height of 100 is a rise of
    // about 86.6 pixels.
    if (element.kind == 5 || element.kind == 6) element.height = height;
    if (element.kind == 17) host.GetRolePosition(element.p[0], element.anchor);
    const VyLib::IntPos lift(0, element.kind == 0 || element.kind == 1 || element.kind == 17
                                    ? -Effect2DPixel(height * kHeightProjection)
                                    : 0);
    element.start = Effect2DShift(element.start, lift);
    element.end = Effect2DShift(element.end, lift);

    // The frame's clocks as they stand: stepping them here would shrink
    // the frame delta that the rest of the frame reads.
    ReadClocks(m_gameTime, m_realTime);
    // A duration of 0 or more counts as given; a negative one falls back on the resource's play
    // time. With duration -1, a 600 ms sprite and a delay of 200, the length is 800. A looping
    // element without a duration keeps 0 and so does not hold up AreEffectsDone.
    int64_t length = 0;
    if (element.duration >= 0) {
        length = static_cast<int64_t>(element.duration) + element.delay;
    } else if (!element.loop) {
        if (element.sprite)
            length = static_cast<int64_t>(SpritePlayTime(*element.sprite)) + element.delay;
        else if (element.effect)
            length = static_cast<int64_t>(element.effect->GetLength() * 1000.0f) + element.delay;
        else
            length = element.delay;
    }
    // The latest end is kept on the game clock, so a real-time length is converted first. A scale
    // of 10000 is normal speed; at 5000, 1000 real ms become 500 game ms.
    if (!element.gameTime) {
        const CGraphicsManager* graphics = GetGraphicsManager();
        const double scale = graphics ? graphics->GetTimeScale() : 10000;
        length = static_cast<int64_t>(std::clamp(static_cast<double>(length) * scale / 10000.0, 0.0, 4294967295.0));
    }
    // Summing in 64 bits and clamping makes a far end stick at the largest time instead of
    // wrapping round to an early one.
    const int64_t end = static_cast<int64_t>(m_gameTime) + length;
    const uint32_t endTime = static_cast<uint32_t>(std::clamp<int64_t>(end, 0, UINT32_MAX));
    m_latestEndTime = std::max(m_latestEndTime, endTime);

    element.state = element.delay == 0 ? kEffectRunning : kEffectWaiting;
    element.startTime = Now(element.gameTime) + static_cast<uint32_t>(element.delay);
    element.mover.SetMoveType(CMover2D::kUniform);
    element.mover.SetStart(element.start.x, element.start.y);
    element.mover.SetEnd(element.end.x, element.end.y);
    // A move of no time is a move of no length, over at once.
    element.mover.SetDuration(std::max(moveTime, 0));
    if (moveTime < 1) element.mover.JumpToEnd();
    // A delayed element is begun later by StepScreenElement; until then its effect stays
    // initialised with false.
    if (element.delay == 0)
        BeginElement(element, Now(element.gameTime));
    else if (element.effect)
        element.effect->Init(false);

    const int32_t id = m_nextInstanceId++;
    if (element.kind == 2) {
        const int32_t phase = element.p[4];
        // A phase outside the six slots takes none: the element is drawn
        // in no phase and ends by its own rules.
        if (phase >= 0 && phase < kPhaseCount) {
            // A phase holds one kind 2 element at a time, so a new one ends the one in its slot.
            // An id no longer in the map is simply not found.
            const auto previous = m_running.find(m_phaseSlots[phase]);
            if (previous != m_running.end()) previous->second.state = kEffectEnding;
            m_phaseSlots[phase] = id;
        }
    }
    m_running.emplace(id, std::move(element));
}

// The caller supplies the start time: the current clock for an immediate start, or the planned
// time for a delayed one. Kind 3 only sets the host's shake and returns.
void CEffect2DManager::BeginElement(Effect2DElement& element, uint32_t now)
{
    element.mover.Start(now);
    if (element.kind == 3) {
        GetEffect2DHost().SetShakeAmplitude(element.p[0]);
        return;
    }
    if (element.sprite) element.sprite->PlayFrom(element.loop ? -1 : 1, now);
    if (element.effect) {
        element.effect->Init(true);
        element.effect->Play(element.loop, 1.0f, element.gameTime);
    }
}

// Marks every element of the event. Draw skips them from then on, as it wants the running state,
// and the next Update erases them.
void CEffect2DManager::EndEffect(int32_t eventId)
{
    for (auto& entry : m_running)
        if (entry.second.eventId == eventId) entry.second.state = kEffectEnding;
}

// Compares the latest planned end with a fresh game time held in local copies, since a const
// method cannot store it. Ending an event early does not bring that time forward.
bool CEffect2DManager::AreEffectsDone() const
{
    uint32_t game = m_gameTime, real = m_realTime;
    ReadClocks(game, real);
    return m_latestEndTime < game;
}

// ---- the frame's step ------------------------------------------------------

void CEffect2DManager::Update()
{
    ReadClocks(m_gameTime, m_realTime);
    for (auto& entry : m_running) StepScreenElement(entry.second);
    UpdateRoleElements();
    UpdateNumbers();
    // Each element leaves as it ends; the map keeps the others in start
    // order.
    for (auto it = m_running.begin(); it != m_running.end();) {
        // The test relies on the order of the states: waiting and running lie below kEffectEnding.
        if (it->second.state < kEffectEnding) {
            ++it;
            continue;
        }
        // The slot is freed before the erase so that it does not go on naming an element that is
        // gone.
        for (int32_t& slot : m_phaseSlots)
            if (slot == it->first) slot = -1;
        ReleaseElement(it->second);
        it = m_running.erase(it);
    }
    UpdateTransitions();
    const uint32_t real = m_realTime;
    m_texts.erase(std::remove_if(m_texts.begin(), m_texts.end(),
                                 [real](const FloatingText& text) {
                                     // Floating texts run on the real clock: one started at 5000
                                     // for 1500 ms goes once the clock is past 6500.
                                     return text.startTime + static_cast<uint32_t>(text.duration) < real;
                                 }),
                  m_texts.end());
}

// A shake in state kEffectDone has already had its amplitude reset, and one whose start time lies
// ahead never set it, so both are left out of the reset here.
void CEffect2DManager::ReleaseElement(Effect2DElement& element)
{
    // A shake ended from outside (EndEffect) would otherwise go on for ever.
    if (element.kind == 3 && element.state != kEffectDone && element.startTime <= Now(element.gameTime))
        GetEffect2DHost().SetShakeAmplitude(0);
    element.sprite.reset();
    element.effect.reset();
}

void CEffect2DManager::StepScreenElement(Effect2DElement& e)
{
    const uint32_t now = Now(e.gameTime);
    if (e.state == kEffectWaiting && e.startTime < now) {
        e.state = kEffectRunning;
        // Passing the planned start instead of the current time lets mover and sprite catch up
        // with a late frame: a start of 1000 noticed at 1016 still counts from 1000.
        BeginElement(e, e.startTime);
    }
    e.mover.Update(now);
    if (e.state >= kEffectEnding) return;
    // Loops are limited by loopTime, counted from the start time and not from the moment the event
    // was requested.
    const auto loopRule = [&e, now] {
        if (e.startTime + static_cast<uint32_t>(e.loopTime) < now) e.state = kEffectEnding;
    };
    const int32_t kind = e.kind;
    // A 600 ms sprite started at 1000 ends once the clock passes 4600, linger included. No branch
    // here ends a kind 2 element whose p[3] is 0; it stays until EndEffect or a successor in its
    // phase slot ends it.
    if (IsPictureKind(kind) || (kind == 2 && e.p[3] != 0)) {
        if (e.loop) {
            loopRule();
        } else {
            uint32_t total = 0;
            if (e.sprite)
                total = SpritePlayTime(*e.sprite);
            else if (e.effect)
                total = static_cast<uint32_t>(std::max(0.0f, e.effect->GetLength() * 1000.0f));
            if (e.startTime + total + kPictureLinger < now) e.state = kEffectEnding;
        }
    } else if (kind == 3) {
        // The shake is timed by loopTime whether or not it loops. The done state tells
        // ReleaseElement that the amplitude is already back at 0.
        if (e.startTime + static_cast<uint32_t>(e.loopTime) < now) {
            GetEffect2DHost().SetShakeAmplitude(0);
            e.state = kEffectDone;
        }
    } else if (kind == 5 || kind == 6) {
        if (!e.loop) {
            // Without an effect there is nothing to wait for.
            if (!e.effect || e.effect->IsFinished()) e.state = kEffectEnding;
        } else if (e.loopTime > 0) {
            loopRule();
        }
    } else if (kind == 18) {
        if (!e.loop) {
            if (e.startTime + static_cast<uint32_t>(e.duration) < now) e.state = kEffectEnding;
        } else {
            loopRule();
        }
    }
}

// ---- drawing ---------------------------------------------------------------

void CEffect2DManager::Draw(int32_t phase, bool skipGameClock)
{
    // Elements are drawn in start order, so a later one covers an earlier one in the same phase.
    // The bars follow in every valid phase, and in phase 3 the texts and numbers come after the
    // bars and lie over them.
    if (phase < 0 || phase >= kPhaseCount) return;
    ReadClocks(m_gameTime, m_realTime);
    for (auto& entry : m_running) {
        Effect2DElement& e = entry.second;
        // This test also applies to kind 22, which needs a sprite or effect to get as far as its
        // scene colour step.
        if ((!e.sprite && !e.effect) || e.state != kEffectRunning) continue;
        if (skipGameClock && e.gameTime) continue;
        DrawElement(e, phase);
    }
    DrawBars();
    if (phase == 3) {
        DrawFloatingTexts();
        DrawNumberGroups(skipGameClock);
    }
}

// The switch settles the phase, the position and the fade values for the kind, returning when the
// phase is not the element's own. The shared code below then draws the sprite and moves the
// effect.
void CEffect2DManager::DrawElement(Effect2DElement& e, int32_t phase)
{
    CEffect2DHost& host = GetEffect2DHost();
    const VyLib::IntPos moved(Effect2DPixel(e.mover.GetX()), Effect2DPixel(e.mover.GetY()));
    VyLib::IntPos at;
    // This is the usual parameter layout, with scales in percent and alpha from 0 to 255. Kinds 2
    // and 17 use the slots differently and overwrite these values in their cases.
    int32_t fadeTime = e.p[0], scaleFrom = e.p[1], scaleTo = e.p[2], alphaFrom = e.p[3], alphaTo = e.p[4];
    switch (e.kind) {
    case 0:
    case 4:
        if (phase != 3) return;
        // Kind 4 is later drawn under a pushed scale of the same ratios, so its position is
        // divided by them first: at 1.25, an x of 500 becomes 400.
        at = e.kind == 4 ? VyLib::IntPos(Effect2DPixel(moved.x / m_ratioX), Effect2DPixel(moved.y / m_ratioY)) : moved;
        at = host.MapToScreen(at);
        break;
    case 1:
        if (phase != 4) return;
        at = moved;
        break;
    case 5:
        if (phase != 3) return;
        at = moved;
        break;
    case 6:
        if (phase != 4) return;
        at = host.ScreenToMap(moved);
        break;
    case 2:
        if (phase != e.p[4]) return;
        at = VyLib::IntPos(0, 0);
        // A scale of 0 switches the percentage off, because the size is worked out from the screen
        // further down. Slot p[4] is this kind's phase, so its alphas come from p[1] and p[2].
        scaleFrom = scaleTo = 0;
        alphaFrom = e.p[1];
        alphaTo = e.p[2];
        break;
    case 17:
        if (phase != 3) return;
        // With p[2] at 1 the anchor follows the role on each draw. Once the role cannot be found,
        // following is switched off and the element stays where the anchor last was.
        if (e.p[2] == 1 && !host.GetRolePosition(e.p[0], e.anchor)) e.p[2] = 0;
        at = host.MapToScreen(Effect2DShift(moved, e.anchor));
        fadeTime = e.p[3];
        scaleFrom = e.p[4];
        scaleTo = e.p[5];
        alphaFrom = e.p[6];
        alphaTo = e.p[7];
        break;
    case 22: {
        if (phase != 4) return;
        // Kind 22 draws no picture but dims the scene by the faded value: going from 100 to 200,
        // halfway gives 150 and a channel scale of 105. A p[1] of 0 or less keeps 255, which is
        // full black.
        int32_t a = 255;
        if (e.p[1] > 0) a = Lerp(e.p[1], e.p[2], FadeShare(Now(e.gameTime), e.startTime, e.p[0]));
        host.SetSceneColourScale(255 - a, 255 - a, 255 - a);
        return;
    }
    default:
        return;
    }

    CGraphicsManager* graphics = GetGraphicsManager();
    if (e.sprite && e.sprite->IsPlaying() && graphics) {
        // Kind 2 counts as scaled although it pushes 1 by 1, so that each push here meets its pop
        // below.
        const bool scaled = e.kind == 1 || e.kind == 2 || e.kind == 4;
        if (e.kind == 2)
            graphics->PushScale(1.0f, 1.0f);
        else if (scaled)
            graphics->PushScale(m_ratioX, m_ratioY);
        const float t = FadeShare(Now(e.gameTime), e.startTime, fadeTime);
        uint32_t colour = 0xffffffff;
        // A starting alpha of 0 or less means no fade and full opacity, so a fade-in has to start
        // from at least 1. From 255 to 0, halfway gives 127 and the colour 0x7fffffff.
        if (alphaFrom > 0) colour = 0x00ffffffu | (static_cast<uint32_t>(std::clamp(Lerp(alphaFrom, alphaTo, t), 0, 255)) << 24);
        float sx = 1.0f, sy = 1.0f;
        if (scaleFrom > 0) sx = sy = static_cast<float>(Lerp(scaleFrom, scaleTo, t)) / 100.0f;
        if (e.kind == 2) {
            const auto& frames = e.sprite->GetFrames();
            // Kind 2 is stretched to the whole screen, measured by the second frame if there is
            // one, else by the first. A source 512 wide on a 1024 screen gives 2; an empty source
            // keeps 1 and avoids dividing by 0.
            const SpriteFrame* frame = frames.size() < 2 ? (frames.empty() ? nullptr : &frames[0]) : &frames[1];
            const VyLib::IntPos screen = host.GetScreenSize();
            if (frame && frame->source.Width() > 0 && frame->source.Height() > 0) {
                sx = static_cast<float>(screen.x) / static_cast<float>(frame->source.Width());
                sy = static_cast<float>(screen.y) / static_cast<float>(frame->source.Height());
            }
        }
        if (e.rotation == 0.0)
            graphics->DrawSprite(e.sprite.get(), at.x, at.y, sx, sy, colour);
        else
            graphics->DrawSpriteRotated(e.rotation, e.sprite.get(), at.x, at.y, sx, sy, colour);
        if (scaled) graphics->PopScale();
    }
    if (e.effect) {
        float wx = 0.0f, wy = 0.0f, wz = 0.0f;
        // The effect is only placed here, at the world point for the position, raised by the
        // element's height.
        host.ScreenToWorld(at, wx, wy, wz);
        e.effect->SetPosition(Effect2DPixel(wx), Effect2DPixel(wy), wz + e.height);
    }
}

// ---- transitions and bars --------------------------------------------------

void CEffect2DManager::SetRenderColor(int32_t duration, int32_t r, int32_t g, int32_t b)
{
    ReadClocks(m_gameTime, m_realTime);
    Effect2DTransition& colour = m_transitions[0];
    int32_t base[3] = {255, 255, 255};
    // Starting from the host's present base colour lets a new fade take over from whatever an
    // unfinished one has reached.
    GetEffect2DHost().GetSceneBaseColour(base[0], base[1], base[2]);
    const int32_t wanted[3] = {r, g, b};
    for (int i = 0; i < 3; ++i) {
        colour.origin[i] = static_cast<float>(base[i]);
        colour.target[i] = static_cast<float>(wanted[i]);
    }
    colour.startTime = m_gameTime;
    colour.endTime = m_gameTime + static_cast<uint32_t>(duration);
    colour.elapsed = 0;
    colour.active = true;
}

void CEffect2DManager::SetWidthScreen(int32_t duration, int32_t top, int32_t bottom)
{
    ReadClocks(m_gameTime, m_realTime);
    Effect2DTransition& bars = m_transitions[1];
    // Heights arrive as percentages and are kept as fractions, so 12 becomes 0.12. The origin is
    // not set here; UpdateTransitions leaves the last finished target in it.
    bars.target[0] = static_cast<float>(top) / 100.0f;
    bars.target[1] = static_cast<float>(bottom) / 100.0f;
    bars.startTime = m_gameTime;
    bars.endTime = m_gameTime + static_cast<uint32_t>(duration);
    bars.elapsed = 0;
    bars.active = true;
}

void CEffect2DManager::UpdateTransitions()
{
    CEffect2DHost& host = GetEffect2DHost();
    Effect2DTransition& colour = m_transitions[0];
    if (colour.active) {
        colour.Step(m_gameTime);
        // The first step past the end uses the exact target, since Step would overshoot: 1016 ms
        // into 1000 is a share of 1.016.
        const std::vector<float>& c = colour.elapsed <= colour.GetDuration() ? colour.current : colour.target;
        if (colour.elapsed > colour.GetDuration()) colour.active = false;
        host.SetSceneBaseColour(Effect2DPixel(c[0]), Effect2DPixel(c[1]), Effect2DPixel(c[2]));
    }
    Effect2DTransition& bars = m_transitions[1];
    if (bars.active) {
        bars.Step(m_gameTime);
        if (bars.elapsed > bars.GetDuration()) {
            bars.active = false;
            bars.current = bars.target;
            // The reached target becomes the origin, so the next bar change moves on from there.
            bars.origin = bars.target;
        }
    }
    // On widths other than 1024 the bars become a zoom bound instead of being drawn. Bars of 0.12
    // each leave 0.76 visible and give about 1.32; full cover gives 100.
    float limit = 1.0f;
    if (host.GetConfiguredSize().x != 1024) {
        const float covered = bars.current[0] + bars.current[1];
        if (covered > 0.0f) limit = 1.0f / std::max(1.0f - covered, kLeastVisibleFraction);
    }
    // The host hears of the bound only when it changes.
    if (limit != m_zoomLimit) {
        m_zoomLimit = limit;
        host.SetZoomLimit(limit);
    }
}

// Draws the bars only for a configured width of 1024, the case in which UpdateTransitions leaves
// the zoom bound at 1. A bar of no height is skipped.
void CEffect2DManager::DrawBars()
{
    CEffect2DHost& host = GetEffect2DHost();
    const VyLib::IntPos size = host.GetConfiguredSize();
    if (size.x != 1024) return;
    CGraphicsManager* graphics = GetGraphicsManager();
    if (!graphics) return;
    const Effect2DTransition& bars = m_transitions[1];
    const int32_t top = Effect2DPixel(static_cast<float>(size.y) * bars.current[0]);
    const int32_t bottom = Effect2DPixel(static_cast<float>(size.y) * bars.current[1]);
    if (top > 0) {
        graphics->PushScale(1.0f, 1.0f);
        graphics->DrawImageByNameStretched("blackblock", VyLib::IntRect(0, 0, size.x, top), 0xffffffff);
        graphics->PopScale();
    }
    if (bottom > 0) {
        graphics->PushScale(1.0f, 1.0f);
        graphics->DrawImageByNameStretched("blackblock", VyLib::IntRect(0, size.y - bottom, size.x, size.y),
                                           0xffffffff);
        graphics->PopScale();
    }
}

// ---- the effect manager's effects and the resource table -----------------

CEffect2DManager::EffectHandle CEffect2DManager::CreateEffect(VyLib::CVy3DObj* target, const std::string& name,
                                                              float speed)
{
    CEffectManager* effects = GetEffectManager();
    // The result is null when there is no effect manager, so callers have to check it.
    return effects ? effects->CreateEffect(target, name, speed) : nullptr;
}

CEffect2DManager::EffectHandle CEffect2DManager::CreateEffectOnBone(VyLib::CVy3DObj* target, const std::string& name,
                                                                    float speed, const std::string& bone)
{
    CEffectManager* effects = GetEffectManager();
    return effects ? effects->CreateEffectOnBone(target, name, speed, bone) : nullptr;
}

std::string CEffect2DManager::GetSpriteResourceName(int32_t resourceId) const
{
    const auto resource = m_resources.find(resourceId);
    // An unknown id and a resource that is not a sprite both give an empty name.
    return resource != m_resources.end() && resource->second.kind == 0 ? resource->second.name : std::string();
}
