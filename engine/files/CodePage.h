// Conversion of the game's GBK byte texts to UTF-16 for fonts and edit boxes,
// and the GB <-> BIG5 conversion through the tables "..\Gui\GBtable.dat" and
// "..\Gui\BIG5table.dat", used only when the texts' code page differs from
// the system's.
#pragma once
#include <string>

// Set once at start-up from the same test, so in practice both are equal.
void SetCodePageFlags(bool textIsBig5, bool systemIsBig5);
bool TextCodePageIsBig5();
bool SystemCodePageIsBig5();
// Sets both flags from the user's locale.
void InitCodePageFlags();

// The first 999 bytes of the text in UTF-16 (GB/BIG5 table conversion first
// when convert is set and the flags differ).
// An ideographic space beside a Latin letter, digit or sign becomes a
// space: the game's text tables cannot hold blanks, so Latin texts part
// their words with the ideographic space, which fonts draw an em wide.
std::u16string GbkToWide(const std::string& text, bool convert);
void NarrowLatinBlanks(std::u16string& text);
std::string WideToGbk(const std::u16string& text);

// In place; pairs the tables cannot look up are left as they are.
std::string& GbToBig5(std::string& text);
std::string& Big5ToGb(std::string& text);

void OpenCodePageTables();
void CloseCodePageTables();

// Sizes of the two tables in bytes.
constexpr size_t kGbTableSize = 126 * 190 * 2;
constexpr size_t kBig5TableSize = 94 * 157 * 2;
// Offset of a pair's entry in each table, or -1 when the pair has none.
long GbTableOffset(unsigned char lead, unsigned char trail);
long Big5TableOffset(unsigned char lead, unsigned char trail);

// True when the path exists on the disk; archives are not consulted.
bool DiskFileExists(const std::string& path);
