// The two mission tables: the texts ("MissionContentFile", id -> GBK text)
// and the missions themselves ("MissionDataFile", one row per mission code).
//
// Text tables through CTextTableReader; rows without columns are skipped and
// a repeated id or code overwrites the earlier row. Numbers are read as atoi
// reads them, clamped to 32 bits; a cell a row leaves out keeps its default.
#pragma once
#include <cstdint>
#include <map>
#include <string>

class CTextTableReader;

// One row of the mission table.
struct MissionData {
    static constexpr int32_t kParams = 5;
    int32_t code = 0;
    // 0 story, 1 side story; 2 and 4 are never listed.
    int32_t type = 0;
    int32_t missionCase = 0;
    // Meaning by case; -1 means none.
    int32_t params[kParams] = {0, 0, 0, 0, 0};
    // Notice modes: 0 none, 1 pop, 2 slide, -n dialog n.
    int32_t noticeReceive = 0;
    int32_t noticeProgress = 0;
    int32_t noticeSolve = 0;
    int32_t money = 0;
    int32_t exp = 0;
    int32_t title = -1;         // content id; 0 or less: none
    int32_t reserved = -1;
    int32_t description = 0;    // content id when above 100; 0 automatic
    // Functions of the mission script; empty for none.
    std::string onPay;
    std::string onActivate;
    std::string filter;
    std::string onSolve;

    // Type 2 and 4 missions stay out of the lists and the menu's blink.
    bool IsHidden() const { return type == 2 || type == 4; }
};

struct MissionTables {
    std::map<int32_t, std::string> content;
    std::map<int32_t, MissionData> missions;
};

namespace MissionTableReader {

// The text is everything after the first "#" of the raw line (empty
// without one); id -1 is always the empty text.
void ReadContent(CTextTableReader& table, std::map<int32_t, std::string>& out);
// Sixteen columns; column 3 is a comma list of up to five numbers, and a
// string column that holds "null" is empty.
void ReadData(CTextTableReader& table, std::map<int32_t, MissionData>& out);

} // namespace MissionTableReader
