// A frame of the 2-D effect manager with 1,000 floating numbers and texts
// alive at once, on the sample game's tables, images, text styles and font:
// 900 damage numbers of up to four digits (the sample's event 100 and style
// 200: a staggered hop, a rise and a fade of one second; those that end are
// replaced by new ones each frame, so creating rows is part of the frame)
// and 100 floating skill names on their boards. Each frame is the manager's
// step and its six drawing phases, turned into sprites and cut into batches
// by the sprite batcher's own vertex fill (no render system: the figure is
// the CPU's work). The goal is under 1 ms a frame; the batches per frame
// show how well the digits, boards and glyphs share their textures.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/FrameTiming.h"
#include "effects/screen/Effect2DHost.h"
#include "effects/screen/Effect2DManager.h"
#include "engine/files/ConfigFile.h"
#include "engine/files/PackFileSystem.h"
#include "engine/graphics/Display.h"
#include "engine/graphics/GraphicsManager.h"
#include "engine/graphics/SpriteVertices.h"
#include "gui/FontFace.h"
#include "platform/Random.h"

namespace {

constexpr int kNumbers = 900;
constexpr int kTexts = 100;
constexpr int32_t kFrameMs = 16;
constexpr int kFramesPerIteration = 200;

uint32_t g_tick = 1000;
uint32_t Tick() { return g_tick; }

class MemorySurface : public VyLib::CSurface {
public:
    explicit MemorySurface(uint32_t id) : texture(id) {}
    bool LoadPixels(VyLib::CDisplay* display, int32_t w, int32_t h, const uint8_t*, const uint8_t*) override
    {
        return Init(display, w, h);
    }
    bool Init(VyLib::CDisplay*, int32_t w, int32_t h) override
    {
        m_width = w;
        m_height = h;
        m_pixels.assign(static_cast<size_t>(w) * h, 0);
        return true;
    }
    void* Lock() override { return m_pixels.data(); }
    void Unlock() override {}
    int32_t GetPitch() override { return m_width * 4; }
    const uint32_t texture;

private:
    std::vector<uint32_t> m_pixels;
};

// The display as the engine's display feeds the batcher: each draw becomes a
// sprite of clip coordinates on the current layer, keyed by its surface.
class BatchingDisplay : public VyLib::CDisplay {
public:
    bool SetArea(int32_t, int32_t, int32_t, int32_t, int32_t) override { return true; }
    bool DrawSurface(int32_t x, int32_t y, VyLib::CSurface* surface, const VyLib::IntRect* source, float sx, float sy,
                     uint32_t colour, float depth) override
    {
        return Add(0.0, x, y, surface, source, sx, sy, colour, depth, false);
    }
    bool DrawSurfaceRotated(double angle, int32_t x, int32_t y, VyLib::CSurface* surface,
                            const VyLib::IntRect* source, float sx, float sy, uint32_t colour, float depth) override
    {
        return Add(angle, x, y, surface, source, sx, sy, colour, depth, true);
    }
    bool CreateSurfaceFromPixels(VyLib::CSurface*& out, int32_t w, int32_t h, const uint8_t* colour,
                                 const uint8_t* alpha, const char*, int32_t kind) override
    {
        auto* surface = new MemorySurface(++m_textures);
        surface->CreateWithPixels(this, w, h, colour, alpha, kind);
        out = surface;
        return true;
    }
    bool CreateSurface(VyLib::CSurface*& out, int32_t w, int32_t h, const char*, int32_t kind) override
    {
        auto* surface = new MemorySurface(++m_textures);
        surface->Create(this, w, h, kind);
        out = surface;
        return true;
    }
    bool LoadSurface(VyLib::CSurface*&, const char*) override { return false; }
    void SetDrawLayer(int32_t layer) override { m_layer = layer < 0 || layer > 6 ? 0 : layer; }

    // The frame's sprites, layer by layer, into vertices and batches.
    size_t FlushFrame()
    {
        size_t batches = 0;
        for (std::vector<SpriteRecord>& layer : m_layers) {
            if (layer.empty()) continue;
            if (m_vertices.size() < layer.size() * 6) m_vertices.resize(layer.size() * 6);
            m_batches.clear();
            FillSpriteVertices(layer, m_vertices.data(), m_batches, 1024, 768);
            batches += m_batches.size();
            m_sprites += layer.size();
            layer.clear();
        }
        return batches;
    }
    size_t TakeSprites()
    {
        const size_t sprites = m_sprites;
        m_sprites = 0;
        return sprites;
    }

private:
    bool Add(double angle, int32_t x, int32_t y, VyLib::CSurface* surface, const VyLib::IntRect* source, float sx,
             float sy, uint32_t colour, float depth, bool rotated)
    {
        if (!surface) return false;
        VyLib::DrawState state;
        state.alpha = m_alpha;
        state.globalColour = m_globalColour;
        state.scaleX = m_scaleX;
        state.scaleY = m_scaleY;
        state.clip = GetClipRect();
        state.rotated = rotated;
        VyLib::SpriteQuad quad;
        if (!VyLib::ComputeSpriteQuad(state, x, y, surface->GetWidth(), surface->GetHeight(), source, sx, sy, colour,
                                      1024, 768, 0.0, 0.0, quad))
            return false;
        m_layers[m_layer].push_back(SpriteRecord{quad.x1, quad.y1, quad.x2, quad.y2, quad.tx1, quad.ty1, quad.tx2,
                                                 quad.ty2, depth, angle, quad.colour, m_blendMode,
                                                 static_cast<MemorySurface*>(surface)->texture});
        return true;
    }

