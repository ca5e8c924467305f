// CEditBoxSubWindow: a one-line input for GBK text with a blinking caret.
//
// Characters arrive as GBK bytes from the window manager (only to the focus
// window): a byte above 128 waits as the lead byte of a two-byte character,
// shared by every edit box, until the next byte completes it. The text never
// takes more than maxLength bytes in GBK and never holds half a character:
// a character that would pass the limit is dropped whole, and so is a byte
// pair that is not one GBK character. Left and right arrows move the caret,
// backspace erases before it, a press places it. It owns its board.
#pragma once
#include <cstdint>
#include <string>

#include "gui/VyWindow.h"

class CImageFrame;

class CEditBoxSubWindow : public CVyWindow {
public:
    CEditBoxSubWindow();
    ~CEditBoxSubWindow() override;

    void OnUpdate(uint32_t time) override;

    // Keeps at most maxLength bytes, cut before a character that would be split.
    void SetText(const std::string& gbkText);
    std::string GetText() const;
    void Clear();

    void SetMaxLength(int32_t bytes) { m_maxLength = bytes; }
    void SetFontName(const std::string& name) { m_fontName = name; }
    int32_t GetCaretIndex() const { return m_caretIndex; }
    int32_t GetCaretX() const { return m_caretX; }
    int32_t GetLength() const { return m_length; }
    bool IsCaretVisible() const { return m_caretVisible; }
    const std::u16string& GetWideText() const { return m_text; }

    // The lead byte waiting for its trail byte, 0 when none (for tests).
    static void ResetPendingByte();

    static constexpr uint8_t kKeyLeft = 203;
    static constexpr uint8_t kKeyRight = 205;
    static constexpr uint32_t kBlinkTime = 500;

private:
    void OnPaint(VyEventArg* arg);
    void OnCharacter(VyEventArg* arg);
    void OnPress(VyMouseEventArg* arg);
    void OnKey(VyKeyEventArg* arg);
    void Insert(char16_t character);
    void UpdateCaretX();
    int32_t Measure(const std::u16string& text) const;

    int32_t m_caretIndex = 0;
    uint32_t m_blinkTime = 0;
    bool m_caretVisible = false;
    int32_t m_caretX = 0;
    int32_t m_maxLength = 128;
    int32_t m_length = 0;
    std::u16string m_text;
    std::string m_fontName;
    CImageFrame* m_frame = nullptr;   // owned
};
