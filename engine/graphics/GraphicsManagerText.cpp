// The text side of the graphics facade: fonts by name and slot, plain text
// with alignment, the frame-rate line, the string table and styled text, and
// texts and numbers drawn from per-character images.
#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <vector>

#include "engine/graphics/GraphicsManager.h"
#include "engine/files/LogSystem.h"

// Everything the text functions share, held behind m_text and reached through Text(). The map owns
// the fonts; slots, defaultFont and currentFont are borrowed pointers into it. The functions here
// add fonts but never remove one, and that keeps those pointers valid: code that drops or replaces
// a font must first clear the pointers to it.
struct CGraphicsManager::TextState {
    FontFactory factory = nullptr;
    std::map<std::string, std::unique_ptr<CFont>> fonts;
    std::vector<CFont*> slots;
    CFont* defaultFont = nullptr;
    CFont* currentFont = nullptr;
    std::unique_ptr<CTextTable> table;
    // Style ids drawn without a style, each logged once: a window draws
    // its texts every frame.
    std::set<int32_t> unknownStyles;
    // The frame-rate line: frames and seconds since the last refresh.
    int32_t fpsFrames = 0;
    double fpsSeconds = 0.0;
    uint32_t fpsLastTick = 0;
    bool fpsStarted = false;
    char fpsText[32] = "FPS: 0";
};

// Defined here because TextState is complete only in this file, and delete needs the complete type
// to run its destructor.
void CGraphicsManager::TextStateDeleter::operator()(TextState* text) const { delete text; }

void CGraphicsManager::ReportUnknownStyle(int32_t styleId)
{
    // insert reports true in second only when the id was not in the set yet, so a repeated id logs
    // nothing.
    if (Text().unknownStyles.insert(styleId).second) LogLine("Unknown text style %d", styleId);
}

// Builds the state on first use, even from const getters, so callers need no check for null and no
// set-up call has to come first.
CGraphicsManager::TextState& CGraphicsManager::Text() const
{
    if (!m_text) m_text.reset(new TextState);
    return *m_text;
}

void CGraphicsManager::SetFontFactory(FontFactory factory) { Text().factory = factory; }

// A name that is already loaded counts as success without a look at file or size, and the current
// font stays as it was. A newly made font becomes the current one.
bool CGraphicsManager::LoadFont(const std::string& name, const std::string& file, int32_t size)
{
    TextState& t = Text();
    if (t.fonts.count(name)) return true;
    if (!t.factory) {
        LogLine("LoadFont %s: no font maker is registered", name.c_str());
        return false;
    }
    std::unique_ptr<CFont> font = t.factory(file, size);
    if (!font) {
        LogLine("LoadFont %s: cannot use the font file %s at size %d", name.c_str(), file.c_str(), size);
        return false;
    }
    // The raw pointer is taken before the move below, which leaves font null.
    t.currentFont = font.get();
    t.fonts.emplace(name, std::move(font));
    return true;
}

void CGraphicsManager::SetFont(const std::string& name)
{
    TextState& t = Text();
    const auto found = t.fonts.find(name);
    // An unknown name keeps the current font and logs nothing.
    if (found != t.fonts.end()) t.currentFont = found->second.get();
}

void CGraphicsManager::SetDefaultFont(const std::string& name)
{
    TextState& t = Text();
    const auto found = t.fonts.find(name);
    if (found != t.fonts.end()) t.defaultFont = found->second.get();
}

void CGraphicsManager::SetFontSlot(int32_t slot, const std::string& name)
{
    TextState& t = Text();
    const auto found = t.fonts.find(name);
    if (slot < 0 || found == t.fonts.end()) {
        LogLine("SetFontSlot %d: no font named %s", slot, name.c_str());
        return;
    }
    // Slots may be filled in any order: setting slot 3 in an empty list grows it to 4 entries,
    // with 0 to 2 null. Readers therefore test both the range and the pointer.
    if (t.slots.size() < static_cast<size_t>(slot) + 1) t.slots.resize(static_cast<size_t>(slot) + 1, nullptr);
    t.slots[static_cast<size_t>(slot)] = found->second.get();
}

// Logs a miss, so it suits names that are expected to exist; FindFont does the same lookup
// silently.
CFont* CGraphicsManager::GetFont(const std::string& name) const
{
    TextState& t = Text();
    const auto found = t.fonts.find(name);
    if (found == t.fonts.end()) {
        LogLine("GetFont: no font named %s", name.c_str());
        return nullptr;
    }
    return found->second.get();
}

