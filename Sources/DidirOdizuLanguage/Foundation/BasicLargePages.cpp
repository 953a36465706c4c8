/*
 * Rounds the range inward to whole pages and passes it to madvise with MADV_HUGEPAGE; where that
 * flag is undefined, nothing happens.
 */
#include "Foundation/BasicLargePages.hpp"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

void BasicLargePages::advise(void* data, std::size_t bytes) noexcept
{
#if defined(MADV_HUGEPAGE)
    if (bytes < worthwhileBytes) return;
    static const std::uintptr_t pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    // begin rounds up and end rounds down: with a 4096-byte page size, data at 0x1010 and 8192
    // bytes advise 0x2000 to 0x3000.
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + pageSize - 1) & ~(pageSize - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(pageSize - 1);
    if (begin < end) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}
