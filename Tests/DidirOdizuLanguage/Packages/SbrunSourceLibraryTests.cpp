// The headless runner with a source-library folder: modules, installed libraries and failures.
#include <gtest/gtest.h>

#include "ModuleTestFolder.hpp"
#include "PackageTestSupport.hpp"
#include "Packages/BasicSourceLibraryLoader.hpp"
#include "Packages/BasicSourceLibraryTemplateCreator.hpp"

#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

// status stays -1 when the runner did not exit normally; out and err hold its standard output and
// error.
struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

class SbrunSourceLibraryTests : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skips every test when the build gives no runner path.
        if (std::string(ORV_SBRUN_PATH).empty()) GTEST_SKIP() << "sbrun is not built";
        // The template library is named Greeter with namespace Tools, and it is installed enabled;
        // Main imports it by namespace.
        const fs::path starter = BasicSourceLibraryTemplateCreator::create("Greeter", "Tools", folder_ / "Work");
        BasicSourceLibraryLoader::install(starter, library_, true);
        folder_.write("Project/Modules/Geometry.sb", "Export Sub Area()\n  TextWindow.WriteLine(\"area\")\nEndSub\n");
    }

    Outcome run(const std::string& program)
    {
        const fs::path main = folder_.write("Project/Main.sb", program);
        // Output goes to files read afterwards, and stdin comes from /dev/null so the runner never
        // waits for input.
        const std::string command = "'" + std::string(ORV_SBRUN_PATH) + "' --source-library-dir '" + library_.string() +
            "' '" + main.string() + "' > '" + (folder_ / "out").string() + "' 2> '" + (folder_ / "err").string() +
            "' < /dev/null";
        // std::system returns a wait status, which WIFEXITED and WEXITSTATUS decode into the exit
        // code.
        const int raw = std::system(command.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, PackageTestSupport::readFile(folder_ / "out"),
                PackageTestSupport::readFile(folder_ / "err")};
    }

    ModuleTestFolder folder_;
    // folder_ is declared first, so it is built before this path is formed from it.
    fs::path library_ = folder_ / "Support/SourceLibraries";
};

} // namespace

// "Counter loaded" must appear once and before every call, showing that a library's top-level code
// runs at import.
TEST_F(SbrunSourceLibraryTests, RunsModulesAndInstalledLibrariesTheirTopLevelCodeOnce)
{
    folder_.package(
        "Support/SourceLibraries/Counter.sblib", "Counter", "Counter",
        "TextWindow.WriteLine(\"Counter loaded\")\nSub Counter_Next()\n  TextWindow.WriteLine(1)\nEndSub\n");
    const Outcome outcome = run("Import \"Modules/Geometry.sb\"\nImport \"Tools\"\nImport Counter\n"
                                "Tools_Greet(\"Ada\")\nGeometry.Area()\nCounter_Next()\n");
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "Counter loaded\nHello, Ada!\narea\n1\n");
    EXPECT_EQ(outcome.err, "");
}

TEST_F(SbrunSourceLibraryTests, ADisabledLibraryIsNotFound)
{
    // Installing the same package again as disabled makes the import fail with status 1, before
    // any output.
    BasicSourceLibraryLoader::install(folder_ / "Work/Extensions/Tools.sblib", library_, false);
    const Outcome outcome = run("Import \"Tools\"\nTools_Greet(\"Ada\")\n");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, "");
    EXPECT_NE(outcome.err.find("Invalid .sblib manifest: No enabled .sblib named 'Tools' was found in the "
                               "source-library folder."),
              std::string::npos)
        << outcome.err;
}

// The entry "../x.sb" leaves the package, so the library is reported on stderr under its folder
// name. The run still exits 0, and Broken.Call() sits in a branch that never runs.
TEST_F(SbrunSourceLibraryTests, AnUnsafeLibraryIsReportedAndTheRunGoesOn)
{
    folder_.package("Support/SourceLibraries/Broken.sblib", "Broken", "Broken", "x");
    folder_.write(
        "Support/SourceLibraries/Broken.sblib/manifest.json",
        R"({"formatVersion":1,"name":"Broken","version":"1","namespace":"Broken","entry":"../x.sb","enabled":true})");
    const Outcome outcome = run("TextWindow.WriteLine(\"still running\")\nIf 1 = 2 Then\n  Broken.Call()\nEndIf\n");
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, "still running\n");
    EXPECT_EQ(outcome.err, "Broken.sblib: The .sblib entry path must stay inside its package.\n");
}
