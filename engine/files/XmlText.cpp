/*
 * Measures how deep the elements of an XML text nest, keeping open tags on a vector instead of
 * recursing, and passes the text to TinyXML only when the depth is within the limit. The walk
 * moves a byte offset through the text: a parsing step takes an offset and gives back the one
 * after its construct, or kNull when reading cannot go on. The top loop handles declarations
 * itself, since they may settle the encoding, and hands other nodes to Node. The encoding decides
 * how many bytes make one character, so it must be settled before later nodes are read.
 */
#include "engine/files/XmlText.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Plays the part of a null pointer among offsets. At(kNull) reads as 0, but kNull + 1 wraps round
// to offset 0, so an offset must be known to be valid before anything is added to it.
constexpr size_t kNull = std::string::npos;
// Zero bytes after the text: a 4-byte UTF-8 lead byte at the very end makes
// TinyXML step at most three bytes past the terminating zero.
constexpr size_t kPadding = 8;

enum class Encoding { Unknown, Utf8, Legacy };
enum class Kind { None, Declaration, Comment, CData, Unknown, Element };

// Follows TinyXML's reading of a text step by step without building
// anything, keeping the open elements on a stack of its own instead of the
// call stack. Every place where TinyXML gives up ends the walk too; where
// its reading is not followed exactly, the walk errs towards more depth.
class NestingWalk {
public:
    NestingWalk(const std::string& text, int stopAbove) : m_text(text), m_stopAbove(stopAbove) {}

    // Counting is cut short once m_deepest passes stopAbove, so with a limit of 256 the result is
    // at most 257, however deep the text goes on.
    int Run()
    {
        if (At(0) == 0) return 0;
        // With the encoding set here, SkipSpace passes over the byte order mark like a blank;
        // otherwise the first byte would not be '<' and the walk would end with depth 0.
        if (At(0) == 0xEF && At(1) == 0xBB && At(2) == 0xBF) m_encoding = Encoding::Utf8;
        size_t p = SkipSpace(0);
        while (p != kNull && At(p) != 0) {
            const Kind kind = Identify(p);
            if (kind == Kind::None) break;
            if (kind == Kind::Declaration) {
                std::string encoding;
                p = Declaration(p, &encoding);
                // The first declaration decides, and a byte order mark outranks it.
                if (m_encoding == Encoding::Unknown) m_encoding = EncodingNamed(encoding);
            } else {
                p = Node(kind, p);
            }
            if (m_deepest > m_stopAbove) break;
            p = SkipSpace(p);
        }
        return m_deepest;
    }

private:
    struct Open {
        size_t name;
        size_t nameLength;
    };

