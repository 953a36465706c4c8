// The first-party System package on the road of a run: sbrun installs it from the package
// written beside its bin/ folder, enables it and loads it as a linked extension of Brisola.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

struct Outcome {
    int status = -1;
    std::string output;
    std::string errors;
};

Outcome sbrun(const fs::path& folder, const std::string& program)
{
    std::ofstream(folder / "p.sb") << program;
    const std::string command = std::string("'") + ORV_SBRUN_PATH + "' --native-library-dir '" +
        (folder / "NL").string() + "' '" + (folder / "p.sb").string() + "' 2>'" + (folder / "err.txt").string() + "'";
    Outcome outcome;
    FILE* pipe = ::popen(command.c_str(), "r");
    char buffer[256];
    while (const std::size_t count = std::fread(buffer, 1, sizeof buffer, pipe)) outcome.output.append(buffer, count);
    outcome.status = WEXITSTATUS(::pclose(pipe));
    std::ifstream in(folder / "err.txt");
    std::ostringstream errors;
    errors << in.rdbuf();
    outcome.errors = errors.str();
    return outcome;
}

} // namespace

TEST(SystemPackageRun, AProgramUsingSystemInstallsAndLoadsTheFirstPartyPackage)
{
    const fs::path resource =
        fs::path(ORV_SBRUN_PATH).parent_path().parent_path() / "share/orvanta/NativeLibraries/SystemOSSDK.swlib";
    if (!fs::exists(resource))
        GTEST_SKIP() << "This Brisola carries no System provider, so no System package was written";
    std::string pattern = (fs::temp_directory_path() / "orv-system-run-XXXXXX").string();
    const fs::path folder = ::mkdtemp(pattern.data());

    auto outcome = sbrun(folder, "TextWindow.WriteLine(System.ProviderVersion)\n");
    EXPECT_EQ(outcome.status, 0) << outcome.errors;
    EXPECT_EQ(outcome.output, "0.0.2\n");
    EXPECT_TRUE(fs::exists(folder / "NL/system-0.0.2-linked.swlib/Artifacts/build-metadata.json"));

    // No consent handler in the headless runner: capability requests are refused by the broker object.
    outcome = sbrun(folder, "TextWindow.WriteLine(System.OSArchitecture())\n");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_TRUE(
        outcome.errors.starts_with("Error at p.sb:1:1: The isolated native-library host rejected the request: The ORV "
                                   "application has no active OS capability consent handler."))
        << outcome.errors;

    // A program that does not use System installs nothing.
    fs::remove_all(folder / "NL");
    outcome = sbrun(folder, "TextWindow.WriteLine(1 + 1)\n");
    EXPECT_EQ(outcome.output, "2\n");
    EXPECT_FALSE(fs::exists(folder / "NL"));
    fs::remove_all(folder);
}
