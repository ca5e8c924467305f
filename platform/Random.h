// The C run-time random generator of the original platform: a linear
// congruential generator whose results lie in 0..32767 (RAND_MAX 0x7fff).
// Game formulas multiply and divide by that range, so it is kept exactly.
// One generator for the process, used on the main thread only.
#pragma once
#include <cstdint>

namespace Sys {

constexpr int kRandMax = 0x7fff;

// Seeds the generator (the default seed is 1, as in the C library).
void SeedRandom(uint32_t seed);

// The next value, 0..32767.
int Rand();

} // namespace Sys
