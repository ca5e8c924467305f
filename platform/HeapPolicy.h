// How the program's heap gives memory back to the system. The C library
// maps a block of its mapping threshold or more on its own and unmaps it
// when it is freed; but by default it raises that threshold to the size of
// every such block freed, so once a large buffer has gone (a picture set
// decoded for a game, given to the display and dropped), the next ones of
// its size are cut from the heap. Freed there, they leave holes that small
// blocks settle in, and the heap keeps the pages: the resident memory then
// grows game after game with nothing held. The policy holds the threshold
// fixed, so large buffers always come and go whole. Process-wide; set it at
// start-up, before the first large buffer.
#pragma once
#include <cstddef>

namespace Sys {

// Blocks of this size and more are mapped on their own and unmapped when
// freed. Only loads (picture sets, sprite files, map data) ask for blocks
// this large, a few dozen a game, never every frame.
constexpr size_t kOwnMappingBlockSize = 256 * 1024;

// Holds the mapping threshold at kOwnMappingBlockSize; false (and nothing
// changed) when the C library refuses it.
bool KeepLargeBlocksMapped();

} // namespace Sys
