/*
 * Checks both directions of percent encoding. Encoding turns every byte outside letters, digits
 * and "-_.~" into % plus two uppercase hex digits. Decoding turns each % followed by two hex
 * digits of either case back into one byte, and keeps any % that lacks such a pair. Two texts then
 * go through both directions unchanged.
 */
#include "Foundation/BasicPercentEncoding.hpp"

#include <gtest/gtest.h>

namespace {

TEST(PercentEncoding, EncodesEverythingOutsideTheUnreservedSet)
{
    struct Case {
        std::string text, expected;
    };
    const Case cases[] = {
        {"abc-XYZ_0.9~", "abc-XYZ_0.9~"}, {"a b/c?d=e&f", "a%20b%2Fc%3Fd%3De%26f"}, {"%", "%25"},
        {"\xC3\xA9", "%C3%A9"},           {std::string("\0x", 2), "%00x"},          {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(BasicPercentEncoding::encoded(c.text), c.expected) << c.text;
}

TEST(PercentEncoding, DecodesPairsOfHexDigitsAndKeepsStrayPercentSigns)
{
    struct Case {
        std::string text, expected;
    };
    // In "%%41" the first % has no hex pair after it, so it stays, and the second % with 41
    // becomes "A".
    const Case cases[] = {
        {"a%20b", "a b"},   {"%c3%A9", "\xC3\xA9"}, {"100%", "100%"}, {"%4", "%4"},
        {"%zz%41", "%zzA"}, {"%%41", "%A"},         {"%41%", "A%"},   {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(BasicPercentEncoding::decoded(c.text), c.expected) << c.text;
    for (const std::string text : {"Shared program.sb", "\xF0\x9F\x98\x80 ~x"})
        EXPECT_EQ(BasicPercentEncoding::decoded(BasicPercentEncoding::encoded(text)), text);
}

} // namespace
