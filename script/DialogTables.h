// The four dialog tables the dialog board reads once per game start: the
// dialogs ("DialogListFile"), the pictures ("DialogPicListFile"), the dialog
// groups ("DialogGroupFile") and the selections ("DialogSelectionFile").
//
// Text tables through CTextTableReader; rows without columns are skipped and
// a repeated id overwrites the earlier row. Numbers are read as atoi reads
// them (leading digits; nothing numeric is 0), clamped to 32 bits. Texts
// stay GBK byte strings.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

class CTextTableReader;

// One row of "DialogListFile".
struct DialogRecord {
    std::string text;      // GBK; may hold printf conversions and "@" page breaks
    int32_t speaker = -1;  // role code, -1 nobody
    int32_t face = -1;     // portrait index, -1 none
    int32_t picture = -1;
    int32_t side = 2;      // 0 or less right, 1 left, 2 chosen by the board
    int32_t style = 1;     // 0 box, 1 bubble, 2 no box
    int32_t effect = -1;   // 2-D effect attached to the speaker
};

// One row of "DialogSelectionFile": a question and up to four options.
struct DialogSelection {
    static constexpr int32_t kOptions = 4;
    int32_t question = -1;   // dialog id, -1 keeps the text on screen
    int32_t option[kOptions] = {-1, -1, -1, -1};
    int32_t flag[kOptions] = {-1, -1, -1, -1};
    int32_t add[kOptions] = {0, 0, 0, 0};
    std::vector<int32_t> follow[kOptions];
};

struct DialogTables {
    std::map<int32_t, DialogRecord> dialogs;
    // Group id -> inclusive id ranges (first, last) in order.
    std::map<int32_t, std::vector<std::pair<int32_t, int32_t>>> groups;
    std::map<int32_t, DialogSelection> selections;
    std::map<int32_t, std::string> pictures;   // picture id -> sprite name
};

namespace DialogTableReader {

// Columns 1 to 6 are read only when present and free of "#"; the text is
// everything after the first "#" of the raw line.
void ReadDialogs(CTextTableReader& table, DialogTables& out);
void ReadPictures(CTextTableReader& table, DialogTables& out);
// Each column from 1 is "a" (the range a..a) or "a,b"; other counts add
// nothing; the first missing column ends the row.
void ReadGroups(CTextTableReader& table, DialogTables& out);
// Column 1 the question, 2 to 5 the options, 6 to 9 "flag,add" pairs, 10 to
// 13 comma lists of follow-up dialogs.
void ReadSelections(CTextTableReader& table, DialogTables& out);

// atoi's reading of a cell, clamped to 32 bits.
int32_t CellInt(const std::string& cell);
// Comma-separated integers, each read as CellInt (an empty token is 0).
std::vector<int32_t> CellInts(const std::string& cell);

} // namespace DialogTableReader
