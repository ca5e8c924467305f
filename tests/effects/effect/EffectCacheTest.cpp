#include "effects/effect/EffectCache.h"

#include <gtest/gtest.h>

namespace {

// An effect that counts how it was made and plays for `length` ms.
struct FakeEffect {
    static int loads;
    static int clones;
    static int alive;

    FakeEffect() { ++alive; }
    ~FakeEffect() { --alive; }
    bool Load(const std::string& p)
    {
        ++loads;
        path = p;
        // Looping is read from the path, so a test picks the behaviour by putting "loop" in the
        // file name.
        looping = p.find("loop") != std::string::npos;
        return true;
    }
    // Copies the path and the looping flag alone; clock, play time and counters start at their
    // defaults. The caller owns the result.
    FakeEffect* Clone() const
    {
        ++clones;
        auto* c = new FakeEffect;
        c->path = path;
        c->looping = looping;
        c->source = this;
        return c;
    }
    void Init(bool v) { visible = v; }
    void ResetTurn(bool) { ++turnResets; }
    void Update(uint32_t now) { lastUpdate = now; }
    bool UsesGameClock() const { return gameClock; }
    bool IsLooping() const { return looping; }
    // The comparison is strict: played at 1000 with length 500, the effect still plays at 1500 and
    // is finished at 1501. It depends on the last Update, so time passes for it only through the
    // cache's steps.
    bool IsFinishedWithEmitters() const { return !looping && lastUpdate > playedAt + length; }
    void Stop(int) { ++stops; }
    void Play(uint32_t now) { playedAt = now; }

    std::string path;
    // Not owned and used just to compare addresses; it may outlive the effect it points to.
    const FakeEffect* source = nullptr;
    bool looping = false;
    bool visible = true;
    bool gameClock = true;
    int turnResets = 0;
    int stops = 0;
    uint32_t lastUpdate = 0;
    uint32_t playedAt = 0;
    uint32_t length = 500;
};
int FakeEffect::loads = 0;
int FakeEffect::clones = 0;
int FakeEffect::alive = 0;

class EffectCacheTest : public ::testing::Test {
protected:
    EffectCacheTest() { FakeEffect::loads = FakeEffect::clones = 0; }
    ~EffectCacheTest() override
    {
        // The cache is a member and would be destroyed after this body, so it is emptied by hand
        // before the count is checked.
        cache.Clear();
        EXPECT_EQ(FakeEffect::alive, 0);
    }
    // One step with both clocks at t.
    void Step(uint32_t t) { cache.Step(t, t, t); }

