// BasicSwiftLibraryCompiler::compile and installRuntimeBridge: a trusted native package becomes
// lib<product>.so with its side files.
#include "Packages/BasicSwiftLibraryCompiler.hpp"

#include "Foundation/BasicBoundedFileReader.hpp"
#include "Foundation/BasicFileOperations.hpp"
#include "Foundation/BasicPlatformError.hpp"
#include "Foundation/BasicUnicode.hpp"
#include "Packages/BasicModuleLoader.hpp"
#include "Packages/BasicSwiftLibraryBuildMetadata.hpp"
#include "Packages/BasicSwiftLibraryError.hpp"
#include "Packages/BasicSwiftRuntimeBridgeSource.hpp"
#include "Packages/BasicSwiftToolRunner.hpp"

#include <algorithm>
#include <ctime>
#include <nlohmann/json.hpp>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The largest Package.swift or earlier bridge file read here.
constexpr std::uintmax_t maximumTextBytes = 4 * 1024 * 1024;

// Returns the run unchanged when its exit status is zero. Otherwise it throws buildFailed carrying
// the tool's output, which lets a call be wrapped inline.
BasicSwiftToolRun requireSuccess(BasicSwiftToolRun run)
{
    if (run.status != 0) throw BasicSwiftLibraryError::buildFailed(run.output);
    return run;
}

// Signs the library in place, verifies it strictly, then reads the Team ID from the verbose
// display output. It dereferences codeSigningIdentity, so it may only run when an identity is set,
// as compile ensures. The display run's exit status is not checked; only its output is searched.
void checkSignature(const BasicSwiftLibraryCompiler& compiler, const fs::path& library, const fs::path& package)
{
    const BasicSwiftToolRun sign = BasicSwiftToolRunner::run(
        compiler.signingTool, {"--force", "--sign", *compiler.codeSigningIdentity, library.string()}, package);
    if (sign.status != 0)
        throw BasicSwiftLibraryError::buildFailed("The native library compiled, but local code signing failed:\n" +
                                                  sign.output);
    const BasicSwiftToolRun verify = BasicSwiftToolRunner::run(
        compiler.signingTool, {"--verify", "--strict", "--verbose=2", library.string()}, package);
    if (verify.status != 0)
        throw BasicSwiftLibraryError::buildFailed(
            "The signed native library did not pass strict signature verification:\n" + verify.output);
    const BasicSwiftToolRun display =
        BasicSwiftToolRunner::run(compiler.signingTool, {"--display", "--verbose=4", library.string()}, package);
    std::optional<std::string> team;
    // Only a line that starts with the prefix is used, and the first such line wins.
    for (std::string_view line : BasicFileOperations::splitLines(display.output)) {
        if (line.rfind("TeamIdentifier=", 0) != 0) continue;
        std::string value(line);
        // Removes every occurrence of the 15-character prefix, so "TeamIdentifier=X1" becomes
        // "X1".
        for (std::size_t at; (at = value.find("TeamIdentifier=")) != std::string::npos;) value.erase(at, 15);
        team = value;
        break;
    }
    // A missing line, an empty value or the literal "not set" all count as unsigned by a team.
    if (!team || team->empty() || *team == "not set")
        throw BasicSwiftLibraryError::buildFailed("The native library was signed without an Apple Team ID. Use a valid "
                                                  "Apple Development or Developer ID signing identity.");
    // The Team ID is compared only when an expected one is configured; otherwise any non-empty
    // Team ID passes.
    if (compiler.expectedTeamIdentifier && *compiler.expectedTeamIdentifier != *team)
        throw BasicSwiftLibraryError::buildFailed(
            "The native library Team ID (" + *team + ") does not match the Orvanta/XPC host Team ID (" +
            *compiler.expectedTeamIdentifier + "). Rebuild with the same signing identity used by Orvanta.");
}

} // namespace

