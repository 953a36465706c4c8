// The run flow with the installed-store loader: an enabled library answers from its own Brisola,
// a broken one becomes a "Native libraries" warning line while the run goes on.
#include "../../NativeFixtures/InstalledPackageFixture.hpp"
#include "Run/RunFlowTestSupport.hpp"
#include "Run/RunInstalledNativeLibraries.hpp"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>

#include "Packages/BasicSwiftLibraryInstalledStore.hpp"

using namespace RunTestSupport;

namespace {

namespace fs = std::filesystem;

// A package of `namespaceName` in `store`: host-linked (Brisola carries its provider) or a
// compiled package whose library is missing.
void install(const fs::path& store, const std::string& namespaceName, bool hostLinked)
{
    InstalledPackageFixture::write(store, InstalledPackageFixture::manifest(namespaceName, namespaceName),
                                   hostLinked ? std::nullopt
                                              : std::optional<std::string>("lib" + namespaceName + ".so"));
    BasicSwiftLibraryInstalledStore(store).setEnabled(true, namespaceName);
}

} // namespace

TEST(InstalledNativeLibraryRun, AnEnabledLibraryAnswersAndABrokenOneBecomesAWarning)
{
    QTemporaryDir folder;
    const fs::path store = folder.path().toStdString();
    install(store, "MathHelpers", true);
    install(store, "Calc", false);
    BasicNativeLibraryRunLoader::Options options;
    options.storeDirectory = store;
    RunNativeLibraryLoader::setShared(std::make_shared<RunInstalledNativeLibraries>(options));

    RunFlowWindow run;
    const bool first = run.runToEnd("TextWindow.WriteLine(MathHelpers.Add(12, 3))\n");
    // The console is fed by batches posted to the GUI thread.
    const bool printed = waitFor([&] { return run.textWindow.output().contains("15"); });
    const QString console = run.textWindow.output();
    const QStringList firstOutput = run.state().output;
    const bool second = run.runToEnd("TextWindow.WriteLine(Calc.Add(12, 3))\n");
    RunNativeLibraryLoader::setShared(nullptr);

    ASSERT_TRUE(first && second);
    EXPECT_TRUE(printed) << console.toStdString();
    EXPECT_EQ(firstOutput, QStringList{"Your program finished successfully."});
    const QStringList& output = run.state().output;
    ASSERT_GE(output.size(), 4);
    EXPECT_EQ(output.mid(output.size() - 2),
              (QStringList{"Native libraries:",
                           "  \u2022 Calc: The library has not been built for this copy of Orvanta. Build it again "
                           "from Library Workshop."}));
}
