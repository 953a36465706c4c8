#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// A name in the syntax tree: as the program wrote it (for messages), lower-cased (for lookups)
// and its id in BasicNameTable (0 when the tree was parsed without interning, as validation does).
struct BasicName {
    std::string written;
    std::string lowercased;
    std::uint32_t id = 0;

    // Lower-cases `written`; interns it when `intern` is true.
    static BasicName make(std::string written, bool intern = true);

    friend bool operator==(const BasicName& a, const BasicName& b) { return a.written == b.written; }
};
