/*
 * Keeps a game clock, a real clock and the 2-D draw state behind one manager object, and loads
 * interface positions from a text table. UpdateFrameTime reads the tick source, turns the elapsed
 * time into a capped, scaled game step and stores the tick, which GetRealTime then uses as its
 * floor. Alpha, scale and layer are recorded in State and passed to the display when there is one;
 * colour and depth stay in State for the draws to read, while clip rectangle, mirror and display
 * colour are held by the display alone.
 */
#include "engine/graphics/GraphicsManager.h"

#include <cstdlib>
#include <limits>

#include "engine/graphics/Display.h"
#include "engine/files/LogSystem.h"
#include "engine/files/TextTableReader.h"
#include "platform/SysTime.h"

namespace {

CGraphicsManager* g_graphicsManager = nullptr;
// Lives as long as the program, so GetUIPosition can return a reference to it for an unknown id.
const VyLib::IntPos kNoPosition;

// A whole decimal number that fits 32 bits; `out` is left alone otherwise,
// so that a number too large for the field is reported instead of wrapping.
bool ParseInt(const std::string& text, int32_t& out)
{
    // An empty string would otherwise pass as 0, since strtoll stops at once on the terminator.
    if (text.empty()) return false;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // The end check rejects trailing characters ("12 " fails, " 12" passes because strtoll skips
    // leading blanks). Values beyond 64 bits come back clamped to the long long limits, so the
    // range test catches them too.
    if (*end != '\0' || value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        return false;
    out = static_cast<int32_t>(value);
    return true;
}

} // namespace

// The stacks differ in how entries combine: alphas multiply, whereas a pushed scale or colour
// replaces the one below it until popped. The display is a plain pointer that the manager never
// deletes.
struct CGraphicsManager::State {
    std::vector<float> alphas;
    std::map<int32_t, VyLib::IntPos> uiPositions;
    std::vector<std::pair<float, float>> scales;
    std::vector<uint32_t> colours;
    VyLib::CDisplay* display = nullptr;
    int32_t gameTime = 1;
    uint32_t lastTick = 0;
    int32_t frameDelta = 0;
    // The part of a game millisecond not yet paid out, in 1/10000 ms, carried into the next step.
    int32_t remainder = 0;
    int32_t realFrameDelta = 0;
    float drawDepth = -1.0f;
    int32_t drawLayer = 0;
    int32_t timeScale = 10000;
    uint32_t currentColour = 0xffffffff;
    TickSource tick = Sys::GetTickCount;

