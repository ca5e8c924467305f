/*
 * Emits, ages and draws one stream of particles. The setters and SetTexture fill in the settings;
 * PickEventTimes, SortEvents and LinkFadeEvents must then run in that order, because the sort
 * works on the picked times and the links look ahead in the sorted list. Start makes the pool,
 * without which Update and Render return at once. The particles share one event list, and each
 * keeps its own index into it, which CreateParticle sets past the events at time zero and
 * RunEvents moves on as the particle's clock reaches further ones.
 */
#include "effects/particles/ParticleEventSequence.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>

#include "engine/graphics/Display.h"
#include "engine/graphics/GraphicsManager.h"
#include "engine/math/IntGeometry.h"

namespace {

const char* const kImageSet = "Default";

// D3DBLEND values the drawing looks at.
constexpr int32_t kBlendZero = 1;
constexpr int32_t kBlendOne = 2;
constexpr int32_t kBlendSrcColour = 3;
constexpr int32_t kBlendInvSrcColour = 4;
constexpr int32_t kBlendInvSrcAlpha = 6;


} // namespace

// Both bounds are tested before the cast, because converting a float that does not fit an int32_t
// is undefined. With bounds 0 and 100, 2.9 gives 2, -0.5 gives 0 and 250 gives 100.
int32_t TruncateWithin(float value, int32_t lo, int32_t hi)
{
    if (!(value >= static_cast<float>(lo))) return lo;   // also NaN
    if (value >= static_cast<float>(hi)) return hi;
    return static_cast<int32_t>(value);
}

CParticleEventSequence::CParticleEventSequence() { Reset(); }

CParticleEventSequence::~CParticleEventSequence() { Reset(); }

void CParticleEventSequence::SetPoolSize(float maximum) { poolSize = TruncateWithin(maximum, 0, kMaxPoolSize); }

// Zero and negative values pass through; Update applies a limit only while loops is above zero.
void CParticleEventSequence::SetLoopsFromScript(float maximum)
{
    loops = TruncateWithin(maximum, INT32_MIN / 2, INT32_MAX / 2);
}

// kMaxFrames is also the length of frameNames, so an index below the count stays inside the array.
// Zero is let through: SetTexture then names no frame, and Render meets an empty name and draws
// nothing.
void CParticleEventSequence::SetFrameCount(float maximum) { frameCount = TruncateWithin(maximum, 0, kMaxFrames); }

void CParticleEventSequence::Start()
{
    // Freed before the new pool is made, so that the two are not in memory together.
    pool.reset();
    pool = std::make_unique<CRecyclingArrayDyn<CParticle>>(poolSize);
    // Stop clears the frame names but leaves texturePath, which is enough to load the frames again
    // here.
    if (!framesLoaded) SetTexture(texturePath);
    for (auto& event : events) event->OnSequenceStart();
}

void CParticleEventSequence::Stop()
{
    pool.reset();
    ReleaseTextures();
    for (auto& event : events) event->OnSequenceStop();
}

// Zeroing emittedCount also renews the loop allowance, so a sequence that had used it up can emit
// again. Start leaves the count as it is.
void CParticleEventSequence::ClearParticles()
{
    if (pool) pool->DeleteAll();
    emittedCount = 0;
}

// Lifetime, emission rate, spawn direction, blend modes, texture path and name keep their values.
void CParticleEventSequence::Reset()
{
    emittedCount = 0;
    loops = -1;
    playSpeed = 1.0f;
    frameCount = 1;
    currentFrame = 0.0f;
    poolSize = 100;
    emissionCarry = 0.0f;
    gravityRange = ValueRange<Ogre::Vector3>();
    emitRadiusRange = ValueRange<Ogre::Vector3>();
    events.clear();
    emitEnabled = true;
    pool.reset();
    ReleaseTextures();
}

