// Rows per second of the text-table reader on a table shaped like the game's
// item and role tables (a dozen columns, a trailing comment on some rows).
#include <benchmark/benchmark.h>

#include <string>

#include "engine/files/TextTableReader.h"

namespace {

std::string MakeTable(int rows)
{
    std::string text;
    for (int i = 0; i < rows; ++i) {
        text += std::to_string(1000 + i) + "\tItem" + std::to_string(i) +
                "\t12\t34\t5,6,7\tnull\t100\t0\t1\t2\t3\t4";
        if (i % 3 == 0) text += "\t// note";
        text += "\r\n";
    }
    return text;
}

void BM_ReadTable_1000Rows12Columns(benchmark::State& state)
{
    const std::string text = MakeTable(1000);
    for (auto _ : state) {
        CTextTableReader reader;
        reader.OpenFromString(text);
        int rows = 0, columns = 0;
        while (reader.ReadRow()) {
            ++rows;
            columns += reader.GetColumnCount();
        }
        benchmark::DoNotOptimize(columns);
        // Every row read with its twelve columns, or the time is of something else.
        if (rows != 1000 || columns != 12000) {
            state.SkipWithError("the table did not read as 1,000 rows of 12 columns");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ReadTable_1000Rows12Columns);

} // namespace
