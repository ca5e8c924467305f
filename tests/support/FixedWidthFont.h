// A font for headless tests that measure text: every character is half the
// font's pixel size wide and a line as tall as the size, so fonts loaded
// at different sizes measure the same text differently. It draws nothing.
#pragma once
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "engine/text/Font.h"

namespace TestSupport {

class FixedWidthFont : public CFont {
public:
    explicit FixedWidthFont(int32_t pixelSize) : m_advance(pixelSize / 2), m_height(pixelSize) {}
    int32_t DrawGlyph(VyLib::CDisplay*, char16_t, int32_t, int32_t, uint32_t, float) override { return m_advance; }
    void DrawTextW(VyLib::CDisplay*, const char16_t*, size_t, int32_t, int32_t, uint32_t, int32_t, float) override {}
    void DrawText(VyLib::CDisplay*, const char*, int32_t, int32_t, uint32_t, int32_t, float) override {}
    int32_t GetTextWidthW(const char16_t*, size_t length) override { return m_advance * static_cast<int32_t>(length); }
    int32_t GetTextWidth(const char* text) override { return m_advance * static_cast<int32_t>(std::strlen(text)); }
    int32_t GetCellHeight() const override { return m_height; }

private:
    int32_t m_advance, m_height;
};

// The graphics facade's font factory for it (CGraphicsManager::SetFontFactory).
inline std::unique_ptr<CFont> MakeFixedWidthFont(const std::string&, int32_t pixelSize)
{
    return std::make_unique<FixedWidthFont>(pixelSize);
}

} // namespace TestSupport