CFont* CGraphicsManager::FindFont(const std::string& name) const
{
    TextState& t = Text();
    const auto found = t.fonts.find(name);
    return found == t.fonts.end() ? nullptr : found->second.get();
}

CFont* CGraphicsManager::GetCurrentFont() const { return Text().currentFont; }

namespace {

// The left end of a text of width w drawn at x; false for an unknown code.
bool AlignedLeft(int32_t alignment, int32_t x, int32_t width, int32_t maxWidth, int32_t& left)
{
    // Left alignment never reads the width, which is why the callers pass 0 for it and skip the
    // measuring.
    if (alignment == 0) {
        left = x;
        return true;
    }
    if (alignment != 1 && alignment != 2) return false;
    // A limit of 0 or less means no limit. Otherwise the text is placed as if no wider than
    // maxWidth: x 400, width 300 and limit 200 give left 300 when centred (1) and 200 when
    // right-aligned (2).
    if (maxWidth > 0 && width > maxWidth) width = maxWidth;
    left = alignment == 1 ? x - width / 2 : x - width;
    return true;
}

} // namespace

void CGraphicsManager::DrawText(int32_t x, int32_t y, const char* text, uint32_t colour, int32_t maxWidth,
                                int32_t alignment)
{
    CFont* font = Text().currentFont;
    if (!font || !text) return;
    const int32_t width = alignment == 0 ? 0 : font->GetTextWidth(text);
    int32_t left = 0;
    if (!AlignedLeft(alignment, x, width, maxWidth, left)) return;
    font->DrawText(GetDisplay(), text, left, y, colour, maxWidth, GetDrawDepth());
}

void CGraphicsManager::DrawTextW(int32_t x, int32_t y, const std::u16string& text, uint32_t colour,
                                 int32_t maxWidth, int32_t alignment)
{
    CFont* font = Text().currentFont;
    if (!font) return;
    const int32_t width = alignment == 0 ? 0 : font->GetTextWidthW(text);
    int32_t left = 0;
    if (!AlignedLeft(alignment, x, width, maxWidth, left)) return;
    font->DrawTextW(GetDisplay(), text, left, y, colour, maxWidth, GetDrawDepth());
}

int32_t CGraphicsManager::MeasureText(const char* text) const
{
    CFont* font = Text().currentFont;
    return font && text ? font->GetTextWidth(text) : 0;
}

// Picks the font as DrawStyled does, but leaves the current font unchanged. An unknown style or an
// empty slot falls back to the current font, and nothing is logged.
int32_t CGraphicsManager::MeasureStyledText(int32_t styleId, const char* text) const
{
    const TextState& t = Text();
    CFont* font = t.currentFont;
    const TextStyle* style = t.table ? t.table->GetStyle(styleId) : nullptr;
    if (style && style->fontSlot >= 0 && static_cast<size_t>(style->fontSlot) < t.slots.size() &&
        t.slots[style->fontSlot])
        font = t.slots[style->fontSlot];
    return font && text ? font->GetTextWidth(text) : 0;
}

int32_t CGraphicsManager::MeasureTextW(const std::u16string& text) const
{
    CFont* font = Text().currentFont;
    return font ? font->GetTextWidthW(text) : 0;
}

// Expects one call per frame, since each call counts as a frame. It leaves draw layer 6 and the
// font chosen below in force for whatever is drawn next.
void CGraphicsManager::DrawFPS(int32_t x, int32_t y)
{
    TextState& t = Text();
    SetDrawLayer(6);
    const uint32_t now = GetRealTime();
    // The first call has no earlier tick to measure from. The unsigned difference survives a wrap
    // of the counter: from 0xfffffff0 to 0x10 is still 32 ms.
    if (t.fpsStarted) t.fpsSeconds += (now - t.fpsLastTick) / 1000.0;
    t.fpsStarted = true;
    t.fpsLastTick = now;
    ++t.fpsFrames;
    if (t.fpsSeconds >= 1.0) {
        // Divides by the time really elapsed, not by one second: 61 frames in 1.02 s give 59.8,
        // shown as 59. The text then stands until another full second has gathered.
        std::snprintf(t.fpsText, sizeof t.fpsText, "FPS: %d", static_cast<int>(t.fpsFrames / t.fpsSeconds));
        t.fpsFrames = 0;
        t.fpsSeconds = 0.0;
    }
    // Without a default font the first one in name order serves, the map being sorted. With no
    // fonts at all the pointer is null and DrawText returns at once.
    t.currentFont = t.defaultFont ? t.defaultFont : (t.fonts.empty() ? nullptr : t.fonts.begin()->second.get());
    DrawText(x, y, t.fpsText, 0xff000000, 0, 0);
}