void CParticleEventSequence::Update(float step, const Ogre::Vector3& position)
{
    if (!pool) return;
    const int32_t capacity = pool->GetCapacity();
    const uint8_t* alive = pool->InUseFlags();
    CParticle* particles = pool->Elements();
    // With equal ends the velocity change is the same for all particles and is worked out once;
    // otherwise each particle gets its own pick in each update.
    const bool constantGravity = gravityRange.min == gravityRange.max;
    const Ogre::Vector3 gravityStep = gravityRange.min * step;
    const size_t eventCount = events.size();
    for (int32_t i = 0; i < capacity; ++i) {
        if (!alive[i]) continue;
        CParticle& particle = particles[i];
        if (!particle.Update(step)) {
            pool->Delete(&particle);
            continue;
        }
        if (constantGravity)
            particle.velocity += gravityStep;
        else
            particle.velocity += gravityRange.Pick() * step;
        // Most steps reach no event: test the next one before the walk.
        if (particle.nextEvent < eventCount && events[particle.nextEvent]->actualTime <= particle.eventClock)
            RunEvents(particle);
    }

    // Whole particles are emitted now and the fraction is carried over. At 2.5 per update the
    // carry goes 0.5, 1.0, 1.5: the first two updates ask for 2 particles, and the third for 3,
    // leaving 0.5. A carry of exactly 1.0 waits for the next update.
    const float rate = emitRateRange.Pick() * step;
    const float whole = std::floor(rate);
    int64_t count = TruncateWithin(whole, INT32_MIN / 2, INT32_MAX / 2);
    emissionCarry += rate - whole;

    if (frameCount > 1) {
        currentFrame += step * playSpeed;
        // With 4 frames, 3.2 passes the test but fmod leaves it at 3.2, so the last frame gets its
        // full time; 4.1 wraps to 0.1.
        if (currentFrame > static_cast<float>(frameCount - 1))
            currentFrame = std::fmod(currentFrame, static_cast<float>(frameCount));
    }

    if (emissionCarry > 1.0f) {
        const float owed = std::floor(emissionCarry);
        count += TruncateWithin(owed, 0, INT32_MAX / 2);
        emissionCarry -= owed;
    }

    if (loops > 0) {
        // Pool size 100 with 2 loops allows 200 particles in all: after 195, a request for 10 is
        // cut to 5. The product is taken in 64 bits because loops can be near half the int32_t
        // range.
        const int64_t limit = static_cast<int64_t>(poolSize) * loops;
        if (emittedCount + count > limit) {
            count = limit - emittedCount;
            if (count < 1) count = 0;
        }
    }

    // Tested after the sums above, so the animation and the carried fraction go on while emission
    // is off. The whole particles of such an update are lost, as are those that find the pool
    // full.
    if (!emitEnabled) return;
    for (int64_t n = 0; n < count && pool->GetFreeCount() > 0; ++n) {
        try {
            CreateParticle(position);
        } catch (const std::exception&) {
            // A failed spawn is dropped; the next one is tried.
        }
    }
}

// Needs a pool with a free slot, which Update checks before each call. The events are sorted, so
// those at time zero form the front of the list and run here, before the particle's first update.
// The count rises last, so a spawn that throws does not use up the loop allowance.
void CParticleEventSequence::CreateParticle(const Ogre::Vector3& position)
{
    CParticle& particle = *pool->New();
    particle.lifetime = lifetimeRange.Pick();
    particle.position = position + emitRadiusRange.Pick();
    size_t next = 0;
    while (next < events.size() && events[next]->actualTime == 0.0f) {
        events[next]->Apply(particle);
        ++next;
    }
    eventsRun += static_cast<int64_t>(next);
    particle.nextEvent = next;
    ++emittedCount;
}

void CParticleEventSequence::RunEvents(CParticle& particle)
{
    const size_t count = events.size();
    size_t i = particle.nextEvent;
    size_t jumps = 0;
    while (i < count && events[i]->actualTime <= particle.eventClock) {
        const float before = particle.eventClock;
        events[i]->Apply(particle);
        ++eventsRun;
        if (particle.eventClock != before) {
            // The fifth jump in one pass ends it just behind the event that made it, without a new
            // search. This bounds the loop when timers keep sending the clock back.
            if (++jumps > kMostClockJumps) {
                ++i;
                break;
            }
            // An event changed the clock, so the position is searched anew from the front. If a
            // timer at 2.0 sets the clock to 0.5, the walk resumes at the first event timed 0.5 or
            // later, and one at exactly 0.5 runs in this same pass.
            i = 0;
            while (i < count && !(events[i]->actualTime >= particle.eventClock)) ++i;
        } else {
            ++i;
        }
    }
    particle.nextEvent = i;
}

uint32_t CParticleEventSequence::ColourToArgb(const Ogre::ColourValue& colour)
{
    auto channel = [](float c) -> uint32_t {
        return static_cast<uint32_t>(TruncateWithin(std::floor(c * 255.0f), 0, 255));
    };
    return channel(colour.a) << 24 | channel(colour.r) << 16 | channel(colour.g) << 8 | channel(colour.b);
}

// Works on the packed colour: modes 1 and 6 clear alpha, 3 makes it full, and 4 inverts red, green
// and blue and makes alpha full, so 0x80204060 becomes 0xffdfbf9f.
uint32_t CParticleEventSequence::BlendColour(uint32_t argb, int32_t sourceBlendMode)
{
    switch (sourceBlendMode) {
    case kBlendZero:
    case kBlendInvSrcAlpha: return argb & 0x00ffffffu;
    case kBlendSrcColour: return argb | 0xff000000u;
    case kBlendInvSrcColour: return ~argb | 0xff000000u;
    default: return argb;
    }
}

