#include "platform/HeapPolicy.h"

#include <malloc.h>

namespace Sys {

bool KeepLargeBlocksMapped()
{
    // An explicit threshold also ends the library's raising of it.
    return mallopt(M_MMAP_THRESHOLD, static_cast<int>(kOwnMappingBlockSize)) == 1;
}

} // namespace Sys
