#include "platform/HeapPolicy.h"

#include <malloc.h>

namespace Sys {

bool KeepLargeBlocksMapped()
{
    // An explicit threshold also ends the library's raising of it.
    const bool mapped = mallopt(M_MMAP_THRESHOLD, static_cast<int>(kOwnMappingBlockSize)) == 1;
    const bool kept = mallopt(M_TRIM_THRESHOLD, static_cast<int>(kKeptHeapTop)) == 1;
    return mapped && kept;
}

void ReturnFreeHeapPages() { malloc_trim(0); }

} // namespace Sys
