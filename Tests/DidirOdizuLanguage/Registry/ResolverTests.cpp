/*
 * Tests dependency resolution in the installed package store. Each test installs package folders
 * with manifests through StoreTest, then checks what resolveDependencies, dependencyStatuses,
 * validateAllInstalledDependencyTrees or updateCandidates return. A report lists issues, each with
 * a kind, package, requirement and detail, and an installation order of "slug@version" entries
 * that leaves out the root. Requirements carry prefixes such as from:, exact:, branch:, revision:
 * and path:.
 */
#include "StoreFixture.hpp"

#include <pthread.h>

using RegistryTesting::StoreTest;
using Kind = ORVRegistryDependencyIssue::Kind;
namespace fs = std::filesystem;

namespace {
// The detail for a requirement with no recognised prefix, such as a bare "1.0.0".
const std::string malformed = "Dependency requirement is malformed.";
// The detail shared by branch: and revision: requirements.
const std::string git = "Git branch and revision dependencies require a Git resolver and cannot be restored from the "
                        "binary registry index.";
// The detail for path: requirements that leave the store, go through a link, or name no existing
// .swlib folder.
const std::string badPath = "Path dependency must resolve to a valid .swlib inside the managed package store.";
} // namespace

// a needs b from 1.0.0, and b needs c at exactly 2.0.0. Dependencies come before the packages that
// need them, so the order is c then b, and the root a is left out.
TEST_F(StoreTest, ResolvesAChainInPostOrder)
{
    const auto a = install("a", "1.0.0", {{"b", "from:1.0.0"}});
    install("b", "1.2.0", {{"c", "exact:2.0.0"}});
    install("c", "2.0.0");
    const auto report = store().resolveDependencies(a);
    EXPECT_EQ(report.installationOrder, (std::vector<std::string>{"c@2.0.0", "b@1.2.0"}));
    EXPECT_TRUE(report.isResolved());
}

TEST_F(StoreTest, ReportsCyclesConflictsAndUnsupportedRequirements)
{
    // One root with six requirements, each meant to produce a different issue.
    const auto a = install("a", "1.0.0",
                           {{"b", "from:1.0.0"},
                            {"d", "1.0.0"},
                            {"e", "exact:1.0.0"},
                            {"f", "branch:main"},
                            {"g", "revision:abc"},
                            {"shared", "from:2.0.0"}});
    // b repeats the malformed requirement on d, yet the expected list holds d only once: the same
    // issue reached from two packages is reported once.
    install("b", "1.0.0", {{"c", "from:1.0.0"}, {"d", "1.0.0"}});
    // c points back to a, closing the cycle a→b→c→a. It also needs shared from 1.0.0, which 1.2.0
    // satisfies, while a's from:2.0.0 does not.
    install("c", "1.0.0", {{"a", "from:1.0.0"}, {"shared", "from:1.0.0"}});
    install("shared", "1.2.0");
    const auto report = store().resolveDependencies(a);
    // The cycle is reported against a with an empty requirement, and every other issue carries the
    // requirement text as written.
    const std::vector<ORVRegistryDependencyIssue> expected = {
        {Kind::cycle, "a", "", "Dependency cycle detected: a \u2192 b \u2192 c \u2192 a."},
        {Kind::unsupportedRequirement, "d", "1.0.0", malformed},
        {Kind::missing, "e", "exact:1.0.0", "No installed version of this dependency was found."},
        {Kind::unsupportedRequirement, "f", "branch:main", git},
        {Kind::unsupportedRequirement, "g", "revision:abc", git},
        {Kind::incompatible, "shared", "from:2.0.0", "Installed version 1.2.0 does not satisfy this requirement."},
    };
    EXPECT_EQ(report.issues, expected);
    // shared comes before c because c depends on it, and c comes before b. The cycle's step back
    // to a adds no entry.
    EXPECT_EQ(report.installationOrder, (std::vector<std::string>{"shared@1.2.0", "c@1.0.0", "b@1.0.0"}));
    // An id joins kind, package and requirement with colons. The cycle's requirement is empty,
    // which gives the trailing colon.
    EXPECT_EQ(report.issues[0].id(), "cycle:a:");
    EXPECT_FALSE(report.isResolved());
}

