// Writes well-formed save slot files, without their thumbnails (the fuzz
// inputs' form), into the folder given: a new game's block, a game with
// something in every array, a bag that overflows the block, and files of
// older versions.
#include <cstdio>
#include <string>

#include "game/flow/records/SaveSlotFile.h"
#include "tests/fuzz/SaveFileFuzzInput.h"
#include "tests/game/flow/records/SaveFileSamples.h"

namespace {

void Write(const std::string& path, const std::string& file)
{
    const std::string bytes = CompactSaveFile(file);
    if (std::FILE* out = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) return 1;
    const std::string folder = argv[1];
    const std::string empty = WriteSaveFile(SaveSlotHeader(), SaveGameBlock(), SaveArrays());
    Write(folder + "/new-game.sav", empty);

    SaveGameBlock block;
    SaveArrays arrays;
    SaveSamples::FillGame(block, arrays);
    const std::string sample = WriteSaveFile(SaveSamples::Header(99), block, arrays);
    Write(folder + "/every-array.sav", sample);

    std::vector<SavedBagEntry> bag(1200, SavedBagEntry{2001, -1, 3});
    StoreBag(bag, block, arrays);
    arrays.SyncCounts(block);
    Write(folder + "/big-bag.sav", WriteSaveFile(SaveSamples::Header(5), block, arrays));

    // Older versions: roles of 36 bytes up to 5, missions of 32 up to 7.
    for (int32_t version : {-1, 3, 5, 7, 8}) {
        std::string file = empty;
        SaveSamples::SetIntAt(file, SaveFormat::kBlockOffset, version);
        SaveSamples::SetIntAt(file, SaveFormat::kBlockOffset + 27164, 1);
        SaveSamples::SetIntAt(file, SaveFormat::kBlockOffset + 27204, 1);
        SaveSamples::AppendInts(file, {200, 601, 10, 20, 3, 4, 1, 9, 0});
        if (version > 5) SaveSamples::AppendInts(file, {1, 0, 5, 0, 0, 0, 0});
        SaveSamples::AppendInts(file, {40, 2, 1, 3, 5, 100, 200, 300});
        if (version > 7) SaveSamples::AppendInts(file, {7, 8, 0, 0, 0, 0, 0, 0});
        Write(folder + "/version" + std::to_string(version) + ".sav", file);
    }
    return 0;
}
