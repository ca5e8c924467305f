/*
 * Turns table cells into record fields and keeps a load going through bad data: a problem becomes
 * a report line and reading goes on with a defined value. Next moves to a row, and the typed
 * readers then work on that row, checking first that the column exists. List cells go through
 * Numbers, which parses each token by the same rule as a single integer.
 */
#include "game/data/TableRowReader.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <utility>

#include "engine/files/LogSystem.h"
#include "engine/files/TextTableReader.h"

void CLoadReport::Add(const std::string& line)
{
    m_lines.push_back(line);
    // Passed as an argument and not as the format, since the line can quote cell text and a %
    // there would be read as a conversion.
    LogLine("%s", line.c_str());
}

// A negative column or an empty field name is left out, so a problem can be placed by file and row
// alone.
std::string CLoadReport::Where(const std::string& file, int row, int column, const char* field)
{
    std::string where = file + " row " + std::to_string(row);
    if (column >= 0) where += " column " + std::to_string(column);
    if (field && *field) where += std::string(" (") + field + ")";
    return where;
}

// "12abc" gives 12 with whole false, and "abc" gives 0 with whole false. Blanks before the number
// are skipped by strtol, but one after it makes whole false.
int32_t ParseLeadingInt(const std::string& text, bool& whole)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtol sets errno on failure but never clears it, so an old ERANGE would otherwise mark a
    // good number as bad.
    errno = 0;
    long value = std::strtol(begin, &end, 10);
    whole = !text.empty() && end != begin && *end == '\0' && errno != ERANGE;
    if (end == begin) return 0;
    // Needed where long has 64 bits: 3000000000 fits there without ERANGE and is clamped here.
    // Where long has 32 bits, strtol clamps and sets ERANGE itself.
    if (value > INT32_MAX) { whole = false; return INT32_MAX; }
    if (value < INT32_MIN) { whole = false; return INT32_MIN; }
    return static_cast<int32_t>(value);
}

float ParseLeadingFloat(const std::string& text, bool& whole)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    // strtof also takes forms such as 1e3, inf and nan, and these count as whole.
    float value = std::strtof(begin, &end);
    whole = !text.empty() && end != begin && *end == '\0' && errno != ERANGE;
    if (end == begin) return 0.0f;
    return value;
}

CTableRowReader::CTableRowReader(CTextTableReader& table, CLoadReport& report)
    : m_table(table), m_report(report)
{
}

bool CTableRowReader::Next()
{
    while (m_table.ReadRow())
        if (m_table.GetColumnCount() > 0) return true;
    return false;
}

int CTableRowReader::GetColumnCount() const { return m_table.GetColumnCount(); }
int CTableRowReader::GetRowNumber() const { return m_table.GetRowNumber(); }
const std::string& CTableRowReader::GetPath() const { return m_table.GetPath(); }
// Needs a column for which Has is true; the index is not checked here.
const std::string& CTableRowReader::Cell(int column) const { return m_table.GetColumns()[column]; }

std::string CTableRowReader::Where(int column, const char* field) const
{
    return CLoadReport::Where(GetPath(), GetRowNumber(), column, field);
}

void CTableRowReader::Report(int column, const char* field, const std::string& message)
{
    m_report.Add(Where(column, field) + ": " + message);
}

bool CTableRowReader::RequireColumns(int count, const char* firstMissingField)
{
    if (GetColumnCount() >= count) return true;
    // Columns count from 0, so the column count is also the index of the first missing one: a row
    // of 7 columns lacks column 7. The row isn't rejected; the caller decides what to do with the
    // false.
    Report(GetColumnCount(), firstMissingField,
           "short row: " + std::to_string(GetColumnCount()) + " columns of " + std::to_string(count) +
               "; the missing fields keep their values");
    return false;
}

bool CTableRowReader::Int(int column, const char* field, int32_t& out)
{
    // Has tests only the upper end, so a negative column is caught here and treated as absent.
    if (column < 0 || !Has(column)) return false;
    bool whole = false;
    out = ParseLeadingInt(Cell(column), whole);
    if (!whole)
        Report(column, field, "\"" + Cell(column) + "\" is not a whole number; read as " + std::to_string(out));
    return true;
}

