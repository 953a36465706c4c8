// The providers of one run: the enabled packages a program references, their dependencies, one
// package per namespace, each loaded in its own Brisola session.
#include "Packages/BasicSwiftLibraryInstalledStore.hpp"

#include <algorithm>
#include <map>

#include <fcntl.h>
#include <sys/stat.h>

#include "Foundation/BasicUnicode.hpp"

namespace fs = std::filesystem;

// Reads the package folder's birth time with statx. When the call fails, or the file system
// reports no birth time, it returns a fixed value far below any real timestamp. Such a copy
// therefore sorts behind every copy with a known date in the newest-first sort below.
double BasicSwiftLibraryInstalledStore::installationDate(const BasicSwiftLibraryInstalledRecord& record)
{
    constexpr double distantPast = -62135769600.0;
    struct statx status { };
    if (::statx(AT_FDCWD, record.packageURL.c_str(), 0, STATX_BTIME, &status) != 0 || !(status.stx_mask & STATX_BTIME))
        return distantPast;
    return static_cast<double>(status.stx_btime.tv_sec) + status.stx_btime.tv_nsec / 1e9;
}

// Works in two phases: choose the enabled packages this run needs, then keep one per namespace and
// hand them to the broker. With no namespace set, every enabled package is selected; with an empty
// set, none is, and the broker is not called. Failures come back in a fixed order: missing
// dependencies, then skipped duplicates, then the broker's own.
BasicSwiftLibraryXPCBroker::LoadResult
BasicSwiftLibraryInstalledStore::loadEnabledProviders(const std::optional<std::set<std::string>>& referencedNamespaces,
                                                      BasicNativeLibraryCapabilityHandler capabilityHandler) const
{
    const auto lower = [](const std::string& text) { return BasicUnicode::lowercased(text); };
    std::vector<BasicSwiftLibraryInstalledRecord> enabled;
    for (auto& record : installedLibraries())
        if (record.isEnabled) enabled.push_back(std::move(record));

    std::vector<std::string> dependencyFailures;
    std::vector<BasicSwiftLibraryInstalledRecord> selected;
    if (!referencedNamespaces) {
        selected = enabled;
    } else {
        // Both maps hold pointers into enabled, which is not resized after this point, so the
        // pointers stay valid. The keys are lowercased, so lookups ignore case.
        std::map<std::string, std::vector<const BasicSwiftLibraryInstalledRecord*>> byName, byNamespace;
        for (const auto& record : enabled) {
            byName[lower(record.name)].push_back(&record);
            byNamespace[lower(record.namespaceName)].push_back(&record);
        }
        std::set<std::string> wanted;
        for (const auto& name : *referencedNamespaces) wanted.insert(lower(name));
        std::vector<const BasicSwiftLibraryInstalledRecord*> work;
        for (const auto& record : enabled)
            if (wanted.contains(lower(record.namespaceName))) work.push_back(&record);
        std::set<std::string> visited;
        while (!work.empty()) {
            const auto* record = work.back();
            work.pop_back();
            // Records are identified by id. A package reached through several dependency paths is
            // processed once, which also ends dependency cycles.
            if (!visited.insert(record->id).second) continue;
            BasicSwiftLibraryManifest manifest;
            try {
                manifest = BasicSwiftLibraryManifest::load(manifestLocation(record->packageURL));
            } catch (const std::exception&) {
                continue; // stays selected; its dependencies are not followed
            }
            for (const auto& dependency : manifest.dependencies) {
                const std::string key = lower(dependency.name);
                // A dependency name is matched against package names first and namespaces second,
                // and every record under the matching key is followed. For example, a dependency
                // 'text' with no package of that name but two packages in namespace Text pushes
                // both.
                const auto* matches = byName.contains(key) ? &byName[key]
                    : byNamespace.contains(key)            ? &byNamespace[key]
                                                           : nullptr;
                if (matches)
                    work.insert(work.end(), matches->begin(), matches->end());
                else
                    dependencyFailures.push_back(record->name + ": required native dependency '" + dependency.name +
                                                 "' is not installed and enabled.");
            }
        }
        // Rebuilt from enabled rather than from visit order, so selected keeps the installed
        // order.
        for (const auto& record : enabled)
            if (visited.contains(record.id)) selected.push_back(record);
    }

    // One package per namespace: the most recently installed; groups in namespace order.
    std::map<std::string, std::vector<BasicSwiftLibraryInstalledRecord>> groups;
    for (auto& record : selected) groups[lower(record.namespaceName)].push_back(std::move(record));
    std::vector<std::string> duplicateFailures;
    std::vector<BasicSwiftLibraryInstalledRecord> kept;
    for (auto& [key, group] : groups) {
        // Newest first. stable_sort keeps the installed order among equal dates, so the first of
        // two undated copies wins.
        std::stable_sort(group.begin(), group.end(),
                         [](const auto& a, const auto& b) { return installationDate(a) > installationDate(b); });
        if (group.size() > 1)
            duplicateFailures.push_back(
                key + ": skipped " + std::to_string(group.size() - 1) +
                " duplicate enabled package registration(s); kept the most recently installed copy.");
        kept.push_back(std::move(group.front()));
    }
    // The broker receives providers ordered by name, ignoring case, whatever the namespace order
    // of the groups.
    std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) {
        return BasicUnicode::caseInsensitiveCompare(a.name, b.name) < 0;
    });

    BasicSwiftLibraryXPCBroker::LoadResult result;
    if (!kept.empty()) result = BasicSwiftLibraryXPCBroker::loadEnabledProviders(kept, capabilityHandler, linkOptions_);
    std::vector<std::string> failures = std::move(dependencyFailures);
    failures.insert(failures.end(), duplicateFailures.begin(), duplicateFailures.end());
    failures.insert(failures.end(), result.failures.begin(), result.failures.end());
    result.failures = std::move(failures);
    return result;
}
