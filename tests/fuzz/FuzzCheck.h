// A promise that a fuzz target checks: a broken one names its file and line
// and aborts, which libFuzzer reports as a crash and keeps the input that
// broke it.
#pragma once
#include <cstdio>
#include <cstdlib>

inline void FuzzCheck(bool condition, const char* file = __builtin_FILE(), int line = __builtin_LINE())
{
    if (condition) return;
    std::fprintf(stderr, "fuzz check failed at %s:%d\n", file, line);
    std::abort();
}
