// The dependency review of a native package (worker, generations and watchdog) and what blocks
// host linking. The review runs a stand-in inspector that waits for the test's signal.
#include "Workshop/LibraryBuilderWorkspace.hpp"
#include "Workshop/WorkshopTestSupport.hpp"

#include <condition_variable>
#include <mutex>

using namespace WorkshopTesting;
namespace fs = std::filesystem;

namespace {

using Classification = BasicSwiftPackageDependencyClassification;

// Builds one inspection row whose source location is "path: ../" plus the name, so "Helpers" gives
// "path: ../Helpers". The third test's alert prints rows made here as "name: detail".
BasicSwiftPackageDependencyInspection inspection(const std::string& name, Classification classification,
                                                 const std::string& detail)
{
    BasicSwiftPackageDependencyInspection result;
    result.name = name;
    result.sourceLocation = "path: ../" + name;
    result.classification = classification;
    result.detail = detail;
    return result;
}

// Holds every review until released; each review reports one progress message first.
class Gate {
public:
    // Releasing in the destructor wakes any inspection still waiting, so it can return instead of
    // staying blocked when the test ends or the gate is replaced.
    ~Gate() { release(); }
    // The flag is set under the lock before notifying, so a waiter that checks the predicate
    // cannot miss the wake-up. A second release only sets the flag to true again.
    void release()
    {
        std::lock_guard lock(mutex_);
        open_ = true;
        wake_.notify_all();
    }
    // The inspector captures this gate by pointer, so the gate must outlive every review started
    // with it. The second test replaces its gate only by assignment, which runs the old gate's
    // destructor and releases it first.
    LibraryBuilderWorkspace::DependencyInspector inspector()
    {
        return [this](const fs::path& package, const auto&, const auto&, const auto& progress) {
            progress("Reading " + package.filename().string());
            std::unique_lock lock(mutex_);
            // The predicate form of wait ignores spurious wake-ups. It returns at once if release
            // already ran.
            wake_.wait(lock, [this] { return open_; });
            // Each released review yields exactly one bundledORV row named after the package file,
            // for example "Alpha.swlib". With such a row and no declared dependencies, the first
            // test finds no linking blockers.
            return std::vector{inspection(package.filename().string(), Classification::bundledORV, "in the checkout")};
        };
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    // open_ only ever goes from false to true, so a released gate lets every later review through
    // at once. This is why the second test makes a fresh gate before its last review.
    bool open_ = false;
};

// A workshop showing a native package (as a load leaves it) without running the toolchain.
void showNative(LibraryBuilderWorkspace& workshop, const fs::path& folder)
{
    // Only name and version are set. The name is the folder stem, so "Alpha.swlib" gives "Alpha".
    BasicSwiftLibraryManifest manifest;
    manifest.name = folder.stem().string();
    manifest.version = "1.0.0";
    // Only the native manifest is left set and the portable one is cleared. The footer tests show
    // that which manifest is present decides how the package is summarised.
    workshop.update([&](LibraryWorkshopState& state) {
        state.packageURL = folder;
        state.packageManifest = manifest;
        state.sourceLibraryManifest.reset();
    });
}

} // namespace

TEST(LibraryWorkshopReview, ALateReviewTimesOutThenStillDelivers)
{
    Folder folder;
    Gate gate;
    LibraryBuilderWorkspace workshop;
    workshop.inspectDependencies = gate.inspector();
    // The watchdog fires after 300 ms while the gate stays closed, so the review is declared late
    // before the test releases it.
    workshop.dependencyWatchdogMilliseconds = 300;
    int handedOver = 0;
    workshop.inputs().onBuildSwiftLibrary = [&](const auto&, const QString&) { ++handedOver; };
    const fs::path package = folder.root() / "Alpha.swlib";
    showNative(workshop, package);
    // Starting a review raises isInspectingDependencies and moves the revision to 1 before this
    // call returns. The worker's progress message arrives later, hence the eventually.
    workshop.refreshDependencyInspections(package);
    EXPECT_TRUE(workshop.state().isInspectingDependencies);
    EXPECT_EQ(workshop.state().dependencyInspectionRevision, 1);
    ASSERT_TRUE(eventually([&] { return workshop.state().dependencyInspectionProgress == "Reading Alpha.swlib"; }));

    // Linking while a review is in flight is refused with a status message. onBuildSwiftLibrary is
    // never reached, which handedOver staying 0 confirms.
    workshop.buildLibrary();
    EXPECT_EQ(workshop.state().status,
              "Dependency review is still running. Please wait for it to finish before linking.");
    EXPECT_EQ(handedOver, 0);

    // Once the watchdog fires, the flag drops although the worker is still blocked. The error
    // embeds the last progress text, and no inspections are kept yet.
    ASSERT_TRUE(eventually([&] { return !workshop.state().isInspectingDependencies; }));
    EXPECT_EQ(workshop.state().dependencyInspectionError,
              "The check exceeded 20 seconds while: Reading Alpha.swlib The package has not been approved for "
              "linking. Retry the check or close and reopen the library.");
    EXPECT_TRUE(workshop.state().dependencyInspections.empty());

    // Releasing the worker after the timeout still delivers its result for the current revision:
    // the row appears, the timeout error is cleared, and nothing blocks linking.
    gate.release();
    ASSERT_TRUE(eventually([&] { return workshop.state().dependencyInspections.size() == 1; }));
    EXPECT_EQ(workshop.state().dependencyInspections.front().name, "Alpha.swlib");
    EXPECT_EQ(workshop.state().dependencyInspectionError, std::nullopt);
    EXPECT_TRUE(workshop.hostLinkDependencyBlockerDetails().isEmpty());
}

TEST(LibraryWorkshopReview, ANewerPackageOrACloseOrphansTheRunningReview)
{
    Folder folder;
    auto gate = std::make_unique<Gate>();
    LibraryBuilderWorkspace workshop;
    workshop.inspectDependencies = gate->inspector();
    workshop.dependencyWatchdogMilliseconds = 200;
    const fs::path alpha = folder.root() / "Alpha.swlib";
    const fs::path beta = folder.root() / "Beta.swlib";
    showNative(workshop, alpha);
    // Refreshing for Beta while Alpha's review is held raises the revision to 2, so Alpha's worker
    // belongs to the older revision 1.
    workshop.refreshDependencyInspections(alpha);
    showNative(workshop, beta);
    workshop.refreshDependencyInspections(beta);
    EXPECT_EQ(workshop.state().dependencyInspectionRevision, 2);
    // One release lets both held workers finish. Only Beta's row may remain, so a completion from
    // the older revision must be discarded.
    gate->release();
    ASSERT_TRUE(eventually([&] { return !workshop.state().dependencyInspections.empty(); }));
    QTest::qWait(400); // Alpha's watchdog and completion have had their turn
    ASSERT_EQ(workshop.state().dependencyInspections.size(), 1u);
    EXPECT_EQ(workshop.state().dependencyInspections.front().name, "Beta.swlib");
    EXPECT_FALSE(workshop.state().isInspectingDependencies);
    EXPECT_EQ(workshop.state().dependencyInspectionError, std::nullopt);

    // Assigning a new gate destroys the old one, which releases it again. The new gate starts
    // closed, so the next review blocks.
    gate = std::make_unique<Gate>();
    workshop.inspectDependencies = gate->inspector();
    workshop.refreshDependencyInspections(beta);
    // Closing the package ends the review in the state at once, before its worker has returned.
    workshop.closePackage();
    EXPECT_FALSE(workshop.state().isInspectingDependencies);
    // Waiting past the watchdog and then releasing the worker must leave state untouched. There
    // are no rows and no error, and progress is back at its initial text, so neither the timeout
    // nor the late result of an orphaned review writes to state.
    QTest::qWait(400); // past the watchdog
    gate->release();
    QTest::qWait(200);
    EXPECT_TRUE(workshop.state().dependencyInspections.empty());
    EXPECT_FALSE(workshop.state().isInspectingDependencies);
    EXPECT_EQ(workshop.state().dependencyInspectionError, std::nullopt);
    EXPECT_EQ(workshop.state().dependencyInspectionProgress, "Preparing dependency inspection…");
}

TEST(LibraryWorkshopReview, ExternalReviewsAndAnyDeclaredDependencyBlockLinking)
{
    Folder folder;
    LibraryBuilderWorkspace workshop;
    int handedOver = 0;
    workshop.inputs().onBuildSwiftLibrary = [&](const auto&, const QString&) { ++handedOver; };
    showNative(workshop, folder.root() / "Alpha.swlib");
    BasicSwiftLibraryManifest manifest = *workshop.state().packageManifest;
    // A single declared dependency blocks linking on its own, even though its inspection row is
    // bundledORV.
    manifest.dependencies = {BasicSwiftLibraryDependency("Helpers", "path:../Helpers")};
    workshop.update([&](LibraryWorkshopState& state) {
        state.packageManifest = manifest;
        state.dependencyInspections = {inspection("Helpers", Classification::bundledORV, "inside the checkout")};
    });
    // Only the count varies while "dependency/dependencies" stays fixed, so one dependency still
    // reads "1 package dependency/dependencies".
    const QString manifestLine = "The .swlib manifest declares 1 package dependency/dependencies that the "
                                 "source-linker does not restore or vendor: Helpers (path:../Helpers)";
    EXPECT_EQ(workshop.hostLinkDependencyBlockerDetails(), QStringList{manifestLine});

    manifest.dependencies.emplace_back("Charts", "from:1.0.0");
    workshop.update([&](LibraryWorkshopState& state) {
        state.packageManifest = manifest;
        // External and unresolved rows each add a "name: detail" line to the alert. The bundledORV
        // Helpers row adds none.
        state.dependencyInspections.push_back(inspection("Charts", Classification::external, "a remote package"));
        state.dependencyInspections.push_back(inspection("Lost", Classification::unresolved, "no Package.swift"));
    });
    // The workshop is shown before building, and the alert is awaited with eventually because it
    // may appear after buildLibrary returns.
    workshop.show();
    workshop.buildLibrary();
    ASSERT_TRUE(eventually([&] { return workshop.errorAlert() != nullptr; }));
    // The alert is a heading, then one line per external or unresolved row in inspection order,
    // then the manifest line naming both declared dependencies in declaration order.
    EXPECT_EQ(workshop.errorAlert()->text(),
              "Host linking is blocked by external or unresolved dependencies. Open Package Settings for the full "
              "inventory.\nCharts: a remote package\nLost: no Package.swift\nThe .swlib manifest declares 2 package "
              "dependency/dependencies that the source-linker does not restore or vendor: Helpers (path:../Helpers), "
              "Charts (from:1.0.0)");
    EXPECT_EQ(handedOver, 0);
    workshop.errorAlert()->close();
}
