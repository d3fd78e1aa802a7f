#pragma once
// The bytes the process holds from the heap now, as its allocator counts them: the address sanitizer's
// own count in a sanitized build, glibc's otherwise. Freed bytes are not counted, whatever the allocator
// keeps of them for later.

#include <cstddef>

#ifdef __SANITIZE_ADDRESS__
// The sanitizer's runtime has it; GCC ships no header that declares it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

inline std::size_t HeapBytesInUse()
{
#ifdef __SANITIZE_ADDRESS__
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}