void CParticleEventSequence::Render(const Ogre::Vector3& origin)
{
    CGraphicsManager* graphics = GetGraphicsManager();
    if (!pool || !graphics) return;
    int32_t frame = TruncateWithin(std::floor(currentFrame), INT32_MIN / 2, INT32_MAX / 2);
    // The outer max comes last because a frame count of 0 makes the inner result -1.
    frame = std::max(std::min(frame, frameCount - 1), 0);
    if (frame >= kMaxFrames) frame = kMaxFrames - 1;
    // Every particle of the sequence shows the same frame.
    const ImageRecord* image = frameNames[frame].empty() ? nullptr : graphics->FindImage(frameNames[frame], kImageSet);
    if (!image) return;

    VyLib::CDisplay* display = graphics->GetDisplay();
    const bool additive = sourceBlendMode == kBlendOne && display;
    // The flag belongs to the shared display, so it is put back after the loop for whatever is
    // drawn next.
    const uint8_t savedFlag = display ? display->GetDrawFlag() : 0;
    const int32_t originX = TruncateWithin(origin.x, INT32_MIN / 2, INT32_MAX / 2);
    const int32_t originY = TruncateWithin(origin.y, INT32_MIN / 2, INT32_MAX / 2);
    // A quarter of the range for position and size, with half for the origin, keeps the sums below
    // in an int32_t: the largest right edge is 536870911 + 1073741824 + 536870911 = 2147483646.
    constexpr int32_t kLimit = INT32_MAX / 4;
    const int32_t last = std::min(poolSize, pool->GetCapacity());
    if (additive) display->SetDrawFlag(1);
    for (int32_t i = 0; i < last; ++i) {
        if (!pool->IsAlive(i)) continue;
        const CParticle& particle = *pool->GetAt(i);
        const int32_t left = TruncateWithin(particle.position.x, -kLimit, kLimit) - originX;
        const int32_t top = TruncateWithin(particle.position.y, -kLimit, kLimit) - originY;
        const int32_t right = left + TruncateWithin(particle.size.x, -kLimit, kLimit);
        const int32_t bottom = top + TruncateWithin(particle.size.y, -kLimit, kLimit);
        const uint32_t colour = BlendColour(ColourToArgb(particle.colour), sourceBlendMode);
        graphics->DrawImageRotated(particle.rotation, image, VyLib::IntRect(left, top, right, bottom), colour);
    }
    if (additive) display->SetDrawFlag(savedFlag);
}

// Reads frameCount and name, so both must be set before the call.
void CParticleEventSequence::SetTexture(const std::string& path)
{
    texturePath = path;
    // Must come before the names are overwritten, since images are removed by name.
    ReleaseTextures();
    CGraphicsManager* graphics = GetGraphicsManager();
    const int32_t count = std::min(frameCount, kMaxFrames);
    for (int32_t i = 1; i <= count; ++i) {
        std::string local = path;
        // The zero is put before every number, without padding to a width: frame 3 of "smoke" is
        // "smoke03.tga" and frame 10 is "smoke010.tga". A single frame uses the path as given,
        // extension included.
        if (frameCount > 1) local += "0" + std::to_string(i) + ".tga";
        frameNames[i - 1] = local + "_" + std::to_string(i) + name;
        if (graphics && !graphics->FindImage(frameNames[i - 1], kImageSet)) {
            graphics->AddImageFromFile("../Particle/" + local, frameNames[i - 1], kImageSet);
            framesLoaded = true;
        }
    }
}

void CParticleEventSequence::ReleaseTextures()
{
    CGraphicsManager* graphics = GetGraphicsManager();
    for (std::string& frame : frameNames) {
        if (framesLoaded && graphics && !frame.empty() && graphics->FindImage(frame, kImageSet))
            graphics->RemoveImage(frame, kImageSet);
        frame.clear();
    }
    framesLoaded = false;
}

// Times are picked once for the whole sequence, so its particles share one timeline.
void CParticleEventSequence::PickEventTimes()
{
    for (auto& event : events) event->actualTime = event->timeRange.Pick();
}

void CParticleEventSequence::SortEvents()
{
    // Insertion sort: events of equal time keep their script order, and a
    // time a script made NaN cannot upset it.
    for (size_t i = 1; i < events.size(); ++i) {
        std::unique_ptr<CParticleEvent> event = std::move(events[i]);
        size_t j = i;
        while (j > 0 && event->actualTime < events[j - 1]->actualTime) {
            events[j] = std::move(events[j - 1]);
            --j;
        }
        events[j] = std::move(event);
    }
}

// Links each event to the nearest later fade event of its own class, passing over events of that
// class that do not fade. With sizes at 0 and 1 and a fading size at 2, both earlier ones point to
// the third. The pointers do not own their targets and hold while the events stay in the list.
void CParticleEventSequence::LinkFadeEvents()
{
    for (size_t i = 0; i < events.size(); ++i) {
        CParticleEvent& event = *events[i];
        event.nextFadeEvent = nullptr;
        for (size_t j = i + 1; j < events.size(); ++j) {
            CParticleEvent& later = *events[j];
            if (later.fade && later.classCode == event.classCode) {
                event.nextFadeEvent = &later;
                break;
            }
        }
    }
}
