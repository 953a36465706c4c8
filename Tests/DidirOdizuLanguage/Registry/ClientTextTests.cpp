/*
 * Table tests for the client's text helpers: the filename taken from a Content-Disposition header,
 * cleaned titles, and removal of every occurrence of a substring.
 */
#include "Registry/ORVRegistryClient/ORVRegistryClient.hpp"

#include <gtest/gtest.h>

TEST(RegistryClientText, SuggestsOnlyTheLastComponentOfAContentDispositionName)
{
    struct Row {
        const char* header;
        std::optional<std::string> expected;
    };
    // Only the last component survives, after a slash or an escaped backslash; filename* with a
    // UTF-8 percent-encoded value wins over filename. Empty names, "..", names ending in a
    // separator and invalid UTF-8 give no suggestion, and a tab is dropped.
    const Row rows[] = {
        {"attachment; filename=\"Space Game.zip\"", "Space Game.zip"},
        {"attachment; filename=plain.zip", "plain.zip"},
        {"attachment;filename=\"a\\\"b.zip\"", "a\"b.zip"},
        {"attachment; filename=\"../../etc/passwd\"", "passwd"},
        {"attachment; filename=\"C:\\\\Users\\\\x.zip\"", "x.zip"},
        {"attachment; filename*=UTF-8''caf%C3%A9.zip; filename=\"fallback.zip\"", "caf\xC3\xA9.zip"},
        {"attachment; filename*=UTF-8''..%2F..%2Fx.zip", "x.zip"},
        {"attachment; filename=\"..\"", std::nullopt},
        {"attachment; filename=\"dir/\"", std::nullopt},
        {"attachment; filename=\"\"", std::nullopt},
        {"attachment; filename=\"bad\xFF.zip\"", std::nullopt},
        {"attachment; filename=\"tab\there.zip\"", "tabhere.zip"},
        {"attachment", std::nullopt},
        {"inline; name=\"x\"", std::nullopt},
    };
    for (const auto& [header, expected] : rows)
        EXPECT_EQ(ORVRegistryClientText::suggestedFilename(header), expected) << header;
}

TEST(RegistryClientText, CleansTitlesAndRemovesExtensions)
{
    EXPECT_EQ(ORVRegistryClientText::cleanedTitle("Line one\nLine two", "D"), "Line oneLine two");
    EXPECT_EQ(ORVRegistryClientText::cleanedTitle("\t\x01\xE2\x80\x8B \xE2\x80\x8F\n", "Default"), "Default");
    EXPECT_EQ(ORVRegistryClientText::cleanedTitle(std::string(150, 'x'), "D"), std::string(100, 'x'));
    // 100 scalars, so a letter with a combining mark counts twice.
    EXPECT_EQ(ORVRegistryClientText::cleanedTitle(std::string(99, 'x') + "e\xCC\x81", "D"), std::string(99, 'x') + "e");
    EXPECT_EQ(ORVRegistryClientText::cleanedTitle("  \xC2\xA0Title\xE2\x80\x83 ", "D"), "Title");
    // Every occurrence is deleted, not only a suffix: my.zipcode.zip loses both ".zip" to become
    // mycode, and a.sb.sbx.sb becomes ax.
    EXPECT_EQ(ORVRegistryClientText::removingAll("my.zipcode.zip", ".zip"), "mycode");
    EXPECT_EQ(ORVRegistryClientText::removingAll("game.zip.zip", ".zip"), "game");
    EXPECT_EQ(ORVRegistryClientText::removingAll("a.sb.sbx.sb", ".sb"), "ax");
}