    // Multiplied afresh from the stack, so popping restores the earlier value exactly, even after
    // a factor of 0. Factors 0.5 and 0.5 give 0.25; an empty stack gives 1.
    float AlphaProduct() const
    {
        float product = 1.0f;
        for (float a : alphas) product *= a;
        return product;
    }
};

// The newest manager becomes the one GetGraphicsManager returns.
CGraphicsManager::CGraphicsManager(TickSource tickSource) : m_state(std::make_unique<State>())
{
    if (tickSource) m_state->tick = tickSource;
    g_graphicsManager = this;
}

CGraphicsManager::~CGraphicsManager()
{
    // Destroying an older manager must not unregister a newer one.
    if (g_graphicsManager == this) g_graphicsManager = nullptr;
}

CGraphicsManager* GetGraphicsManager() { return g_graphicsManager; }

uint32_t CurrentGameTime() { return g_graphicsManager ? static_cast<uint32_t>(g_graphicsManager->GetGameTime()) : 0; }

uint32_t CurrentRealTime() { return g_graphicsManager ? g_graphicsManager->GetRealTime() : 0; }

// The last tick is kept, so the next step is measured from the old source's reading to the new
// source's first one.
void CGraphicsManager::SetTickSource(TickSource tickSource)
{
    m_state->tick = tickSource ? tickSource : Sys::GetTickCount;
}

int32_t CGraphicsManager::UpdateFrameTime(int32_t fps, int32_t maxFrames)
{
    State& s = *m_state;
    const uint32_t now = s.tick();
    // Unsigned subtraction survives the wrap of the 32-bit tick: from 0xfffffff6 to 10 gives 20
    // ms.
    const int32_t real = static_cast<int32_t>(now - s.lastTick);
    s.realFrameDelta = real;
    // The division comes first: 60 fps and 3 frames give 16 * 3 = 48 ms. With fps at 0 or below,
    // or above 1000, the cap is 0 and the game clock stands still.
    const int32_t cap = fps > 0 ? (1000 / fps) * maxFrames : 0;
    // A step read as negative lasted over 2^31 ms (the first step after a long
    // uptime): it is a stall like any other, so it is capped too.
    const int32_t delta = (real >= 0 && real <= cap) ? real : cap;
    // 64 bits for the product: a fast game speed times a capped step stays
    // far inside, but the carried sum must never overflow.
    const int64_t sum = static_cast<int64_t>(s.remainder) + static_cast<int64_t>(s.timeScale) * delta;
    // At scale 15000 a 33 ms step sums to 495000: 49 ms are paid out and 5000 is carried, so the
    // next such step reaches 500000 and gives 50.
    s.frameDelta = static_cast<int32_t>(sum / 10000);
    s.remainder = static_cast<int32_t>(sum % 10000);
    s.gameTime += s.frameDelta;
    // Advances by the full real step, not the capped one, so time lost in a stall is dropped
    // instead of being caught up in later frames.
    s.lastTick += static_cast<uint32_t>(real);
    return s.frameDelta;
}

int32_t CGraphicsManager::GetGameTime() const { return m_state->gameTime; }

uint32_t CGraphicsManager::GetRealTime() const
{
    const uint32_t now = m_state->tick();
    // A reading below the last step's tick gives that tick instead.
    return now < m_state->lastTick ? m_state->lastTick : now;
}

int32_t CGraphicsManager::GetFrameDelta() const { return m_state->frameDelta; }
int32_t CGraphicsManager::GetRealFrameDelta() const { return m_state->realFrameDelta; }
void CGraphicsManager::SetTimeScale(int32_t scale) { m_state->timeScale = scale; }
int32_t CGraphicsManager::GetTimeScale() const { return m_state->timeScale; }

// Moves no clock itself: UpdateFrameTime has to run first for animations to see this frame's game
// time.
void CGraphicsManager::Update()
{
    // Character views and meshes, then the pictures (sprites, animations,
    // surfaces).
    UpdateMeshesAndCharacters();
    UpdatePictures();
}

VyLib::CDisplay* CGraphicsManager::GetDisplay() const { return m_state->display; }
// Stores the pointer only; alpha, scale and layer set earlier reach the new display at their next
// push, pop or set.
void CGraphicsManager::SetDisplay(VyLib::CDisplay* display) { m_state->display = display; }

void CGraphicsManager::PushAlpha(float alpha)
{
    m_state->alphas.push_back(alpha);
    if (m_state->display) m_state->display->SetDrawValue(m_state->AlphaProduct());
}

void CGraphicsManager::PopAlpha()
{
    // A pop on an empty stack is harmless, and the display is then given 1.
    if (!m_state->alphas.empty()) m_state->alphas.pop_back();
    if (m_state->display) m_state->display->SetDrawValue(m_state->AlphaProduct());
}

float CGraphicsManager::GetAlpha() const { return m_state->AlphaProduct(); }
size_t CGraphicsManager::GetAlphaDepth() const { return m_state->alphas.size(); }

void CGraphicsManager::PushColor(uint32_t colour)
{
    m_state->colours.push_back(colour);
    m_state->currentColour = colour;
}

void CGraphicsManager::PopColor()
{
    if (!m_state->colours.empty()) m_state->colours.pop_back();
    // Falls back to the colour below, or to opaque white, which leaves a tinted colour unchanged.
    m_state->currentColour = m_state->colours.empty() ? 0xffffffff : m_state->colours.back();
}

uint32_t CGraphicsManager::GetCurrentColor() const { return m_state->currentColour; }

void CGraphicsManager::PushScale(float sx, float sy)
{
    m_state->scales.emplace_back(sx, sy);
    if (m_state->display) m_state->display->SetScale(sx, sy);
}

void CGraphicsManager::PopScale()
{
    if (!m_state->scales.empty()) m_state->scales.pop_back();
    // Read after the pop, so the display gets the scale now on top, or 1 by 1 when none is left.
    const auto scale = GetScale();
    if (m_state->display) m_state->display->SetScale(scale.first, scale.second);
}

std::pair<float, float> CGraphicsManager::GetScale() const
{
    return m_state->scales.empty() ? std::make_pair(1.0f, 1.0f) : m_state->scales.back();
}

void CGraphicsManager::SetClipRect(const VyLib::IntRect* rect)
{
    if (m_state->display) m_state->display->SetClipRect(rect);
}

const VyLib::IntRect* CGraphicsManager::GetClipRect() const
{
    return m_state->display ? m_state->display->GetClipRect() : nullptr;
}

void CGraphicsManager::SetDrawLayer(int32_t layer)
{
    m_state->drawLayer = layer;
    if (m_state->display) m_state->display->SetDrawLayer(layer);
}

int32_t CGraphicsManager::GetDrawLayer() const { return m_state->drawLayer; }

void CGraphicsManager::SetDrawDepth(float depth) { m_state->drawDepth = depth; }
float CGraphicsManager::GetDrawDepth() const { return m_state->drawDepth; }

void CGraphicsManager::SetMirror(bool mirror)
{
    if (m_state->display) m_state->display->SetMirror(mirror);
}

void CGraphicsManager::SetDisplayColor(uint32_t colour)
{
    if (m_state->display) m_state->display->SetGlobalColor(colour);
}

uint32_t CGraphicsManager::GetDisplayColor() const
{
    return m_state->display ? m_state->display->GetGlobalColor() : 0xffffffff;
}

// Adds to the positions already held; a repeated id takes the last valid row. False means only
// that the file could not be opened: bad rows are logged and skipped, and the result is still
// true.
bool CGraphicsManager::LoadUIPositions(const std::string& file)
{
    CTextTableReader reader;
    if (!reader.Open(file)) {
        LogLine("Cannot open the interface position table %s: %s", file.c_str(), reader.GetOpenError().c_str());
        return false;
    }
    while (reader.ReadRow()) {
        if (reader.GetColumnCount() < 1) continue;
        const auto& columns = reader.GetColumns();
        int32_t id = 0, x = 0, y = 0;
        const std::string pair = columns.size() > 1 ? columns[1] : std::string();
        const size_t comma = pair.find(',');
        // Holds the 1-based number of the faulty column, 0 for a good row. The test for a missing
        // comma must precede the substr calls, because npos + 1 wraps to 0 and "7" would then
        // parse as x = 7, y = 7. "100,20,3" fails, since "20,3" is no whole number.
        const int badColumn = !ParseInt(columns[0], id) ? 1
                              : (comma == std::string::npos || !ParseInt(pair.substr(0, comma), x) ||
                                 !ParseInt(pair.substr(comma + 1), y))
                                  ? 2
                                  : 0;
        if (badColumn) {
            // The row is skipped, so a position read before under the id stays.
            LogLine("%s row %d column %d: expected an id and \"x,y\" (32-bit whole numbers), found \"%s\"",
                    file.c_str(), reader.GetRowNumber(), badColumn, badColumn == 1 ? columns[0].c_str() : pair.c_str());
            continue;
        }
        m_state->uiPositions[id] = VyLib::IntPos(x, y);
    }
    return true;
}

// The reference for a known id stays valid while the manager lives, as entries are never erased;
// loading the id again changes the value seen through it.
const VyLib::IntPos& CGraphicsManager::GetUIPosition(int32_t id) const
{
    const auto it = m_state->uiPositions.find(id);
    return it == m_state->uiPositions.end() ? kNoPosition : it->second;
}

// Each channel is handled in its own byte, so none carries into the next. 0x80 with 0x80 gives
// 16384 / 255 = 64 (0x40), and 0xff leaves the other value unchanged.
uint32_t ModulateColor(uint32_t a, uint32_t b)
{
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8)
        result |= ((((a >> shift) & 0xff) * ((b >> shift) & 0xff)) / 255) << shift;
    return result;
}
