// The interface's fixed texts and their looks: the string table (texts by id,
// with optional names) and the text-style table (which text, offset, colour,
// alignment, font slot, shadow and width a style draws). Both are text
// tables; the string table must be loaded first because style rows name
// their strings. Owned by the graphics facade. Malformed cells are logged
// with file, row and column and leave the field as it was.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>

class CTextTableReader;

struct TextStyle {
    int8_t alignment = 0;
    int32_t stringId = 0;
    uint32_t colour = 0;
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    int32_t fontSlot = 0;
    int32_t shadow = 0;
    int32_t maxWidth = 0;
};

class CTextTable {
public:
    bool LoadStrings(const std::string& file);
    bool LoadStyles(const std::string& file);
    // The same from rows already read (tests, generated data).
    void ReadStrings(CTextTableReader& reader);
    void ReadStyles(CTextTableReader& reader);

    // Null when the id is unknown.
    const TextStyle* GetStyle(int32_t id) const;
    // An unknown id gets an empty entry, which is returned.
    const std::string& GetString(int32_t id);
    // The text of the style's string (an unknown style gets an all-zero one).
    const std::string& GetStyleString(int32_t styleId);
    // -1 when no string has that name.
    int32_t FindStringId(const std::string& name) const;

private:
    std::unordered_map<int32_t, TextStyle> m_styles;
    std::unordered_map<int32_t, std::string> m_strings;
    std::unordered_map<std::string, int32_t> m_stringNames;
};
