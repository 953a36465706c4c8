#pragma once
// The memory a run may take for one value. A program that grows a text past it (or that the
// system cannot give memory to) ends with "The program ran out of memory." instead of
// exhausting the process.
#include <cstddef>
#include <new>

struct BasicMemoryCeiling {
    BasicMemoryCeiling() = delete;

    // Twice the largest file a program may read whole, so a read file can still be appended to.
    static constexpr std::size_t maximumTextBytes = std::size_t{512} * 1024 * 1024;
    static constexpr const char* exhaustedMessage = "The program ran out of memory.";
};

// Thrown where a value would pass the ceiling; the runtime reports it like any std::bad_alloc.
class BasicMemoryExhausted : public std::bad_alloc {
public:
    const char* what() const noexcept override { return BasicMemoryCeiling::exhaustedMessage; }
};
