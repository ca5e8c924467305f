#include "platform/Random.h"

namespace Sys {

namespace {
uint32_t g_state = 1;
} // namespace

void SeedRandom(uint32_t seed)
{
    g_state = seed;
}

int Rand()
{
    // The constants and the 15-bit window of the original C run-time.
    g_state = g_state * 214013u + 2531011u;
    return static_cast<int>((g_state >> 16) & 0x7fffu);
}

} // namespace Sys
