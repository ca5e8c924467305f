/*
 * Keeps a table of running animations and turns clock time into positions and blend weights on
 * Ogre animation states. Play and Stop mostly just mark entries as fading in or out; Update then
 * moves the weights and removes an entry once it has faded out. The table holds pointers into the
 * entity's state set, so that set must outlive the entries.
 */
#include "effects/objects/AnimationPlayer.h"

#include <OGRE/OgreAnimationState.h>

#include <cmath>
#include <cstdlib>

namespace VyLib {

void CAnimationPlayer::Update(uint32_t timeMs, float animationSpeed)
{
    if (m_paused) return;
    m_elapsed = timeMs - m_lastTime;
    m_lastTime = timeMs;
    const float dt = float(m_elapsed) * animationSpeed;
    bool fadeInCompleted = false;
    for (auto it = m_table.begin(); it != m_table.end();) {
        Entry& e = it->second;
        // Milliseconds become seconds here: 16 ms at speeds 1 and 2 advance the state by 0.032 s.
        if (!m_frozen) e.state->addTime(dt * e.speed * 0.001f);
        if (e.fadingOut) {
            // A reversed or held animation still fades out at its own pace.
            const float pace = e.speed != 0.0f ? std::fabs(e.speed) : 1.0f;
            // With weight 1, dt 50, speed 2 and blendTime 200 the new weight is 1 - 100/200 = 0.5.
            // A blendTime of zero or less ends the fade in this step.
            const float w = e.blendTime > 0 ? e.weight - dt * pace / float(e.blendTime) : 0.0f;
            if (w <= 0.0f) {
                // Disabled before the erase, since the entry holds the pointer used to switch the
                // state off.
                e.state->setEnabled(false);
                it = m_table.erase(it);
                continue;
            }
            e.weight = w;
        } else if (e.fadingIn) {
            const float w = e.blendTime > 0 ? e.weight + dt / float(e.blendTime) : 1.0f;
            // The test is strict: a weight of exactly 1 stays marked as fading in until a later
            // step passes it.
            if (w > 1.0f) {
                e.weight = 1.0f;
                e.fadingIn = false;
                fadeInCompleted = true;
            } else {
                e.weight = w;
            }
        }
        e.state->setWeight(e.weight);
        ++it;
    }
    // Left until after the loop because thawing erases entries and could invalidate the iterator.
    if (fadeInCompleted) Freeze(false);
}

void CAnimationPlayer::Play(Ogre::AnimationStateSet* states, const std::string& name, bool loop, int32_t blendMs,
                            float speed, uint32_t now)
{
    m_lastTime = now;
    if (!states || !states->hasAnimationState(name)) return;
    auto found = m_table.find(name);
    const bool fresh = found == m_table.end();
    Entry& entry = fresh ? m_table[name] : found->second;
    Freeze(false);
    const int32_t blend = std::abs(blendMs);
    // A known animation keeps its present weight, so one caught at 0.4 fades in from there
    // although its time restarts at 0.
    if (fresh) {
        entry.state = states->getAnimationState(name);
        entry.weight = 0.0f;
        entry.state->setWeight(0.0f);
    }
    entry.state->setTimePosition(0.0f);
    entry.state->setEnabled(true);
    entry.state->setLoop(loop);
    entry.fadingIn = true;
    entry.fadingOut = false;
    entry.blendTime = blend;
    entry.name = name;
    entry.speed = speed;
    // Without a blend the full weight applies at once, not at the next Update.
    if (blend == 0) {
        entry.weight = 1.0f;
        entry.state->setWeight(1.0f);
        entry.fadingIn = false;
    }
    for (auto it = m_table.begin(); it != m_table.end();) {
        Entry& other = it->second;
        if (&other == &entry) {
            ++it;
            continue;
        }
        other.fadingOut = true;
        other.blendTime = blend;
        other.fadingIn = false;
        if (blend == 0) {
            other.state->setEnabled(false);
            it = m_table.erase(it);
        } else {
            ++it;
        }
    }
}

// Entries stay in the table until Update fades them out; a blendMs of zero or less removes them on
// its next unpaused step.
void CAnimationPlayer::Stop(int32_t blendMs)
{
    Freeze(false);
    for (auto& item : m_table) {
        Entry& e = item.second;
        e.fadingOut = true;
        e.blendTime = blendMs;
        e.fadingIn = false;
    }
}

void CAnimationPlayer::Freeze(bool frozen)
{
    if (frozen == m_frozen) return;
    m_frozen = frozen;
    // Thawing cuts short the fades still running out. Without a real change of state the early
    // return leaves them alone.
    if (!frozen) DropFadingOut();
}

void CAnimationPlayer::DropFadingOut()
{
    for (auto it = m_table.begin(); it != m_table.end();) {
        if (it->second.fadingOut) {
            it->second.state->setEnabled(false);
            it = m_table.erase(it);
        } else {
            ++it;
        }
    }
}

void CAnimationPlayer::Pause(bool paused, uint32_t clockNow)
{
    if (paused == m_paused) return;
    m_paused = paused;
    if (paused) {
        m_pauseTime = m_lastTime;
        return;
    }
    // Restarting from the present clock skips the pause: resumed at 5000, an Update at 5016 sees
    // 16 ms.
    m_lastTime = clockNow;
    m_pauseTime = 0;
}

void CAnimationPlayer::CopyFrom(const CAnimationPlayer& source, Ogre::AnimationStateSet* states)
{
    Freeze(source.m_frozen);
    m_paused = source.m_paused;
    m_pauseTime = source.m_pauseTime;
    m_lastTime = source.m_lastTime;
    m_elapsed = source.m_elapsed;
    // Old states are disabled before the new ones are set up, as both may belong to the same set.
    Clear();
    if (!states) return;
    for (const auto& item : source.m_table) {
        if (!states->hasAnimationState(item.first)) continue;
        Entry entry = item.second;
        // The copied entry still points at the source's state, so it is redirected to this set's
        // own.
        entry.state = states->getAnimationState(item.first);
        const Ogre::AnimationState* from = item.second.state;
        entry.state->setWeight(from->getWeight());
        entry.state->setEnabled(from->getEnabled());
        entry.state->setLoop(from->getLoop());
        entry.state->setTimePosition(from->getTimePosition());
        m_table[item.first] = entry;
    }
}

void CAnimationPlayer::Clear()
{
    for (auto& item : m_table) item.second.state->setEnabled(false);
    m_table.clear();
}

// An empty table counts as done. A looping animation holds this false, since its position wraps
// before its length.
bool CAnimationPlayer::IsDone() const
{
    for (const auto& item : m_table)
        if (item.second.state->getTimePosition() < item.second.state->getLength()) return false;
    return true;
}

const CAnimationPlayer::Entry* CAnimationPlayer::Find(const std::string& name) const
{
    auto it = m_table.find(name);
    return it == m_table.end() ? nullptr : &it->second;
}

} // namespace VyLib