    std::vector<SpriteRecord> m_layers[7];
    std::vector<SpriteVertex> m_vertices;
    std::vector<SpriteBatch> m_batches;
    int32_t m_layer = 0;
    uint32_t m_textures = 0;
    size_t m_sprites = 0;
};

// The sample registry's tables on a map viewed from its origin.
class Host : public CEffect2DHost {
public:
    explicit Host(const CConfigFile& registry) : m_registry(registry) {}
    bool GetResourceFile(const std::string& key, std::string& file) const override
    {
        return m_registry.GetStringTo(key, file);
    }
    bool HasCurrentMap() const override { return true; }

private:
    const CConfigFile& m_registry;
};

void BM_ScreenEffectsFrame(benchmark::State& state)
{
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(std::filesystem::path(ZOLT_SAMPLE_DATA_ROOT) / "bin");
    {
        CPackFileSystem files;
        RegisterArchiveList(files, "../GameData.dat", "../GameCFG.vycfg");
        BatchingDisplay display;
        CGraphicsManager graphics(&Tick);
        graphics.SetDisplay(&display);
        graphics.UpdateFrameTime(1000, 1000000);
        graphics.SetFontFactory(CFontFace::Create);
        CConfigFile registry;
        std::string font, numbers, publicGui, styles, strings, positions;
        if (!registry.Load("../GameResource.vycfg", true) || !registry.GetStringTo("FontFile", font) ||
            !registry.GetStringTo("NumbersFile", numbers) || !registry.GetStringTo("PublicGUIFile", publicGui) ||
            !registry.GetStringTo("StringDescribeFile", styles) || !registry.GetStringTo("StringContentFile", strings) ||
            !registry.GetStringTo("UIPositionFile", positions)) {
            state.SkipWithError("the sample registry could not be read");
            std::filesystem::current_path(previous);
            return;
        }
        graphics.LoadImageSet(numbers, "Default");
        graphics.LoadImageSet(publicGui, "Default");
        graphics.LoadStrings(strings);
        graphics.LoadTextStyles(styles);
        graphics.LoadUIPositions(positions);
        graphics.LoadFont("BaseTextType", font, 16);
        graphics.SetFontSlot(0, "BaseTextType");
        graphics.SetFontSlot(1, "BaseTextType");
        graphics.SetFontSlot(2, "BaseTextType");
        Host host(registry);
        SetEffect2DHost(&host);
        {
            CEffect2DManager manager;
            Sys::SeedRandom(7);
            auto spawnNumbers = [&manager](int count) {
                for (int i = 0; i < count; ++i) {
                    const VyLib::IntPos at(40 + Sys::Rand() % 940, 60 + Sys::Rand() % 660);
                    manager.ShowNumberEffect(100, 200, -(1 + Sys::Rand() % 9999), at, true, 0);
                }
            };
            static const char* const kNames[4] = {"Slash", "Whirlwind", "Fire Ball", "Heal"};
            for (int i = 0; i < kTexts; ++i)
                manager.AddFloatingText(kNames[i % 4], 60 + (i % 10) * 95, 60 + (i / 10) * 70, graphics.GetRealTime(),
                                        1000000000, false);
            spawnNumbers(kNumbers);
            size_t batches = 0, sprites = 0, frames = 0, alive = 0, fewest = SIZE_MAX, emptyFrames = 0;
            BenchSupport::TimeFrames(state, kFramesPerIteration, [&] {
                g_tick += kFrameMs;
                graphics.UpdateFrameTime(1000, 1000000);
                manager.Update();
                spawnNumbers(kNumbers - static_cast<int>(manager.GetNumberGroups().size()));
                for (int32_t phase = 0; phase < CEffect2DManager::kPhaseCount; ++phase) {
                    graphics.SetDrawLayer(phase < 3 ? phase : phase == 5 ? 6 : 4);
                    manager.Draw(phase, false);
                }
                batches += display.FlushFrame();
                const size_t drawn = display.TakeSprites();
                sprites += drawn;
                emptyFrames += drawn == 0 ? 1 : 0;
                const size_t living = manager.GetNumberGroups().size() + manager.GetFloatingTexts().size();
                alive += living;
                fewest = std::min(fewest, living);
                ++frames;
            });
            // A frame that drew nothing, or fewer than the 1,000 effects alive,
            // is not the frame the benchmark is named for.
            if (frames == 0 || emptyFrames != 0 || fewest < static_cast<size_t>(kNumbers + kTexts)) {
                state.SkipWithError(emptyFrames != 0 ? "a frame drew nothing (images or font missing?)"
                                                     : "fewer than 1,000 effects were alive in a frame");
            } else {
                state.counters["batches_per_frame"] = static_cast<double>(batches) / static_cast<double>(frames);
                state.counters["sprites_per_frame"] = static_cast<double>(sprites) / static_cast<double>(frames);
                state.counters["alive"] = static_cast<double>(alive) / static_cast<double>(frames);
            }
        }
        SetEffect2DHost(nullptr);
    }
    std::filesystem::current_path(previous);
}
BENCHMARK(BM_ScreenEffectsFrame)
    ->Name("ScreenEffectsFrame/numbers_900_texts_100")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
