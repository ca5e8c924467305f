// Conversion between the game's byte strings and UTF-16.
// Texts are GBK (code page 936) byte strings; BIG5 (code page 950) is the
// traditional-Chinese alternative. Conversions go through iconv with fixed
// encodings, never through the process locale. UTF-16 text is char16_t.
#pragma once
#include <string>

namespace Sys {

enum class CodePage { Gbk, Big5 };

// Bytes that cannot be converted become U+003F '?' (the platform's default
// replacement); the rest of the text is still converted.
std::u16string ToUtf16(const std::string& bytes, CodePage page);
std::string FromUtf16(const std::u16string& text, CodePage page);

// UTF-8 helpers for places that talk to Linux (file names, X11 titles, logs).
std::string Utf16ToUtf8(const std::u16string& text);
std::u16string Utf8ToUtf16(const std::string& text);

// The code page of the user's environment, from the same test the original
// platform made: the default locale's name contains "950" (or BIG5).
CodePage SystemCodePage();

} // namespace Sys
