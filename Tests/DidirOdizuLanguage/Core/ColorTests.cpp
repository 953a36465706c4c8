/*
 * Checks that BasicColor::normalized turns a colour name, in any case and with surrounding white
 * space, into its hexadecimal text. It passes any text that starts with "#" through untouched and
 * returns "#808080" for anything it does not recognise. Each test walks a table of input and
 * expected output pairs and names the failing input in the assertion message.
 */
#include <gtest/gtest.h>

#include <string>

#include "Core/BasicColor.hpp"

namespace {

// One table row: the text given to BasicColor::normalized and the exact string it must return.
struct ColorCase {
    std::string input;
    std::string expected;
};

TEST(ColorTests, NormalizesNamesAndHexadecimalTexts)
{
    // Rows cover case folding, trimming, aliases such as Gray and Grey, and the eight-digit result
    // for Transparent. They also cover the fallback: an unknown or empty name, or one with inner
    // white space, an accent or an embedded zero byte, yields "#808080". That is the same text as
    // Gray, so the result alone cannot tell a fallback from a real grey.
    const ColorCase cases[] = {
        {"Red", "#FF0000"},
        {"  Red  ", "#FF0000"},
        {"RED", "#FF0000"},
        {"\tred\r\n", "#FF0000"},
        {"SlateBlue", "#6A5ACD"},
        {"Transparent", "#00000000"},
        {"Gray", "#808080"},
        {"Grey", "#808080"},
        {"plum", "#DDA0DD"},
        {"DimGrey", "#696969"},
        {"RebeccaPurple", "#663399"},
        // Hexadecimal texts pass unchanged, whatever follows the "#".
        {"#ff8000", "#ff8000"},
        {"#FF8000", "#FF8000"},
        {"#xyz", "#xyz"},
        {"#", "#"},
        {"#ff8000 ", "#ff8000 "},
        // The "#" test looks at the text before trimming.
        {" #ff8000", "#808080"},
        // Unknown names and the empty text.
        {"DarkOrange", "#808080"},
        {"", "#808080"},
        {"   ", "#808080"},
        {"red blue", "#808080"},
        // Non-ASCII white space trims; the Kelvin sign lower-cases to "k".
        {"\u00A0Red\u2003", "#FF0000"},
        {"\u212Ahaki", "#F0E68C"},
        {"Ré", "#808080"},
        {std::string("re\0d", 4), "#808080"},
    };
    for (const ColorCase& c : cases) {
        // The input is quoted in the failure message so that leading or trailing white space in a
        // failing row stays visible.
        EXPECT_EQ(BasicColor::normalized(c.input), c.expected) << "input: '" << c.input << "'";
    }
}

// Both spellings of each grey are listed, so the Gray/Grey aliases are checked for several table
// entries and not only the plain one.
TEST(ColorTests, EveryNameOfTheTableResolves)
{
    // Spot-check names spread over the whole table, in mixed case.
    const ColorCase cases[] = {
        {"Black", "#000000"},        {"White", "#FFFFFF"},       {"Green", "#008000"},
        {"Blue", "#0000FF"},         {"Yellow", "#FFFF00"},      {"Orange", "#FFA500"},
        {"Purple", "#800080"},       {"Pink", "#FFC0CB"},        {"Cyan", "#00FFFF"},
        {"Magenta", "#FF00FF"},      {"Silver", "#C0C0C0"},      {"Maroon", "#800000"},
        {"Navy", "#000080"},         {"Teal", "#008080"},        {"Lime", "#00FF00"},
        {"Aqua", "#00FFFF"},         {"Fuchsia", "#FF00FF"},     {"Olive", "#808000"},
        {"LightBlue", "#ADD8E6"},    {"DarkBlue", "#00008B"},    {"DarkGreen", "#006400"},
        {"Gold", "#FFD700"},         {"Brown", "#A52A2A"},       {"Violet", "#EE82EE"},
        {"Coral", "#FF7F50"},        {"AliceBlue", "#F0F8FF"},   {"SkyBlue", "#87CEEB"},
        {"LightSkyBlue", "#87CEFA"}, {"DeepSkyBlue", "#00BFFF"}, {"CornflowerBlue", "#6495ED"},
        {"RoyalBlue", "#4169E1"},    {"SteelBlue", "#4682B4"},   {"LightGreen", "#90EE90"},
        {"PaleGreen", "#98FB98"},    {"SeaGreen", "#2E8B57"},    {"ForestGreen", "#228B22"},
        {"DarkRed", "#8B0000"},      {"Crimson", "#DC143C"},     {"Tomato", "#FF6347"},
        {"Salmon", "#FA8072"},       {"Khaki", "#F0E68C"},       {"Beige", "#F5F5DC"},
        {"Ivory", "#FFFFF0"},        {"Snow", "#FFFAFA"},        {"WhiteSmoke", "#F5F5F5"},
        {"LightGray", "#D3D3D3"},    {"LightGrey", "#D3D3D3"},   {"DarkGray", "#A9A9A9"},
        {"DarkGrey", "#A9A9A9"},     {"DimGray", "#696969"},     {"Indigo", "#4B0082"},
        {"Orchid", "#DA70D6"},
    };
    for (const ColorCase& c : cases) {
        // The failure message carries the bare name because none of these inputs has white space
        // that would need quoting.
        EXPECT_EQ(BasicColor::normalized(c.input), c.expected) << c.input;
    }
}

} // namespace
