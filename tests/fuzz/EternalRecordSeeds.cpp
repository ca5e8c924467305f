// Writes well-formed cross-game record files into the folder given: an empty
// record, one with collections and named records, and a short one.
#include <cstdio>
#include <string>

#include "game/flow/records/EternalRecord.h"

namespace {

void Write(const std::string& path, const std::string& bytes)
{
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) return 1;
    const std::string folder = argv[1];
    EternalRecord record = EternalRecord::Empty();
    Write(folder + "/empty.dat", WriteEternalRecord(record));
    record.monsterIds[0] = 101;
    record.monsterIds[1] = 102;
    record.titleIds[0] = 1;
    const std::string names[] = {"gameEndCount", "kills", std::string(25, 'n')};
    for (size_t i = 0; i < 3; ++i) {
        names[i].copy(record.names[i].data(), EternalRecord::kNameBytes);
        record.values[i] = static_cast<int32_t>(i * 7 + 1);
    }
    record.count = 3;
    const std::string full = WriteEternalRecord(record);
    Write(folder + "/collected.dat", full);
    Write(folder + "/short.dat", full.substr(0, 4404));
    return 0;
}
