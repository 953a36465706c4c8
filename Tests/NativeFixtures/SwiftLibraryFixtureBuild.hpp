#pragma once
// Builds a native library fixture of Tests/NativeFixtures (a .swlib package) with the package
// build driver, as the application builds a user's library. Its Package.swift.in names the
// checkout's root package as @ORV_ROOT_PACKAGE@ (identity @ORV_ROOT_IDENTITY@) and the OS SDK
// package as @ORV_OSSDK_PACKAGE@.
#include <filesystem>
#include <fstream>
#include <string>

#include "Packages/BasicSwiftLibraryCompiler.hpp"
#include "SwiftFixtureBuild.hpp"

namespace SwiftLibraryFixtureBuild {

// Writes the fixture into `buildRoot`/native-fixtures/<name>.swlib and builds it in debug; the
// result names the library and the build metadata the driver wrote.
inline BasicSwiftLibraryBuildResult build(const std::string& swift, const std::string& name,
                                          const std::filesystem::path& sourceRoot,
                                          const std::filesystem::path& buildRoot)
{
    namespace fs = std::filesystem;
    const fs::path fixture = sourceRoot / "Tests/NativeFixtures" / name;
    const fs::path package = buildRoot / "native-fixtures" / (name + ".swlib");
    fs::create_directories(package);
    std::string manifest = SwiftFixtureBuild::readFile(fixture / "Package.swift.in");
    const auto substitute = [&](const std::string& marker, const std::string& value) {
        for (auto at = manifest.find(marker); at != std::string::npos; at = manifest.find(marker, at + value.size()))
            manifest.replace(at, marker.size(), value);
    };
    const fs::path root = fs::weakly_canonical(sourceRoot);
    substitute("@ORV_ROOT_PACKAGE@", root.string());
    substitute("@ORV_ROOT_IDENTITY@", root.filename().string());
    substitute("@ORV_OSSDK_PACKAGE@", (root / "Modules/DidirOdizuOSSDK").string());
    std::ofstream(package / "Package.swift") << manifest;
    fs::copy_file(fixture / "manifest.json", package / "manifest.json", fs::copy_options::overwrite_existing);
    fs::copy(fixture / "Sources", package / "Sources",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    BasicSwiftLibraryCompiler compiler;
    compiler.swiftExecutable = swift;
    return compiler.compile(package, BasicSwiftLibraryBuildConfiguration::debug, true, std::nullopt);
}

} // namespace SwiftLibraryFixtureBuild
