// Save slot files of a game in mid-play (300 item instances, 40 roles, 20
// elements in every other array, a full story-flag table): the bytes built
// and read back in memory, and a slot written to and read from the disk.
// Each iteration times one operation; the median and the 99th percentile
// are counters, with the file's size. The disk write is paired in the same
// run with a plain write of the same bytes (fopen, fwrite, fclose: no flush
// to the disk, no kept copy), one against the other in turns on the wall
// clock (the disk's waiting counts): "vs_plain" is our rate over plain's
// (the median over the pairs), below 1 by the price of a save that survives
// a crash or a full disk. The files go to a data root of the benchmark's own.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/DataRoots.h"
#include "game/flow/records/SaveManager.h"
#include "game/flow/records/SaveSlotFile.h"
#include "tests/game/flow/records/SaveFileSamples.h"

namespace {

using Clock = std::chrono::steady_clock;

void MidGame(SaveGameBlock& block, SaveArrays& arrays)
{
    SaveSamples::FillGame(block, arrays, 300, 20);
    for (int32_t i = 0; i < 20; ++i) {
        SavedRole role = arrays.roles[0];
        role.id = 500 + i;
        arrays.roles.push_back(role);
    }
    for (size_t i = 0; i < block.storyFlags.size(); ++i) block.storyFlags[i] = int32_t(i % 3);
    arrays.SyncCounts(block);
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void Report(benchmark::State& state, std::vector<double>& times, size_t fileBytes)
{
    if (times.empty()) return;
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times[times.size() / 2];
    state.counters["p99_ms"] = times[std::min(times.size() - 1, times.size() * 99 / 100)];
    state.counters["file_bytes"] = double(fileBytes);
}

// A data root of the benchmark's own, the working folder its bin/.
struct ScratchRoot {
    BenchSupport::OwnDataRoot own{false};
    BenchSupport::WorkingFolder folder{own.Bin()};
    std::string root = own.Root().string();
};

void BM_SaveFile_WriteAndReadInMemory_MidGame(benchmark::State& state)
{
    SaveGameBlock block;
    SaveArrays arrays;
    MidGame(block, arrays);
    const SaveSlotHeader header = SaveSamples::Header(3600);
    SaveGameBlock read;
    SaveArrays readArrays;
    std::vector<double> times;
    size_t bytes = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        const std::string file = WriteSaveFile(header, block, arrays);
        const bool ok = ReadSaveFile(reinterpret_cast<const uint8_t*>(file.data()), file.size(), read, readArrays);
        times.push_back(Ms(Clock::now() - start));
        bytes = file.size();
        if (!ok) {
            state.SkipWithError("the file did not read back");
            break;
        }
    }
    Report(state, times, bytes);
}
BENCHMARK(BM_SaveFile_WriteAndReadInMemory_MidGame)->Unit(benchmark::kMillisecond);

void BM_SaveSlot_WriteToDiskSafely_MidGame(benchmark::State& state)
{
    ScratchRoot root;
    CSaveManager saves;
    SaveGameBlock block;
    MidGame(block, saves.GetArrays());
    saves.GetSlotHeader(3) = SaveSamples::Header(3600);
    const std::string file = WriteSaveFile(saves.GetSlotHeader(3), block, saves.GetArrays());
    const std::string plainPath = root.root + "/Save/plain.sav";
    std::vector<double> ours, plain, ratios;
    bool oursFirst = true, written = true, plainWritten = true;
    for (auto _ : state) {
        double oursMs = 0.0, plainMs = 0.0;
        for (int turn = 0; turn < 2; ++turn) {
            const Clock::time_point start = Clock::now();
            if ((turn == 0) == oursFirst) {
                written = saves.WriteSlot(3, block) && written;
                oursMs = Ms(Clock::now() - start);
            } else {
                bool whole = false;
                if (std::FILE* out = std::fopen(plainPath.c_str(), "wb")) {
                    whole = std::fwrite(file.data(), 1, file.size(), out) == file.size();
                    whole = std::fclose(out) == 0 && whole;
                }
                plainMs = Ms(Clock::now() - start);
                plainWritten = whole && plainWritten;
            }
        }
        if (!written || !plainWritten) {
            state.SkipWithError(!written ? "the slot was not written" : "the plain write failed");
            return;
        }
        oursFirst = !oursFirst;
        ours.push_back(oursMs);
        plain.push_back(plainMs);
        if (oursMs > 0.0) ratios.push_back(plainMs / oursMs);
        state.SetIterationTime(oursMs / 1000.0);
    }
    if (ratios.empty()) return;
    Report(state, ours, file.size());
    std::sort(plain.begin(), plain.end());
    std::sort(ratios.begin(), ratios.end());
    state.counters["plain_median_ms"] = plain[plain.size() / 2];
    state.counters["vs_plain"] = ratios[ratios.size() / 2];
}
BENCHMARK(BM_SaveSlot_WriteToDiskSafely_MidGame)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SaveSlot_ReadFromDisk_MidGame(benchmark::State& state)
{
    ScratchRoot root;
    CSaveManager saves;
    SaveGameBlock block;
    MidGame(block, saves.GetArrays());
    saves.GetSlotHeader(3) = SaveSamples::Header(3600);
    if (!saves.WriteSlot(3, block)) {
        state.SkipWithError("the slot was not written");
        return;
    }
    const size_t bytes = WriteSaveFile(saves.GetSlotHeader(3), block, saves.GetArrays()).size();
    std::vector<double> times;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        const bool read = saves.ReadSlot(3) != nullptr;
        times.push_back(Ms(Clock::now() - start));
        if (!read) {
            state.SkipWithError("the slot did not read");
            break;
        }
    }
    Report(state, times, bytes);
}
BENCHMARK(BM_SaveSlot_ReadFromDisk_MidGame)->Unit(benchmark::kMillisecond);

// What the save/load screen waits for when it opens on ten saved slots.
void BM_SaveSlot_ReadHeadersOfTenSavedSlots_MidGame(benchmark::State& state)
{
    ScratchRoot root;
    CSaveManager saves;
    SaveGameBlock block;
    MidGame(block, saves.GetArrays());
    for (int32_t slot = 0; slot < 10; ++slot) {
        saves.GetSlotHeader(slot) = SaveSamples::Header(3600);
        if (!saves.WriteSlot(slot, block)) {
            state.SkipWithError("a slot was not written");
            return;
        }
    }
    const size_t bytes = WriteSaveFile(saves.GetSlotHeader(0), block, saves.GetArrays()).size();
    std::vector<double> times;
    for (auto _ : state) {
        // Emptied, so that only the read fills them again.
        for (int32_t slot = 0; slot < 10; ++slot) saves.GetSlotHeader(slot).playSeconds = 0;
        const Clock::time_point start = Clock::now();
        saves.ReadSlotHeaders();
        times.push_back(Ms(Clock::now() - start));
        bool all = true;
        for (int32_t slot = 0; slot < 10; ++slot) all = all && !saves.GetSlotHeader(slot).IsEmpty();
        if (!all) {
            state.SkipWithError("the ten saved slots' headers did not read");
            break;
        }
    }
    Report(state, times, bytes);
}
BENCHMARK(BM_SaveSlot_ReadHeadersOfTenSavedSlots_MidGame)->Unit(benchmark::kMillisecond);

} // namespace
