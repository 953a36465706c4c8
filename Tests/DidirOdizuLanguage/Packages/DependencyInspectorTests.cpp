// Reviewing a native package's dependencies against a fixture checkout.
#include <gtest/gtest.h>

#include "ModuleTestFolder.hpp"
#include "Packages/BasicSwiftManifestScanner.hpp"
#include "Packages/BasicSwiftPackageDependencyInspector.hpp"

namespace fs = std::filesystem;
using Classification = BasicSwiftPackageDependencyClassification;

namespace {

// The fixture is a checkout whose root manifest gives a Brisola executable target that links
// product P of package A, while a second target uses Q. Modules/A declares both P and Q, and
// Outside is a package beyond the checkout.
class DependencyInspectorTests : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_.write(
            "Checkout/Package.swift",
            "let package = Package(\n  name: \"Orvanta\",\n  products: [.library(name: \"DidirOdizuLanguage\", "
            "targets: [\"DidirOdizuLanguage\"])],\n  targets: [\n"
            "    .executableTarget(name: \"Other\", dependencies: [.product(name: \"Q\", package: \"A\")]),\n"
            "    .executableTarget(\n      name: \"Brisola\",\n      dependencies: [\"DidirOdizuLanguage\", "
            ".product(name: \"P\", package: \"A\")]\n    ),\n  ]\n)\n");
        folder_.folder("Checkout/Sources/Orvanta");
        folder_.folder("Checkout/Sources/DidirOdizuLanguage");
        folder_.write("Checkout/Modules/A/Package.swift",
                      "let package = Package(\n  name: \"A\",\n  products: [.library(name: \"P\", targets: [\"P\"]), "
                      ".library(name: \"Q\", targets: [\"Q\"])]\n)\n");
        folder_.write("Outside/Package.swift", "let package = Package(name: \"Outside\")\n");
    }

    // Writes a library at Checkout/Work/Lib.swlib with the given dependency lines and inspects it,
    // so that ../../Modules/A resolves to Checkout/Modules/A; progress collects each message when
    // it is given.
    std::vector<BasicSwiftPackageDependencyInspection> review(const std::string& dependencies,
                                                              std::vector<std::string>* progress = nullptr)
    {
        folder_.write("Checkout/Work/Lib.swlib/Package.swift",
                      "let package = Package(\n  name: \"Lib\",\n"
                      "  dependencies: [\n" +
                          dependencies + "  ]\n)\n");
        return BasicSwiftPackageDependencyInspector::dependencies(folder_ / "Checkout/Work/Lib.swlib", std::nullopt,
                                                                  std::nullopt, [progress](const std::string& text) {
                                                                      if (progress) progress->push_back(text);
                                                                  });
    }

    ModuleTestFolder folder_;
};

} // namespace

TEST_F(DependencyInspectorTests, ClassifiesEachDeclarationOutsideCommentsAndStrings)
{
    std::vector<std::string> progress;
    const auto records = review("    // .package(path: \"../../Modules/A\"),\n"
                                "    /* .package(url: \"https://x/y.git\") /* nested */ */\n"
                                "    .package(path: \"../../Modules/A\"),\n"
                                "    .package(path: \"../..\"),\n"
                                "    .package(name: \"B\", path: \"../../Modules/A\"),\n"
                                "    .package(id: \"scope.tool\", from: \"1.0.0\"),\n"
                                "    .package (\n url: \"https://example.com/team/Tool.git\", from: \"1.0.0\"),\n"
                                "    .package(path: \"" +
                                    (folder_ / "Outside").string() +
                                    "\"),\n"
                                    "    .package(path: \"Missing\"),\n"
                                    "    .package(path: \"../../Modules\"),\n",
                                &progress);
    ASSERT_EQ(records.size(), 8u);
    EXPECT_EQ(records[0].classification, Classification::bundledORV);
    EXPECT_EQ(records[0].name, "A");
    // Only P is listed, because Brisola's target links P and it is the Other target that uses Q.
    EXPECT_EQ(records[0].detail, "Verified ORV module. Brisola explicitly links product(s): P.");
    EXPECT_EQ(records[0].resolvedURL, BasicSwiftPackageDependencyInspection::fileURL(folder_ / "Checkout/Modules/A"));
    EXPECT_EQ(records[1].classification, Classification::bundledORV);
    // ../.. is the checkout root, so the record takes its name from the root manifest.
    EXPECT_EQ(records[1].name, "Orvanta");
    EXPECT_EQ(records[2].classification, Classification::unresolved);
    EXPECT_EQ(records[2].name, "B");
    // The explicit name B differs from A, the name the referenced manifest declares, so the record
    // is unresolved.
    EXPECT_EQ(records[2].detail,
              "The explicit dependency name does not match the package name declared by the referenced Package.swift.");
    EXPECT_EQ(records[3].name, "Unknown package");
    // The id: registry form is unsupported, so it gets a placeholder name and no URL.
    EXPECT_EQ(records[3].sourceLocation, "unsupported .package declaration");
    EXPECT_EQ(records[3].classification, Classification::unresolved);
    EXPECT_EQ(records[3].resolvedURL, std::nullopt);
    EXPECT_EQ(records[4].name, "Tool");
    // The space before the parenthesis is still matched, and the name comes from the last URL path
    // component with .git removed.
    EXPECT_EQ(records[4].sourceLocation, "url: https://example.com/team/Tool.git");
    EXPECT_EQ(records[4].classification, Classification::external);
    EXPECT_EQ(records[5].name, "Outside");
    // An absolute path outside the checkout is external even though its manifest exists.
    EXPECT_EQ(records[5].classification, Classification::external);
    EXPECT_EQ(records[6].classification, Classification::unresolved);
    // A path that does not exist is unresolved and is named after the path itself.
    EXPECT_EQ(records[6].name, "Missing");
    EXPECT_EQ(records[7].classification, Classification::unresolved); // Modules holds no Package.swift
    // Two setup messages come first, then one message per record numbered out of 8. Record 4, the
    // unsupported id: form, has no message, and record 5 is reported as remote.
    EXPECT_EQ(progress,
              (std::vector<std::string>{"Checking selected library path…", "Locating the Orvanta checkout…",
                                        "Checking local dependency 1 of 8…", "Checking local dependency 2 of 8…",
                                        "Checking local dependency 3 of 8…", "Reviewing remote dependency 5 of 8…",
                                        "Checking local dependency 6 of 8…", "Checking local dependency 7 of 8…",
                                        "Checking local dependency 8 of 8…"}));
}

