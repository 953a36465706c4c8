/*
 * Answers each starter's id, title, summary and member count from one constant table, indexed by
 * the enum's numeric value.
 */
#include "Packages/BasicSwiftLibraryStarter.hpp"

namespace BasicSwiftLibraryStarters {

namespace {

struct Row {
    std::string_view rawValue, title, summary;
    int memberCount;
};

// Rows follow the enum's declaration order (math, text, greeting, empty), because row() indexes by
// the enum value. Each member count equals the number of members the template creator writes for
// that starter.
constexpr std::array<Row, 4> rows = {{
    {"math", "Math helpers", "Add, subtract, multiply, divide and square numbers.", 5},
    {"text", "Text helpers", "Change letter case, reverse text and repeat it.", 4},
    {"greeting", "Hello, world!", "Start with a friendly Greet(name) function.", 1},
    {"empty", "Blank library", "A clean library with no sample functions.", 0},
}};

const Row& row(BasicSwiftLibraryStarter starter) { return rows[static_cast<std::size_t>(starter)]; }

} // namespace

std::string_view rawValue(BasicSwiftLibraryStarter starter) { return row(starter).rawValue; }
std::string_view title(BasicSwiftLibraryStarter starter) { return row(starter).title; }
std::string_view summary(BasicSwiftLibraryStarter starter) { return row(starter).summary; }
int memberCount(BasicSwiftLibraryStarter starter) { return row(starter).memberCount; }

// A linear, case-sensitive scan: "math" matches, while "Math" gives nullopt.
std::optional<BasicSwiftLibraryStarter> fromRawValue(std::string_view text)
{
    for (const auto starter : allCases)
        if (rawValue(starter) == text) return starter;
    return std::nullopt;
}

} // namespace BasicSwiftLibraryStarters
