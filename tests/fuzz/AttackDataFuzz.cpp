// Feeds arbitrary text to the attack data file's reader. Whatever it reads
// writes back to a text that reads to the same records (with every
// record's areas in ascending workTime, as the writer puts them), and
// that text writes to the same bytes again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/data/AttackDataFile.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    AttackTable first;
    if (!ReadAttackDataXml(text, "fuzz.xml", first, nullptr)) {
        FuzzCheck(first.empty());
        return 0;
    }
    AttackTable sorted = first;
    for (auto& entry : sorted) {
        FuzzCheck(entry.first == entry.second.attackCode);
        SortAreasByWorkTime(entry.second);
    }
    const std::string written = WriteAttackDataXml(first);
    FuzzCheck(first == sorted);
    AttackTable second;
    FuzzCheck(ReadAttackDataXml(written, "written.xml", second, nullptr));
    FuzzCheck(second == sorted);
    FuzzCheck(WriteAttackDataXml(second) == written);
    return 0;
}