TEST_F(DependencyInspectorTests, LinkingNeedsTheDeclaredPackageName)
{
    folder_.write("Checkout/Modules/C/Package.swift", "Package(name: \"C\", products: [.library(name: \"P\")])");
    // C declares product P, but Brisola links P from package A, so the link is matched per package
    // and C counts as bundled but not linked.
    const auto records = review(".package(path: \"../../Modules/C\")\n");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].classification, Classification::unresolved);
    EXPECT_EQ(records[0].detail,
              "The package is inside ORV Modules, but none of its products is declared by the "
              "Brisola target. It is bundled but not actually linked into the host.");
}

TEST_F(DependencyInspectorTests, UnverifiablePackagesGiveOneRecord)
{
    auto only = [](const std::vector<BasicSwiftPackageDependencyInspection>& records) {
        EXPECT_EQ(records.size(), 1u);
        return records.empty() ? std::string() : records[0].name + " / " + records[0].detail;
    };
    const std::string unverifiable = "Package.swift / The selected package folder or manifest does not resolve to a "
                                     "verifiable on-disk location (it may be missing or contain a symlink loop).";
    // A folder that does not exist gives one unverifiable record.
    EXPECT_EQ(only(BasicSwiftPackageDependencyInspector::dependencies(folder_ / "Nowhere.swlib", {}, {}, {})),
              unverifiable);
    folder_.folder("Linked.swlib");
    // A manifest that is a symbolic link is refused, even when it points to a real manifest.
    folder_.link("Linked.swlib/Package.swift", folder_ / "Outside/Package.swift");
    EXPECT_EQ(only(BasicSwiftPackageDependencyInspector::dependencies(folder_ / "Linked.swlib", {}, {}, {})),
              unverifiable);
    folder_.folder("Loop.swlib");
    // A link to itself makes a loop that cannot be resolved.
    folder_.link("Loop.swlib/Package.swift", folder_ / "Loop.swlib/Package.swift");
    EXPECT_EQ(only(BasicSwiftPackageDependencyInspector::dependencies(folder_ / "Loop.swlib", {}, {}, {})),
              unverifiable);
    // Outside any checkout an existing local package cannot be trusted.
    folder_.write("Lone.swlib/Package.swift",
                  "Package(name: \"Lone\", dependencies: [.package(path: \"../Outside\")])");
    // Lone sits at the folder root outside Checkout, so its one local dependency gets the checkout
    // message even though ../Outside exists.
    const auto lone = BasicSwiftPackageDependencyInspector::dependencies(folder_ / "Lone.swlib", {}, {}, {});
    ASSERT_EQ(lone.size(), 1u);
    EXPECT_EQ(lone[0].detail,
              "The active ORV checkout could not be identified, so this local package cannot be trusted as bundled.");
}

TEST(SwiftManifestScannerTests, StringsAndInvocations)
{
    using namespace BasicSwiftManifestScanner;
    // skipString returns the index just past the closing quote; \" is skipped, so "a\"b" ends at
    // 6.
    EXPECT_EQ(skipString(R"("a\"b" x)", 0), 6u);
    // An escaped backslash does not escape the quote after it, so the string closes at index 4 and
    // the result is 5.
    EXPECT_EQ(skipString(R"("a\\" x)", 0), 5u);
    // Inside a triple-quoted string, single and doubled quotes do not close it; only the final
    // three quotes do, giving 14.
    EXPECT_EQ(skipString(R"("""a " "" b""" x)", 0), 14u);
    // An unclosed string runs to the end of the text, here index 5.
    EXPECT_EQ(skipString(R"("open)", 0), 5u);
    // Only the middle call yields a list. The call inside a string literal is skipped, the ")"
    // inside a string and the nested parentheses do not end the list, .packages is a different
    // name, and the unclosed call yields nothing.
    EXPECT_EQ(invocationArgumentLists("package",
                                      "let s = \".package(path: \\\"q\\\")\"\n.package(a: \")\", b: (1))"
                                      "\n.packages(x)\n.package(unclosed"),
              std::vector<std::string>{"a: \")\", b: (1)"});
    // An empty string value is returned as an empty string, not as nullopt.
    EXPECT_EQ(stringArgument("name", "name: \"\", path: \"x\""), "");
    // The name must match as a whole word, so rename: is not taken for name:.
    EXPECT_EQ(stringArgument("name", "rename: \"x\""), std::nullopt);
    // String elements and the name of each nested call are collected, and scanning stops at the
    // array's end, so x's "Z" is left out.
    EXPECT_EQ(stringArrayArgument("dependencies", "dependencies: [\"A\", .product(name: \"P\")], x: [\"Z\"]"),
              (std::vector<std::string>{"A", "P"}));
}
