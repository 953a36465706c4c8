/*
 * Checks that publisher-token normalization accepts exactly 64 hex digits and keeps their case.
 * Before counting, it trims outer whitespace and the named line and space characters and drops
 * byte-order marks wherever they sit. It returns no value for other lengths, an inner blank, a
 * prefix, a full-width digit, non-hex letters or empty input.
 */
#include "Registry/ORVRegistryPublisherTokenFormat/ORVRegistryPublisherTokenFormat.hpp"

#include <gtest/gtest.h>

TEST(RegistryPublisherTokenFormat, NormalizesTheTokenTable)
{
    const std::string digits(64, 'a');
    const std::string mixed = "0123456789ABCDEFabcdef0123456789ABCDEFabcdef0123456789ABCDEFabcd";
    ASSERT_EQ(mixed.size(), 64u);
    const std::string bom = "\xEF\xBB\xBF";
    struct Case {
        std::string input;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {digits, digits},
        {bom + digits + "\n", digits},
        {" \t" + mixed + "\r\n\xC2\x85", mixed}, // case kept, NEL trimmed
        {"\xE2\x80\xA8" + digits + "\xC2\xA0", digits}, // line separator, no-break space
        {digits.substr(0, 30) + bom + digits.substr(30), digits}, // inner BOM joins the halves
        {digits.substr(1), std::nullopt}, // 63
        {digits + "a", std::nullopt}, // 65
        {digits.substr(0, 32) + " " + digits.substr(32), std::nullopt}, // inner blank
        {"0x" + digits.substr(2), std::nullopt},
        {"\xEF\xBC\x91" + digits.substr(1), std::nullopt}, // full-width digit
        {std::string(64, 'g'), std::nullopt},
        {"", std::nullopt},
    };
    // The input is streamed into the failure message because the table rows carry no labels.
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(ORVRegistryPublisherTokenFormat::normalize(input), expected) << input;
}
