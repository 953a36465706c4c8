// The identifier rule of library names, and its pattern as the editor and the package readers
// compose it into their regular expressions.
#include "Foundation/BasicIdentifierRule.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace {

TEST(BasicIdentifierRule, WordsAndDottedNames)
{
    struct Case {
        const char* text;
        bool plain;
        bool dotted;
    };
    const Case cases[] = {
        {"Files", true, true}, {"_x1", true, true},      {"a.b", false, true}, {".a", false, false},
        {"2D", false, false},  {"My-Lib", false, false}, {"", false, false},   {"Ärger", false, false},
        {"x y", false, false}, {"Math_2", true, true},
    };
    const std::regex whole("^" + std::string(BasicIdentifierRule::pattern) + "$");
    for (const Case& c : cases) {
        EXPECT_EQ(BasicIdentifierRule::isIdentifier(c.text), c.plain) << c.text;
        EXPECT_EQ(BasicIdentifierRule::isIdentifier(c.text, true), c.dotted) << c.text;
        EXPECT_EQ(std::regex_match(c.text, whole), c.plain) << c.text;
    }
}

} // namespace
