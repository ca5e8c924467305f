// Attribute reading and writing shared by the game's XML data files (the
// attack file, the barrage file).
//
// Reading follows the files' rules: an absent attribute leaves its field
// as it is. A malformed one leaves it too and is reported with the
// element's place in the file: an integer without a leading number or
// outside 32 bits, a float without a leading number or whose value is not
// a finite float (the flight and hit arithmetic has no use for infinities
// and "nan"), a text with control characters or malformed UTF-8 (it would
// not read back as written). A number followed by other text is read for
// its leading number and reported.
//
// Writing gives every float the shortest decimal text that reads back as
// the same float, so a file written and read again holds the same values.
#pragma once
#include <cstdint>
#include <string>
#include <utility>

class CLoadReport;
class TiXmlElement;

class CXmlFieldReader {
public:
    // Problems go to `report` when one is given; `path` names the file in them.
    CXmlFieldReader(CLoadReport* report, std::string path) : m_report(report), m_path(std::move(path)) {}

    void Int(const TiXmlElement& element, const char* name, int32_t& out) const;
    void Float(const TiXmlElement& element, const char* name, float& out) const;
    void Text(const TiXmlElement& element, const char* name, std::string& out) const;
    void Report(const TiXmlElement& element, const char* name, const std::string& message) const;

private:
    CLoadReport* m_report;
    std::string m_path;
};

std::string FormatDataFloat(float value);
