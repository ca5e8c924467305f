// The bytes of a save slot file (layout: SaveFile.h), read and written field
// by field. Reading upgrades files of versions -1 to 8 to the current
// layout. A file is sound only when it holds every byte its header, block
// and counts require and every count lies within its limit; a reader of an
// unsound file hands back nothing (its outputs are untouched) and says why.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/flow/records/SaveFile.h"

namespace SaveFormat {
// The largest slot file read: far above what a game can write, so that a
// file of absurd size is refused before it is read into memory.
constexpr size_t kMaxFileBytes = size_t(64) << 20;
} // namespace SaveFormat

// "../Save/ZOLT%d.sav" of a slot (in the game's path form; resolve it with
// platform/'s path rules), its name in the folder ("ZOLT%d.sav"), and the
// folder of the slot files.
std::string SaveSlotFileName(int32_t slot);
std::string SaveSlotBaseName(int32_t slot);
extern const char* const kSaveFolder;

// What an array holds, as messages name it ("map objects").
const char* SaveArrayName(SaveArray array);

// Every count of the block within its limit (the block's tables, the
// arrays' element limits) and within the arrays it counts. False with the
// cause in `why`.
bool CheckSaveCounts(const SaveGameBlock& block, const SaveArrays& arrays, std::string* why = nullptr);

// The whole file: header, block (its version written as the current one),
// then count elements of each array (the counts taken from the block).
// Empty when CheckSaveCounts fails.
std::string WriteSaveFile(const SaveSlotHeader& header, const SaveGameBlock& block, const SaveArrays& arrays,
                          std::string* why = nullptr);
// As above, into `out`, whose room is used again (the file of a hero with
// thousands of items is megabytes); false, with `out` empty, when
// CheckSaveCounts fails.
bool WriteSaveFileInto(const SaveSlotHeader& header, const SaveGameBlock& block, const SaveArrays& arrays,
                       std::string& out, std::string* why = nullptr);

// The header from the first 40016 bytes. False (header untouched) when
// fewer bytes are there.
bool ReadSaveHeader(const uint8_t* bytes, size_t size, SaveSlotHeader& header);

// The version word of a file's block as the file holds it; false when the
// bytes end before it.
bool ReadSaveVersion(const uint8_t* bytes, size_t size, int32_t& version);

// Whether a file of `fileSize` bytes, whose first bytes (at least header
// and block, more are ignored) are given, is sound: its block's counts are
// within their limits, the arrays they announce fit in the file, and its
// map-recorded word is 0 or 1. Checks the layout only, so a caller can
// judge a slot from its first 67420 bytes and its size.
bool CheckSaveLayout(const uint8_t* bytes, size_t size, uint64_t fileSize, std::string* why = nullptr);

// Block and arrays of a whole file, upgraded to the current version (the
// block keeps the version it was read with, -1 for anything below). False
// (outputs untouched) when the file is unsound.
bool ReadSaveFile(const uint8_t* bytes, size_t size, SaveGameBlock& block, SaveArrays& arrays,
                  std::string* why = nullptr);
