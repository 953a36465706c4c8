#pragma once
// Registry package archives as bytes, and the files of a small .swlib package that the Swift
// front end accepts.
#include "ZipFixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

namespace PackageArchiveFixture {

using Entry = ZipFixtureEntry;

// The bytes of an archive of `entries`, in their order.
inline std::string archiveBytes(const std::vector<Entry>& entries)
{
    char pattern[] = "/tmp/orv-package-zip-XXXXXX";
    const int fd = ::mkstemp(pattern);
    ::close(fd);
    writeZipFixture(pattern, entries);
    std::ifstream in(pattern, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    std::filesystem::remove(pattern);
    return bytes.str();
}

// The files of a package folder `folder` (for example "Kit.swlib") whose provider answers
// `namespaceName`, with optional declared dependencies (a JSON array text).
inline std::vector<Entry> package(const std::string& folder, const std::string& version,
                                  const std::string& namespaceName = "Kit", const std::string& dependencies = "[]",
                                  const std::string& manifestName = "manifest.json")
{
    return {
        {folder + "/" + manifestName,
         R"({"formatVersion": 1, "name": ")" + namespaceName + R"( Library", "version": ")" + version +
             R"(", "namespace": ")" + namespaceName + R"(", "product": "Kit", "providerType": "Kit.KitProvider",
             "summary": "Test kit.", "dependencies": )" +
             dependencies + "}"},
        {folder + "/Package.swift",
         "// swift-tools-version:5.9\nimport PackageDescription\n\nlet package = Package(name: \"Kit\", products: "
         "[.library(name: \"Kit\", type: .dynamic, targets: [\"Kit\"])], targets: [.target(name: \"Kit\")])\n"},
        {folder + "/Sources/Kit/KitProvider.swift",
         "public protocol BasicLibraryRuntimeProvider {}\n\npublic final class KitProvider: "
         "BasicLibraryRuntimeProvider {\n    public var namespace: String { \"" +
             namespaceName +
             "\" }\n    public func invoke(member: String, arguments: [String]) throws -> String? { nil }\n}\n"},
    };
}

inline std::vector<Entry> operator+(std::vector<Entry> a, const std::vector<Entry>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The package parser runs the Swift front end.
inline bool hasSwiftToolchain() { return std::system("swiftc --version > /dev/null 2>&1") == 0; }

// The names directly inside a folder, sorted.
inline std::vector<std::string> names(const std::filesystem::path& folder)
{
    std::vector<std::string> found;
    std::error_code error;
    for (const auto& item : std::filesystem::directory_iterator(folder, error))
        found.push_back(item.path().filename().string());
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace PackageArchiveFixture
