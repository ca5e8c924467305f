// How the program's heap gives memory back to the system. The C library
// maps a block of its mapping threshold or more on its own and unmaps it
// when it is freed; but by default it raises that threshold to the size of
// every such block freed, so once a large buffer has gone (a picture set
// decoded for a game, given to the display and dropped), the next ones of
// its size are cut from the heap. Freed there, they leave holes that small
// blocks settle in, and the heap keeps the pages: the resident memory then
// grows game after game with nothing held. The policy holds the threshold
// fixed, so large buffers always come and go whole. A fixed threshold also
// fixes the free space the heap keeps at its top before it shrinks, which
// would otherwise rise with it: the policy sets that too, high enough that
// the blocks a frame takes and gives back do not make the heap shrink and
// grow (and fault its pages in again) every frame. Process-wide; set it at
// start-up, before the first large buffer.
#pragma once
#include <cstddef>

namespace Sys {

// Blocks of this size and more are mapped on their own and unmapped when
// freed. Loads (picture sets, sprite files) and the drawing now and then
// ask for blocks this large, a few a second at most, never every frame; a
// higher threshold lets the drawing's megabyte buffers settle in the heap.
// Below it: a map tile's picture and texture (256 x 256 pixels of four
// bytes, a little over 256 KB), dozens at each map change. Mapped on their
// own, every change would fault their pages in afresh, most of its time.
constexpr size_t kOwnMappingBlockSize = 1024 * 1024;
// The free space the heap keeps at its top before it gives it back.
constexpr size_t kKeptHeapTop = 8 * 1024 * 1024;

// Holds the mapping threshold at kOwnMappingBlockSize and the kept top at
// kKeptHeapTop; false when the C library refuses either.
bool KeepLargeBlocksMapped();

// Gives the free pages inside the heap back to the system (the holes a
// finished game leaves among the blocks that stay); the blocks themselves
// stay where they are. A few milliseconds: for the end of a game, not
// for every frame.
void ReturnFreeHeapPages();

} // namespace Sys
