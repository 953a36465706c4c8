// Parsing native packages with the real Swift front end.
#include <gtest/gtest.h>

#include "../SwiftPackageFixture.hpp"
#include "Packages/BasicSwiftLibraryCompiler.hpp"
#include "Packages/BasicSwiftLibraryError.hpp"

#include <cstdlib>

namespace fs = std::filesystem;

namespace {

class SwiftParseTests : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skips unless swiftc runs from PATH. ORV_SWIFT_BIN_DIR is a macro joined to the message
        // as an adjacent string literal.
        if (std::system("swiftc --version > /dev/null 2>&1") != 0)
            GTEST_SKIP() << "No Swift toolchain on PATH (looked for swiftc in " ORV_SWIFT_BIN_DIR ")";
        // The tool logs go to this test's own private temporary folder.
        ::setenv("XDG_RUNTIME_DIR", folder_.folder("runtime").c_str(), 1);
    }

    std::vector<std::string> toolLogs() const
    {
        std::vector<std::string> logs;
        std::error_code error;
        // The error_code overload turns a missing log directory into an empty list instead of
        // throwing, and that empty list is the state the tests expect after parsing.
        for (const auto& entry : fs::directory_iterator(folder_ / "runtime/orvanta", error))
            if (entry.path().filename().string().rfind("swlib-tool-", 0) == 0) logs.push_back(entry.path());
        return logs;
    }

    ModuleTestFolder folder_;
};

} // namespace

TEST_F(SwiftParseTests, ParsesSourcesInPathOrderAndDiscoversMembers)
{
    const fs::path package = SwiftPackageFixture::write(folder_, "Math.swlib");
    // Only B/x.swift holds the provider. A/y.swift is unrelated code, and the .hidden folder holds
    // text that is not Swift and must never reach the front end.
    folder_.write("Math.swlib/Sources/B/x.swift", SwiftPackageFixture::provider("math"));
    folder_.write("Math.swlib/Sources/A/y.swift", "let unrelated = 1\n");
    folder_.write("Math.swlib/Sources/.hidden/z.swift", "this is not swift");

    // A manifest path given in capitals still resolves packageURL to the package folder.
    const BasicSwiftLibraryParseResult result = BasicSwiftLibraryCompiler{}.parse(package / "MANIFEST.JSON");
    EXPECT_EQ(result.packageURL(), package);
    // Sources come back in path order, A before B, with the hidden folder left out.
    EXPECT_EQ(result.sourceFiles(),
              (std::vector<fs::path>{package / "Sources/A/y.swift", package / "Sources/B/x.swift"}));
    ASSERT_EQ(result.entries().size(), 3u);
    EXPECT_EQ(result.entries()[0].signature, "f(a) | f(a, b)");
    EXPECT_EQ(result.entries()[0].summary, "Adds numbers.");
    EXPECT_EQ(result.entries()[1].name, "pi");
    EXPECT_EQ(result.entries()[1].kind, "property");
    EXPECT_EQ(result.entries()[1].insertText, "pi");
    EXPECT_EQ(result.entries()[2].signature, "plain(x)");
    // An undocumented member gets a fixed default summary. Each entry's library is the manifest's
    // Math rather than the provider's lowercase literal math.
    EXPECT_EQ(result.entries()[2].summary, "Native Swift extension member.");
    EXPECT_EQ(result.entries()[2].library, "Math");
    // The report counts two files, confirming the hidden one was never parsed.
    EXPECT_EQ(result.parserOutput(), "Parsed 2 Swift source file(s); discovered 3 BASIC library member(s).");
    EXPECT_TRUE(toolLogs().empty());
}

TEST_F(SwiftParseTests, ASyntaxErrorNamesTheFileWithTheFrontEndsDiagnostic)
{
    const fs::path package = SwiftPackageFixture::write(folder_, "Math.swlib");
    // The unclosed parameter list is a syntax error for the Swift front end.
    folder_.write("Math.swlib/Sources/MathKit/Bad.swift", "func broken( {\n");
    try {
        BasicSwiftLibraryCompiler{}.parse(package);
        ADD_FAILURE() << "a broken source parsed";
    } catch (const BasicSwiftLibraryError& error) {
        const std::string message = error.what();
        EXPECT_EQ(message.rfind("Swift parsing failed for Bad.swift:\n", 0), 0u) << message;
        EXPECT_NE(message.find("Bad.swift:1:"), std::string::npos) << message;
        EXPECT_NE(message.find("error:"), std::string::npos) << message;
    }
    EXPECT_TRUE(toolLogs().empty());
}

TEST_F(SwiftParseTests, ANamespaceLiteralMustMatchTheManifestIgnoringCase)
{
    const fs::path package = SwiftPackageFixture::write(folder_, "Math.swlib");
    // Geometry differs from the manifest's Math by more than letter case, so parse must refuse it,
    // whereas the first test's lowercase math was accepted.
    folder_.write("Math.swlib/Sources/MathKit/P.swift", SwiftPackageFixture::provider("Geometry"));
    try {
        BasicSwiftLibraryCompiler{}.parse(package);
        ADD_FAILURE() << "a mismatched namespace was accepted";
    } catch (const BasicSwiftLibraryError& error) {
        EXPECT_STREQ(error.what(), "Manifest namespace 'Math' does not match provider namespace 'Geometry'.");
    }
}