    // Reading beyond the text gives 0, so look-ahead such as At(p + 2) needs no bounds check. A
    // zero byte inside the text counts as its end.
    unsigned char At(size_t i) const
    {
        return i < m_text.size() ? static_cast<unsigned char>(m_text[i]) : 0;
    }
    static bool IsSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
    static bool IsAlpha(unsigned char c)
    {
        return c >= 127 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    }
    static bool IsAlphaNum(unsigned char c) { return IsAlpha(c) || (c >= '0' && c <= '9'); }
    static unsigned char Lower(unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

    // TinyXML's StringEqual: the tag is a prefix of the text at p.
    bool Equal(size_t p, const char* tag, bool ignoreCase = false) const
    {
        if (p == kNull || At(p) == 0) return false;
        for (; *tag; ++tag, ++p) {
            const unsigned char c = At(p);
            const unsigned char t = static_cast<unsigned char>(*tag);
            if (c == 0 || (ignoreCase ? Lower(c) != Lower(t) : c != t)) return false;
        }
        return true;
    }

    // Gives kNull only when p is already at the end. If the blanks run up to the end, the result
    // is the offset of the terminating zero, which is why callers check for both kNull and At(p)
    // == 0.
    size_t SkipSpace(size_t p) const
    {
        if (p == kNull || At(p) == 0) return kNull;
        while (At(p) != 0) {
            if (m_encoding == Encoding::Utf8 && At(p) == 0xEF &&
                ((At(p + 1) == 0xBB && At(p + 2) == 0xBF) || (At(p + 1) == 0xBF && At(p + 2) == 0xBE) ||
                 (At(p + 1) == 0xBF && At(p + 2) == 0xBF))) {
                p += 3;
                continue;
            }
            if (!IsSpace(At(p))) break;
            ++p;
        }
        return p;
    }

    static int Utf8Length(unsigned char lead)
    {
        if (lead >= 0xC2 && lead <= 0xDF) return 2;
        if (lead >= 0xE0 && lead <= 0xEF) return 3;
        if (lead >= 0xF0 && lead <= 0xF4) return 4;
        return 1;
    }

    // One character (TinyXML's GetChar): a UTF-8 sequence is stepped over
    // whole, whatever it holds; an entity is decoded into out when given.
    size_t NextChar(size_t p, std::string* out) const
    {
        // A truncated sequence swallows what follows: 0xE2 directly before a '<' and a letter
        // takes both with it, so that '<' opens no tag. The offset may also land beyond the text,
        // where At gives 0.
        const int length = m_encoding == Encoding::Utf8 ? Utf8Length(At(p)) : 1;
        if (length == 1) {
            if (At(p) == '&') return Entity(p, out);
            if (out) out->push_back(static_cast<char>(At(p)));
            return p + 1;
        }
        if (out)
            for (int i = 0; i < length && At(p + i) != 0; ++i) out->push_back(static_cast<char>(At(p + i)));
        return p + length;
    }

    size_t Entity(size_t p, std::string* out) const
    {
        if (At(p + 1) == '#' && At(p + 2) != 0) {
            const bool hex = At(p + 2) == 'x';
            if (hex && At(p + 3) == 0) return kNull;
            size_t semicolon = p + (hex ? 3 : 2);
            while (At(semicolon) != 0 && At(semicolon) != ';') ++semicolon;
            if (At(semicolon) != ';') return kNull;
            unsigned long code = 0;
            unsigned long scale = 1;
            // Digits are taken from last to first while scale grows by the base: for "&#x41;" the
            // 1 adds 1 and the 4 adds 4 * 16, giving 65. The 'x' or '#' ahead of the digits ends
            // the loop; any other character gives up.
            for (size_t q = semicolon - 1; At(q) != (hex ? 'x' : '#'); --q) {
                const unsigned char c = At(q);
                unsigned long digit = 0;
                if (c >= '0' && c <= '9') digit = c - '0';
                else if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
                else if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
                else return kNull;
                code += scale * digit;
                scale *= hex ? 16 : 10;
            }
            // Only the declaration's encoding is decoded, before any switch
            // to UTF-8: one byte, as TinyXML keeps it then.
            if (out) out->push_back(static_cast<char>(code));
            return semicolon + 1;
        }
        static const struct {
            const char* text;
            char value;
        } kNamed[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
        // An entity not in the table is no error: in "&foo;" the '&' stands for itself and reading
        // goes on at the 'f'.
        for (const auto& named : kNamed) {
            if (Equal(p, named.text)) {
                if (out) out->push_back(named.value);
                return p + std::strlen(named.text);
            }
        }
        if (out) out->push_back('&');
        return p + 1;
    }

    // TinyXML's ReadText up to and past the end mark.
    size_t ReadText(size_t p, const char* end, bool condense, std::string* out) const
    {
        if (condense) p = SkipSpace(p);
        while (p != kNull && At(p) != 0 && !Equal(p, end)) {
            if (condense && IsSpace(At(p)))
                ++p;
            else
                p = NextChar(p, out);
        }
        // Text that ends right after the end mark is treated like text without one: both give
        // kNull. A closing quote as the last byte therefore makes the attribute fail.
        if (p != kNull && At(p) != 0) p += std::strlen(end);
        return p != kNull && At(p) != 0 ? p : kNull;
    }

    size_t Name(size_t p) const
    {
        if (p == kNull || !(IsAlpha(At(p)) || At(p) == '_')) return kNull;
        while (At(p) != 0 && (IsAlphaNum(At(p)) || At(p) == '_' || At(p) == '-' || At(p) == '.' || At(p) == ':'))
            ++p;
        return p;
    }

    size_t Attribute(size_t p, std::string* value) const
    {
        p = SkipSpace(p);
        if (p == kNull || At(p) == 0) return kNull;
        p = Name(p);
        if (p == kNull || At(p) == 0) return kNull;
        p = SkipSpace(p);
        if (p == kNull || At(p) != '=') return kNull;
        p = SkipSpace(p + 1);
        if (p == kNull || At(p) == 0) return kNull;
        if (At(p) == '\'') return ReadText(p + 1, "'", false, value);
        if (At(p) == '"') return ReadText(p + 1, "\"", false, value);
        while (At(p) != 0 && !IsSpace(At(p)) && At(p) != '/' && At(p) != '>') {
            if (At(p) == '\'' || At(p) == '"') return kNull;
            if (value) value->push_back(static_cast<char>(At(p)));
            ++p;
        }
        return p;
    }

    Kind Identify(size_t p) const
    {
        p = SkipSpace(p);
        if (p == kNull || At(p) != '<') return Kind::None;
        // The longer prefixes come first, since "<!" also matches comments and CDATA. An end tag
        // would land in Unknown because '/' is no letter, so Node tests for it before calling
        // this.
        if (Equal(p, "<?xml", true)) return Kind::Declaration;
        if (Equal(p, "<!--")) return Kind::Comment;
        if (Equal(p, "<![CDATA[")) return Kind::CData;
        if (Equal(p, "<!")) return Kind::Unknown;
        if (IsAlpha(At(p + 1)) || At(p + 1) == '_') return Kind::Element;
        return Kind::Unknown;
    }

    size_t Declaration(size_t p, std::string* encoding) const
    {
        std::string ignored;
        if (!encoding) encoding = &ignored;
        p = SkipSpace(p);
        if (!Equal(p, "<?xml", true)) return kNull;
        p += 5;
        // Attributes may come in any order. Anything else, the closing '?' included, is skipped up
        // to the next blank or '>'.
        while (p != kNull && At(p) != 0) {
            if (At(p) == '>') return p + 1;
            p = SkipSpace(p);
            if (Equal(p, "version", true) || Equal(p, "standalone", true)) {
                p = Attribute(p, nullptr);
            } else if (Equal(p, "encoding", true)) {
                encoding->clear();
                p = Attribute(p, encoding);
            } else {
                while (p != kNull && At(p) != 0 && At(p) != '>' && !IsSpace(At(p))) ++p;
            }
        }
        return kNull;
    }

    // A missing or empty encoding means UTF-8. Only the start of the name is compared, ignoring
    // case, so "UTF-8" and "utf8" both match.
    static Encoding EncodingNamed(const std::string& name)
    {
        const char* text = name.c_str();   // TinyXML keeps it as a C string
        auto startsWith = [text](const char* prefix) {
            for (size_t i = 0; prefix[i]; ++i)
                if (text[i] == 0 || Lower(static_cast<unsigned char>(text[i])) != Lower(prefix[i])) return false;
            return true;
        };
        if (text[0] == 0 || startsWith("utf-8") || startsWith("utf8")) return Encoding::Utf8;
        return Encoding::Legacy;
    }

    size_t Comment(size_t p) const
    {
        // An unclosed comment gives the offset of the text's end, not kNull; the caller's
        // SkipSpace then turns that into kNull.
        p = SkipSpace(p) + 4;
        while (At(p) != 0 && !Equal(p, "-->")) ++p;
        if (At(p) != 0) p += 3;
        return p;
    }

    size_t CData(size_t p) const
    {
        p = SkipSpace(p) + 9;
        while (At(p) != 0 && !Equal(p, "]]>")) ++p;
        return ReadText(p, "]]>", false, nullptr);
    }

    size_t Unknown(size_t p) const
    {
        p = SkipSpace(p) + 1;
        while (At(p) != 0 && At(p) != '>') ++p;
        return At(p) == '>' ? p + 1 : p;
    }

    // The start tag up to its '>' or "/>"; opened tells which.
    size_t StartTag(size_t p, bool& opened, Open& open) const
    {
        opened = false;
        p = SkipSpace(SkipSpace(p) + 1);
        open.name = p;
        p = Name(p);
        if (p == kNull || At(p) == 0) return kNull;
        open.nameLength = p - open.name;
        while (true) {
            p = SkipSpace(p);
            if (p == kNull || At(p) == 0) return kNull;
            if (At(p) == '/') return At(p + 1) == '>' ? p + 2 : kNull;
            if (At(p) == '>') {
                opened = true;
                return p + 1;
            }
            p = Attribute(p, nullptr);
            if (p == kNull || At(p) == 0) return kNull;
        }
    }

    bool EndTagOf(size_t p, const Open& open) const
    {
        if (!Equal(p, "</")) return false;
        // Compares only as many bytes as the open name has, so an end tag "ab" passes for an open
        // "a". Node then rejects it, because 'b' stands where '>' must follow.
        for (size_t i = 0; i < open.nameLength; ++i)
            if (At(p + 2 + i) != At(open.name + i)) return false;
        return true;
    }

    // Any node other than a declaration at the top; an element with all it
    // holds. The position after it, or kNull where TinyXML gives up.
    size_t Node(Kind kind, size_t p)
    {
        switch (kind) {
        case Kind::Comment: return Comment(p);
        case Kind::CData: return CData(p);
        case Kind::Unknown: return Unknown(p);
        case Kind::Declaration: return Declaration(p, nullptr);
        case Kind::Element: break;
        case Kind::None: return kNull;
        }
        std::vector<Open> open;
        bool opened = false;
        Open tag{};
        // TinyXML keeps an element in the tree even when its tag is broken.
        m_deepest = std::max(m_deepest, 1);
        p = StartTag(p, opened, tag);
        if (p == kNull || !opened) return p;
        open.push_back(tag);
        p = SkipSpace(p);
        while (true) {
            if (p == kNull || At(p) == 0) return kNull;
            if (At(p) != '<') {
                p = ReadText(p, "<", true, nullptr);
                if (p == kNull) return kNull;
                // ReadText went past the '<', so step back one: the next pass must see the tag
                // from its '<'.
                p = SkipSpace(p - 1);
                continue;
            }
            if (Equal(p, "</")) {
                if (!EndTagOf(p, open.back())) return kNull;
                p = SkipSpace(p + 2 + open.back().nameLength);
                if (p == kNull || At(p) != '>') return kNull;
                open.pop_back();
                if (open.empty()) return p + 1;
                p = SkipSpace(p + 1);
                continue;
            }
            const Kind inner = Identify(p);
            if (inner != Kind::Element) {
                // Recurses one level at most, because kinds other than Element return from the
                // switch above.
                p = Node(inner, p);
                p = SkipSpace(p);
                continue;
            }
            // Counted before the tag is read, so broken and self-closing elements count too: with
            // only a root open, a self-closing child is at depth 1 + 1 = 2 although it is never
            // pushed.
            m_deepest = std::max(m_deepest, static_cast<int>(open.size()) + 1);
            if (m_deepest > m_stopAbove) return kNull;
            p = StartTag(p, opened, tag);
            if (p == kNull) return kNull;
            if (opened) open.push_back(tag);
            p = SkipSpace(p);
        }
    }

    const std::string& m_text;
    const int m_stopAbove;
    Encoding m_encoding = Encoding::Unknown;
    int m_deepest = 0;
};

} // namespace

int XmlNestingDepth(const std::string& text, int stopAbove)
{
    return NestingWalk(text, stopAbove).Run();
}

bool ParseXmlText(TiXmlDocument& document, const std::string& text, std::string& refusal)
{
    // A depth of exactly 256 is still parsed; 257 is refused.
    if (XmlNestingDepth(text, kMaxXmlNesting) > kMaxXmlNesting) {
        refusal = "elements are nested more than " + std::to_string(kMaxXmlNesting) + " deep";
        return false;
    }
    // TinyXML gets a C string, so nothing after an embedded zero byte is parsed; the walk stops at
    // the same byte, which keeps the two in step.
    std::string padded(text);
    padded.append(kPadding, '\0');
    document.Parse(padded.c_str());
    return true;
}
