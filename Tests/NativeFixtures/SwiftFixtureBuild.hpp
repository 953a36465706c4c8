#pragma once
// Builds a Swift fixture package of Tests/NativeFixtures in the build tree with the real
// toolchain. A fixture's Package.swift.in names the checkout's OS SDK package as
// @ORV_OSSDK_PACKAGE@.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace SwiftFixtureBuild {

// The toolchain: the usual install folder first, then PATH; accepted only when it reports
// "Swift version".
inline std::optional<std::string> toolchain()
{
    for (const std::string candidate : {"/opt/swift/usr/bin/swift", "swift"}) {
        const std::string command = "'" + candidate + "' --version 2>&1";
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe) continue;
        std::string output;
        char buffer[512];
        while (const std::size_t count = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, count);
        if (::pclose(pipe) == 0 && output.find("Swift version") != std::string::npos) return candidate;
    }
    return std::nullopt;
}

inline std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Writes the fixture into `buildRoot`/native-fixtures/<name>, builds it and returns the path of
// lib<name>.so.
inline std::filesystem::path build(const std::string& swift, const std::string& name,
                                   const std::filesystem::path& sourceRoot, const std::filesystem::path& buildRoot)
{
    namespace fs = std::filesystem;
    const fs::path fixture = sourceRoot / "Tests/NativeFixtures" / name;
    const fs::path package = buildRoot / "native-fixtures" / name;
    fs::create_directories(package);
    std::string manifest = readFile(fixture / "Package.swift.in");
    const std::string marker = "@ORV_OSSDK_PACKAGE@";
    manifest.replace(manifest.find(marker), marker.size(), (sourceRoot / "Modules/DidirOdizuOSSDK").string());
    std::ofstream(package / "Package.swift") << manifest;
    fs::copy(fixture / "Sources", package / "Sources",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    const fs::path log = package / "build.log";
    const std::string command = "cd '" + package.string() + "' && PATH=\"" + fs::path(swift).parent_path().string() +
        ":$PATH\" '" + swift + "' build --scratch-path '" + (package / ".build").string() + "' > '" + log.string() +
        "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << readFile(log);
    return package / ".build/debug" / ("lib" + name + ".so");
}

} // namespace SwiftFixtureBuild
