/*
 * Decides, for every `.package(...)` declaration in a native package's manifest, whether it is
 * bundled into the Brisola host, external or unresolved. dependencies() canonicalizes the package
 * folder and manifest, finds the ORV checkout root, and hands each argument text from the scanner
 * to a Review. The Review holds the root, the base folder for relative paths and the progress
 * callback by reference. Review::classify splits url declarations from path declarations.
 * classifyLocal resolves the folder through realpath, checks the declared name, and consults the
 * root manifest's Brisola target to see whether the package's products are actually linked.
 * Failures become unresolved records, not exceptions.
 */
#include "Packages/BasicSwiftPackageDependencyInspector.hpp"

#include "Packages/BasicModuleLoader.hpp"
#include "Packages/BasicPackageRegex.hpp"
#include "Packages/BasicSwiftManifestScanner.hpp"

#include <climits>
#include <cstdlib>
#include <system_error>

namespace fs = std::filesystem;
using Classification = BasicSwiftPackageDependencyClassification;
using Record = BasicSwiftPackageDependencyInspection;
namespace Scanner = BasicSwiftManifestScanner;

namespace {

// The real path of an existing location (links resolved), or nothing. The buffer is the
// system's path limit, so the call cannot write past it.
std::optional<fs::path> canonicalExistingURL(const fs::path& location)
{
    // Compilation stops on a platform whose limit differs, because the buffer below must be as
    // large as what realpath may write.
    static_assert(PATH_MAX == 4096);
    char buffer[PATH_MAX];
    const fs::path standardized = BasicModuleLoader::standardizedPath(location);
    // realpath fails for a missing component or a symlink loop, and callers report that as
    // unresolved.
    if (::realpath(standardized.c_str(), buffer) == nullptr) return std::nullopt;
    return fs::path(buffer);
}

bool isContained(const fs::path& child, const fs::path& parent)
{
    const std::string childPath = child.lexically_normal().string();
    std::string parentPath = parent.lexically_normal().string();
    if (childPath == parentPath) return true;
    // The trailing '/' makes the test component-wise. "/r/Modules2" is not inside "/r/Modules"
    // because it does not start with "/r/Modules/".
    if (parentPath.empty() || parentPath.back() != '/') parentPath += '/';
    return childPath.rfind(parentPath, 0) == 0;
}

std::optional<fs::path> orvProjectRoot(fs::path folder)
{
    std::error_code error;
    // Walks upward until parent_path stops changing, at the filesystem root. Filesystem errors go
    // into `error` and count as absent markers.
    while (folder != folder.parent_path()) {
        // A checkout needs Package.swift plus both Sources folders. The match is returned
        // canonicalized, so classifyLocal can compare it with canonical dependency folders by
        // equality.
        if (fs::exists(folder / "Package.swift", error) && fs::is_directory(folder / "Sources/Orvanta", error) &&
            fs::is_directory(folder / "Sources/DidirOdizuLanguage", error))
            return canonicalExistingURL(folder);
        folder = folder.parent_path();
    }
    return std::nullopt;
}

bool isInsideModules(const fs::path& candidate, const fs::path& root)
{
    const auto modules = canonicalExistingURL(root / "Modules");
    const auto canonical = canonicalExistingURL(candidate);
    // Only something strictly below Modules counts, not the Modules folder itself, and both paths
    // must exist on disk.
    return modules && canonical && isContained(*canonical, *modules) && *canonical != *modules;
}

std::optional<std::string> declaredPackageName(const fs::path& manifest)
{
    // (?s) lets the whitespace span lines; the first `Package(name: "…")` anywhere in the text is
    // taken.
    static const BasicPackageRegex pattern(R"re((?s)Package\s*\(\s*name\s*:\s*"([^"]+)")re");
    const auto text = Scanner::readManifest(manifest);
    if (!text) return std::nullopt;
    const auto match = pattern.firstMatch(*text);
    if (!match) return std::nullopt;
    return match->groups[0];
}

// The last path component of a URL text without its extension; nothing when it does not parse.
std::optional<std::string> urlPackageName(const std::string& url)
{
    // Requires a scheme followed by ':' and no whitespace; anything else is not treated as a URL.
    static const BasicPackageRegex parsable(R"re(^[A-Za-z][A-Za-z0-9+.-]*:[^\s]*$)re");
    if (!parsable.search(url)) return std::nullopt;
    std::string path = url.substr(0, url.find_first_of("?#"));
    while (!path.empty() && path.back() == '/') path.pop_back();
    // Query and fragment are cut and trailing slashes dropped before the last component is taken,
    // so ".../org/Lib.git/" yields "Lib".
    const std::string last = fs::path(path).filename().string();
    const std::string stem = fs::path(last).stem().string();
    return stem.empty() ? std::nullopt : std::optional<std::string>(stem);
}

struct Review {
    // These members refer to the caller's values, and a Review lives only inside dependencies().
    const std::optional<fs::path>& root;
    const fs::path& base;
    const std::function<void(const std::string&)>& progress;

    void report(const std::string& text) const
    {
        if (progress) progress(text);
    }

    BasicSwiftPackageDependencyInspection classify(const std::string& arguments, std::size_t index,
                                                   std::size_t count) const
    {
        const std::optional<std::string> explicitName = Scanner::stringArgument("name", arguments);
        const std::optional<std::string> path = Scanner::stringArgument("path", arguments);
        const std::string position = std::to_string(index + 1) + " of " + std::to_string(count);
        // A path: argument takes precedence; url: is consulted only when there is no path.
        if (!path) {
            const std::optional<std::string> url = Scanner::stringArgument("url", arguments);
            if (!url)
                return {explicitName.value_or("Unknown package"), "unsupported .package declaration", std::nullopt,
                        Classification::unresolved,
                        "The .package declaration does not contain a supported path: or url: location."};
            report("Reviewing remote dependency " + position + "…");
            const auto parsedName = urlPackageName(*url);
            // Remote packages are always external. The name is the explicit one if given, else the
            // one parsed from the URL, else the raw URL text. resolvedURL is set only when parsing
            // succeeded.
            BasicSwiftPackageDependencyInspection record{
                explicitName ? *explicitName : parsedName.value_or(*url), "url: " + *url, std::nullopt,
                Classification::external,
                "Remote Swift packages are not resolved or vendored by the host source-linker."};
            if (parsedName) record.resolvedURL = *url;
            return record;
        }
        report("Checking local dependency " + position + "…");
        return classifyLocal(explicitName, *path);
    }

    BasicSwiftPackageDependencyInspection classifyLocal(const std::optional<std::string>& explicitName,
                                                        const std::string& path) const
    {
        const std::string location = "path: " + path;
        const fs::path candidate =
            BasicModuleLoader::standardizedPath(fs::path(path).is_absolute() ? fs::path(path) : base / path);
        const auto folder = canonicalExistingURL(candidate);
        const auto manifest = folder ? canonicalExistingURL(*folder / "Package.swift") : std::nullopt;
        // The manifest must stay inside the folder after link resolution. A Package.swift that
        // links elsewhere therefore makes the dependency unresolved.
        if (!folder || !manifest || !isContained(*manifest, *folder))
            return {
                explicitName.value_or(candidate.filename().string()), location, Record::fileURL(candidate),
                Classification::unresolved,
                "The local dependency path or its Package.swift does not resolve to a verifiable package folder (it "
                "may be missing or contain a symlink loop)."};

        const std::optional<std::string> declared = declaredPackageName(*manifest);
        // Display name order: explicit name, then declared name, then folder name, then a fixed
        // fallback when the result is empty.
        std::string display = explicitName ? *explicitName : declared ? *declared : folder->filename().string();
        if (display.empty()) display = "Local package";
        std::error_code error;
        if (!fs::is_directory(*folder, error) || !fs::exists(*manifest, error) || !declared)
            return {display, location, Record::fileURL(*folder), Classification::unresolved,
                    "The local package path does not resolve to an existing Swift package manifest."};
        // The comparison is exact, so an explicit name that differs from the declared one only in
        // case is still rejected.
        if (explicitName && *explicitName != *declared)
            return {display, location, Record::fileURL(*folder), Classification::unresolved,
                    "The explicit dependency name does not match the package name declared by the referenced "
                    "Package.swift."};
        // Without a known checkout, no local package can be proved bundled.
        if (!root)
            return {
                *declared, location, Record::fileURL(*folder), Classification::unresolved,
                "The active ORV checkout could not be identified, so this local package cannot be trusted as bundled."};

        const fs::path rootManifest = *root / "Package.swift";
        // The root package itself is bundled only when the root manifest declares a
        // DidirOdizuLanguage product and that string appears in the Brisola target's dependencies
        // array.
        if (*folder == *root && *declared == "Orvanta") {
            const auto hostTarget = Scanner::nativeHostTargetArguments(rootManifest);
            const std::vector<std::string> hostDependencies =
                hostTarget ? Scanner::stringArrayArgument("dependencies", *hostTarget) : std::vector<std::string>{};
            const bool linked = Scanner::packageProductNames(rootManifest).count("DidirOdizuLanguage") &&
                std::find(hostDependencies.begin(), hostDependencies.end(), "DidirOdizuLanguage") !=
                    hostDependencies.end();
            if (linked)
                return {
                    *declared, location, Record::fileURL(*folder), Classification::bundledORV,
                    "Verified ORV root package. Its DidirOdizuLanguage product is a direct Brisola target dependency."};
            return {
                *declared, location, Record::fileURL(*folder), Classification::unresolved,
                "The ORV root package exists, but its Brisola target does not declare the required DidirOdizuLanguage "
                "product dependency."};
        }
        if (isInsideModules(*folder, *root)) {
            std::set<std::string> linked;
            // A product counts as linked when the Brisola target has `.product(name: P, package:
            // D)`, with P among the dependency's declared products and D its declared package
            // name. For example, products {A, B} with only A referenced give linked {A}.
            if (const auto hostTarget = Scanner::nativeHostTargetArguments(rootManifest)) {
                const std::vector<std::string> products = Scanner::invocationArgumentLists("product", *hostTarget);
                for (const std::string& product : Scanner::packageProductNames(*manifest))
                    for (const std::string& use : products)
                        if (Scanner::stringArgument("name", use) == product &&
                            Scanner::stringArgument("package", use) == declared)
                            linked.insert(product);
            }
            if (linked.empty())
                return {
                    *declared, location, Record::fileURL(*folder), Classification::unresolved,
                    "The package is inside ORV Modules, but none of its products is declared by the Brisola target. It "
                    "is bundled but not actually linked into the host."};
            std::string names;
            // The set is ordered, so the names are joined alphabetically with ", ".
            for (const std::string& name : linked) names += (names.empty() ? "" : ", ") + name;
            return {*declared, location, Record::fileURL(*folder), Classification::bundledORV,
                    "Verified ORV module. Brisola explicitly links product(s): " + names + "."};
        }
        // Any other existing local package is external, including one inside the checkout but
        // outside Modules.
        return {
            *declared, location, Record::fileURL(*folder), Classification::external,
            "The local package exists, but its canonical path is outside the verified ORV root and Modules directory."};
    }
};

} // namespace

std::vector<BasicSwiftPackageDependencyInspection>
BasicSwiftPackageDependencyInspector::dependencies(const fs::path& package, const std::optional<fs::path>& projectRoot,
                                                   const std::optional<fs::path>& dependencyResolutionBase,
                                                   const std::function<void(const std::string&)>& progress)
{
    if (progress) progress("Checking selected library path…");
    const auto folder = canonicalExistingURL(package);
    const auto manifest = folder ? canonicalExistingURL(*folder / "Package.swift") : std::nullopt;
    // If the selected package cannot be resolved, the result is a single unresolved record named
    // Package.swift, and no declarations are reviewed.
    if (!folder || !manifest || !isContained(*manifest, *folder)) {
        const fs::path location = BasicModuleLoader::standardizedPath(package) / "Package.swift";
        return {{"Package.swift", location.string(), Record::fileURL(location), Classification::unresolved,
                 "The selected package folder or manifest does not resolve to a verifiable on-disk location (it may be "
                 "missing or contain a symlink loop)."}};
    }
    const auto text = Scanner::readManifest(*manifest);
    if (!text)
        return {{"Package.swift", manifest->string(), Record::fileURL(*manifest), Classification::unresolved,
                 "The Swift package manifest is missing or cannot be read; dependency review fails closed."}};

    if (progress) progress("Locating the Orvanta checkout…");
    // An explicit project root is canonicalized and becomes nothing if it does not exist; no
    // upward search starts from it.
    std::optional<fs::path> root = projectRoot ? canonicalExistingURL(*projectRoot) : orvProjectRoot(*folder);
    const fs::path base = dependencyResolutionBase ? *dependencyResolutionBase : *folder;

    const Review review{root, base, progress};
    const std::vector<std::string> declarations = Scanner::invocationArgumentLists("package", *text);
    std::vector<BasicSwiftPackageDependencyInspection> records;
    // One record per declaration, in manifest order; a manifest without any `.package(` gives an
    // empty list.
    for (std::size_t i = 0; i < declarations.size(); ++i)
        records.push_back(review.classify(declarations[i], i, declarations.size()));
    return records;
}