    CEffectCacheT<FakeEffect> cache;
};

TEST_F(EffectCacheTest, SecondHeldRequestIsACloneOfTheFirstNotAParse)
{
    auto first = cache.Acquire("../Effect/hit.effect");
    auto second = cache.Acquire("../Effect/hit.effect");
    auto other = cache.Acquire("../Effect/glow.effect");
    EXPECT_NE(first, second);
    EXPECT_EQ(second->source, first.get());
    EXPECT_EQ(FakeEffect::loads, 2);   // one per path
    EXPECT_EQ(FakeEffect::clones, 1);
    // The first instance stays the template after it is dropped.
    first.reset();
    auto third = cache.Acquire("../Effect/hit.effect");
    EXPECT_EQ(FakeEffect::loads, 2);
    EXPECT_EQ(FakeEffect::clones, 2);
    // Three instances for hit.effect and one for glow.effect; the dropped first one still counts.
    EXPECT_EQ(cache.StoredCount(), 4u);
}

TEST_F(EffectCacheTest, DroppedEffectPlaysToItsEndThenIsRecycled)
{
    auto hit = cache.Acquire("hit.effect");
    hit->Play(1000);
    // The raw pointer lets the test watch the effect after its handle is gone; the cache keeps the
    // instance alive meanwhile.
    FakeEffect* raw = hit.get();
    hit.reset();
    Step(1200);   // still playing: stays active though nobody holds it
    EXPECT_EQ(cache.ActiveCount(), 1u);
    EXPECT_TRUE(raw->visible);
    Step(1501);
    EXPECT_EQ(cache.ActiveCount(), 0u);
    EXPECT_EQ(cache.IdleCount(), 1u);
    EXPECT_FALSE(raw->visible);
    EXPECT_EQ(raw->stops, 1);
    auto again = cache.Acquire("hit.effect");
    EXPECT_EQ(again.get(), raw);
    EXPECT_TRUE(again->visible);
    // The turn is reset when an idle instance is handed out again, not when it is first made.
    EXPECT_EQ(again->turnResets, 1);
    EXPECT_EQ(FakeEffect::loads + FakeEffect::clones, 1);
    // Held effects are never recycled, however long they have finished.
    Step(9000);
    EXPECT_EQ(cache.ActiveCount(), 1u);
    EXPECT_TRUE(again->visible);
}

// IsFinishedWithEmitters stays false for a looping effect, so waiting for its end would keep it
// active for good.
TEST_F(EffectCacheTest, LoopingEffectGoesIdleInTheFirstStepAfterItsDrop)
{
    auto aura = cache.Acquire("aura_loop.effect");
    Step(10);
    EXPECT_EQ(cache.ActiveCount(), 1u);
    FakeEffect* raw = aura.get();
    aura.reset();
    Step(20);
    EXPECT_EQ(cache.IdleCount(), 1u);
    EXPECT_FALSE(raw->visible);
}

TEST_F(EffectCacheTest, IdleInstancesExpireMoreThanThreeMinutesAfterTheyWereMade)
{
    Step(1000);
    cache.Acquire("spark_loop.effect");   // made at the cache's time 1000, dropped at once
    Step(1001);
    ASSERT_EQ(cache.IdleCount(), 1u);
    // Age counts from the making at 1000, not from the drop or the step at 1001 that made it idle:
    // 181000 - 1000 is exactly 180000, and one more millisecond removes it.
    Step(1000 + 180000);   // exactly three minutes: survives
    EXPECT_EQ(FakeEffect::alive, 1);
    Step(1000 + 180001);
    EXPECT_EQ(FakeEffect::alive, 0);
    EXPECT_EQ(cache.StoredCount(), 0u);
    EXPECT_EQ(cache.IdleCount(), 0u);   // the weak entry went in the same step
    // The next request parses again.
    cache.Acquire("spark_loop.effect");
    EXPECT_EQ(FakeEffect::loads, 2);
}

TEST_F(EffectCacheTest, HeldAndPreloadedInstancesNeverExpire)
{
    auto held = cache.Acquire("a_loop.effect");
    EXPECT_TRUE(cache.Preload("b.effect"));
    EXPECT_FALSE(cache.Preload("b.effect"));
    // More than eight minutes, far past the three after which an idle instance would go.
    Step(500000);
    EXPECT_EQ(FakeEffect::alive, 2);
    // Preloaded instances are stopped and hidden; later requests clone them.
    auto b = cache.Acquire("b.effect");
    EXPECT_EQ(FakeEffect::clones, 1);
    EXPECT_TRUE(cache.ReleasePreloaded("b.effect"));
    EXPECT_FALSE(cache.ReleasePreloaded("b.effect"));
    EXPECT_TRUE(cache.Preload("b.effect"));
}

TEST_F(EffectCacheTest, InstancesRunOnTheirOwnClock)
{
    auto game = cache.Acquire("g.effect");
    auto real = cache.Acquire("r.effect");
    real->gameClock = false;
    // The game clock stands at 40 and the others at 100, so an effect given the wrong clock shows
    // it at once.
    cache.Step(100, 40, 100);
    EXPECT_EQ(game->lastUpdate, 40u);
    EXPECT_EQ(real->lastUpdate, 100u);
}

} // namespace
