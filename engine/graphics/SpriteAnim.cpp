/*
 * Turns elapsed time into a frame index for one sprite. SetFrames supplies the frames and their
 * time, PlayFrom records a nonzero start time, and Update works the index out afresh from the time
 * since that start, so uneven calls add up no error.
 */
#include "engine/graphics/SpriteAnim.h"

#include "engine/graphics/GraphicsManager.h"

void CSpriteAnim::Play(int32_t loops)
{
    CGraphicsManager* gm = GetGraphicsManager();
    const uint32_t now = !gm ? 1 : m_gameClock ? static_cast<uint32_t>(gm->GetGameTime()) : gm->GetRealTime();
    PlayFrom(loops, now);
}

void CSpriteAnim::PlayFrom(int32_t loops, uint32_t now)
{
    // 0 would read as "not playing".
    m_startTime = now != 0 ? now : 1;
    m_loops = loops;
}

void CSpriteAnim::Reset()
{
    m_startTime = 0;
    m_currentFrame = 0;
}

int32_t CSpriteAnim::SetPlayTime(int32_t ms)
{
    if (m_loops <= 0 || m_frameCount <= 0 || ms <= 0) return m_frameTime;
    const int64_t passes = static_cast<int64_t>(m_frameCount) * m_loops;
    // Rounded up, so a play is not shorter than ms: 1000 ms for 3 frames and 2 loops gives 167 a
    // frame, 1002 in all.
    m_frameTime = static_cast<int32_t>((ms + passes - 1) / passes);
    return m_frameTime;
}

int32_t CSpriteAnim::GetDuration() const
{
    if (m_loops < 0) return -1;
    return m_frameTime * m_frameCount * m_loops;
}

void CSpriteAnim::Update(uint32_t now)
{
    if (m_startTime == 0) return;
    // A file without frames or with no frame time has nothing to step
    // through: it shows its start frame.
    if (m_frameCount <= 0 || m_frameTime <= 0) {
        m_currentFrame = m_frameCount > 0 ? ((m_startFrame % m_frameCount) + m_frameCount) % m_frameCount : 0;
        return;
    }
    const uint32_t n = (now - m_startTime) / static_cast<uint32_t>(m_frameTime);
    // With 4 frames of 100 ms and 2 loops, n plays from 0 to 7; from 800 ms on, the play ends and
    // the index stays where it was.
    if (m_loops == -1 || static_cast<int64_t>(n) < static_cast<int64_t>(m_loops) * m_frameCount) {
        // The remainder keeps the sign of a negative start frame: -1 of 4 frames becomes 3.
        const int64_t frame = (static_cast<int64_t>(n) + m_startFrame) % m_frameCount;
        m_currentFrame = static_cast<int32_t>(frame < 0 ? frame + m_frameCount : frame);
    } else {
        m_startTime = 0;
    }
}

const SpriteFrame* CSpriteAnim::GetCurrent() const
{
    if (m_currentFrame < 0 || m_currentFrame >= static_cast<int32_t>(m_frames.size())) return nullptr;
    return &m_frames[static_cast<size_t>(m_currentFrame)];
}

void CSpriteAnim::SetFrames(const std::string& name, int32_t frameTime, uint8_t blendMode, int32_t offsetX,
                            int32_t offsetY, std::vector<SpriteFrame> frames)
{
    m_name = name;
    m_frameTime = m_defaultFrameTime = frameTime;
    m_blendMode = blendMode;
    m_offsetX = offsetX;
    m_offsetY = offsetY;
    m_frames = std::move(frames);
    m_frameCount = static_cast<int32_t>(m_frames.size());
}
