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
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/text/Font.h"
#include "engine/graphics/Display.h"
#include "engine/math/IntGeometry.h"
#include "engine/text/SafeFormat.h"
#include "engine/text/TextTable.h"
#include "engine/graphics/ImageRecord.h"

namespace VyLib {
class CCharacter;
class CDisplay;
class CSurface;
class CVyMesh;
}
class CSpriteAnim;
class CKeyFrameAnim;

class CGraphicsManager {
public:
    using TickSource = uint32_t (*)();

    // The tick source is the system tick unless a test gives its own.
    explicit CGraphicsManager(TickSource tickSource = nullptr);
    ~CGraphicsManager();
    CGraphicsManager(const CGraphicsManager&) = delete;
    CGraphicsManager& operator=(const CGraphicsManager&) = delete;

    // Clocks.
    // From now on the clocks read this source (the system tick for null);
    // a source that goes on from the last reading keeps them continuous.
    void SetTickSource(TickSource tickSource);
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
    // The product of the pushed alpha factors (1 with none) and their count.
    float GetAlpha() const;
    size_t GetAlphaDepth() const;
    void PushColor(uint32_t colour);
    void PopColor();
    uint32_t GetCurrentColor() const;
    void PushScale(float sx, float sy);
    void PopScale();
    std::pair<float, float> GetScale() const;
    void SetClipRect(const VyLib::IntRect* rect);
    const VyLib::IntRect* GetClipRect() const;
    void SetDrawLayer(int32_t layer);
    int32_t GetDrawLayer() const;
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
    // The width of a text in the given style's font (the current font when
    // the style is unknown or names no loaded font slot).
    int32_t MeasureStyledText(int32_t styleId, const char* text) const;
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
    // style id. Drawing an unknown style logs it once.
    bool FormatStyled(const StyledDraw& draw, const FormatArg* args, size_t count, char* out, size_t size);
    void DrawStyled(const StyledDraw& draw, int32_t x, int32_t y, const FormatArg* args, size_t count);

    // ---- Image text (GraphicsManagerText.cpp) -----------------------------
    // DrawImageText and DrawNumberImages (below the class) driven by a text
    // style whose columns mean other things here: the style's string is the
    // image-name prefix (DrawImageTextStyled only), the font-slot column the
    // spacing, the shadow column the least number of digits
    // (DrawNumberStyled only); offsets, colour and alignment as usual. An
    // unknown style id is logged, draws nothing and gives kNoImageRect.
    VyLib::IntRect DrawImageTextStyled(int32_t styleId, const std::string& text, int32_t x, int32_t y);
    VyLib::IntRect DrawNumberStyled(int32_t styleId, int32_t value, const std::string& prefix, int32_t x, int32_t y);
    // ---- end of image text ------------------------------------------------
    // ---- Pictures: image sets, surfaces, sprites, image and sprite drawing.
    // Image sets are kept by set name ("Default" when none is named), images
    // by name within a set; surfaces by name, shared with the images cut
    // from them; sprites by file name as live copies, idle copies and one
    // template per file. Colours passed to the draws are tinted with the
    // current colour (except DrawImageAt); every draw passes the draw depth;
    // angles are degrees.
    const ImageRecord* FindImage(const std::string& name, const char* set = nullptr) const;
    bool LoadImageSet(const std::string& file, const std::string& set);
    bool UnloadImageSet(const std::string& file, const std::string& set);
    bool RemoveImage(const std::string& name, const std::string& set);
    std::vector<std::string> GetImageNames(const std::string& set) const;
    bool AddImageFromPixels(const uint8_t* colour, const uint8_t* alpha, int32_t width, int32_t height,
                            const std::string& name, const std::string& set);
    // An image that is the rectangle `source` of a surface made before (one
    // surface can hold many images, which then share draw calls).
    bool AddImageOnSurface(const std::shared_ptr<VyLib::CSurface>& surface, const VyLib::IntRect& source,
                           const std::string& name, const std::string& set);

    std::shared_ptr<VyLib::CSurface> CreateSurface(const std::string& name, int32_t width, int32_t height,
                                                   int32_t kind);
    std::shared_ptr<VyLib::CSurface> CreateSurfaceFromPixels(const std::string& name, int32_t width, int32_t height,
                                                             const uint8_t* colour, const uint8_t* alpha,
                                                             int32_t kind);
    // A picture handed on a block of rows at a time (LoadPixelRows).
    std::shared_ptr<VyLib::CSurface> CreateSurfaceFromRows(const std::string& name, int32_t width, int32_t height,
                                                           const VyLib::PixelRowSource& rows, int32_t kind);
    std::shared_ptr<VyLib::CSurface> LoadSurfaceFromFile(const std::string& name);
    void ReleaseUnusedSurfaces();
    size_t GetSurfaceCount() const;

