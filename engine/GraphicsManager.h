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

#include "engine/Font.h"
#include "engine/IntGeometry.h"
#include "engine/SafeFormat.h"
#include "engine/TextTable.h"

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

    // ---- Text (GraphicsManagerText.cpp) ----------------------------------
    // Fonts by name and by slot; every text operation uses the current font.
    // Alignment: 0 the position is the left end, 1 the centre, 2 the right
    // end; any other value draws nothing. Text colours are used as given.
    void SetFontFactory(FontFactory factory);
    // An existing name is kept as it is; false when the font cannot be made.
    bool LoadFont(const std::string& name, const std::string& file, int32_t size);
    void SetFont(const std::string& name);
    void SetDefaultFont(const std::string& name);
    // Unknown names are logged and ignored.
    void SetFontSlot(int32_t slot, const std::string& name);
    CFont* GetFont(const std::string& name) const;
    // As GetFont, without the log line (for callers that ask every frame).
    CFont* FindFont(const std::string& name) const;
    CFont* GetCurrentFont() const;
    void DrawText(int32_t x, int32_t y, const char* text, uint32_t colour, int32_t maxWidth, int32_t alignment);
    void DrawTextW(int32_t x, int32_t y, const std::u16string& text, uint32_t colour, int32_t maxWidth,
                   int32_t alignment);
    int32_t MeasureText(const char* text) const;
    int32_t MeasureTextW(const std::u16string& text) const;
    void DrawFPS(int32_t x, int32_t y);

    // String table and text styles. A styled draw formats the style's text
    // (or the given string's) with the call's arguments into 100 bytes,
    // checked against the arguments passed, selects the style's font slot
    // (which stays current), draws the shadow copy in 0x99000000 when the
    // style has one and then the text. An unknown style id is logged and
    // draws nothing. kStyleColour as a colour keeps the style's own colour.
    static constexpr uint32_t kStyleColour = 0xdeadc0de;
    static constexpr size_t kStyledTextSize = 100;
    bool LoadStrings(const std::string& file);
    bool LoadTextStyles(const std::string& file);
    CTextTable* GetTextTable() const;
    const std::string& GetString(int32_t id);

    template <class... A>
    void DrawStyledText(int32_t styleId, int32_t x, int32_t y, const A&... args)
    {
        DrawStyled({styleId, -1, kStyleColour, true}, x, y, Pack(args...), sizeof...(A));
    }
    template <class... A>
    void DrawStringStyled(int32_t stringId, int32_t styleId, int32_t x, int32_t y, const A&... args)
    {
        DrawStyled({styleId, stringId, kStyleColour, true}, x, y, Pack(args...), sizeof...(A));
    }
    template <class... A>
    void DrawStyledTextColored(uint32_t colour, int32_t styleId, int32_t x, int32_t y, const A&... args)
    {
        DrawStyled({styleId, -1, colour, true}, x, y, Pack(args...), sizeof...(A));
    }
    template <class... A>
    void DrawStringStyledColored(uint32_t colour, int32_t stringId, int32_t styleId, int32_t x, int32_t y,
                                 const A&... args)
    {
        DrawStyled({styleId, stringId, colour, true}, x, y, Pack(args...), sizeof...(A));
    }
    template <class... A>
    void DrawStyledTextAt(int32_t styleId, int32_t x, int32_t y, const A&... args)
    {
        DrawStyled({styleId, -1, kStyleColour, false}, x, y, Pack(args...), sizeof...(A));
    }
    template <class... A>
    void DrawStyledTextAtColored(uint32_t colour, int32_t styleId, int32_t x, int32_t y, const A&... args)
    {
        DrawStyled({styleId, -1, colour, false}, x, y, Pack(args...), sizeof...(A));
    }

    struct StyledDraw {
        int32_t styleId;
        int32_t stringId;   // -1: the style's own text
        uint32_t colour;    // kStyleColour: the style's colour
        bool useOffset;
    };
    // The text a styled draw shows; false (and an empty text) for an unknown
    // style id.
    bool FormatStyled(const StyledDraw& draw, const FormatArg* args, size_t count, char* out, size_t size);
    void DrawStyled(const StyledDraw& draw, int32_t x, int32_t y, const FormatArg* args, size_t count);

private:
    struct State;
    std::unique_ptr<State> m_state;

    template <class... A>
    struct ArgPack {
        FormatArg args[sizeof...(A) + 1];
        operator const FormatArg*() const { return args; }
    };
    template <class... A>
    static ArgPack<A...> Pack(const A&... values)
    {
        return ArgPack<A...>{{MakeFormatArg(values)..., FormatArg{}}};
    }

    struct TextState;
    struct TextStateDeleter {
        void operator()(TextState* text) const;
    };
    TextState& Text() const;
    mutable std::unique_ptr<TextState, TextStateDeleter> m_text;
};

CGraphicsManager* GetGraphicsManager();

// Channel by channel (A, R, G, B): a * b / 255, truncated.
uint32_t ModulateColor(uint32_t a, uint32_t b);
