// Starter native libraries: written into a scratch checkout, built with the real toolchain by
// the package build driver, installed, enabled and run by sbrun through Brisola.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../NativeFixtures/SwiftFixtureBuild.hpp"
#include "EditorServices/BasicLibraryManifest.hpp"
#include "Packages/BasicSwiftLibraryCompiler.hpp"
#include "Packages/BasicSwiftLibraryInstalledStore.hpp"
#include "Packages/BasicSwiftLibraryTemplateCreator.hpp"

namespace fs = std::filesystem;

namespace {

// A temporary folder holding copies of the root Package.swift and Swift/, and an empty
// Sources/DidirOdizuLanguage: enough for a starter to build against.
struct ScratchCheckout {
    // Builds the checkout under the system temp directory. Each fixture gets its own folder, so
    // tests never share files.
    ScratchCheckout()
    {
        // mkdtemp rewrites the trailing XXXXXX in place, so the pattern must sit in a writable
        // string whose buffer is handed over with data().
        std::string pattern = (fs::temp_directory_path() / "orv-starter-XXXXXX").string();
        root = ::mkdtemp(pattern.data());
        // ORV_SOURCE_DIR is a compile-time definition for the project root. Only Package.swift and
        // the Swift/ tree are copied, which is what a starter package builds against.
        fs::copy_file(fs::path(ORV_SOURCE_DIR) / "Package.swift", root / "Package.swift");
        fs::copy(fs::path(ORV_SOURCE_DIR) / "Swift", root / "Swift", fs::copy_options::recursive);
        // This folder is left empty. locateOrvantaProjectRoot is later given a path inside it and
        // must walk back up to root.
        fs::create_directories(root / "Sources/DidirOdizuLanguage");
    }
    ~ScratchCheckout()
    {
        // The error_code overload of remove_all reports failure instead of throwing, so a cleanup
        // problem cannot throw out of the destructor.
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    fs::path root;
};

// Runs body and returns the what() text of the std::exception it throws, or "(no error)" if it
// returns normally. Tests can then compare exact messages with EXPECT_EQ.
std::string errorOf(const std::function<void()>& body)
{
    try {
        body();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "(no error)";
}

} // namespace

TEST(StarterLibraries, CreationWritesThePackageAndRefusesBadInput)
{
    ScratchCheckout checkout;
    // The display name has blanks around it, and the manifest below reads "Astro Kit", so the
    // creator trims it. The empty author yields no author at all, and the empty summary is
    // replaced by the text starter's own summary.
    const fs::path package = BasicSwiftLibraryTemplateCreator::create("  Astro Kit ", "Astro", "", "",
                                                                      BasicSwiftLibraryStarter::text, checkout.root);
    // The package folder is named from the namespace, not the display name. It is placed under
    // Extensions/ with a .swlib suffix.
    EXPECT_EQ(package, checkout.root / "Extensions/Astro.swlib");
    EXPECT_EQ(SwiftFixtureBuild::readFile(package / "Examples/Usage.sb"),
              "' Example calls for "
              "Astro\nTextWindow.WriteLine(Astro.Uppercase(\"hello\"))\nTextWindow.WriteLine(Astro.Reverse(\"Didir "
              "Odizu\"))");
    const auto manifest = BasicSwiftLibraryManifest::load(package);
    EXPECT_EQ(manifest.name, "Astro Kit");
    // Product and provider type names are built from the namespace: "Astro" gives "AstroExtension"
    // and "AstroProvider".
    EXPECT_EQ(manifest.product, "AstroExtension");
    EXPECT_EQ(manifest.providerType, "AstroProvider");
    EXPECT_EQ(manifest.author, std::nullopt);
    EXPECT_EQ(manifest.summary, "Change letter case, reverse text and repeat it.");
    EXPECT_TRUE(fs::exists(package / "Sources/AstroExtension/AstroExtension.swift"));
    const auto dictionary = BasicIntelliSense::loadManifest(package / "Artifacts/intellisense.sblibrary.json");
    // The text starter's IntelliSense dictionary holds four entries. The fourth is Repeat with two
    // parameters.
    ASSERT_EQ(dictionary.entries.size(), 4u);
    EXPECT_EQ(dictionary.entries[3].signature, "Repeat(text, count)");
    // An absent author is left out of manifest.json entirely rather than written as an empty
    // value.
    EXPECT_EQ(SwiftFixtureBuild::readFile(package / "manifest.json").find("\"author\""), std::string::npos);

    const std::string namespaceMessage =
        "The library namespace must start with a letter and contain only letters and numbers.";
    // A leading digit, a hyphen and a space each break the letters-and-digits rule. All three
    // produce the same message.
    for (const char* bad : {"9Lives", "Geo-Kit", "Geo Kit"})
        EXPECT_EQ(errorOf([&] {
                      BasicSwiftLibraryTemplateCreator::create("N", bad, "", "", BasicSwiftLibraryStarter::math,
                                                               checkout.root);
                  }),
                  namespaceMessage)
            << bad;
    EXPECT_EQ(errorOf([&] {
                  // A name of only blanks counts as empty once trimmed.
                  BasicSwiftLibraryTemplateCreator::create(" ", "Geo", "", "", BasicSwiftLibraryStarter::math,
                                                           checkout.root);
              }),
              "Give your library a name.");
    EXPECT_EQ(errorOf([&] {
                  // The namespace Astro collides with the existing Astro.swlib folder, even though
                  // the display name is different.
                  BasicSwiftLibraryTemplateCreator::create("Again", "Astro", "", "", BasicSwiftLibraryStarter::math,
                                                           checkout.root);
              }),
              "A library named Astro.swlib already exists. Choose another namespace or rename the existing package.");
    // The refused creation left the existing package's manifest untouched.
    EXPECT_EQ(BasicSwiftLibraryManifest::load(package).name, "Astro Kit");
    EXPECT_EQ(BasicSwiftLibraryTemplateCreator::locateOrvantaProjectRoot(
                  (checkout.root / "Sources/DidirOdizuLanguage/x.cpp").string()),
              checkout.root);
}

TEST(StarterLibraries, TheMathStarterBuildsInstallsAndRuns)
{
    // An empty optional means no usable toolchain was found. The test is then skipped rather than
    // failed.
    const auto swift = SwiftFixtureBuild::toolchain();
    if (!swift)
        GTEST_SKIP()
            << "No Swift toolchain (neither /opt/swift/usr/bin/swift nor swift on PATH reports \"Swift version\")";
    // Prepends the toolchain's bin folder to PATH so the build driver's child processes find the
    // same swift. The getenv check avoids building a string from a null pointer when PATH is
    // unset.
    const std::string path =
        fs::path(*swift).parent_path().string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "");
    ::setenv("PATH", path.c_str(), 1);
    ScratchCheckout checkout;
    const fs::path package =
        BasicSwiftLibraryTemplateCreator::create("Calc", "Calc", "", "", BasicSwiftLibraryStarter::math, checkout.root);
    std::optional<BasicSwiftLibraryBuildResult> built;
    try {
        built.emplace(BasicSwiftLibraryCompiler{}.compile(package, BasicSwiftLibraryBuildConfiguration::debug, true,
                                                          std::nullopt));
    } catch (const std::exception& error) {
        // FAIL returns from the test function, so built is always filled when it is dereferenced
        // below.
        FAIL() << error.what();
    }
    // The store lives inside the scratch checkout, so the checkout's destructor removes it too.
    const fs::path store = checkout.root / "NativeLibraries";
    BasicSwiftLibraryInstalledStore installed(store);
    const fs::path folder = installed.install(package, *built);
    // The library is enabled under its installed folder's name without the last extension.
    installed.setEnabled(true, folder.stem().string());

    std::ofstream(checkout.root / "calc.sb")
        << SwiftFixtureBuild::readFile(package / "Examples/Usage.sb") << "\nTextWindow.WriteLine(Calc.Divide(1, 0))\n";
    // Every path is single-quoted for the shell. Stderr is redirected to err.txt, so the pipe
    // carries only program output.
    const std::string command = std::string("'") + ORV_SBRUN_PATH + "' --native-library-dir '" + store.string() +
        "' '" + (checkout.root / "calc.sb").string() + "' 2>'" + (checkout.root / "err.txt").string() + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[256];
    while (const std::size_t count = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, count);
    // Exit status 1 is expected: the example's two results print first, then the Divide call fails
    // at run time.
    EXPECT_EQ(WEXITSTATUS(::pclose(pipe)), 1);
    const std::string errors = SwiftFixtureBuild::readFile(checkout.root / "err.txt");
    EXPECT_EQ(output, "15\n25\n") << errors;
    EXPECT_TRUE(
        errors.starts_with("Error at calc.sb:4:1: The isolated native-library host rejected the request: Divide cannot "
                           "use zero as its divisor.\n"))
        << errors;
}