// Asks SwiftPM for the package description through dump-package, finds the manifest's product by
// name and collects its target names. It then maps each of those targets to its folder, keeps the
// folders that contain parsed source files, and writes the bridge into the longest matching folder
// path.
void BasicSwiftLibraryCompiler::installRuntimeBridge(const BasicSwiftLibraryParseResult& parsed) const
{
    const BasicSwiftLibraryManifest& manifest = parsed.manifest();
    const fs::path& package = parsed.packageURL();
    // A single error is shared by every failure of the dump or of its shape.
    const auto unidentified = [&] {
        return BasicSwiftLibraryError::invalidPackage("SwiftPM could not identify the target that builds '" +
                                                      manifest.product +
                                                      "'. Ensure the dynamic library product has a regular Swift "
                                                      "target containing the provider type.");
    };
    const BasicSwiftToolRun dump = BasicSwiftToolRunner::run(
        swiftExecutable, {"package", "--package-path", package.string(), "dump-package"}, package);
    if (dump.status != 0) throw unidentified();
    // Output that is not JSON throws the JSON library's parse error rather than the error above.
    const nlohmann::json description = nlohmann::json::parse(dump.output);

    const auto products = description.find("products");
    const auto targets = description.find("targets");
    if (!description.is_object() || products == description.end() || !products->is_array() ||
        targets == description.end() || !targets->is_array())
        throw unidentified();
    const nlohmann::json* product = nullptr;
    for (const nlohmann::json& candidate : *products)
        if (candidate.is_object() && candidate.value("name", nlohmann::json()) == manifest.product) {
            product = &candidate;
            break;
        }
    // The product's "targets" must be an array of strings; one non-string entry aborts the whole
    // search.
    if (!product || !product->contains("targets") || !(*product)["targets"].is_array()) throw unidentified();
    std::vector<std::string> productTargets;
    for (const nlohmann::json& name : (*product)["targets"]) {
        if (!name.is_string()) throw unidentified();
        productTargets.push_back(name.get<std::string>());
    }

    std::vector<fs::path> candidates;
    for (const nlohmann::json& target : *targets) {
        if (!target.is_object() || !target.contains("name") || !target["name"].is_string()) continue;
        const std::string name = target["name"].get<std::string>();
        if (std::find(productTargets.begin(), productTargets.end(), name) == productTargets.end()) continue;
        const auto path = target.find("path");
        // Uses the target's explicit "path" relative to the package, else Sources/<name>. Both
        // this folder and each source file are standardised so the prefix test compares like with
        // like.
        const fs::path folder = BasicModuleLoader::standardizedPath(path != target.end() && path->is_string()
                                                                        ? package / path->get<std::string>()
                                                                        : package / "Sources" / name);
        // The trailing slash keeps folder Sources/Foo from matching files under Sources/FooBar.
        const std::string prefix = folder.string() + "/";
        const bool holdsSources =
            std::any_of(parsed.sourceFiles().begin(), parsed.sourceFiles().end(), [&](const fs::path& file) {
                return BasicModuleLoader::standardizedPath(file).string().rfind(prefix, 0) == 0;
            });
        if (holdsSources) candidates.push_back(folder);
    }
    if (candidates.empty())
        throw BasicSwiftLibraryError::invalidPackage("The dynamic library product '" + manifest.product +
                                                     "' has no source target containing provider '" +
                                                     manifest.providerType + "'.");
    // Longest path first, so a nested target folder such as /p/Sources/A/Inner wins over
    // /p/Sources/A. The stable sort keeps description order among equal lengths.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const fs::path& a, const fs::path& b) { return a.string().size() > b.string().size(); });

    const fs::path bridge = candidates.front() / BasicSwiftRuntimeBridgeSource::fileName;
    std::error_code error;
    // An existing bridge is refused only when it is readable, is valid UTF-8 and lacks the
    // generator marker. A file with the marker, a non-UTF-8 file or an unreadable file is
    // overwritten.
    if (fs::exists(fs::symlink_status(bridge, error))) {
        try {
            const std::string existing = BasicBoundedFileReader::read(bridge, maximumTextBytes);
            if (BasicUnicode::isValidUTF8(existing) &&
                existing.find(BasicSwiftRuntimeBridgeSource::marker) == std::string::npos)
                throw BasicSwiftLibraryError::invalidPackage(
                    "A file named ORVRuntimeBridge.generated.swift already exists and is not an ORV-generated bridge. "
                    "Rename that file before building.");
        } catch (const BasicPlatformError&) {
            // An unreadable file is replaced.
        }
    }
    BasicFileOperations::writeAtomically(bridge, BasicSwiftRuntimeBridgeSource::text(manifest.providerType));
}

