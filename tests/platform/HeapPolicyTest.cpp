#include "platform/HeapPolicy.h"

#include <malloc.h>

#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

namespace {

// A block of `size` bytes with every byte written (the compiler may not
// drop it: the barrier says the memory is read).
void* WrittenBlock(size_t size)
{
    void* block = std::malloc(size);
    if (block) std::memset(block, 0x5a, size);
    asm volatile("" : : "g"(block) : "memory");
    return block;
}

// By default the C library raises its mapping threshold to every mapped
// block freed, and a later block below that size is cut from the heap:
// freed there, its pages stay with the process. With the policy set, a
// block of the policy's size and more is mapped on its own while it is
// held and unmapped whole when it is freed, however large a block was
// freed before it.
TEST(HeapPolicyTest, LargeBlocksComeAndGoWholeAfterALargerOneWasFreed)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "a sanitizer's allocator takes the place of the C library's";
#endif
    ASSERT_TRUE(Sys::KeepLargeBlocksMapped());
    // A block the size of a decoded picture set, gone again.
    std::free(WrittenBlock(24u << 20));

    const size_t sizes[] = {Sys::kOwnMappingBlockSize, 4u << 20, 16u << 20};
    for (const size_t size : sizes) {
        const struct mallinfo2 before = mallinfo2();
        void* block = WrittenBlock(size);
        ASSERT_NE(nullptr, block);
        const struct mallinfo2 held = mallinfo2();
        EXPECT_EQ(before.hblks + 1, held.hblks) << size << " bytes are mapped on their own";
        EXPECT_GE(held.hblkhd - before.hblkhd, size) << size;
        std::free(block);
        const struct mallinfo2 after = mallinfo2();
        EXPECT_EQ(before.hblks, after.hblks) << size << " bytes are unmapped when freed";
        EXPECT_EQ(before.hblkhd, after.hblkhd) << size;
    }
}

// A map tile's texture (256 x 256 pixels of four bytes and a little more)
// stays below the threshold: it is cut from the heap, so the next map's
// tiles reuse pages already faulted in instead of mapping fresh ones.
TEST(HeapPolicyTest, ATileSizedBlockComesFromTheHeap)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "a sanitizer's allocator takes the place of the C library's";
#endif
    ASSERT_TRUE(Sys::KeepLargeBlocksMapped());
    const size_t tile = 256u * 256u * 4u + 4096u;
    const struct mallinfo2 before = mallinfo2();
    void* block = WrittenBlock(tile);
    ASSERT_NE(nullptr, block);
    const struct mallinfo2 held = mallinfo2();
    std::free(block);
    EXPECT_EQ(before.hblks, held.hblks) << "no mapping of its own";
    EXPECT_GE(held.uordblks - before.uordblks, tile) << "taken from the heap";
}

} // namespace
