#include "platform/TextEncoding.h"

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <map>
#include <tuple>
#include <utility>

#include <iconv.h>

namespace Sys {

namespace {

constexpr const char* kUtf16 = "UTF-16LE";   // plain "UTF-16" would write a byte-order mark
constexpr const char* kUtf8 = "UTF-8";

// The Windows code pages first (their tables match the data's origin), the
// generic names where a C library lacks them.
const char* const kGbkNames[] = {"CP936", "GBK"};
const char* const kBig5Names[] = {"CP950", "BIG5"};

// One iconv descriptor per direction and thread: descriptors keep shift state
// and may not be shared between threads.
class Converter {
public:
    Converter(const char* const* toNames, size_t toCount, const char* const* fromNames, size_t fromCount)
    {
        for (size_t t = 0; t < toCount && m_cd == kInvalid; ++t) {
            for (size_t f = 0; f < fromCount && m_cd == kInvalid; ++f) {
                m_cd = iconv_open(toNames[t], fromNames[f]);
            }
        }
    }
    ~Converter()
    {
        if (m_cd != kInvalid) {
            iconv_close(m_cd);
        }
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool IsValid() const { return m_cd != kInvalid; }

    // Converts the bytes; each unconvertible or incomplete input sequence
    // becomes `replacement` and the conversion goes on after it. unitSize is
    // the input's code unit (1 for byte encodings, 2 for UTF-16).
    std::string Convert(const std::string& input, size_t unitSize, const std::string& replacement)
    {
        std::string output;
        if (!IsValid()) {
            // No converter at all: every unit is unconvertible.
            for (size_t i = 0; i < input.size(); i += unitSize) {
                output += replacement;
            }
            return output;
        }
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);

        char* in = const_cast<char*>(input.data());
        size_t inLeft = input.size();
        char buffer[1024];
        while (inLeft > 0) {
            char* out = buffer;
            size_t outLeft = sizeof(buffer);
            const size_t result = iconv(m_cd, &in, &inLeft, &out, &outLeft);
            output.append(buffer, static_cast<size_t>(out - buffer));
            if (result != static_cast<size_t>(-1)) {
                continue;
            }
            if (errno == E2BIG) {
                continue;
            }
            output += replacement;
            if (errno == EINVAL) {
                // An incomplete sequence can only be at the end of the input.
                break;
            }
            // EILSEQ: skip one unit (a surrogate pair counts as one character).
            size_t skip = unitSize;
            if (unitSize == 2 && inLeft >= 4) {
                const unsigned lead = static_cast<unsigned char>(in[0]) | (static_cast<unsigned char>(in[1]) << 8);
                const unsigned trail = static_cast<unsigned char>(in[2]) | (static_cast<unsigned char>(in[3]) << 8);
                if (lead >= 0xD800 && lead <= 0xDBFF && trail >= 0xDC00 && trail <= 0xDFFF) {
                    skip = 4;
                }
            }
            skip = skip < inLeft ? skip : inLeft;
            in += skip;
            inLeft -= skip;
        }
        char* out = buffer;
        size_t outLeft = sizeof(buffer);
        iconv(m_cd, nullptr, nullptr, &out, &outLeft);
        output.append(buffer, static_cast<size_t>(out - buffer));
        return output;
    }

private:
    static inline const iconv_t kInvalid = reinterpret_cast<iconv_t>(-1);
    iconv_t m_cd = kInvalid;
};

enum class Direction { GbkToUtf16, Big5ToUtf16, Utf16ToGbk, Utf16ToBig5, Utf8ToUtf16, Utf16ToUtf8 };

Converter& ConverterFor(Direction direction)
{
    thread_local std::map<Direction, Converter> converters;
    auto found = converters.find(direction);
    if (found != converters.end()) {
        return found->second;
    }
    const char* const utf16[] = {kUtf16};
    const char* const utf8[] = {kUtf8};
    auto make = [&](const char* const* to, size_t toCount, const char* const* from, size_t fromCount) -> Converter& {
        return converters
            .emplace(std::piecewise_construct, std::forward_as_tuple(direction),
                     std::forward_as_tuple(to, toCount, from, fromCount))
            .first->second;
    };
    switch (direction) {
    case Direction::GbkToUtf16: return make(utf16, 1, kGbkNames, 2);
    case Direction::Big5ToUtf16: return make(utf16, 1, kBig5Names, 2);
    case Direction::Utf16ToGbk: return make(kGbkNames, 2, utf16, 1);
    case Direction::Utf16ToBig5: return make(kBig5Names, 2, utf16, 1);
    case Direction::Utf8ToUtf16: return make(utf16, 1, utf8, 1);
    case Direction::Utf16ToUtf8: break;
    }
    return make(utf8, 1, utf16, 1);
}

// UTF-16 travels through iconv as little-endian bytes, unit by unit.
std::string ToLittleEndianBytes(const std::u16string& text)
{
    std::string bytes;
    bytes.reserve(text.size() * 2);
    for (char16_t unit : text) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>((unit >> 8) & 0xFF));
    }
    return bytes;
}

std::u16string FromLittleEndianBytes(const std::string& bytes)
{
    std::u16string text;
    text.reserve(bytes.size() / 2);
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                             (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    }
    return text;
}

const std::string kUtf16Question("?\0", 2);
const std::string kByteQuestion("?");

bool ContainsBig5Name(const char* name)
{
    if (name == nullptr) {
        return false;
    }
    std::string upper(name);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return upper.find("950") != std::string::npos || upper.find("BIG5") != std::string::npos;
}

} // namespace

std::u16string ToUtf16(const std::string& bytes, CodePage page)
{
    Converter& converter = ConverterFor(page == CodePage::Big5 ? Direction::Big5ToUtf16 : Direction::GbkToUtf16);
    return FromLittleEndianBytes(converter.Convert(bytes, 1, kUtf16Question));
}

std::string FromUtf16(const std::u16string& text, CodePage page)
{
    Converter& converter = ConverterFor(page == CodePage::Big5 ? Direction::Utf16ToBig5 : Direction::Utf16ToGbk);
    return converter.Convert(ToLittleEndianBytes(text), 2, kByteQuestion);
}

std::string Utf16ToUtf8(const std::u16string& text)
{
    return ConverterFor(Direction::Utf16ToUtf8).Convert(ToLittleEndianBytes(text), 2, kByteQuestion);
}

std::u16string Utf8ToUtf16(const std::string& text)
{
    return FromLittleEndianBytes(ConverterFor(Direction::Utf8ToUtf16).Convert(text, 1, kUtf16Question));
}

CodePage SystemCodePage()
{
    // Asking the C library for the user's locale means selecting it; the
    // process locale is put back at once, because number formatting and
    // parsing elsewhere rely on the "C" locale. Not thread-safe: called at
    // start-up, before any worker thread exists.
    const char* current = std::setlocale(LC_ALL, nullptr);
    const std::string previous = current ? current : "C";
    const char* selected = std::setlocale(LC_ALL, "");
    const std::string userLocale = selected ? selected : "";
    std::setlocale(LC_ALL, previous.c_str());

    if (selected != nullptr) {
        return ContainsBig5Name(userLocale.c_str()) ? CodePage::Big5 : CodePage::Gbk;
    }
    // The user's locale is not installed here, so the C library cannot
    // select it; its name still says which code page the user asked for.
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            return ContainsBig5Name(value) ? CodePage::Big5 : CodePage::Gbk;
        }
    }
    return CodePage::Gbk;
}

} // namespace Sys
