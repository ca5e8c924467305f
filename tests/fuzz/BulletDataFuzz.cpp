// Feeds arbitrary bytes to the readers of the bullet data files: the first
// byte chooses the trajectory table, the bullet table or the barrage file;
// the rest is the file. What is read writes back (unless a record cannot be
// held by a table line, which the writer says) to a text that reads to the
// same records, with no problem reported, and writes to the same text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/files/TextTableReader.h"
#include "game/data/BulletDataFiles.h"
#include "game/data/TableRowReader.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

template <typename Table, typename Read, typename Write>
void RoundTrip(const std::string& text, Read read, Write write)
{
    CLoadReport report;
    CTextTableReader reader;
    reader.OpenFromString(text);
    Table first;
    read(reader, first, report);
    std::string written;
    if (!write(first, written)) return;
    CLoadReport again;
    reader.OpenFromString(written);
    Table second;
    read(reader, second, again);
    FuzzCheck(again.Empty());
    FuzzCheck(second == first);
    std::string rewritten;
    FuzzCheck(write(second, rewritten));
    FuzzCheck(rewritten == written);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 3) {
    case 0:
        RoundTrip<TrajectoryTable>(text, ReadTrajectoryTable, [](const TrajectoryTable& t, std::string& out) {
            return WriteTrajectoryTable(t, out);
        });
        break;
    case 1:
        RoundTrip<BulletTable>(text, ReadBulletTable,
                               [](const BulletTable& t, std::string& out) { return WriteBulletTable(t, out); });
        break;
    case 2: {
        BarrageTable first;
        if (!ReadBarrageXml(text, "fuzz.xml", first, nullptr)) {
            FuzzCheck(first.empty());
            break;
        }
        const std::string written = WriteBarrageXml(first);
        BarrageTable second;
        CLoadReport report;
        FuzzCheck(ReadBarrageXml(written, "written.xml", second, &report));
        FuzzCheck(report.Empty());
        FuzzCheck(second == first);
        FuzzCheck(WriteBarrageXml(second) == written);
        break;
    }
    }
    return 0;
}
