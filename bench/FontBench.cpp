// Glyphs drawn per millisecond for a 40-character GBK line: the first time
// (every glyph rasterised) and cached. The display records nothing, so the
// figure is the font's own cost.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/graphics/Display.h"
#include "engine/files/PackFileSystem.h"
#include "gui/FontFace.h"
#include "platform/TextEncoding.h"

namespace {

class NullSurface : public VyLib::CSurface {
public:
    bool LoadPixels(VyLib::CDisplay*, int32_t, int32_t, const uint8_t*, const uint8_t*) override { return false; }
    bool Init(VyLib::CDisplay*, int32_t w, int32_t h) override
    {
        m_width = w;
        m_height = h;
        m_pixels.resize(static_cast<size_t>(w) * h);
        return true;
    }
    void* Lock() override { return m_pixels.data(); }
    void Unlock() override {}
    int32_t GetPitch() override { return m_width * 4; }

private:
    std::vector<uint32_t> m_pixels;
};

class NullDisplay : public VyLib::CDisplay {
public:
    bool SetArea(int32_t, int32_t, int32_t, int32_t, int32_t) override { return true; }
    bool DrawSurface(int32_t, int32_t, VyLib::CSurface*, const VyLib::IntRect*, float, float, uint32_t, float) override
    {
        ++draws;
        return true;
    }
    bool DrawSurfaceRotated(double, int32_t, int32_t, VyLib::CSurface*, const VyLib::IntRect*, float, float, uint32_t,
                            float) override
    {
        return true;
    }
    bool CreateSurfaceFromPixels(VyLib::CSurface*&, int32_t, int32_t, const uint8_t*, const uint8_t*, const char*,
                                 int32_t) override
    {
        return false;
    }
    bool CreateSurface(VyLib::CSurface*& out, int32_t w, int32_t h, const char*, int32_t) override
    {
        out = new NullSurface;
        out->Init(this, w, h);
        return true;
    }
    bool LoadSurface(VyLib::CSurface*&, const char*) override { return false; }
    void SetDrawLayer(int32_t) override {}

    int64_t draws = 0;   // glyphs drawn
};

const char* const kFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
constexpr int kLineLength = 40;

// 40 ideographs from `first` on, as GBK.
std::string GbkLine(char16_t first)
{
    std::u16string wide;
    for (int i = 0; i < kLineLength; ++i) wide += static_cast<char16_t>(first + i);
    return Sys::FromUtf16(wide, Sys::CodePage::Gbk);
}

void BM_DrawGbkLine40_FirstTime(benchmark::State& state)
{
    NullDisplay display;
    char16_t first = 0x4E00;
    for (auto _ : state) {
        state.PauseTiming();
        auto font = std::make_unique<CFontFace>(kFont, 16);
        const std::string line = GbkLine(first);
        first = static_cast<char16_t>(first + kLineLength);
        if (first > 0x9F00) first = 0x4E00;
        state.ResumeTiming();
        font->DrawText(&display, line.c_str(), 0, 0, 0xffffffff, 0, -1.0f);
        state.PauseTiming();
        font.reset();
        const bool drawn = display.draws == kLineLength;
        display.draws = 0;
        state.ResumeTiming();
        if (!drawn) {
            state.SkipWithError("the line's 40 glyphs were not all drawn (no font?)");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kLineLength);   // glyphs; per ms = items_per_second / 1000
}
BENCHMARK(BM_DrawGbkLine40_FirstTime)->Unit(benchmark::kMicrosecond);

void BM_DrawGbkLine40_Cached(benchmark::State& state)
{
    NullDisplay display;
    CFontFace font(kFont, 16);
    const std::string line = GbkLine(0x5F00);
    font.DrawText(&display, line.c_str(), 0, 0, 0xffffffff, 0, -1.0f);
    if (display.draws != kLineLength) {
        state.SkipWithError("the line's 40 glyphs were not all drawn (no font?)");
        return;
    }
    for (auto _ : state) font.DrawText(&display, line.c_str(), 0, 0, 0xffffffff, 0, -1.0f);
    if (display.draws != kLineLength * (state.iterations() + 1))
        state.SkipWithError("a timed line did not draw its 40 glyphs");
    state.SetItemsProcessed(state.iterations() * kLineLength);   // glyphs; per ms = items_per_second / 1000
}
BENCHMARK(BM_DrawGbkLine40_Cached)->Unit(benchmark::kMicrosecond);

} // namespace
