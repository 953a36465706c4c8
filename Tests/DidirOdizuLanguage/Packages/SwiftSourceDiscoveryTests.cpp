// Reading Swift provider sources as text: parameter lists, documentation and members.
#include <gtest/gtest.h>

#include "Packages/BasicSwiftSourceDiscovery.hpp"
#include "SwiftPackageFixture.hpp"

using namespace BasicSwiftSourceDiscovery;

TEST(SwiftSourceDiscoveryTests, BalancedParameterLists)
{
    // Each text starts at its opening parenthesis, offset 0. The result is the inside of the
    // matching close, with parentheses skipped inside string literals (escapes included), line
    // comments and nested block comments. Text after the close is ignored, and a list that never
    // closes gives nullopt.
    const std::pair<std::u16string, std::optional<std::u16string>> cases[] = {
        {u"(a: String = \"(\", b: Int)", u"a: String = \"(\", b: Int"},
        {u"(a: Int // )\n, b: Int)", u"a: Int // )\n, b: Int"},
        {u"(a: /* ) /* ) */ */ Int)", u"a: /* ) /* ) */ */ Int"},
        {u"(f: (Int) -> Int) tail)", u"f: (Int) -> Int"},
        {u"(a: Int", std::nullopt},
        {u"(s: \"\\\")\")", u"s: \"\\\")\""},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(balancedParameterList(text, 0), expected);
}

TEST(SwiftSourceDiscoveryTests, ParametersSplitAndNamed)
{
    // Splits only at top-level commas, so commas inside brackets, angle brackets and string
    // literals stay inside a piece. The whitespace after each comma is kept.
    EXPECT_EQ(splitSwiftParameters(u"values: [Int] = [1, 2], map: Dictionary<String, Int>, sep: String = \",\""),
              (std::vector<std::u16string>{u"values: [Int] = [1, 2]", u" map: Dictionary<String, Int>",
                                           u" sep: String = \",\""}));
    EXPECT_TRUE(splitSwiftParameters(u"").empty());
    // A trailing comma yields no empty final piece.
    EXPECT_EQ(splitSwiftParameters(u"a,"), std::vector<std::u16string>{u"a"});
    // Each result is the internal name. That is the second word when two are given and the first
    // when the second is _, while a lone _ becomes "value". Backticks are stripped, and empty or
    // blank pieces are dropped.
    EXPECT_EQ(swiftParameterNames(u"_ text: String, from start: Int, count _: Int, _: Double, `in`: Int, , \n"),
              (std::vector<std::string>{"text", "start", "count", "value", "in"}));
}

TEST(SwiftSourceDiscoveryTests, DocumentationRightAboveADeclaration)
{
    const std::u16string text =
        u"/// Lost.\n\n/// First\n///   second  \n\n  func a()\n@attr\n/// Hidden.\n@objc\nfunc b()\n";
    // Walking up from func a, the blank line just above it is passed over. The /// lines are
    // trimmed and joined with single spaces, and the next blank line ends the block, so "Lost." is
    // left out.
    EXPECT_EQ(documentationImmediatelyBefore(text.find(u"  func a"), text), "First second");
    // An attribute line between the doc comment and func b leaves nothing, and offset 0 has
    // nothing above it.
    EXPECT_EQ(documentationImmediatelyBefore(text.find(u"func b"), text), "");
    EXPECT_EQ(documentationImmediatelyBefore(0, text), "");
}

TEST(SwiftSourceDiscoveryTests, ProviderDeclarationsAndNamespace)
{
    // MathProviderX only starts with the wanted name and must not match. The braces inside the
    // string literal, line comment and block comment must not close the class body. The last
    // extension never closes and is left out.
    const std::string source = "struct MathProviderX {}\n"
                               "public final class MathProvider: BasicLibraryRuntimeProvider {\n"
                               "  let s = \"}\" // }\n  /* } */\n}\n"
                               "extension MathProvider {\n  func more() {}\n}\n"
                               "extension MathProvider {\n  unclosed\n";
    const std::vector<std::string> declarations = providerTypeDeclarations(source, "MathProvider");
    ASSERT_EQ(declarations.size(), 2u);
    EXPECT_EQ(declarations[0],
              "public final class MathProvider: BasicLibraryRuntimeProvider {\n"
              "  let s = \"}\" // }\n  /* } */\n}");
    EXPECT_EQ(declarations[1], "extension MathProvider {\n  func more() {}\n}");
    // Only a getter whose body is exactly a string literal yields a namespace; a return statement
    // gives nullopt.
    EXPECT_EQ(literalNamespace("public var namespace: String { \"Math\" }"), "Math");
    EXPECT_EQ(literalNamespace("public var namespace: String { return \"Math\" }"), std::nullopt);
}

TEST(SwiftSourceDiscoveryTests, EntriesFromPublicMembersAtTheTopOfTheBody)
{
    // Members of the class and its extension merge by name. The extension's f(a) joins the class's
    // f overloads without repeating its signature, and the order of the two summaries is left
    // open. init and value(for:) produce no entries. The remaining entries come out as f, pi,
    // plain, which is name order rather than source order.
    const std::vector<BasicLibraryEntry> entries =
        discoverEntries({SwiftPackageFixture::provider(),
                         "extension MathProvider {\n    /// Twice.\n"
                         "    public func f(a: Double) -> Double { a }\n"
                         "    public init() {}\n    public func value(for n: String) {}\n}"},
                        "Math");
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].signature, "f(a) | f(a, b)");
    EXPECT_TRUE(entries[0].summary == "Adds numbers. Twice." || entries[0].summary == "Twice. Adds numbers.")
        << entries[0].summary;
    EXPECT_EQ(entries[0].insertText, "f(");
    // Entries found from source alone carry the compiledButNotLoaded status.
    EXPECT_EQ(entries[0].executionStatus, BasicLibraryExecutionStatus::compiledButNotLoaded);
    EXPECT_EQ(entries[1].signature, "pi");
    EXPECT_EQ(entries[1].summary, "The circle constant.");
    EXPECT_EQ(entries[2].name, "plain"); // the nested func hidden() is not a member
}
