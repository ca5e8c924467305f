// Reader of the white-space separated text tables that hold most game data.
// A row is one line of at most 799 characters; columns are split at blanks
// and tabs; a token containing "//" ends the row (it and all after it are
// dropped). A longer line ends the table. The whole file is read at Open
// through the pack file system.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class CTextTableReader {
public:
    static constexpr size_t kLineBufferSize = 800;

    CTextTableReader() = default;
    explicit CTextTableReader(const std::string& path) { Open(path); }

    bool Open(const std::string& path);
    // Parses text already in memory (tests, generated data).
    void OpenFromString(const std::string& text);
    bool IsOpen() const { return m_opened; }
    // Why Open failed: the file (and archive) and the cause.
    const std::string& GetOpenError() const { return m_openError; }

    // False at the end of the table. An empty row is still a row.
    bool ReadRow();
    int GetColumnCount() const { return static_cast<int>(m_columns.size()); }
    bool GetColumn(int index, std::string& out) const;
    const std::vector<std::string>& GetColumns() const { return m_columns; }

    // The raw text of the current row (carriage return removed).
    const std::string& GetLine() const { return m_line; }
    // 1-based number of the current row in the file, for error reports.
    int GetRowNumber() const { return m_rowNumber; }
    const std::string& GetPath() const { return m_path; }

private:
    std::string m_path;
    std::string m_openError;
    std::string m_text;
    size_t m_cursor = 0;
    bool m_ended = false;
    std::string m_line;
    std::vector<std::string> m_columns;
    int m_rowNumber = 0;
    bool m_opened = false;
};
