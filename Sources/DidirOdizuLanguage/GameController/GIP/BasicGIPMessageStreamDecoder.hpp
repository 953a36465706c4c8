#pragma once
// Turns a GIP byte stream (arbitrary chunks) into whole normalized messages:
// [type, flags & 0x3F (0 when reassembled), sequence, shortest LEB128 length, payload].
// Fragments are reassembled; every size is bounded by the limit given at construction.
#include "GameController/GIP/BasicGIPBytes.hpp"

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

class BasicGIPMessageStreamDecoder {
public:
    explicit BasicGIPMessageStreamDecoder(std::int64_t maximumBufferedBytes);

    // The messages this chunk completes, in stream order. Throws BasicGIPFramingError.
    std::vector<BasicGIPBytes> append(const BasicGIPBytes& data);
    void reset();
    std::int64_t bufferedByteCount() const;
    std::int64_t maximumBufferedBytes() const noexcept { return maximumBufferedBytes_; }

private:
    using AssemblyKey = std::pair<std::uint8_t, std::uint8_t>; // type, sequence
    struct Assembly {
        BasicGIPBytes bytes;
        std::vector<bool> received;
        std::int64_t receivedCount = 0;
    };

    static void copy(const std::uint8_t* payload, std::size_t length, Assembly& assembly, std::size_t offset);

    BasicGIPBytes pending_;
    std::map<AssemblyKey, Assembly> assemblies_;
    std::int64_t maximumBufferedBytes_;
};
