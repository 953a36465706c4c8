/*
 * Holds what compile returns: the manifest, the path of the copied library, the IntelliSense,
 * metadata and dependency-graph files it wrote, and the main build's console output. The
 * constructor moves each by-value argument into its member. The accessors return const references
 * that stay valid only while the result object lives.
 */
#pragma once
// What building a native package yields: where its compiled library and records were written.
#include "Packages/BasicSwiftLibraryManifest.hpp"

#include <filesystem>
#include <string>

class BasicSwiftLibraryBuildResult {
public:
    // Argument order is positional and matches the single call at the end of compile, so the paths
    // must be passed in this order.
    BasicSwiftLibraryBuildResult(BasicSwiftLibraryManifest manifest, std::filesystem::path dynamicLibraryURL,
                                 std::filesystem::path intelliSenseIndexURL, std::filesystem::path buildMetadataURL,
                                 std::filesystem::path dependencyGraphURL, std::string buildOutput)
        : manifest_(std::move(manifest)), dynamicLibraryURL_(std::move(dynamicLibraryURL)),
          intelliSenseIndexURL_(std::move(intelliSenseIndexURL)), buildMetadataURL_(std::move(buildMetadataURL)),
          dependencyGraphURL_(std::move(dependencyGraphURL)), buildOutput_(std::move(buildOutput))
    {
    }

    const BasicSwiftLibraryManifest& manifest() const noexcept { return manifest_; }
    const std::filesystem::path& dynamicLibraryURL() const noexcept { return dynamicLibraryURL_; }
    const std::filesystem::path& intelliSenseIndexURL() const noexcept { return intelliSenseIndexURL_; }
    const std::filesystem::path& buildMetadataURL() const noexcept { return buildMetadataURL_; }
    const std::filesystem::path& dependencyGraphURL() const noexcept { return dependencyGraphURL_; }
    // Output of the main build run only, not of the later tool runs.
    const std::string& buildOutput() const noexcept { return buildOutput_; }

private:
    BasicSwiftLibraryManifest manifest_;
    std::filesystem::path dynamicLibraryURL_;
    std::filesystem::path intelliSenseIndexURL_;
    std::filesystem::path buildMetadataURL_;
    std::filesystem::path dependencyGraphURL_;
    std::string buildOutput_;
};
