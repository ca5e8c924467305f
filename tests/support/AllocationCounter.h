// Counts every heap allocation of the program that links it: the whole
// operator new/delete family is replaced (so every delete meets a new of
// ours, including the nothrow forms the standard library uses). Link it only
// into programs of their own whose allocations are meant to be counted.
#pragma once
#include <cstdint>

namespace TestSupport {

// Allocations made so far by any thread of the program.
int64_t AllocationCount();

} // namespace TestSupport
