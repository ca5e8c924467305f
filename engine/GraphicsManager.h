// The one object through which the program draws in two dimensions and reads
// the time.
//
// Clocks: the game clock (milliseconds, scaled by the game speed in 1/10000,
// advanced at most (1000 / fps) * maxFrames per step, fractions carried
// exactly in integers) drives game logic; the real clock (the system tick,
// never running back) drives the interface. Draw state: alpha, colour and
// scale stacks, clip rectangle, layer, depth and mirror, all handed to the
// display the engine adapter sets. User-interface positions by id.
// One instance (GetGraphicsManager), made and deleted by the application.
// Main thread only.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/IntGeometry.h"

namespace VyLib {
class CDisplay;
}

class CGraphicsManager {
public:
    using TickSource = uint32_t (*)();

    // The tick source is the system tick unless a test gives its own.
    explicit CGraphicsManager(TickSource tickSource = nullptr);
    ~CGraphicsManager();
    CGraphicsManager(const CGraphicsManager&) = delete;
    CGraphicsManager& operator=(const CGraphicsManager&) = delete;

    // Clocks.
    int32_t UpdateFrameTime(int32_t fps, int32_t maxFrames);
    int32_t GetGameTime() const;
    uint32_t GetRealTime() const;
    int32_t GetFrameDelta() const;
    int32_t GetRealFrameDelta() const;
    void SetTimeScale(int32_t scale);
    int32_t GetTimeScale() const;
    void Update();

    VyLib::CDisplay* GetDisplay() const;
    void SetDisplay(VyLib::CDisplay* display);

    // Draw state.
    void PushAlpha(float alpha);
    void PopAlpha();
    void PushColor(uint32_t colour);
    void PopColor();
    uint32_t GetCurrentColor() const;
    void PushScale(float sx, float sy);
    void PopScale();
    std::pair<float, float> GetScale() const;
    void SetClipRect(const VyLib::IntRect* rect);
    const VyLib::IntRect* GetClipRect() const;
    void SetDrawLayer(int32_t layer);
    void SetDrawDepth(float depth);
    float GetDrawDepth() const;
    void SetMirror(bool mirror);
    void SetDisplayColor(uint32_t colour);
    uint32_t GetDisplayColor() const;

    // User-interface positions: column 0 the id, column 1 "x,y".
    bool LoadUIPositions(const std::string& file);
    const VyLib::IntPos& GetUIPosition(int32_t id) const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

CGraphicsManager* GetGraphicsManager();

// Channel by channel (A, R, G, B): a * b / 255, truncated.
uint32_t ModulateColor(uint32_t a, uint32_t b);
