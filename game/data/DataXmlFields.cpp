#include "game/data/DataXmlFields.h"

#include <tinyxml.h>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "game/data/TableRowReader.h"

void CXmlFieldReader::Int(const TiXmlElement& element, const char* name, int32_t& out) const
{
    const char* text = element.Attribute(name);
    if (!text) return;
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text, &end, 10);
    if (end == text) {
        Report(element, name, std::string("\"") + text + "\" is not a number; kept " + std::to_string(out));
        return;
    }
    if (errno == ERANGE || value < INT32_MIN || value > INT32_MAX) {
        Report(element, name, std::string("\"") + text + "\" does not fit 32 bits; kept " + std::to_string(out));
        return;
    }
    out = static_cast<int32_t>(value);
    if (*end != '\0')
        Report(element, name, std::string("\"") + text + "\" is not a whole number; read as " + std::to_string(out));
}

void CXmlFieldReader::Float(const TiXmlElement& element, const char* name, float& out) const
{
    const char* text = element.Attribute(name);
    if (!text) return;
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (end == text) {
        Report(element, name, std::string("\"") + text + "\" is not a number; kept " + FormatDataFloat(out));
        return;
    }
    // Past the largest float the narrowing gives an infinity.
    if (!std::isfinite(static_cast<float>(value))) {
        Report(element, name, std::string("\"") + text + "\" is no finite float; kept " + FormatDataFloat(out));
        return;
    }
    out = static_cast<float>(value);
    if (*end != '\0')
        Report(element, name, std::string("\"") + text + "\" is not a number; read as " + FormatDataFloat(out));
}

namespace {

// Well-formed UTF-8 without control characters (a tab aside). The XML
// library writes control characters as character references and reads a
// malformed sequence's lead byte as the start of a longer character, which
// swallows what follows it, references included: such a text would not
// read back as it was written.
bool IsWritableText(const char* text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        const unsigned char c = *p;
        int follow = 0;
        if (c < 0x20) {
            if (c != '\t') return false;
        } else if (c >= 0x80) {
            if (c >= 0xc2 && c <= 0xdf) follow = 1;
            else if (c >= 0xe0 && c <= 0xef) follow = 2;
            else if (c >= 0xf0 && c <= 0xf4) follow = 3;
            else return false;
        }
        ++p;
        for (int i = 0; i < follow; ++i, ++p)
            if ((*p & 0xc0) != 0x80) return false;
    }
    return true;
}

} // namespace

void CXmlFieldReader::Text(const TiXmlElement& element, const char* name, std::string& out) const
{
    const char* text = element.Attribute(name);
    if (!text) return;
    if (!IsWritableText(text)) {
        Report(element, name, "holds control characters or malformed UTF-8; kept \"" + out + "\"");
        return;
    }
    out = text;
}

void CXmlFieldReader::Report(const TiXmlElement& element, const char* name, const std::string& message) const
{
    if (!m_report) return;
    const std::string field = std::string(element.Value()) + (name ? std::string(" ") + name : std::string());
    m_report->Add(CLoadReport::Where(m_path, element.Row(), element.Column(), field.c_str()) + ": " + message);
}

std::string FormatDataFloat(float value)
{
    char text[32];
    // Whole numbers below a billion keep all their digits: 30, not 3e+01.
    const double magnitude = std::fabs(static_cast<double>(value));
    const int first = magnitude >= 1.0 && magnitude < 1e9 ? static_cast<int>(std::floor(std::log10(magnitude))) + 1 : 1;
    for (int digits = first; digits < 9; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
        if (static_cast<float>(std::strtod(text, nullptr)) == value) return text;
    }
    // Nine significant digits tell every float apart.
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}
