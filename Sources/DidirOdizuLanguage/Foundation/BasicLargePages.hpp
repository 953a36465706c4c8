#pragma once
// Tables of many megabytes probed at random places (an array's text-key index and entries) ask
// for large memory pages, so that a probe does not also miss the address translation cache.
#include <cstddef>
#include <memory>

namespace BasicLargePages {

// Tables smaller than this gain nothing from large pages.
constexpr std::size_t worthwhileBytes = std::size_t{4} << 20;

// Asks that the whole pages inside [data, data + bytes) be backed by large pages. Call it before
// the memory is first written; a hint only (nothing happens where the system lacks them).
void advise(void* data, std::size_t bytes) noexcept;

// The allocator of such a table: large allocations are advised before anything is stored.
template <class T> struct Allocator {
    using value_type = T;
    Allocator() noexcept = default;
    template <class U> Allocator(const Allocator<U>&) noexcept { }
    T* allocate(std::size_t count)
    {
        T* data = std::allocator<T>().allocate(count);
        advise(data, count * sizeof(T));
        return data;
    }
    void deallocate(T* data, std::size_t count) noexcept { std::allocator<T>().deallocate(data, count); }
    friend bool operator==(const Allocator&, const Allocator&) noexcept { return true; }
};

} // namespace BasicLargePages
