// Whole numbers read from JSON texts.
#include "Foundation/BasicJSONInteger.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>

namespace {

// Numbers with a zero fraction, such as 3.0 or -2.0e3, count as whole. 9223372036854775808 and
// 9.3e18 are above INT64_MAX and are refused, while INT64_MIN written with a fraction is still
// accepted. Strings, booleans and null are never converted.
TEST(JSONInteger, AcceptsWholeNumbersThatFitAndNothingElse)
{
    struct Case {
        const char* json;
        std::optional<std::int64_t> expected;
    };
    const Case cases[] = {
        {"0", 0},
        {"-7", -7},
        {"3.0", 3},
        {"-2.0e3", -2000},
        {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"9223372036854775808", std::nullopt},
        {"9.3e18", std::nullopt},
        {"-9223372036854775808.0", INT64_MIN},
        {"1.5", std::nullopt},
        {"\"12\"", std::nullopt},
        {"true", std::nullopt},
        {"null", std::nullopt},
    };
    // Each text is parsed by nlohmann::json first, and the streamed text labels any failing case.
    for (const Case& c : cases) EXPECT_EQ(basicJSONInteger(nlohmann::json::parse(c.json)), c.expected) << c.json;
}

} // namespace
