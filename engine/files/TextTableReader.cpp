/*
 * Splits a text table into rows and columns. Open or OpenFromString loads the whole text and
 * resets the cursor; each ReadRow then cuts one line from it and replaces the columns that
 * GetColumn hands out. Once ReadRow returns false, it keeps doing so until the next open.
 */
#include "engine/files/TextTableReader.h"

#include <cstring>

#include "engine/files/LogSystem.h"
#include "engine/files/PackFileSystem.h"

// All state is reset first, so after a failed open ReadRow gives no rows of the earlier table.
bool CTextTableReader::Open(const std::string& path)
{
    m_path = path;
    m_opened = false;
    m_text.clear();
    m_cursor = 0;
    m_ended = false;
    m_rowNumber = 0;
    m_columns.clear();
    m_openError.clear();

    CPackFileSystem* fs = GetPackFileSystem();
    if (!fs) {
        m_openError = path + ": no pack file system";
        return false;
    }
    std::string bytes;
    if (!fs->ReadWholeFile(path, bytes)) {
        m_openError = fs->GetLastError();
        return false;
    }
    // The text ends at the first zero byte in the file.
    const size_t zero = bytes.find('\0');
    if (zero != std::string::npos) bytes.resize(zero);
    m_text = std::move(bytes);
    m_opened = true;
    return true;
}

void CTextTableReader::OpenFromString(const std::string& text)
{
    m_path = "<memory>";
    // Without a zero byte, find gives npos and substr takes the whole text.
    m_text = text.substr(0, text.find('\0'));
    m_cursor = 0;
    m_ended = false;
    m_rowNumber = 0;
    m_columns.clear();
    m_opened = true;
}

// An empty or comment-only line still returns true, with no columns, so false means the end and
// not a blank row.
bool CTextTableReader::ReadRow()
{
    m_columns.clear();
    if (!m_opened || m_ended || m_cursor >= m_text.size()) {
        m_ended = true;
        return false;
    }
    const size_t lineFeed = m_text.find('\n', m_cursor);
    const size_t end = lineFeed == std::string::npos ? m_text.size() : lineFeed;
    // The length counts a trailing carriage return but not the line feed.
    if (end - m_cursor >= kLineBufferSize) {
        // The line does not fit the reader's line buffer: the table ends here,
        // and the log says so, since the rows after it are lost.
        LogLine("%s row %d: a line of %zu characters ends the table (at most %zu)", m_path.c_str(),
                m_rowNumber + 1, end - m_cursor, kLineBufferSize - 1);
        m_ended = true;
        return false;
    }
    m_line.assign(m_text, m_cursor, end - m_cursor);
    m_cursor = lineFeed == std::string::npos ? m_text.size() : lineFeed + 1;
    ++m_rowNumber;
    if (!m_line.empty() && m_line.back() == '\r') m_line.pop_back();

    size_t pos = 0;
    // Runs of blanks count as one separator, so no column is empty: "a  b //c d" gives "a" and
    // "b", and "a b//c d" gives only "a".
    while (pos < m_line.size()) {
        while (pos < m_line.size() && (m_line[pos] == ' ' || m_line[pos] == '\t')) ++pos;
        if (pos >= m_line.size()) break;
        size_t stop = pos;
        while (stop < m_line.size() && m_line[stop] != ' ' && m_line[stop] != '\t') ++stop;
        const std::string token = m_line.substr(pos, stop - pos);
        // A comment token ends the row, taking the whole token with it.
        if (token.find("//") != std::string::npos) break;
        m_columns.push_back(token);
        pos = stop;
    }
    return true;
}

bool CTextTableReader::GetColumn(int index, std::string& out) const
{
    // Out of range leaves out unchanged, so a caller can preset a default.
    if (index < 0 || index >= GetColumnCount()) return false;
    out = m_columns[static_cast<size_t>(index)];
    return true;
}