bool CTableRowReader::Key(int column, const char* field, int32_t& out)
{
    if (column < 0 || !Has(column)) return false;
    bool whole = false;
    int32_t value = ParseLeadingInt(Cell(column), whole);
    if (whole) {
        out = value;
        return true;
    }
    // ParseLeadingInt gives 0 both for "0x" and for "abc", so the text is scanned again to see
    // whether it had digits. With a default of -1, "0x" sets 0 and "abc" keeps -1; the report then
    // shows the value that stands.
    const char* begin = Cell(column).c_str();
    char* end = nullptr;
    std::strtol(begin, &end, 10);
    if (end != begin) out = value;
    Report(column, field, "\"" + Cell(column) + "\" is not a whole number; read as " + std::to_string(out));
    return true;
}

bool CTableRowReader::Float(int column, const char* field, float& out)
{
    if (column < 0 || !Has(column)) return false;
    bool whole = false;
    out = ParseLeadingFloat(Cell(column), whole);
    if (!whole)
        Report(column, field, "\"" + Cell(column) + "\" is not a number; read as " + std::to_string(out));
    return true;
}

bool CTableRowReader::Text(int column, const char* /*field*/, std::string& out)
{
    if (column < 0 || !Has(column)) return false;
    out = Cell(column);
    return true;
}

bool CTableRowReader::TextOrNull(int column, const char* field, std::string& out)
{
    if (!Text(column, field, out)) return false;
    if (out == "null") out.clear();
    return true;
}

// Gives one number per token and so never an empty list: an empty cell yields a single reported 0,
// and "1,2," yields 1, 2, 0. The caller must have checked the column.
std::vector<int32_t> CTableRowReader::Numbers(int column, const char* field)
{
    std::vector<int32_t> numbers;
    const std::string& cell = Cell(column);
    size_t start = 0;
    for (;;) {
        size_t comma = cell.find(',', start);
        std::string token = cell.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        bool whole = false;
        int32_t value = ParseLeadingInt(token, whole);
        if (!whole)
            Report(column, field, "\"" + token + "\" in \"" + cell + "\" is not a whole number; read as " +
                                      std::to_string(value));
        numbers.push_back(value);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return numbers;
}

bool CTableRowReader::IntArray(int column, const char* field, int32_t* out, int count)
{
    if (column < 0 || !Has(column)) return false;
    std::vector<int32_t> numbers = Numbers(column, field);
    if (static_cast<int>(numbers.size()) > count)
        Report(column, field, std::to_string(numbers.size()) + " numbers where at most " + std::to_string(count) +
                                  " fit; the rest are ignored");
    // Stops at the shorter of the two lengths. A cell with fewer than count numbers is not
    // reported.
    for (int i = 0; i < count && i < static_cast<int>(numbers.size()); ++i) out[i] = numbers[i];
    return true;
}

bool CTableRowReader::Pair(int column, const char* field, int32_t& first, int32_t& second, bool sorted)
{
    if (column < 0 || !Has(column)) return false;
    std::vector<int32_t> numbers = Numbers(column, field);
    if (numbers.size() != 2) {
        Report(column, field, "\"" + Cell(column) + "\" holds " + std::to_string(numbers.size()) +
                                  " numbers where two belong; " +
                                  (numbers.size() < 2 ? "the missing one keeps its value" : "the rest are ignored"));
    }
    if (!numbers.empty()) first = numbers[0];
    if (numbers.size() >= 2) second = numbers[1];
    // Runs after both values are set, so "9,4" becomes 4 and 9; a value kept from before takes
    // part in the comparison too.
    if (sorted && second < first) std::swap(first, second);
    return true;
}

bool CTableRowReader::IntList(int column, const char* field, std::vector<int32_t>& out)
{
    if (column < 0 || !Has(column)) return false;
    out = Numbers(column, field);
    return true;
}

bool CTableRowReader::Effect(int column, const char* field, CombatModifier& out)
{
    if (column < 0 || !Has(column)) return false;
    std::vector<int32_t> numbers = Numbers(column, field);
    if (numbers.size() != 5)
        Report(column, field, "effect \"" + Cell(column) + "\" holds " + std::to_string(numbers.size()) +
                                  " numbers where five belong (type and four parameters); " +
                                  (numbers.size() < 5 ? "the missing ones read as 0" : "the rest are ignored"));
    // Pads or cuts to five, so "3,10" becomes 3, 10, 0, 0, 0 and the indexing below stays in
    // range. It must follow the report, which needs the original count.
    numbers.resize(5, 0);
    out = CombatModifier{numbers[0], numbers[1], numbers[2], numbers[3], numbers[4]};
    return true;
}
