// Feeds arbitrary bytes as a table text to both mission table readers, then
// starts every mission the table holds (composite missions that start and
// list each other included), reports every kind of event with the values
// the table names, runs frames of timers and notices, and reads every
// notice text and objective line, pays, locks and restarts. None may read
// out of bounds, hang, crash or recurse without end.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/files/TextTableReader.h"
#include "script/MissionManager.h"
#include "script/MissionTables.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    MissionTables tables;
    CTextTableReader table;
    table.OpenFromString(text);
    MissionTableReader::ReadContent(table, tables.content);
    table.OpenFromString(text);
    MissionTableReader::ReadData(table, tables.missions);
    FuzzCheck(tables.content.count(-1) == 1 && tables.content.at(-1).empty());

    CMissionManager missions;
    missions.SetTables(tables);
    std::vector<int32_t> values = {-1, 0, 1};
    for (const auto& row : tables.missions) {
        missions.StartMission(row.first);
        for (const int32_t param : row.second.params) values.push_back(param);
    }
    FuzzCheck(missions.GetMissionRange().size() <= tables.missions.size());
    uint32_t now = 1;
    for (int32_t kind = 0; kind <= CMissionManager::kMissionStateChanged; ++kind) {
        for (const int32_t value : values) missions.Notify(kind, value);
        now += 700;
        missions.Update(now);
    }
    for (const auto& entry : missions.GetMissionRange()) {
        CMission& mission = *entry.second;
        (void)mission.GetObjectiveText();
        (void)mission.GetContentText();
        for (int32_t kind = MissionNotice::kReceived; kind <= MissionNotice::kSolved; ++kind)
            for (int32_t mode = 0; mode <= 2; ++mode)
                (void)mission.BuildNoticeText(MissionNotice{mission.GetCode(), kind, 0, mission.GetProgress()}, mode);
        mission.Advance(-1);
        mission.Advance(1);
        mission.Pay();
        mission.Lock(true);
        mission.Lock(false);
    }
    for (const auto& row : tables.missions) missions.RestartMission(row.first);
    for (int i = 0; i < 8; ++i) missions.Update(now += 1100);
    missions.Reset();
    return 0;
}
