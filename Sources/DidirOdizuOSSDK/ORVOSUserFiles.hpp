/*
 * Declares two groups of static calls for files the user picks. ORVOSUserFiles works through the
 * panels on each call, every call taking optional picker options. ORVOSBookmarks hands out
 * bookmark summaries from select or list, and those summaries are then passed back to read,
 * readText, write, writeText, listDirectory and revoke.
 */
#pragma once
// Files the user picks in the application's Open and Save panels.
#include "Capabilities/ORVOSFileRecords.hpp"
#include "ORVOSExport.hpp"

struct ORVOS_API ORVOSUserFiles {
    // Deleted, so the struct only groups static calls and no instance can be made.
    ORVOSUserFiles() = delete;
    static ORVOSCapabilityTextPayload
    readText(const std::optional<ORVOSCapabilityFilePickerOptions>& pickerOptions = std::nullopt);
    static ORVOSCapabilityTextPayload
    writeText(const std::string& text, const std::optional<std::string>& suggestedName = std::nullopt,
              const std::optional<ORVOSCapabilityFilePickerOptions>& pickerOptions = std::nullopt);
    static ORVOSCapabilityBinaryPayload
    readData(const std::optional<ORVOSCapabilityFilePickerOptions>& pickerOptions = std::nullopt);
    // Writing bytes yields a text payload, the same result type writeText gives, not a binary one.
    static ORVOSCapabilityTextPayload
    writeData(const ORVOSBytes& data, const std::optional<std::string>& suggestedName = std::nullopt,
              const std::optional<ORVOSCapabilityFilePickerOptions>& pickerOptions = std::nullopt);
    static ORVOSCapabilityDirectoryListing
    listDirectory(const std::optional<ORVOSCapabilityFilePickerOptions>& pickerOptions = std::nullopt);
};

// Lasting access to a file or folder the user chose once, named by an opaque identifier.
struct ORVOS_API ORVOSBookmarks {
    // Deleted like ORVOSUserFiles' constructor, so bookmarks are used only through these static
    // calls.
    ORVOSBookmarks() = delete;
    static ORVOSBookmarkSummary select();
    static std::vector<ORVOSBookmarkSummary> list();
    // Every call from here to listDirectory takes an optional relativePath beside the bookmark;
    // revoke takes the summary alone.
    static ORVOSBookmarkReadResult read(const ORVOSBookmarkSummary& bookmark,
                                        const std::optional<std::string>& relativePath = std::nullopt);
    // Fails with invalid-payload when the contents are not UTF-8.
    static std::string readText(const ORVOSBookmarkSummary& bookmark,
                                const std::optional<std::string>& relativePath = std::nullopt);
    static ORVOSBookmarkOperationResult write(const ORVOSBytes& data, const ORVOSBookmarkSummary& bookmark,
                                              const std::optional<std::string>& relativePath = std::nullopt);
    static ORVOSBookmarkOperationResult writeText(const std::string& text, const ORVOSBookmarkSummary& bookmark,
                                                  const std::optional<std::string>& relativePath = std::nullopt);
    static ORVOSBookmarkDirectoryListing listDirectory(const ORVOSBookmarkSummary& bookmark,
                                                       const std::optional<std::string>& relativePath = std::nullopt);
    static ORVOSBookmarkOperationResult revoke(const ORVOSBookmarkSummary& bookmark);
};