// Steps run in a fixed order: trust check, parse, dynamic-product check, bridge, build, bin path,
// artifact copy, optional signing, then the IntelliSense, dependency and metadata files.
BasicSwiftLibraryBuildResult BasicSwiftLibraryCompiler::compile(const fs::path& selection,
                                                                BasicSwiftLibraryBuildConfiguration configuration,
                                                                bool trustedPackage,
                                                                const std::optional<fs::path>& outputDirectory) const
{
    // Trust is checked before any Swift tool or package manifest runs.
    if (!trustedPackage) throw BasicSwiftLibraryError::trustRequired();
    const BasicSwiftLibraryParseResult parsed = parse(selection);
    const BasicSwiftLibraryManifest& manifest = parsed.manifest();
    const fs::path& package = parsed.packageURL();

    const std::string packageSwift = BasicBoundedFileReader::read(package / "Package.swift", maximumTextBytes);
    // A plain substring test on the manifest text, accepting the product type with or without a
    // space after the colon.
    if (packageSwift.find("type: .dynamic") == std::string::npos &&
        packageSwift.find("type:.dynamic") == std::string::npos)
        throw BasicSwiftLibraryError::packageMustBuildDynamicLibrary();
    // The bridge must be in place before the build so that it is compiled into the product.
    installRuntimeBridge(parsed);

    const std::string config(rawValue(configuration));
    const std::string packagePath = package.string();
    const BasicSwiftToolRun build = requireSuccess(BasicSwiftToolRunner::run(
        swiftExecutable,
        {"build", "--package-path", packagePath, "--configuration", config, "--product", manifest.product}, package));
    // A second build call with --show-bin-path prints the products folder; trimming drops its
    // trailing newline.
    const fs::path products = std::string(
        BasicUnicode::trimmed(requireSuccess(BasicSwiftToolRunner::run(swiftExecutable,
                                                                       {"build", "--package-path", packagePath,
                                                                        "--configuration", config, "--show-bin-path"},
                                                                       package))
                                  .output));

    std::optional<fs::path> artifact;
    std::error_code error;
    // File names are tried in the order dylib, so, dll, and the first that exists wins. For
    // product "Foo" these are libFoo.dylib, libFoo.so and Foo.dll. A filesystem error counts as
    // not found.
    for (const std::string& name :
         {"lib" + manifest.product + ".dylib", "lib" + manifest.product + ".so", manifest.product + ".dll"})
        if (fs::exists(products / name, error)) {
            artifact = products / name;
            break;
        }
    if (!artifact) throw BasicSwiftLibraryError::productArtifactNotFound(manifest.product, products.string());

    // With no output directory given, files go to <package>/Artifacts.
    const fs::path output = outputDirectory ? *outputDirectory : package / "Artifacts";
    BasicFileOperations::createFolder(output);
    const fs::path destination = output / artifact->filename();
    // Any existing entry at the destination, including a symlink, is removed first so the copy
    // does not collide with it.
    if (fs::exists(fs::symlink_status(destination, error))) BasicFileOperations::removeItem(destination);
    BasicFileOperations::copyItem(*artifact, destination);
    // Signing and Team ID checks apply to the copied library, not to the build folder's file.
    if (codeSigningIdentity) checkSignature(*this, destination, package);

    const fs::path intelliSense = output / "intellisense.sblibrary.json";
    parsed.intelliSenseManifest().write(intelliSense);
    const BasicSwiftToolRun dependencies = requireSuccess(BasicSwiftToolRunner::run(
        swiftExecutable, {"package", "--package-path", packagePath, "show-dependencies", "--format", "json"}, package));
    const fs::path dependencyGraph = output / "dependencies.json";
    BasicFileOperations::writeAtomically(dependencyGraph, dependencies.output);

    // These two runs are not wrapped in requireSuccess: whatever they print is trimmed into the
    // metadata, even after a failure.
    const BasicSwiftToolRun version = BasicSwiftToolRunner::run(swiftExecutable, {"--version"}, package);
    const BasicSwiftToolRun machine = BasicSwiftToolRunner::run("uname", {"-m"}, package);
    BasicSwiftLibraryBuildMetadata metadata;
    metadata.formatVersion = 1;
    metadata.name = manifest.name;
    metadata.version = manifest.version;
    metadata.namespaceName = manifest.namespaceName;
    metadata.product = manifest.product;
    metadata.providerType = manifest.providerType;
    metadata.configuration = config;
    metadata.artifact = destination.filename().string();
    metadata.platform = std::string(BasicSwiftLibraryBuildMetadata::currentPlatform);
    metadata.architecture = BasicUnicode::trimmed(machine.output);
    metadata.swiftVersion = BasicUnicode::trimmed(version.output);
    metadata.minimumOrvantaVersion = manifest.minimumOrvantaVersion;
    metadata.minimumSDKVersion = manifest.minimumSDKVersion;
    metadata.requestedCapabilities = manifest.capabilities;
    metadata.dependencies = manifest.dependencies;
    // builtAt is the current time in UTC at the moment the metadata is written.
    metadata.builtAt = BasicSwiftLibraryBuildMetadata::timestamp(static_cast<std::int64_t>(std::time(nullptr)));
    const fs::path metadataFile = output / "build-metadata.json";
    BasicFileOperations::writeAtomically(metadataFile, metadata.encode());

    // buildOutput is the console output of the main build run only.
    return BasicSwiftLibraryBuildResult(manifest, destination, intelliSense, metadataFile, dependencyGraph,
                                        build.output);
}
