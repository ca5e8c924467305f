// A promise that a fuzz target checks: a broken one aborts, which libFuzzer
// reports as a crash and keeps the input that broke it.
#pragma once
#include <cstdlib>

inline void FuzzCheck(bool condition)
{
    if (!condition) std::abort();
}
