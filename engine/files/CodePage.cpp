/*
 * Converts byte texts between GBK, Big5 and UTF-16. Two flags hold the encoding of the texts and
 * that of the system; when they differ, GbkToWide can first rewrite the bytes pair by pair from
 * table files. An offset function finds a pair's entry, ReadEntry fetches the two replacement
 * bytes, and the platform layer then makes UTF-16 from the result. The flags and the open tables
 * are shared by the whole program, so the flags must be set before texts are converted.
 */
#include "engine/files/CodePage.h"

#include <cstdio>

#include "platform/MessageBox.h"
#include "platform/Path.h"
#include "platform/TextEncoding.h"

namespace {

bool g_textIsBig5 = false;
bool g_systemIsBig5 = false;

std::FILE* g_gbTable = nullptr;
std::FILE* g_big5Table = nullptr;

constexpr size_t kWorkBufferSize = 1000;

// The outputs are written only on success, so callers may use them only when this returns true. It
// moves the table's shared file position, so two lookups in one table must not overlap.
bool ReadEntry(std::FILE* table, long offset, unsigned char& lead, unsigned char& trail)
{
    if (!table || offset < 0 || std::fseek(table, offset, SEEK_SET) != 0) return false;
    const int a = std::fgetc(table);
    const int b = std::fgetc(table);
    if (a == EOF || b == EOF) return false;
    // A zero entry is a code the other encoding lacks.
    if (a == 0 && b == 0) return false;
    lead = static_cast<unsigned char>(a);
    trail = static_cast<unsigned char>(b);
    return true;
}

Sys::CodePage SystemPage()
{
    return g_systemIsBig5 ? Sys::CodePage::Big5 : Sys::CodePage::Gbk;
}

} // namespace

void SetCodePageFlags(bool textIsBig5, bool systemIsBig5)
{
    g_textIsBig5 = textIsBig5;
    g_systemIsBig5 = systemIsBig5;
}

bool TextCodePageIsBig5()
{
    return g_textIsBig5;
}

bool SystemCodePageIsBig5()
{
    return g_systemIsBig5;
}

void InitCodePageFlags()
{
    const bool big5 = Sys::SystemCodePage() == Sys::CodePage::Big5;
    // Both flags come from one test and agree afterwards, so GbkToWide leaves the tables alone
    // until SetCodePageFlags makes them differ.
    SetCodePageFlags(big5, big5);
}

long GbTableOffset(unsigned char lead, unsigned char trail)
{
    if (lead < 0x81 || lead > 0xFE || trail < 0x40 || trail > 0xFE) return -1;
    // 0x7F is no GBK trail byte, so the columns close up behind it: 0x7E gives 62, 0x80 gives 63
    // and 0xFE gives 189, the last of 190.
    const int column = trail <= 0x7F ? trail - 0x40 : trail - 0x41;
    // For the pair B0 A1 the row is 47 and the column 96, so the entry is number 9026 and starts
    // at byte 18052.
    return 2L * ((lead - 0x81) * 190L + column);
}

long Big5TableOffset(unsigned char lead, unsigned char trail)
{
    if (lead < 0xA1 || lead > 0xFE) return -1;
    int column;
    if (trail >= 0x40 && trail <= 0x7E)
        column = trail - 0x40;
    else if (trail >= 0xA1 && trail <= 0xFE)
        column = trail - 0x62;
    else
        return -1;   // not a BIG5 trail byte: the table has no entry for it
    // The two trail ranges join without a gap: 0x7E gives column 62, 0xA1 gives 63 and 0xFE gives
    // 156. The pair A4 40 is row 3, column 0, at byte 942.
    return 2L * ((lead - 0xA1) * 157L + column);
}

void CloseCodePageTables()
{
    if (g_gbTable) std::fclose(g_gbTable);
    if (g_big5Table) std::fclose(g_big5Table);
    g_gbTable = nullptr;
    g_big5Table = nullptr;
}

void OpenCodePageTables()
{
    // Closing first keeps a repeated call from losing open files. A table that fails to open stays
    // null, and lookups in it then leave the text unchanged.
    CloseCodePageTables();
    // Read-only: the tables are never written.
    g_big5Table = Sys::OpenFile("..\\Gui\\BIG5table.dat", "rb");
    if (!g_big5Table) Sys::ShowMessageBox("Can't Open Gui\\BIG5table.dat");
    g_gbTable = Sys::OpenFile("..\\Gui\\GBtable.dat", "rb");
    if (!g_gbTable) Sys::ShowMessageBox("Can't Open Gui\\GBtable.dat");
}

std::string& GbToBig5(std::string& text)
{
    if (text.empty()) return text;
    if (!g_gbTable || !g_big5Table) OpenCodePageTables();
    size_t i = 0;
    while (i < text.size() && text[i] != '\0') {
        const auto lead = static_cast<unsigned char>(text[i]);
        // A last byte without a partner gets trail 0, which has no table offset, so the write to i
        // + 1 below stays inside the text.
        const auto trail = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        const long offset = GbTableOffset(lead, trail);
        if (offset < 0) {
            ++i;
            continue;
        }
        unsigned char a, b;
        if (ReadEntry(g_gbTable, offset, a, b)) {
            text[i] = static_cast<char>(a);
            text[i + 1] = static_cast<char>(b);
        }
        i += 2;
    }
    return text;
}

std::string& Big5ToGb(std::string& text)
{
    if (text.empty()) return text;
    if (!g_gbTable || !g_big5Table) OpenCodePageTables();
    size_t i = 0;
    while (i + 1 < text.size() && text[i + 1] != '\0') {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0xA1 || lead > 0xFE) {
            ++i;
            continue;
        }
        unsigned char a, b;
        // An invalid trail byte gives offset -1, which ReadEntry rejects. Both bytes then stay and
        // are stepped over together, whereas GbToBig5 moves on by one byte.
        if (ReadEntry(g_big5Table, Big5TableOffset(lead, static_cast<unsigned char>(text[i + 1])), a, b)) {
            text[i] = static_cast<char>(a);
            text[i + 1] = static_cast<char>(b);
        }
        i += 2;
    }
    return text;
}

std::u16string GbkToWide(const std::string& text, bool convert)
{
    std::string work = text.substr(0, kWorkBufferSize - 1);
    const size_t zero = work.find('\0');
    if (zero != std::string::npos) work.resize(zero);
    // ToUtf16 below reads the bytes in the system's code page, so they must be brought into it
    // first.
    if (convert && g_textIsBig5 != g_systemIsBig5) {
        if (g_textIsBig5)
            Big5ToGb(work);
        else
            GbToBig5(work);
    }
    std::u16string wide = Sys::ToUtf16(work, SystemPage());
    NarrowLatinBlanks(wide);
    return wide;
}

void NarrowLatinBlanks(std::u16string& text)
{
    // The plain space is not counted as Latin, so a replaced blank does not affect the next one:
    // of three ideographic spaces between two letters, the middle one stays.
    const auto latin = [](char16_t c) { return c > u' ' && c < 0x7f; };
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'\u3000') continue;
        if ((i > 0 && latin(text[i - 1])) || (i + 1 < text.size() && latin(text[i + 1]))) text[i] = u' ';
    }
}

// The result is in the system's code page, so on a Big5 system it is Big5; the tables are not used
// on the way back.
std::string WideToGbk(const std::u16string& text)
{
    return Sys::FromUtf16(text, SystemPage());
}

bool DiskFileExists(const std::string& path)
{
    return Sys::PathExists(path);
}
