/*
 * Checks CaseInsensitiveSearch, which is built once from a pattern and then asked whether that
 * pattern occurs in each text. Letter case is ignored, but accents, spaces, "*" and "\" count as
 * plain characters. An empty pattern is found everywhere, and invalid UTF-8 or very long texts
 * still get an answer.
 */
#include "Foundation/BasicUnicode.hpp"

#include <gtest/gtest.h>

namespace {

// One row: the pattern, the text searched, and whether it should be found.
struct SearchCase {
    const char* pattern;
    const char* text;
    bool found;
};

TEST(BasicUnicodeSearch, FindsPatternsIgnoringLetterCaseOnly)
{
    const SearchCase cases[] = {
        {"SC", "Score", true},     {"e", "Name", true},
        {"e", "lives", true},      {"zz", "Score", false},
        {"", "anything", true},    {"a", "", false},
        {"ÉTÉ", "été", true},      {"e", "été", false}, // accents count at this strength
        {"*", "Score", false},     {"*", "a*b", true},
        {"\\", "a\\b", true},      {"Local 1 · c", "Local 1 · count", true},
        {"ount ", "count", false}, // spaces are part of the pattern
    };
    for (const SearchCase& example : cases) {
        BasicUnicode::CaseInsensitiveSearch search(example.pattern);
        EXPECT_EQ(search.isFoundIn(example.text), example.found) << example.pattern << " in " << example.text;
    }
}

TEST(BasicUnicodeSearch, OneSearchAnswersManyTextsAndSurvivesInvalidUTF8)
{
    BasicUnicode::CaseInsensitiveSearch search("to");
    EXPECT_TRUE(search.isFoundIn("Total"));
    EXPECT_FALSE(search.isFoundIn("count"));
    EXPECT_TRUE(search.isFoundIn("auTO"));
    // Two invalid bytes contain no "to", and the search answers false instead of failing.
    EXPECT_FALSE(search.isFoundIn(std::string("\xff\xfe", 2)));
    // The match sits at the very end, after 100000 bytes.
    EXPECT_TRUE(search.isFoundIn(std::string(100000, 'x') + "TO"));
}

} // namespace
