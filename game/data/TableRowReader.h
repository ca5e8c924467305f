// Field-by-field reading of the game-data text tables with error reports.
//
// CLoadReport collects the problems found while the tables load, one line
// each, and writes every line to the log as it is added. A line names the
// file, the 1-based row and the 0-based column (the numbering the table
// headers use) and the field, so whoever edits the data can find it.
//
// CTableRowReader walks the rows of one CTextTableReader (rows without a
// column are skipped) and reads cells into record fields by the tables'
// rules: a column the row lacks leaves its field unchanged; a cell that is
// not wholly a number is read for its leading number (0 when it has none)
// and reported; list cells hold integers joined by commas without blanks.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "game/data/CombatModifier.h"

class CTextTableReader;

class CLoadReport {
public:
    // Records the line and writes it to the log.
    void Add(const std::string& line);
    const std::vector<std::string>& Lines() const { return m_lines; }
    bool Empty() const { return m_lines.empty(); }
    void Clear() { m_lines.clear(); }

    // "<file> row <row> column <column> (<field>): <message>"
    static std::string Where(const std::string& file, int row, int column, const char* field);

private:
    std::vector<std::string> m_lines;
};

class CTableRowReader {
public:
    CTableRowReader(CTextTableReader& table, CLoadReport& report);

    // Moves to the next row that has at least one column.
    bool Next();
    int GetColumnCount() const;
    bool Has(int column) const { return column < GetColumnCount(); }
    int GetRowNumber() const;
    const std::string& GetPath() const;
    const std::string& Cell(int column) const;

    // Reports a row shorter than `count` columns, naming the first field it lacks.
    bool RequireColumns(int count, const char* firstMissingField);

    // Each reader returns false and leaves `out` unchanged when the column is
    // absent; a malformed cell is reported and still read as the rules say.
    bool Int(int column, const char* field, int32_t& out);
    // As Int, but a cell without a leading number leaves `out` (the key's
    // default) unchanged.
    bool Key(int column, const char* field, int32_t& out);
    bool Float(int column, const char* field, float& out);
    bool Text(int column, const char* field, std::string& out);
    // "null" reads as an empty text.
    bool TextOrNull(int column, const char* field, std::string& out);
    // At most `count` integers into out[0..]; the rest keep their values.
    bool IntArray(int column, const char* field, int32_t* out, int count);
    // Exactly two numbers; with `sorted` the smaller goes first.
    bool Pair(int column, const char* field, int32_t& first, int32_t& second, bool sorted);
    // Every integer of the cell; the list is replaced.
    bool IntList(int column, const char* field, std::vector<int32_t>& out);
    // Five integers: type and four parameters; missing ones read as 0 and are reported.
    bool Effect(int column, const char* field, CombatModifier& out);
    // The integers of a list cell as they stand, reporting malformed tokens.
    std::vector<int32_t> Numbers(int column, const char* field);

    void Report(int column, const char* field, const std::string& message);
    std::string Where(int column, const char* field) const;

private:
    CTextTableReader& m_table;
    CLoadReport& m_report;
};

// Number parsing shared by the readers: the leading integer (or number) of
// the text, like the C library's conversions; `whole` tells whether the
// text was nothing else.
int32_t ParseLeadingInt(const std::string& text, bool& whole);
float ParseLeadingFloat(const std::string& text, bool& whole);
