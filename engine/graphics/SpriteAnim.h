// CSpriteAnim: a frame animation made from a sprite file. Copies made from
// one loaded sprite share its frame surfaces; each copy keeps its own play
// state. A play runs `loops` passes over the frames (-1 for ever) from the
// start time on the game clock or the real clock, and stops on its last
// frame. Start time 0 means "not playing".
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/IntGeometry.h"

namespace VyLib {
class CSurface;
}

struct SpriteFrame {
    std::shared_ptr<VyLib::CSurface> surface;   // null for a frame without a picture
    VyLib::IntRect source;
    int32_t offsetX = 0;
    int32_t offsetY = 0;
};

class CSpriteAnim {
public:
    // Starts a play now, on the sprite's clock (the graphics facade's game
    // or real time).
    void Play(int32_t loops);
    // The same with the start time given.
    void PlayFrom(int32_t loops, uint32_t now);
    void Reset();
    // Makes one play of all loops last ms; returns the frame time.
    int32_t SetPlayTime(int32_t ms);
    // Frame time x frame count x loops, -1 for an endless play.
    int32_t GetDuration() const;
    void Update(uint32_t now);
    void SetGameClock(bool gameClock) { m_gameClock = gameClock; }
    bool IsGameClock() const { return m_gameClock; }
    void SetStartFrame(int32_t frame) { m_startFrame = frame; }
    // Shows one frame of a sprite that is not playing (a gauge); clamped to
    // the frames there are.
    void SetCurrentFrame(int32_t frame)
    {
        m_currentFrame = frame < 0 || m_frameCount <= 0 ? 0 : frame >= m_frameCount ? m_frameCount - 1 : frame;
    }
    std::string GetName() const { return m_name; }

    int32_t GetCurrentFrame() const { return m_currentFrame; }
    int32_t GetFrameCount() const { return m_frameCount; }
    int32_t GetFrameTime() const { return m_frameTime; }
    uint32_t GetStartTime() const { return m_startTime; }
    bool IsPlaying() const { return m_startTime != 0; }
    uint8_t GetBlendMode() const { return m_blendMode; }
    int32_t GetOffsetX() const { return m_offsetX; }
    int32_t GetOffsetY() const { return m_offsetY; }
    // Null when the current frame is out of range.
    const SpriteFrame* GetCurrent() const;
    const std::vector<SpriteFrame>& GetFrames() const { return m_frames; }

    // Filled by the loader.
    void SetFrames(const std::string& name, int32_t frameTime, uint8_t blendMode, int32_t offsetX, int32_t offsetY,
                   std::vector<SpriteFrame> frames);

private:
    int32_t m_startFrame = 0;
    int32_t m_currentFrame = 0;
    int32_t m_frameCount = 0;
    int32_t m_frameTime = 0;
    int32_t m_defaultFrameTime = 0;
    uint32_t m_startTime = 0;
    std::string m_name;
    int32_t m_loops = 1;
    uint8_t m_blendMode = 0;
    int32_t m_offsetX = 0;
    int32_t m_offsetY = 0;
    bool m_gameClock = false;
    std::vector<SpriteFrame> m_frames;
};