    std::shared_ptr<CSpriteAnim> CreateSprite(const std::string& file, bool gameClock, int32_t startFrame);
    bool PreloadSprite(const std::string& file);
    bool RemoveSprite(const std::shared_ptr<CSpriteAnim>& sprite);

    void DrawImage(const ImageRecord* image, int32_t x, int32_t y, uint32_t colour);
    void DrawImageStretched(const ImageRecord* image, const VyLib::IntRect& destination, uint32_t colour);
    void DrawImageRotated(double angle, const ImageRecord* image, const VyLib::IntRect& destination,
                          uint32_t colour);
    void DrawImageAt(const ImageRecord* image, int32_t x, int32_t y, uint32_t colour);
    void DrawImageByName(const std::string& name, int32_t x, int32_t y, uint32_t colour, const char* set = nullptr);
    void DrawImageByNameAt(const std::string& name, const VyLib::IntPos& position, uint32_t colour,
                           const char* set = nullptr);
    void DrawImageByNameStretched(const std::string& name, const VyLib::IntRect& destination, uint32_t colour,
                                  const char* set = nullptr);
    void DrawImageByNameRotated(double angle, const std::string& name, const VyLib::IntRect& destination,
                                uint32_t colour, const char* set = nullptr);
    void DrawImageByNameUnshifted(const std::string& name, int32_t x, int32_t y, uint32_t colour,
                                  const char* set = nullptr);
    void DrawSprite(const CSpriteAnim* sprite, int32_t x, int32_t y, float sx, float sy, uint32_t colour);
    void DrawSpriteInRect(const CSpriteAnim* sprite, const VyLib::IntRect& destination, uint32_t colour);
    void DrawSpriteRotated(double angle, const CSpriteAnim* sprite, int32_t x, int32_t y, float sx, float sy,
                           uint32_t colour);
    void DrawSpriteRotatedInRect(double angle, const CSpriteAnim* sprite, const VyLib::IntRect& destination,
                                 uint32_t colour);

    // ---- Pictures from encoded files and textures, lines, character views.
    // Images made here cover their whole surface with offset (0, 0) and
    // replace an image of the same name. Encoded pictures are decoded by the
    // display, which takes the picture type from the name's extension.
    // Failures are logged and leave no image and no surface behind.
    bool AddImageFromMemory(const void* data, int32_t size, const std::string& surfaceName, const std::string& name,
                            const std::string& set);
    // The file is read through the pack file system; the surface is named
    // after it.
    bool AddImageFromFile(const std::string& file, const std::string& name, const std::string& set);
    // The file is loaded by the display itself (LoadSurfaceFromFile).
    bool AddImageFromSurfaceFile(const std::string& file, const std::string& name, const std::string& set);
    // A surface over an existing texture: with share it draws that texture
    // itself (and removes it when it goes), else a copy.
    std::shared_ptr<VyLib::CSurface> LoadSurface(const std::string& name, uint32_t textureHandle, bool share);
    std::shared_ptr<VyLib::CSurface> LoadSurfaceFromMemory(const std::string& name, const void* data, int32_t size);
    // Clears the display-sized surface "LineSurface" (made on first use) to
    // transparent and draws the line into it (VyLib::CSurface::DrawLine).
    void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour);
    std::shared_ptr<VyLib::CSurface> GetLineSurface() const;
    void DrawCharacter(VyLib::CCharacter* view, int32_t x, int32_t y);
    // ---- end of pictures from files, lines and character views.

    // Key-frame animations by name (the animation file's path), created on
    // first use, advanced on the game clock by Update and dropped once only
    // the cache holds them.
    std::shared_ptr<CKeyFrameAnim> GetAnimation(const std::string& name);
    void DrawAnimations();

    // ---- Meshes and character views (GraphicsManagerMeshes.cpp) -----------
    // Meshes by file name (without ".mesh"). The 3-D objects layer lies above
    // the engine, so the program hands in how a mesh is loaded and copied
    // (SetMeshFactory); without a factory no mesh loads. A name not yet kept
    // is loaded, kept and that kept mesh itself returned (with the clone flag
    // too); a kept name gives a copy of its own with the clone flag, else the
    // kept mesh. A mesh that cannot be loaded gives an empty pointer and is
    // not kept. Update drops the meshes and views only the cache still holds.
    using MeshLoader = std::function<std::shared_ptr<VyLib::CVyMesh>(const std::string& file)>;
    using MeshCloner = std::function<std::shared_ptr<VyLib::CVyMesh>(const std::shared_ptr<VyLib::CVyMesh>& mesh)>;
    void SetMeshFactory(MeshLoader load, MeshCloner clone);
    std::shared_ptr<VyLib::CVyMesh> GetMesh(const std::string& file, bool clone);
    size_t GetMeshCount() const;
    // Character views by name, made by the display's factory with the four
    // numbers; empty when the display refuses or there is none.
    std::shared_ptr<VyLib::CCharacter> GetCharacter(const std::string& name, int32_t a, int32_t b, int32_t c,
                                                    int32_t d);
    size_t GetCharacterCount() const;
    // Drops every kept mesh and view (before the engine's scene goes).
    void ReleaseMeshesAndCharacters();
    // ---- end of meshes and character views --------------------------------

