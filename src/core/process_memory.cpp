#include "core/process_memory.h"

#include <cstdlib> // defines __GLIBC__ where it applies

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void keepFreedMemoryForReuse()
{
#if defined(__GLIBC__)
    // Blocks from 4 MiB up (the arrays of long lists) get mappings of their own, handed back when
    // freed; smaller ones come from the heap, which keeps up to 8 MiB free at its top. Setting
    // both fixes them: left alone, the threshold rises to each large block freed.
    mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 8 * 1024 * 1024);
#endif
}