bool CGraphicsManager::LoadStrings(const std::string& file)
{
    TextState& t = Text();
    // Strings and styles share one table, made by whichever load comes first. It stays in place
    // even when that load fails.
    if (!t.table) t.table = std::make_unique<CTextTable>();
    return t.table->LoadStrings(file);
}

bool CGraphicsManager::LoadTextStyles(const std::string& file)
{
    TextState& t = Text();
    if (!t.table) t.table = std::make_unique<CTextTable>();
    return t.table->LoadStyles(file);
}

CTextTable* CGraphicsManager::GetTextTable() const { return Text().table.get(); }

const std::string& CGraphicsManager::GetString(int32_t id)
{
    // Static, so that the reference returned without a table stays valid after the call.
    static const std::string kNone;
    TextState& t = Text();
    return t.table ? t.table->GetString(id) : kNone;
}

bool CGraphicsManager::FormatStyled(const StyledDraw& draw, const FormatArg* args, size_t count, char* out,
                                    size_t size)
{
    // Emptied before the style lookup, so a caller that gets false still holds a terminated
    // string. A size of 0 leaves out untouched here.
    if (size > 0) out[0] = '\0';
    CTextTable* table = Text().table.get();
    const TextStyle* style = table ? table->GetStyle(draw.styleId) : nullptr;
    if (!style) return false;
    // A string id of 0 or more in the draw overrides the style's own string. A style was found, so
    // table cannot be null here.
    const std::string& format = draw.stringId >= 0 ? table->GetString(draw.stringId) : table->GetString(style->stringId);
    FormatChecked(out, size, format.c_str(), args, count);
    return true;
}

void CGraphicsManager::DrawStyled(const StyledDraw& draw, int32_t x, int32_t y, const FormatArg* args, size_t count)
{
    char text[kStyledTextSize];
    if (!FormatStyled(draw, args, count, text, sizeof text)) {
        ReportUnknownStyle(draw.styleId);
        return;
    }
    TextState& t = Text();
    // Needs no null checks: FormatStyled returned true only after finding this style id in the
    // same table.
    const TextStyle& style = *t.table->GetStyle(draw.styleId);
    // The style's font stays current after this call. A slot that is negative, out of range or
    // empty keeps the font already in use.
    if (style.fontSlot >= 0 && static_cast<size_t>(style.fontSlot) < t.slots.size() && t.slots[style.fontSlot])
        t.currentFont = t.slots[style.fontSlot];
    const int32_t left = draw.useOffset ? x + style.offsetX : x;
    const int32_t top = draw.useOffset ? y + style.offsetY : y;
    // The shadow goes first so that the text covers it. Its value is the shift to the right and
    // down: 2 puts the shadow of a text at 100, 50 at 102, 52.
    if (style.shadow != 0)
        DrawText(left + style.shadow, top + style.shadow, text, 0x99000000, style.maxWidth, style.alignment);
    // kStyleColour is a marker for the style's own colour, so it cannot be requested as a colour
    // itself.
    const uint32_t colour = draw.colour == kStyleColour ? style.colour : draw.colour;
    DrawText(left, top, text, colour, style.maxWidth, style.alignment);
}

// ---- Image text ---------------------------------------------------------------