private:
    struct State;
    std::unique_ptr<State> m_state;

    struct Meshes;
    Meshes& GetMeshes() const;
    void UpdateMeshesAndCharacters();
    mutable std::shared_ptr<Meshes> m_meshes;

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
    // Logs a style id drawn without a style, the first time only.
    void ReportUnknownStyle(int32_t styleId);
    mutable std::unique_ptr<TextState, TextStateDeleter> m_text;
    // The picture side's state, made on first use; destroyed with the
    // facade (a shared pointer, so its type may stay incomplete here).
    struct Pictures;
    Pictures& GetPictures() const;
    void UpdatePictures();
    mutable std::shared_ptr<Pictures> m_pictures;
};

CGraphicsManager* GetGraphicsManager();
// The clocks of the running facade (game time as unsigned ms); 0 without one.
uint32_t CurrentGameTime();
uint32_t CurrentRealTime();

// ---- Image text (GraphicsManagerText.cpp) -----------------------------------
// Text drawn with one image per character, found in the set "Default" under
// the prefix followed by the character (one byte). When any character has
// no image nothing is drawn and kNoImageRect comes back. Otherwise the
// rectangle is as tall as the tallest image and spacing + the sum of
// (spacing + image width) wide: one spacing wider than the images drawn.
// Alignment 1 moves it left by half its width (halved towards zero), 2 by
// its whole width, other codes leave it. The images stand at its top, the
// first at its left, each next one spacing + the previous width further
// right, drawn as DrawImage draws them (offsets applied, colour tinted).
// Both draw through GetGraphicsManager(); without one they give kNoImageRect.
inline const VyLib::IntRect kNoImageRect(-1, -1, -1, -1);
// Number digits are at most this many characters, whatever the width asks.
constexpr int32_t kMaxImageNumberDigits = 32;
VyLib::IntRect DrawImageText(const std::string& text, const std::string& prefix, int32_t x, int32_t y,
                             int32_t spacing, uint32_t colour, int32_t alignment);
// The decimal digits of value (a minus sign first when negative), padded
// with "0" after the sign to at least width characters, by DrawImageText.
VyLib::IntRect DrawNumberImages(int32_t value, const std::string& prefix, int32_t x, int32_t y, int32_t spacing,
                                uint32_t colour, int32_t alignment, int32_t width);
// The characters DrawNumberImages draws for value and width.
std::string ImageNumberText(int32_t value, int32_t width);
// ---- end of image text --------------------------------------------------------

// Channel by channel (A, R, G, B): a * b / 255, truncated.
uint32_t ModulateColor(uint32_t a, uint32_t b);

// The image stretched into the destination keeping its aspect ratio;
// alignment is row x 3 + column (rows top, middle, bottom; columns left,
// centre, right), above 8 fills the destination.
void DrawImageFitted(const ImageRecord* image, const VyLib::IntRect& destination, uint32_t colour, int32_t alignment);
void DrawImageFittedAt(const ImageRecord* image, const VyLib::IntPos& position, int32_t width, int32_t height,
                       uint32_t colour, int32_t alignment);
// The part of the rectangle from `from` to `to` that part / whole reveals,
// growing from the edge or corner that kind names (0 and others: from the left).
VyLib::IntRect WipeRect(const VyLib::IntPos& from, const VyLib::IntPos& to, int32_t part, int32_t whole, int32_t kind);
void DrawImageWipeStretched(const VyLib::IntPos& from, const VyLib::IntPos& to, int32_t part, int32_t whole,
                            const std::string& name, int32_t kind, uint32_t colour);
void DrawImageClipped(const VyLib::IntPos& from, const VyLib::IntPos& to, int32_t part, int32_t whole,
                      const std::string& name, int32_t kind, uint32_t colour);
// White with an alpha that grows with |a - b| up to length; opaque beyond.
uint32_t FadeColorByDistance(uint32_t a, uint32_t b, uint32_t length);

// Trails: copies every `step` pixels (along the line's direction) from
// `from` towards `to`, the last copy short of `to`; nothing when the points
// coincide or step is not positive. Images are drawn by DrawImage, or with
// `rotate` centred on each point by DrawImageRotated at 270 degrees minus
// the line's angle; sprites by DrawSprite at scale 1.
void DrawImageTrail(const VyLib::IntPos& from, const VyLib::IntPos& to, const ImageRecord* image, int32_t step,
                    uint32_t colour, bool rotate);
void DrawSpriteTrail(const VyLib::IntPos& from, const VyLib::IntPos& to, const CSpriteAnim* sprite, int32_t step,
                     uint32_t tint);
