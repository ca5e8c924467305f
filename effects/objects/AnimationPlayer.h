// The animation player of a mesh: the animations that play or fade, keyed
// by name, over the entity's animation states, with cross-fades by weight,
// freezing, pausing and the mesh's clock bookkeeping.
//
// Cross-fade: playing an animation fades it in over the blend time while
// every other one fades out over the same time; the incoming weight rises
// with elapsed time, the outgoing one falls with elapsed time times that
// animation's speed (its magnitude; a speed of 0 fades as 1). Frozen: time
// stands still while weights still blend, until a fade-in completes.
// Paused: nothing moves and the paused interval is never fed to a step.
//
// Times are milliseconds of the mesh's clock, passed in by the mesh; all
// differences are unsigned 32-bit, so they survive the tick's wrap.
// Main thread only.
#pragma once
#include <cstdint>
#include <map>
#include <string>

namespace Ogre {
class AnimationState;
class AnimationStateSet;
} // namespace Ogre

namespace VyLib {

class CAnimationPlayer {
public:
    struct Entry {
        Ogre::AnimationState* state = nullptr;
        float weight = 0.0f;
        bool fadingIn = false;
        bool fadingOut = false;
        int32_t blendTime = 0;
        float speed = 1.0f;
        std::string name;
    };
    using Table = std::map<std::string, Entry>;

    // One step with the clock's time; nothing while paused.
    void Update(uint32_t timeMs, float animationSpeed);
    // Starts (or restarts) an animation of the state set; `now` is the mesh's
    // current time. A name the set lacks changes nothing but the last time.
    void Play(Ogre::AnimationStateSet* states, const std::string& name, bool loop, int32_t blendMs, float speed,
              uint32_t now);
    void Stop(int32_t blendMs);
    void Freeze(bool frozen);
    // clockNow: the clock's time (not the paused time).
    void Pause(bool paused, uint32_t clockNow);
    // Takes over another player's table onto this state set (a replaced
    // part continues the running animation); names the set lacks are left
    // out.
    void CopyFrom(const CAnimationPlayer& source, Ogre::AnimationStateSet* states);
    // Disables every state and empties the table.
    void Clear();

    // The mesh's current time: the paused time while paused, else clockNow.
    uint32_t CurrentTime(uint32_t clockNow) const { return m_paused ? m_pauseTime : clockNow; }
    bool IsDone() const;

    const Table& GetTable() const { return m_table; }
    const Entry* Find(const std::string& name) const;
    bool IsFrozen() const { return m_frozen; }
    bool IsPaused() const { return m_paused; }
    uint32_t GetLastTime() const { return m_lastTime; }
    uint32_t GetElapsed() const { return m_elapsed; }

private:
    void DropFadingOut();

    Table m_table;
    uint32_t m_lastTime = 0;
    uint32_t m_elapsed = 0;
    uint32_t m_pauseTime = 0;
    bool m_frozen = false;
    bool m_paused = false;
};

} // namespace VyLib