TEST_F(StoreTest, SelectsPinnedOrHighestVersions)
{
    // Versions compare as numbers, so 1.10.0 ranks above 1.2.0, and only 1.10.0 satisfies
    // from:1.5.0.
    const auto a = install("a", "1.0.0", {{"b", "from:1.5.0"}});
    install("b", "1.2.0");
    install("b", "1.10.0");
    EXPECT_EQ(store().resolveDependencies(a).installationOrder, std::vector<std::string>{"b@1.10.0"});
    // A pin outranks the highest version. 1.11.0 is installed afterwards, yet the pinned 1.2.0 is
    // the one checked, and it is below 1.5.0.
    store().pin("b", "1.2.0");
    install("b", "1.11.0");
    const auto pinned = store().resolveDependencies(a);
    ASSERT_EQ(pinned.issues.size(), 1u);
    EXPECT_EQ(pinned.issues[0].kind, Kind::pinnedConflict);
    EXPECT_EQ(pinned.issues[0].detail, "Pinned version 1.2.0 does not satisfy this requirement.");

    // A pin naming a version no record has is passed over.
    auto records = store().records();
    // Rewrites the index by hand so the b records carry a pin that names no installed version.
    nlohmann::json index = nlohmann::json::array();
    for (auto& record : records) {
        if (record.slug == "b") record.pinnedVersion = "9.9.9";
        index.push_back(record.toJSON());
    }
    folder_.write("store/installed-packages.json", index.dump());
    // With no record at 9.9.9 the pin is passed over, and the highest version, 1.11.0, is chosen.
    EXPECT_EQ(store().resolveDependencies(a).installationOrder, std::vector<std::string>{"b@1.11.0"});
}

TEST_F(StoreTest, FollowsPathRequirementsOnlyInsideTheStore)
{
    package("local/dep.swlib", "dep", "3.0.0", {{"c", "from:1.0.0"}});
    // c is what store/local/dep.swlib, written just above, itself requires. The folder created
    // after this line lacks the .swlib ending and serves the "plain" entry.
    install("c", "1.0.0");
    package("local/notaswlib", "dep", "3.0.0");
    const fs::path outside =
        folder_
            .write("outside/far.swlib/manifest.json",
                   R"({"name":"dep","version":"1.0.0","namespace":"dep","product":"dep","providerType":"P"})")
            .parent_path();
    // A link inside the store whose target lies outside it.
    fs::create_symlink(outside, storePath() / "local" / "linked.swlib");
    // The root sits at store/root-1.0.0.swlib, so "../local/dep.swlib" resolves to
    // store/local/dep.swlib.
    const auto root = install("root", "1.0.0",
                              {{"dep", "path:../local/dep.swlib"},
                               {"other", "path:../local/dep.swlib"},
                               {"far", "path:" + outside.string()},
                               {"linked", "path:../local/linked.swlib"},
                               {"plain", "path:../local/notaswlib/../dep.swlib/../notaswlib.swlib"}});
    const auto report = store().resolveDependencies(root);
    // Only dep and its own dependency c are followed; the other path entries produce issues only.
    EXPECT_EQ(report.installationOrder, (std::vector<std::string>{"c@1.0.0", "dep@3.0.0"}));
    // "other" points at a folder whose manifest says dep, so the name mismatch is an
    // incompatibility, not a bad path. "plain" passes through real folders but ends at
    // store/local/notaswlib.swlib, which does not exist.
    const std::vector<ORVRegistryDependencyIssue> expected = {
        {Kind::incompatible, "other", "path:../local/dep.swlib",
         "The local package identity does not match the declared dependency name."},
        {Kind::unsupportedRequirement, "far", "path:" + outside.string(), badPath},
        {Kind::unsupportedRequirement, "linked", "path:../local/linked.swlib", badPath},
        {Kind::unsupportedRequirement, "plain", "path:../local/notaswlib/../dep.swlib/../notaswlib.swlib", badPath},
    };
    EXPECT_EQ(report.issues, expected);

    // Statuses follow the input order and keep duplicate names. The second argument is the package
    // folder that path: requirements resolve against.
    const auto statuses = store().dependencyStatuses({{"dep", "path:../local/dep.swlib"},
                                                      {"far", "path:" + outside.string()},
                                                      {"c", "from:1.0.0"},
                                                      {"c", "path:x.swlib"}},
                                                     storePath() / "root-1.0.0.swlib");
    const std::vector<ORVRegistryDependencyStatus> expectedStatuses = {
        {"dep", "path:../local/dep.swlib", "3.0.0", true},
        {"far", "path:" + outside.string(), std::nullopt, false},
        {"c", "from:1.0.0", "1.0.0", true},
        {"c", "path:x.swlib", std::nullopt, false},
    };
    EXPECT_EQ(statuses, expectedStatuses);
    // With no folder to resolve against, a path: requirement still reports the installed version
    // of its name but is not satisfied.
    EXPECT_EQ(store().dependencyStatuses({{"c", "path:x.swlib"}}, std::nullopt),
              (std::vector<ORVRegistryDependencyStatus>{{"c", "path:x.swlib", "1.0.0", false}}));
}

