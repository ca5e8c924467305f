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
//
// Opening the save/load page: the page's show over ten slots of a game the
// bounds allow (65,536 item instances, about 27 MB each), in a save folder
// alone and beside 100,000 other names (half of them temporary files of the
// slots that a running process writes, which no clean-up may touch). Goals:
// under 100 ms and under 1 s. Each show must have read the ten slots' headers
// again (they are cleared before it), or the benchmark ends with an error.
// The start's clean-up of a save folder holding 50,000 temporary files of
// killed saves beside 50,000 other names: the save manager's making, once
// per iteration, every stale file made anew before it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/DataRoots.h"
#include "game/flow/frontend/SaveLoadVyWindow.h"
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

// A game at the bounds a load takes: 65,536 item instances.
constexpr int32_t kFullGameItems = 65536;
constexpr int32_t kFullSlots = 10;
constexpr int32_t kFullPlaySeconds = 3600;

bool WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(out);
}

// `count` names beside the slots: every other one a temporary file of a slot
// whose writer runs (process 1), the others names of no slot.
bool AddOtherNames(const std::string& folder, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        char name[96];
        if (i % 2 == 0)
            std::snprintf(name, sizeof name, "ZOLT%d.sav.tmp-1-%016x", i % 101, unsigned(i));
        else
            std::snprintf(name, sizeof name, "note%06d.txt", i);
        std::FILE* file = std::fopen((folder + "/" + name).c_str(), "wb");
        if (!file) return false;
        std::fclose(file);
    }
    return true;
}

size_t NamesIn(const std::string& folder)
{
    size_t count = 0;
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator(folder, error); !error && it != std::filesystem::directory_iterator();
         it.increment(error))
        ++count;
    return count;
}

void OpenSaveLoadPage(benchmark::State& state, int32_t otherNames)
{
    ScratchRoot root;
    const std::string folder = root.root + "/Save";
    std::string file;
    {
        SaveGameBlock block;
        SaveArrays arrays;
        SaveSamples::FillGame(block, arrays, kFullGameItems, 2);
        file = WriteSaveFile(SaveSamples::Header(kFullPlaySeconds), block, arrays);
    }
    if (file.size() < size_t(kFullGameItems) * kSaveArrayElementSize[size_t(SaveArray::Items)]) {
        state.SkipWithError("the slot does not hold the full game");
        return;
    }
    for (int32_t slot = 0; slot < kFullSlots; ++slot)
        if (!WriteFile(folder + "/ZOLT" + std::to_string(slot) + ".sav", file)) {
            state.SkipWithError("a slot file could not be written");
            return;
        }
    if (!AddOtherNames(folder, otherNames)) {
        state.SkipWithError("the other names could not be made");
        return;
    }
    CSaveManager saves;
    CSaveLoadVyWindow page("OutOfGame");
    if (NamesIn(folder) != size_t(kFullSlots + otherNames)) {
        state.SkipWithError("the save folder does not hold the slots and the other names");
        return;
    }
    std::vector<double> times;
    for (auto _ : state) {
        page.Show(false, 0);
        for (int32_t slot = 0; slot < CSaveManager::kSlotCount; ++slot) saves.GetSlotHeader(slot) = SaveSlotHeader();
        const Clock::time_point start = Clock::now();
        page.Show(true, 0);
        const double ms = Ms(Clock::now() - start);
        times.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
        for (int32_t slot = 0; slot < CSaveManager::kSlotCount; ++slot) {
            const bool full = slot < kFullSlots;
            if (CSaveLoadVyWindow::StateOfSlot(slot) != (full ? CSaveLoadVyWindow::kOccupied : CSaveLoadVyWindow::kEmpty) ||
                saves.GetSlotHeader(slot).playSeconds != (full ? kFullPlaySeconds : 0)) {
                state.SkipWithError("the page did not show the slots as the disk holds them");
                return;
            }
        }
    }
    Report(state, times, file.size());
    state.counters["slots"] = kFullSlots;
    state.counters["other_names"] = otherNames;
}

void BM_SaveLoadPage_Open_TenFullSlots(benchmark::State& state) { OpenSaveLoadPage(state, 0); }
BENCHMARK(BM_SaveLoadPage_Open_TenFullSlots)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_SaveLoadPage_Open_TenFullSlotsBeside100000Names(benchmark::State& state) { OpenSaveLoadPage(state, 100000); }
BENCHMARK(BM_SaveLoadPage_Open_TenFullSlotsBeside100000Names)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(50);

void BM_SaveFolder_StartCleanUp_50000StaleBeside50000Names(benchmark::State& state)
{
    ScratchRoot root;
    const std::string folder = root.root + "/Save";
    constexpr int32_t kStale = 50000;
    if (!AddOtherNames(folder, 2 * kStale)) {   // the running writer's half stays
        state.SkipWithError("the other names could not be made");
        return;
    }
    std::vector<double> times;
    for (auto _ : state) {
        for (int32_t i = 0; i < kStale; ++i) {
            char name[96];
            // Of a process that has ended (no process id goes so high).
            std::snprintf(name, sizeof name, "ZOLT%d.sav.tmp-4194305-%016x", i % 101, unsigned(i));
            if (std::FILE* stale = std::fopen((folder + "/" + name).c_str(), "wb")) std::fclose(stale);
        }
        if (NamesIn(folder) != size_t(3 * kStale)) {
            state.SkipWithError("the stale files could not be made");
            return;
        }
        const Clock::time_point start = Clock::now();
        { CSaveManager saves; }
        const double ms = Ms(Clock::now() - start);
        times.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
        if (NamesIn(folder) != size_t(2 * kStale)) {
            state.SkipWithError("the start did not remove exactly the stale files");
            return;
        }
    }
    Report(state, times, 0);
}
BENCHMARK(BM_SaveFolder_StartCleanUp_50000StaleBeside50000Names)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace
