#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Process-wide table of lower-cased names. Each distinct lower-cased text gets one id for the
// life of the process, so the interpreter can resolve names to slots by integer. Thread-safe.
// Id 0 is never given out: it means "not interned".
class BasicNameTable {
public:
    BasicNameTable() = delete;

    static constexpr std::uint32_t noName = 0;

    // The id of an already lower-cased text, adding it when new.
    static std::uint32_t intern(std::string_view lowercasedText);
    // The id of a name as written (lower-cases it first).
    static std::uint32_t internName(std::string_view writtenName);
    // The id of a lower-cased text when it is already in the table, else noName.
    static std::uint32_t find(std::string_view lowercasedText);
    // The lower-cased text of an id (empty for noName or an unknown id).
    static std::string text(std::uint32_t id);
};