TEST_F(StoreTest, ReportsUnreadableManifestsAndValidatesEveryTree)
{
    auto a = install("a", "1.0.0", {{"b", "from:1.0.0"}, {"z", "exact:1.0.0"}});
    install("b", "1.0.0", {{"z", "exact:1.0.0"}});
    // With b's manifest gone, b's subtree is not walked and b is left out of the order.
    fs::remove(storePath() / "b-1.0.0.swlib" / "manifest.json");
    const auto report = store().resolveDependencies(a);
    // The two issues are b's unreadable manifest and a's own missing z.
    ASSERT_EQ(report.issues.size(), 2u);
    EXPECT_EQ(report.issues[0].kind, Kind::invalidManifest);
    EXPECT_EQ(report.issues[0].package, "b");
    EXPECT_EQ(report.issues[0].detail.rfind("Could not read installed manifest: ", 0), 0u);
    EXPECT_TRUE(report.installationOrder.empty());

    install("c", "1.0.0", {{"z", "exact:1.0.0"}});
    install("gone", "1.0.0", {{"y", "exact:1.0.0"}});
    fs::remove_all(storePath() / "gone-1.0.0.swlib");
    // Checks every installed record. The missing z is required by a, b and c but is listed once,
    // and the record whose folder was removed adds no issue.
    const auto all = store().validateAllInstalledDependencyTrees();
    std::vector<std::string> ids;
    for (const auto& issue : all) ids.push_back(issue.id());
    EXPECT_EQ(ids, (std::vector<std::string>{"invalidManifest:b:", "missing:z:exact:1.0.0"}));

    // A root whose own folder is missing reports an unreadable manifest.
    a.packageRelativePath = "nowhere";
    EXPECT_EQ(store().resolveDependencies(a).issues.at(0).kind, Kind::invalidManifest);
}

TEST_F(StoreTest, FindsUpdateCandidates)
{
    // A capitalised slug, matched below by the lower-case "alpha".
    install("Alpha", "1.0.0");
    install("beta", "1.0.0");
    install("gamma", "1.0.0");
    install("pinned", "1.0.0");
    store().pin("pinned", "1.0.0");
    install("same", "1.0.0");
    install("older", "1.0.0");
    // Skipped: the pinned package, a version equal to or below the installed one, and "latest",
    // which is not a semantic version.
    const auto candidates = store().updateCandidates({{"gamma", "1.0.1"},
                                                      {"alpha", "2.0.0"},
                                                      {"pinned", "9.0.0"},
                                                      {"same", "1.0.0"},
                                                      {"older", "0.9.0"},
                                                      {"beta", "latest"}});
    // Ordered by slug ignoring case, so Alpha comes before gamma, and each keeps its installed
    // spelling.
    const std::vector<ORVRegistryPackageUpdateCandidate> expected = {
        {"Alpha", "1.0.0", "2.0.0", false},
        {"gamma", "1.0.0", "1.0.1", false},
    };
    EXPECT_EQ(candidates, expected);
    // The id lower-cases the slug.
    EXPECT_EQ(candidates[0].id(), "alpha@1.0.0");
}

TEST_F(StoreTest, LongChainsNeedNoDeepStack)
{
    // 3000 packages chained p0→p1→…→p2999, each needing the next from 1.0.0.
    constexpr int length = 3000;
    nlohmann::json index = nlohmann::json::array();
    for (int i = 0; i < length; ++i) {
        const std::string name = "p" + std::to_string(i);
        std::vector<std::pair<std::string, std::string>> next;
        if (i + 1 < length) next.push_back({"p" + std::to_string(i + 1), "from:1.0.0"});
        package(name + ".swlib", name, "1.0.0", next);
        // Records are collected in memory and written to the index once. dependencyNames stays
        // empty, and the chain is still followed through the manifests.
        index.push_back({{"slug", name},
                         {"version", "1.0.0"},
                         {"sha256", "a"},
                         {"packageRelativePath", name + ".swlib"},
                         {"archiveRelativePath", "Cache/" + name + "/1.0.0.zip"},
                         {"installedAt", 1.0},
                         {"dependencyNames", nlohmann::json::array()}});
    }
    folder_.write("store/installed-packages.json", index.dump());
    ORVRegistryInstalledPackageRecord root;
    root.slug = "p0";
    root.version = "1.0.0";
    root.packageRelativePath = "p0.swlib";

    // A thread with a small stack: a recursive walk of this chain would overflow it.
    struct Work {
        ORVRegistryInstalledPackageStore store;
        ORVRegistryInstalledPackageRecord root;
        ORVRegistryDependencyResolutionReport report;
    } work{store(), root, {}};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    // A 256 KiB stack for the worker thread.
    pthread_attr_setstacksize(&attributes, 256 * 1024);
    pthread_t thread;
    ASSERT_EQ(pthread_create(
                  &thread, &attributes,
                  [](void* context) -> void* {
                      auto& job = *static_cast<Work*>(context);
                      job.report = job.store.resolveDependencies(job.root);
                      return nullptr;
                  },
                  &work),
              0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    EXPECT_TRUE(work.report.isResolved());
    // 2999 entries: every package except the root p0.
    ASSERT_EQ(work.report.installationOrder.size(), static_cast<std::size_t>(length - 1));
    // The deepest package, the end of the chain, comes first.
    EXPECT_EQ(work.report.installationOrder.front(), "p" + std::to_string(length - 1) + "@1.0.0");
}
