/*
 * Answers dependency questions from the installed index and the manifests in the store, changing
 * nothing on disk. currentRecord picks one record per slug: the pinned one when its pin names an
 * existing record, else the highest version. selectedRecords maps each lowered slug to that pick.
 * resolveDependencies runs a Walk from a root record. The walk loads each package's manifest from
 * inside the store and follows every requirement either to a local .swlib path or to the selected
 * record. It gathers an install order and deduplicated issues. dependencyStatuses,
 * validateAllInstalledDependencyTrees and updateCandidates build on the same records and selection
 * rules.
 */
#include "Foundation/BasicBoundedFileReader.hpp"
#include "Foundation/BasicUnicode.hpp"
#include "Packages/BasicSwiftLibraryManifest.hpp"
#include "Registry/ORVRegistryPackageStore/ORVRegistryInstalledPackageStore.hpp"
#include "Registry/ORVRegistryPackageStore/ORVRegistrySemanticVersion.hpp"
#include "Registry/ORVRegistryPackageStore/ORVRegistryStableSort.hpp"
#include "Registry/ORVRegistryPackageStore/ORVRegistryStoreRecords.hpp"

#include <algorithm>
#include <set>
#include <unordered_map>

namespace fs = std::filesystem;

namespace {

using Issue = ORVRegistryDependencyIssue;
using Record = ORVRegistryInstalledPackageRecord;
// Larger manifests are refused as ManifestFailure rather than read.
constexpr std::uint64_t maximumManifestBytes = 4u * 1024u * 1024u;

// Every slug and name comparison in this file goes through this, so "Foo" and "foo" name the same
// package.
std::string lowered(std::string_view text) { return BasicUnicode::lowercased(text); }

class ManifestFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Links in the existing part of the path are resolved. On failure the directory is used as given,
// so containment checks still have a root to compare with.
fs::path resolvedStoreRoot(const fs::path& directory)
{
    std::error_code error;
    const fs::path root = fs::weakly_canonical(directory, error);
    return error ? directory : root;
}

// A path already ending in manifest.json, in any case, is used as it is; "Pkg.swlib" becomes
// "Pkg.swlib/manifest.json".
fs::path manifestLocation(const fs::path& target)
{
    return lowered(target.filename().string()) == "manifest.json" ? target : target / "manifest.json";
}

// Reads, decodes and validates a manifest inside the store. Requirements without a kind are left
// to the walk, which reports them as malformed instead of failing the whole manifest.
BasicSwiftLibraryManifest loadManifest(const fs::path& file, const fs::path& storeRoot)
{
    std::error_code error;
    // Resolved before the containment check, so a link inside the store that leads out of it is
    // refused.
    const fs::path resolved = fs::weakly_canonical(file, error);
    if (error || !ORVRegistryStoreRecords::strictlyInside(resolved, storeRoot))
        throw ManifestFailure("The manifest is outside the ORV managed package store.");
    const std::string text = BasicBoundedFileReader::read(resolved, maximumManifestBytes);
    if (text.size() > maximumManifestBytes) throw ManifestFailure("The manifest is too large.");
    BasicSwiftLibraryManifest manifest = BasicSwiftLibraryManifest::decode(text);
    // Validation runs on a copy without requirements that do not split into kind and value, such
    // as a bare "1.0.0". The full manifest is returned so the walk can still report them.
    BasicSwiftLibraryManifest checked = manifest;
    std::erase_if(checked.dependencies, [](const auto& dependency) {
        return ORVRegistryRequirement::split(dependency.requirement).size() != 2;
    });
    checked.validate();
    return manifest;
}

struct PathTarget {
    fs::path target;
    BasicSwiftLibraryManifest manifest;
};

// A "path" requirement's package: inside the store, a ".swlib" folder, with a valid manifest.
std::optional<PathTarget> pathTarget(std::string_view value, const fs::path& base, const fs::path& storeRoot)
{
    try {
        const fs::path written(std::string{value});
        // A relative value is taken from the dependent package's folder: "../Other.swlib" from
        // Store/A.swlib means Store/Other.swlib.
        const fs::path location = (written.is_absolute() ? written : base / written).lexically_normal();
        std::error_code error;
        const fs::path target = fs::weakly_canonical(location, error);
        if (error || !ORVRegistryStoreRecords::strictlyInside(target, storeRoot)) return std::nullopt;
        const std::string last = lowered(target.filename().string());
        if (last.size() < 6 || last.compare(last.size() - 6, 6, ".swlib") != 0) return std::nullopt;
        return PathTarget{target, loadManifest(manifestLocation(target), storeRoot)};
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// A dependency name matches either the manifest's name or its namespace name, ignoring case.
bool namesPackage(std::string_view name, const BasicSwiftLibraryManifest& manifest)
{
    return lowered(name) == lowered(manifest.name) || lowered(name) == lowered(manifest.namespaceName);
}

std::unordered_map<std::string, Record> selectedRecords(const std::vector<Record>& records)
{
    std::unordered_map<std::string, std::vector<Record>> groups;
    for (const auto& record : records) groups[lowered(record.slug)].push_back(record);
    std::unordered_map<std::string, Record> selected;
    for (auto& [key, group] : groups)
        if (auto current = ORVRegistryInstalledPackageStore::currentRecord(group, key)) selected.emplace(key, *current);
    return selected;
}

// A depth-first walk with its own stack of frames, so a long chain of packages cannot exhaust the
// thread's stack.
class Walk {
public:
    Walk(const fs::path& directory, std::unordered_map<std::string, Record> selected)
        : directory_(directory), root_(resolvedStoreRoot(directory)), selected_(std::move(selected))
    {
    }

    void run(const Record& root)
    {
        enter(root, true);
        while (!frames_.empty()) {
            Frame& frame = frames_.back();
            if (frame.next < frame.dependencies.size()) {
                // Dependency and folder are copied because enter may push onto frames_ and
                // reallocate it, leaving `frame` dangling.
                const BasicSwiftLibraryDependency dependency = frame.dependencies[frame.next++];
                const fs::path folder = frame.folder;
                if (auto next = dependencyToVisit(dependency, folder)) enter(*next, false);
                continue;
            }
            stack_.pop_back();
            visited_.insert(frame.key);
            if (!frame.isRoot) order_.push_back(frame.record.slug + "@" + frame.record.version);
            frames_.pop_back();
        }
    }

    ORVRegistryDependencyResolutionReport report() && { return {std::move(order_), std::move(issues_)}; }

private:
    struct Frame {
        Record record;
        std::string key;
        fs::path folder;
        std::vector<BasicSwiftLibraryDependency> dependencies;
        // Index of the next dependency to follow; the frame is finished once it reaches the end.
        std::size_t next = 0;
        bool isRoot = false;
    };

    void enter(const Record& record, bool isRoot)
    {
        std::string key = lowered(record.slug);
        // A package already finished or already failed is not entered again, so a shared
        // dependency is walked once.
        if (visited_.count(key) != 0) return;
        if (std::find(stack_.begin(), stack_.end(), key) != stack_.end()) {
            std::string path;
            for (const auto& entry : stack_) path += entry + " \u2192 ";
            // With stack [r, a, b] and a entered again, the detail reads "r → a → b → a"; the
            // slugs shown are the lower-cased keys.
            add({Issue::Kind::cycle, record.slug, "", "Dependency cycle detected: " + path + key + "."});
            return;
        }
        const fs::path folder = ORVRegistryStoreRecords::joined(directory_, record.packageRelativePath);
        try {
            BasicSwiftLibraryManifest manifest = loadManifest(manifestLocation(folder), root_);
            // stack_ and frames_ are pushed together here and popped together in run, so both
            // describe the same path.
            stack_.push_back(key);
            frames_.push_back({record, std::move(key), folder, std::move(manifest.dependencies), 0, isRoot});
        } catch (const std::exception& error) {
            add({Issue::Kind::invalidManifest, record.slug, "",
                 std::string("Could not read installed manifest: ") + error.what()});
            // Marked visited so a broken package is reported once and not reread for every
            // dependent.
            visited_.insert(std::move(key));
        }
    }

    // The record a dependency leads to when the walk goes on into it; issues are added here.
    std::optional<Record> dependencyToVisit(const BasicSwiftLibraryDependency& dependency, const fs::path& folder)
    {
        const std::string& name = dependency.name;
        const std::string& requirement = dependency.requirement;
        const auto pieces = ORVRegistryRequirement::split(requirement);
        const auto issue = [&](Issue::Kind kind, std::string detail) -> std::optional<Record> {
            add({kind, name, requirement, std::move(detail)});
            return std::nullopt;
        };
        // Checks go in order: shape, Git kinds, local path, then the registry record selected for
        // the name.
        if (pieces.size() != 2)
            return issue(Issue::Kind::unsupportedRequirement, "Dependency requirement is malformed.");
        if (pieces[0] == "branch" || pieces[0] == "revision")
            return issue(Issue::Kind::unsupportedRequirement,
                         "Git branch and revision dependencies require a Git resolver and cannot be restored from the "
                         "binary registry index.");
        if (pieces[0] == "path") {
            const auto target = pathTarget(pieces[1], folder, root_);
            if (!target)
                return issue(Issue::Kind::unsupportedRequirement,
                             "Path dependency must resolve to a valid .swlib inside the managed package store.");
            if (!namesPackage(name, target->manifest))
                return issue(Issue::Kind::incompatible,
                             "The local package identity does not match the declared dependency name.");
            Record local;
            local.slug = name;
            local.version = target->manifest.version;
            local.sha256 = "local";
            // Drops the store root and one separator from the front of the resolved target, giving
            // a store-relative path for joined.
            local.packageRelativePath = target->target.string().substr(root_.string().size() + 1);
            for (const auto& nested : target->manifest.dependencies) local.dependencyNames.push_back(nested.name);
            return local;
        }
        // Any kind other than path, branch or revision is looked up in the registry selection by
        // lowered name.
        const auto found = selected_.find(lowered(name));
        if (found == selected_.end())
            return issue(Issue::Kind::missing, "No installed version of this dependency was found.");
        const Record& selected = found->second;
        // A kind that satisfies does not know also fails here and is reported as incompatible or
        // as a pinned conflict.
        if (ORVRegistryRequirement::satisfies(selected.version, requirement)) return selected;
        if (selected.isPinned())
            return issue(Issue::Kind::pinnedConflict,
                         "Pinned version " + selected.version + " does not satisfy this requirement.");
        return issue(Issue::Kind::incompatible,
                     "Installed version " + selected.version + " does not satisfy this requirement.");
    }

    void add(Issue issue)
    {
        // Issues equal to one already recorded are dropped, so repeated paths to the same problem
        // report it once.
        if (std::find(issues_.begin(), issues_.end(), issue) == issues_.end()) issues_.push_back(std::move(issue));
    }

    fs::path directory_;
    fs::path root_;
    std::unordered_map<std::string, Record> selected_;
    std::set<std::string> visited_;
    std::vector<std::string> stack_;
    std::vector<Frame> frames_;
    std::vector<std::string> order_;
    std::vector<Issue> issues_;
};

} // namespace

// Index order matters: the first record with a pin decides. Among equal highest versions the
// earliest wins, because best changes only on a strictly greater version. Records 1.0.0, 2.0.0 and
// 1.5.0 with a pin to 1.5.0 give 1.5.0; with a pin to 3.0.0, which no record has, they give 2.0.0.
std::optional<ORVRegistryInstalledPackageRecord>
ORVRegistryInstalledPackageStore::currentRecord(const std::vector<ORVRegistryInstalledPackageRecord>& records,
                                                std::string_view slug)
{
    const std::string wanted = lowered(slug);
    std::vector<const Record*> group;
    for (const auto& record : records)
        if (lowered(record.slug) == wanted) group.push_back(&record);
    if (group.empty()) return std::nullopt;
    for (const Record* record : group) {
        if (!record->pinnedVersion) continue;
        for (const Record* candidate : group)
            if (candidate->version == *record->pinnedVersion) return *candidate;
        break; // the first pin decides; a pin no record has is passed over
    }
    const Record* best = group.front();
    for (const Record* record : group)
        if (ORVRegistrySemanticVersion::compare(record->version, best->version) > 0) best = record;
    return *best;
}

std::vector<ORVRegistryDependencyStatus>
ORVRegistryInstalledPackageStore::dependencyStatuses(const std::vector<BasicSwiftLibraryDependency>& dependencies,
                                                     const std::optional<fs::path>& packageFolder) const
{
    const auto installed = records();
    const fs::path root = resolvedStoreRoot(directory_);
    std::vector<ORVRegistryDependencyStatus> statuses;
    for (const auto& dependency : dependencies) {
        const auto pieces = ORVRegistryRequirement::split(dependency.requirement);
        // Path requirements are resolved only when the dependent's folder is known. Without it
        // they fall through to the lookup below, where satisfies rejects the "path" kind, so an
        // installed package of that name shows as unsatisfied.
        if (pieces.size() == 2 && pieces[0] == "path" && packageFolder) {
            const auto target = pathTarget(pieces[1], *packageFolder, root);
            // A path target counts as satisfied only when its manifest names the dependency.
            if (target && namesPackage(dependency.name, target->manifest))
                statuses.push_back({dependency.name, dependency.requirement, target->manifest.version, true});
            else
                statuses.push_back({dependency.name, dependency.requirement, std::nullopt, false});
            continue;
        }
        const auto current = currentRecord(installed, dependency.name);
        if (!current) {
            statuses.push_back({dependency.name, dependency.requirement, std::nullopt, false});
            continue;
        }
        statuses.push_back({dependency.name, dependency.requirement, current->version,
                            ORVRegistryRequirement::satisfies(current->version, dependency.requirement)});
    }
    return statuses;
}

ORVRegistryDependencyResolutionReport
ORVRegistryInstalledPackageStore::resolveDependencies(const ORVRegistryInstalledPackageRecord& root) const
{
    Walk walk(directory_, selectedRecords(records()));
    walk.run(root);
    return std::move(walk).report();
}

std::vector<ORVRegistryDependencyIssue> ORVRegistryInstalledPackageStore::validateAllInstalledDependencyTrees() const
{
    std::vector<ORVRegistryDependencyIssue> all;
    for (const auto& record : records()) {
        std::error_code error;
        // Records whose folder is gone, or cannot be checked, are skipped.
        if (!fs::exists(packageURL(record), error)) continue;
        // Issues shared by several trees are kept once, in first-found order.
        for (auto& issue : resolveDependencies(record).issues)
            if (std::find(all.begin(), all.end(), issue) == all.end()) all.push_back(std::move(issue));
    }
    return all;
}

std::vector<ORVRegistryPackageUpdateCandidate> ORVRegistryInstalledPackageStore::updateCandidates(
    const std::vector<std::pair<std::string, std::string>>& latestVersions) const
{
    const auto installed = records();
    std::vector<std::string> keys;
    std::unordered_map<std::string, std::vector<Record>> groups;
    for (const auto& record : installed) {
        auto& group = groups[lowered(record.slug)];
        // keys holds slugs in first-seen index order, which the stable sort below keeps for slugs
        // equal ignoring case.
        if (group.empty()) keys.push_back(lowered(record.slug));
        group.push_back(record);
    }
    std::vector<ORVRegistryPackageUpdateCandidate> candidates;
    for (const auto& key : keys) {
        const auto current = currentRecord(groups[key], key);
        if (!current) continue;
        const auto latest = std::find_if(latestVersions.begin(), latestVersions.end(),
                                         [&](const auto& entry) { return lowered(entry.first) == key; });
        if (latest == latestVersions.end()) continue;
        // A current or latest version that is not a valid semantic version yields no candidate.
        if (!ORVRegistrySemanticVersion::isValid(current->version) ||
            !ORVRegistrySemanticVersion::isValid(latest->second))
            continue;
        ORVRegistryPackageUpdateCandidate candidate{current->slug, current->version, latest->second,
                                                    current->isPinned()};
        if (candidate.updateAvailable()) candidates.push_back(std::move(candidate));
    }
    ORVRegistryStableSort::sort(candidates, [](const auto& a, const auto& b) {
        return BasicUnicode::caseInsensitiveCompare(a.slug, b.slug) < 0;
    });
    return candidates;
}
