/*
 * Holds what parsing a native package's Swift sources produced and hands it out through read-only
 * accessors; nothing changes after construction. intelliSenseManifest turns it into the completion
 * dictionary that the installed store writes into a package's Artifacts folder.
 */
#pragma once
// What reading a native package's Swift sources yields: its manifest, sources and members.
#include "EditorServices/BasicLibraryEntry.hpp"
#include "EditorServices/BasicLibraryManifest.hpp"
#include "Packages/BasicSwiftLibraryManifest.hpp"

#include <filesystem>
#include <string>
#include <vector>

class BasicSwiftLibraryParseResult {
public:
    // Every argument is moved into its member, so callers can pass temporaries without extra
    // copies.
    BasicSwiftLibraryParseResult(BasicSwiftLibraryManifest manifest, std::filesystem::path packageURL,
                                 std::vector<std::filesystem::path> sourceFiles, std::vector<BasicLibraryEntry> entries,
                                 std::string parserOutput)
        : manifest_(std::move(manifest)), packageURL_(std::move(packageURL)), sourceFiles_(std::move(sourceFiles)),
          entries_(std::move(entries)), parserOutput_(std::move(parserOutput))
    {
    }

    const BasicSwiftLibraryManifest& manifest() const noexcept { return manifest_; }
    const std::filesystem::path& packageURL() const noexcept { return packageURL_; }
    const std::vector<std::filesystem::path>& sourceFiles() const noexcept { return sourceFiles_; }
    const std::vector<BasicLibraryEntry>& entries() const noexcept { return entries_; }
    const std::string& parserOutput() const noexcept { return parserOutput_; }

    // The completion dictionary written beside the build metadata.
    BasicLibraryManifest intelliSenseManifest() const
    {
        // Format version 1, with the name, version, author and summary of the package manifest and
        // a copy of every parsed entry, so the dictionary stays valid after this result is gone.
        BasicLibraryManifest dictionary;
        dictionary.formatVersion = 1;
        dictionary.name = manifest_.name;
        dictionary.version = manifest_.version;
        dictionary.author = manifest_.author;
        dictionary.summary = manifest_.summary;
        dictionary.entries = entries_;
        return dictionary;
    }

private:
    BasicSwiftLibraryManifest manifest_;
    std::filesystem::path packageURL_;
    std::vector<std::filesystem::path> sourceFiles_;
    std::vector<BasicLibraryEntry> entries_;
    std::string parserOutput_;
};
