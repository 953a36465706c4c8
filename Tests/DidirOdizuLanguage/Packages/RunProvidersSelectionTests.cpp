/*
 * Tests which enabled native packages loadEnabledProviders picks for a run, given a set of
 * requested references or no set at all. The store's link options name an executable that does not
 * exist, so each record that gets as far as linking produces a failure line starting with its
 * name, and attempted() reads those names back. Packages are written with the fixture, then
 * enabled through the store or through enabled-libraries.json directly. The expected failure lists
 * show dependencies, cycles, duplicate namespaces and broken metadata.
 */
#include "NativeStoreFixture.hpp"
#include "PackageTestSupport.hpp"

namespace fs = std::filesystem;

// Selection without any Brisola: the executable named here does not exist, so every record that
// reaches the link fails with one line, and a run with nothing selected never tries to start it.
class RunProvidersSelection : public NativeStoreFixture {
protected:
    // Each call builds a new store over the same folder, so enabled state lives on disk and
    // carries over between calls.
    BasicSwiftLibraryInstalledStore store()
    {
        BasicSwiftLibraryInstalledStore result(folder);
        BasicSwiftLibraryXPCBroker::Options options;
        options.executable = root / "no-such-Brisola";
        result.setLinkOptions(options);
        return result;
    }

    // The record names that reached the link, from their failure lines.
    static std::vector<std::string> attempted(const std::vector<std::string>& failures)
    {
        std::vector<std::string> names;
        for (const auto& line : failures)
            if (line.find("isolated native-library host is unavailable") != std::string::npos)
                names.push_back(line.substr(0, line.find(':')));
        return names;
    }
};

// Math is installed and requested but never enabled, so nothing is selected and no failure is
// reported.
TEST_F(RunProvidersSelection, NothingEnabledStartsNothing)
{
    addPackage("math", manifestJSON("Math", "Math"));
    const auto result = store().loadEnabledProviders(std::set<std::string>{"Math"}, nullptr);
    EXPECT_TRUE(result.providers.empty());
    EXPECT_TRUE(result.failures.empty());
}

TEST_F(RunProvidersSelection, ReferencesAndDependencies)
{
    addPackage("math", manifestJSON("Math", "Math"));
    // "Helpers" is the name of one package and the namespace of another: the name wins.
    addPackage("app", manifestJSON("App", "App", {"Helpers", "Missing"}));
    addPackage("helpers-by-name", manifestJSON("Helpers", "Tools"));
    addPackage("helpers-by-namespace", manifestJSON("Other", "Helpers"));
    addPackage("ping", manifestJSON("Ping", "Ping", {"Pong"}));
    addPackage("pong", manifestJSON("Pong", "Pong", {"Ping"}));
    // Every namespace here is distinct, so enabling one package does not disable another.
    for (const char* id : {"math", "app", "helpers-by-name", "helpers-by-namespace", "ping", "pong"})
        store().setEnabled(true, id);

    // "MATH" selects Math, so matching ignores case. "Nowhere" matches nothing and adds no line,
    // which leaves exactly one failure.
    auto result = store().loadEnabledProviders(std::set<std::string>{"MATH", "Nowhere"}, nullptr);
    EXPECT_EQ(attempted(result.failures), std::vector<std::string>{"Math"});
    EXPECT_EQ(result.failures.size(), 1u);

    // App's missing dependency is reported first, and "Helpers" resolves by name to the package
    // named Helpers, not to the one with that namespace.
    result = store().loadEnabledProviders(std::set<std::string>{"app"}, nullptr);
    ASSERT_FALSE(result.failures.empty());
    EXPECT_EQ(result.failures.front(), "App: required native dependency 'Missing' is not installed and enabled.");
    EXPECT_EQ(attempted(result.failures), (std::vector<std::string>{"App", "Helpers"}));

    // Ping and Pong depend on each other, yet each is attempted once and there are two failures,
    // so the cycle is not followed again.
    result = store().loadEnabledProviders(std::set<std::string>{"Ping"}, nullptr);
    EXPECT_EQ(attempted(result.failures), (std::vector<std::string>{"Ping", "Pong"}));
    EXPECT_EQ(result.failures.size(), 2u);
}

// "Foo" and "foo" differ only in case and still count as duplicates. The pause gives the two
// installs distinct times.
TEST_F(RunProvidersSelection, DuplicateNamespacesKeepTheNewestInstall)
{
    addPackage("foo-a", manifestJSON("Foo A", "Foo"));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    addPackage("foo-b", manifestJSON("Foo B", "foo"));
    // Both enabled by writing the list directly (enabling one would disable the other).
    std::ofstream(folder / "enabled-libraries.json") << R"(["foo-a", "foo-b"])";
    const auto result = store().loadEnabledProviders(std::nullopt, nullptr);
    ASSERT_EQ(result.failures.size(), 2u);
    EXPECT_EQ(result.failures[0],
              "foo: skipped 1 duplicate enabled package registration(s); kept the most recently installed copy.");
    // The pick of Foo B is checked only when installationDate reports a time above zero, since
    // without a recorded time the two copies cannot be told apart by age.
    const bool birthTimes =
        BasicSwiftLibraryInstalledStore::installationDate({"foo-a", "", "", "", folder / "foo-a.swlib", true}) > 0;
    if (birthTimes) {
        EXPECT_EQ(attempted(result.failures), std::vector<std::string>{"Foo B"});
    }
}

// Both packages fail before any link attempt, so no provider starts and attempted() finds nothing.
TEST_F(RunProvidersSelection, BrokenInstallsFailBeforeAnyProcessStarts)
{
    // Metadata for another machine, and metadata that is not JSON.
    const auto other = addPackage("other-arch", manifestJSON("Other Arch", "OtherArch"));
    auto metadata = nlohmann::json::parse(PackageTestSupport::readFile(other / "Artifacts/build-metadata.json"));
    metadata["architecture"] = "pdp11";
    std::ofstream(other / "Artifacts/build-metadata.json", std::ios::trunc) << metadata.dump();
    const auto broken = addPackage("broken-metadata", manifestJSON("Broken", "Broken"));
    // "{" is unfinished JSON, so this metadata cannot be parsed.
    std::ofstream(broken / "Artifacts/build-metadata.json", std::ios::trunc) << "{";
    std::ofstream(folder / "enabled-libraries.json") << R"(["other-arch", "broken-metadata"])";

    const auto result = store().loadEnabledProviders(std::nullopt, nullptr);
    EXPECT_TRUE(result.providers.empty());
    ASSERT_EQ(result.failures.size(), 2u);
    // Only the prefix is checked, since the rest of this message comes from the JSON reader.
    EXPECT_TRUE(result.failures[0].starts_with("Broken: ")) << result.failures[0];
    EXPECT_EQ(attempted(result.failures), std::vector<std::string>{});
    EXPECT_EQ(
        result.failures[1],
        "Other Arch: The library has not been built for this copy of Orvanta. Build it again from Library Workshop.");
}