namespace {

// Values outside the int32 range stop at its ends instead of wrapping.
int32_t ToInt32(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

VyLib::IntRect DrawImageTextOn(CGraphicsManager& gm, const std::string& text, const std::string& prefix, int32_t x,
                               int32_t y, int32_t spacing, uint32_t colour, int32_t alignment)
{
    // Every image is found before any is drawn: a text with a missing
    // character shows nothing rather than a part of itself.
    std::vector<const ImageRecord*> images;
    images.reserve(text.size());
    // 64 bits: the spacing comes from a data file and may be anything.
    int64_t width = spacing;
    int32_t height = 0;
    std::string name = prefix;
    for (const char c : text) {
        // Cuts the name back to the prefix before adding the next character, reusing one string.
        // The lookup goes byte by byte, so prefix "num" and text "42" ask for "num4" and "num2".
        name.resize(prefix.size());
        name += c;
        const ImageRecord* image = gm.FindImage(name);
        if (!image) return kNoImageRect;
        images.push_back(image);
        // The width started at one spacing, so n characters count n + 1 of them: three images 10
        // wide with spacing 2 give 2 + 3 * 12 = 38.
        width += static_cast<int64_t>(spacing) + image->GetWidth();
        height = std::max(height, image->GetHeight());
    }
    int64_t left = x;
    // With width 38 and x 100, centring starts at 81 and right alignment at 62. Any other code
    // draws from x, where AlignedLeft would refuse it.
    if (alignment == 1)
        left -= width / 2;
    else if (alignment == 2)
        left -= width;
    // Worked out before the loop, which moves left along as it draws.
    const VyLib::IntRect area(ToInt32(left), y, ToInt32(left + width), y + height);
    for (const ImageRecord* image : images) {
        gm.DrawImage(image, ToInt32(left), area.top, colour);
        left += static_cast<int64_t>(spacing) + image->GetWidth();
    }
    return area;
}

} // namespace

// The width counts the minus sign, and the zeros go between sign and digits: -5 at width 4 gives
// "-005". A longer number is never cut: 12345 at width 3 stays "12345".
std::string ImageNumberText(int32_t value, int32_t width)
{
    // A negative width becomes 0, which pads nothing; the upper bound limits the zeros a bad value
    // can ask for.
    width = std::clamp(width, 0, kMaxImageNumberDigits);
    const bool negative = value < 0;
    // Through 64 bits so that the lowest int32 has a magnitude.
    std::string digits = std::to_string(negative ? -static_cast<int64_t>(value) : static_cast<int64_t>(value));
    const size_t used = digits.size() + (negative ? 1 : 0);
    if (used < static_cast<size_t>(width)) digits.insert(0, static_cast<size_t>(width) - used, '0');
    return negative ? "-" + digits : digits;
}

VyLib::IntRect DrawImageText(const std::string& text, const std::string& prefix, int32_t x, int32_t y,
                             int32_t spacing, uint32_t colour, int32_t alignment)
{
    CGraphicsManager* gm = GetGraphicsManager();
    return gm ? DrawImageTextOn(*gm, text, prefix, x, y, spacing, colour, alignment) : kNoImageRect;
}

VyLib::IntRect DrawNumberImages(int32_t value, const std::string& prefix, int32_t x, int32_t y, int32_t spacing,
                                uint32_t colour, int32_t alignment, int32_t width)
{
    return DrawImageText(ImageNumberText(value, width), prefix, x, y, spacing, colour, alignment);
}

// Image text reads the style's fields differently from DrawStyled: the style's string is the
// image-name prefix and fontSlot is the spacing between images. The offsets are always added.
VyLib::IntRect CGraphicsManager::DrawImageTextStyled(int32_t styleId, const std::string& text, int32_t x, int32_t y)
{
    CTextTable* table = Text().table.get();
    const TextStyle* style = table ? table->GetStyle(styleId) : nullptr;
    if (!style) {
        ReportUnknownStyle(styleId);
        return kNoImageRect;
    }
    const std::string& prefix = table->GetString(style->stringId);
    return DrawImageTextOn(*this, text, prefix, x + style->offsetX, y + style->offsetY, style->fontSlot, style->colour,
                           style->alignment);
}

VyLib::IntRect CGraphicsManager::DrawNumberStyled(int32_t styleId, int32_t value, const std::string& prefix, int32_t x,
                                                  int32_t y)
{
    CTextTable* table = Text().table.get();
    const TextStyle* style = table ? table->GetStyle(styleId) : nullptr;
    if (!style) {
        ReportUnknownStyle(styleId);
        return kNoImageRect;
    }
    // Here shadow is the padded width of the number and fontSlot the spacing. The prefix comes
    // from the caller, not from the style's string.
    return DrawImageTextOn(*this, ImageNumberText(value, style->shadow), prefix, x + style->offsetX,
                           y + style->offsetY, style->fontSlot, style->colour, style->alignment);
}
