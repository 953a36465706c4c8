// A native library built with the real Swift toolchain, installed in a store, loaded through its
// own Brisola and called from a program run.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include <sys/wait.h>

#include "../NativeFixtures/SwiftFixtureBuild.hpp"
#include "Core/BasicDiagnostic.hpp"
#include "Interpreter/BasicInterpreter.hpp"
#include "Packages/BasicSwiftLibraryBuildMetadata.hpp"
#include "Packages/BasicSwiftLibraryInstalledStore.hpp"

namespace fs = std::filesystem;

namespace {

// Owns one temporary install: the root folder, the store folder inside it, and the Swift runtime
// library folder handed to Brisola. Destroying it removes the root and everything beneath it.
struct CalcInstall {
    fs::path root;
    fs::path store;
    std::string swiftRuntime;

    ~CalcInstall()
    {
        // The error_code form keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
};

// Builds the Calc fixture and installs it as a compiled package "calc-1.0.0".
std::unique_ptr<CalcInstall> installCalc(const std::string& swift)
{
    // Held by unique_ptr so the destructor runs exactly once when the test ends, even if an ASSERT
    // returns early.
    auto install = std::make_unique<CalcInstall>();
    std::string pattern = (fs::temp_directory_path() / "orv-native-swift-XXXXXX").string();
    install->root = ::mkdtemp(pattern.data());
    install->store = install->root / "NativeLibraries";
    // Two levels up from the swift binary, then lib/swift/linux: for example,
    // /opt/swift/usr/bin/swift gives /opt/swift/usr/lib/swift/linux.
    install->swiftRuntime = (fs::path(swift).parent_path().parent_path() / "lib/swift/linux").string();
    // Compiles the Calc fixture with the given toolchain and returns the path of the built
    // library.
    const fs::path library = SwiftFixtureBuild::build(swift, "Calc", ORV_SOURCE_DIR, ORV_BRISOLA_BUILD_DIR);
    const fs::path package = install->store / "calc-1.0.0.swlib";
    fs::create_directories(package / "Artifacts");
    // The namespace field is the name programs use, as in Calc.Add below.
    const nlohmann::json manifest = {{"formatVersion", 1},
                                     {"name", "Calc"},
                                     {"version", "1.0.0"},
                                     {"namespace", "Calc"},
                                     {"product", "Calc"},
                                     {"providerType", "Calc.CalcProvider"},
                                     {"summary", ""},
                                     {"minimumOrvantaVersion", "0.8.0"},
                                     {"minimumSDKVersion", "1.0.0"},
                                     {"capabilities", nlohmann::json::array()},
                                     {"dependencies", nlohmann::json::array()}};
    std::ofstream(package / "manifest.json") << manifest.dump(2);
    // Starts from the store's own metadata for this manifest, then overrides the configuration and
    // the artifact name. The package then names the libCalc.so copied in below.
    auto metadata = nlohmann::json::parse(
        BasicSwiftLibraryInstalledStore::hostLinkedBuildMetadata(BasicSwiftLibraryManifest::fromJSON(manifest)));
    metadata["configuration"] = "debug";
    metadata["artifact"] = "libCalc.so";
    std::ofstream(package / "Artifacts/build-metadata.json") << metadata.dump(2);
    fs::copy_file(library, package / "Artifacts/libCalc.so");
    // The package is enabled before the test asks the store for its enabled providers.
    BasicSwiftLibraryInstalledStore(install->store).setEnabled(true, "calc-1.0.0");
    return install;
}

BasicExecutionResult run(const std::string& source,
                         const std::vector<std::shared_ptr<BasicLibraryRuntimeProvider>>& providers)
{
    // The limits are set high enough that these short programs never reach them.
    BasicRunParameters parameters;
    parameters.source = source;
    parameters.statementLimit = 1000000;
    parameters.executionTimeout = 60;
    parameters.subroutineDepthLimit = 256;
    parameters.sourceName = "calc.sb";
    parameters.extensionProviders = providers;
    return BasicInterpreter::run(parameters);
}

} // namespace

TEST(NativeRunSwift, ABuiltLibraryAnswersAProgramFromItsOwnBrisola)
{
    const auto swift = SwiftFixtureBuild::toolchain();
    if (!swift)
        GTEST_SKIP()
            << "No Swift toolchain (neither /opt/swift/usr/bin/swift nor swift on PATH reports \"Swift version\")";
    const auto install = installCalc(*swift);
    BasicSwiftLibraryInstalledStore store(install->store);
    BasicSwiftLibraryXPCBroker::Options options;
    options.executable = ORV_BRISOLA_PATH;
    options.swiftRuntimeFolder = install->swiftRuntime;
    // Link options are set on the store, so its later loadEnabledProviders calls launch the built
    // Brisola with this runtime folder.
    store.setLinkOptions(options);

    const auto started = std::chrono::steady_clock::now();
    // The namespace is given as "CALC" here and as "Calc" later, so the filter ignores case.
    auto loaded = store.loadEnabledProviders(std::set<std::string>{"CALC"}, nullptr);
    // Covers launching Brisola, the hello and loading the compiled library; the time is printed
    // for information, not asserted.
    const auto sessionStart = std::chrono::steady_clock::now() - started;
    ASSERT_EQ(loaded.providers.size(), 1u) << (loaded.failures.empty() ? "" : loaded.failures[0]);
    EXPECT_TRUE(loaded.failures.empty());
    std::printf("Session start (Brisola, hello, compiled library sent and loaded): %lld ms\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(sessionStart).count()));

    auto result =
        run("TextWindow.WriteLine(Calc.Add(12, 3))\nTextWindow.WriteLine(Calc.Square(5))\n", loaded.providers);
    EXPECT_TRUE(result.succeeded());
    EXPECT_EQ(result.output, "15\n25\n");

    result = run("TextWindow.WriteLine(\"before\")\nx = Calc.Divide(1, 0)\nTextWindow.WriteLine(\"after\")\n",
                 loaded.providers);
    ASSERT_EQ(result.diagnostics.size(), 1u);
    EXPECT_EQ(result.diagnostics[0].message,
              "The isolated native-library host rejected the request: Divide cannot use zero as its divisor.");
    EXPECT_EQ(result.diagnostics[0].line, 2);
    EXPECT_EQ(result.output, "before\n");

    // The headless runner does the same with the store folder it is given.
    std::ofstream(install->root / "calc.sb")
        << "TextWindow.WriteLine(Calc.Add(12, 3))\nTextWindow.WriteLine(Calc.Square(5))\n"
           "TextWindow.WriteLine(Calc.Divide(1, 0))\n";
    // Each path is wrapped in single quotes for the shell, and stderr goes to a file, so only
    // stdout comes back through the pipe.
    const std::string command = std::string("'") + ORV_SBRUN_PATH + "' --native-library-dir '" +
        install->store.string() + "' '" + (install->root / "calc.sb").string() + "' 2>'" +
        (install->root / "stderr.txt").string() + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[256];
    while (const std::size_t count = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, count);
    const int status = ::pclose(pipe);
    EXPECT_EQ(output, "15\n25\n");
    EXPECT_EQ(WEXITSTATUS(status), 1);
    // The error names file, line and column, here calc.sb:3:1 for the Divide call; only the start
    // of stderr is checked.
    EXPECT_TRUE(
        SwiftFixtureBuild::readFile(install->root / "stderr.txt")
            .starts_with(
                "Error at calc.sb:3:1: The isolated native-library host rejected the request: Divide cannot use "
                "zero as its divisor.\n"))
        << SwiftFixtureBuild::readFile(install->root / "stderr.txt");

    // The artifact changed after install: the load fails with a line, nothing else happens.
    std::ofstream(install->store / "calc-1.0.0.swlib/Artifacts/libCalc.so", std::ios::trunc) << "not a library";
    // The truncated artifact fails when it is loaded. The failure comes back as one line prefixed
    // with the record name, and no provider is returned.
    loaded = store.loadEnabledProviders(std::set<std::string>{"Calc"}, nullptr);
    EXPECT_TRUE(loaded.providers.empty());
    ASSERT_EQ(loaded.failures.size(), 1u);
    EXPECT_TRUE(
        loaded.failures[0].starts_with("Calc: The isolated native-library host rejected the request: Linux could not "
                                       "load the native library: "))
        << loaded.failures[0];
}
