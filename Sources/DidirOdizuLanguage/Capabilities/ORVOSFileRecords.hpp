/*
 * Declares the payload and result records exchanged by the file, directory-listing and bookmark
 * capabilities. Each record has defaulted member-wise equality and a wireFields tuple whose keys
 * match the member names. The picker-based payloads embed an optional
 * ORVOSCapabilityFilePickerOptions. Bookmark payloads name a bookmark by identifier plus an
 * optional relative path. Listing items expose id() as their name, and listings carry a
 * wasTruncated flag next to their items.
 */
#pragma once
// Records of the user-selected file and bookmark capabilities.
#include "Capabilities/ORVOSWire.hpp"

// The generic text result of many operations (and the clipboard write payload).
struct ORVOSCapabilityTextPayload {
    std::string text;
    std::optional<std::string> suggestedName;
    bool operator==(const ORVOSCapabilityTextPayload&) const = default;
    // suggestedName may be absent here, unlike in ORVOSBookmarkReadResult.
    static constexpr auto wireFields =
        std::tuple{ORVOSWire::field("text", &ORVOSCapabilityTextPayload::text),
                   ORVOSWire::field("suggestedName", &ORVOSCapabilityTextPayload::suggestedName)};
};

// Every member may be absent or empty; allowedContentTypes is a list of strings with no
// normalisation here.
struct ORVOSCapabilityFilePickerOptions {
    std::optional<std::string> title;
    std::optional<std::string> message;
    std::optional<std::string> prompt;
    std::vector<std::string> allowedContentTypes;
    bool operator==(const ORVOSCapabilityFilePickerOptions&) const = default;
    static constexpr auto wireFields =
        std::tuple{ORVOSWire::field("title", &ORVOSCapabilityFilePickerOptions::title),
                   ORVOSWire::field("message", &ORVOSCapabilityFilePickerOptions::message),
                   ORVOSWire::field("prompt", &ORVOSCapabilityFilePickerOptions::prompt),
                   ORVOSWire::field("allowedContentTypes", &ORVOSCapabilityFilePickerOptions::allowedContentTypes)};
};

// Same text and suggestedName as ORVOSCapabilityTextPayload, plus optional picker options; a
// payload with no options compares unequal to one holding default-constructed options.
struct ORVOSCapabilityFilePayload {
    std::string text;
    std::optional<std::string> suggestedName;
    std::optional<ORVOSCapabilityFilePickerOptions> pickerOptions;
    bool operator==(const ORVOSCapabilityFilePayload&) const = default;
    static constexpr auto wireFields =
        std::tuple{ORVOSWire::field("text", &ORVOSCapabilityFilePayload::text),
                   ORVOSWire::field("suggestedName", &ORVOSCapabilityFilePayload::suggestedName),
                   ORVOSWire::field("pickerOptions", &ORVOSCapabilityFilePayload::pickerOptions)};
};

// The binary counterpart of ORVOSCapabilityFilePayload: ORVOSBytes data in place of text, with the
// same optional name and picker options.
struct ORVOSCapabilityBinaryPayload {
    ORVOSBytes data;
    std::optional<std::string> suggestedName;
    std::optional<ORVOSCapabilityFilePickerOptions> pickerOptions;
    bool operator==(const ORVOSCapabilityBinaryPayload&) const = default;
    static constexpr auto wireFields =
        std::tuple{ORVOSWire::field("data", &ORVOSCapabilityBinaryPayload::data),
                   ORVOSWire::field("suggestedName", &ORVOSCapabilityBinaryPayload::suggestedName),
                   ORVOSWire::field("pickerOptions", &ORVOSCapabilityBinaryPayload::pickerOptions)};
};

// size is a signed 64-bit count and modifiedAt a time point; either may be absent.
struct ORVOSCapabilityDirectoryItem {
    std::string name;
    std::string kind; // "directory", "file" or "other"
    std::optional<std::int64_t> size;
    std::optional<ORVOSTimePoint> modifiedAt;
    // A listing item's identity is its name, so two items with the same name share an id.
    const std::string& id() const { return name; }
    bool operator==(const ORVOSCapabilityDirectoryItem&) const = default;
    static constexpr auto wireFields =
        std::tuple{ORVOSWire::field("name", &ORVOSCapabilityDirectoryItem::name),
                   ORVOSWire::field("kind", &ORVOSCapabilityDirectoryItem::kind),
                   ORVOSWire::field("size", &ORVOSCapabilityDirectoryItem::size),
                   ORVOSWire::field("modifiedAt", &ORVOSCapabilityDirectoryItem::modifiedAt)};
};

// Items keep the order they were added in; nothing here sorts them.
struct ORVOSCapabilityDirectoryListing {
    std::vector<ORVOSCapabilityDirectoryItem> items;
    // A default listing has no items and is not marked truncated.
    bool wasTruncated = false;
    bool operator==(const ORVOSCapabilityDirectoryListing&) const = default;
    static constexpr auto wireFields =
        std::tuple{ORVOSWire::field("items", &ORVOSCapabilityDirectoryListing::items),
                   ORVOSWire::field("wasTruncated", &ORVOSCapabilityDirectoryListing::wasTruncated)};
};

struct ORVOSBookmarkSummary {
    std::string identifier;
    std::string name;
    std::string kind; // "file" or "directory"
    // Summaries are identified by the bookmark identifier, not by their name.
    const std::string& id() const { return identifier; }
    bool operator==(const ORVOSBookmarkSummary&) const = default;
    static constexpr auto wireFields = std::tuple{ORVOSWire::field("identifier", &ORVOSBookmarkSummary::identifier),
                                                  ORVOSWire::field("name", &ORVOSBookmarkSummary::name),
                                                  ORVOSWire::field("kind", &ORVOSBookmarkSummary::kind)};
};

struct ORVOSBookmarkFilePayload {
    std::string identifier;
    // relativePath is optional; without it the payload names only the bookmark.
    std::optional<std::string> relativePath;
    bool operator==(const ORVOSBookmarkFilePayload&) const = default;
    static constexpr auto wireFields =
        std::tuple{ORVOSWire::field("identifier", &ORVOSBookmarkFilePayload::identifier),
                   ORVOSWire::field("relativePath", &ORVOSBookmarkFilePayload::relativePath)};
};

// The write form of ORVOSBookmarkFilePayload, adding the bytes in data.
struct ORVOSBookmarkWritePayload {
    std::string identifier;
    std::optional<std::string> relativePath;
    ORVOSBytes data;
    bool operator==(const ORVOSBookmarkWritePayload&) const = default;
    static constexpr auto wireFields =
        std::tuple{ORVOSWire::field("identifier", &ORVOSBookmarkWritePayload::identifier),
                   ORVOSWire::field("relativePath", &ORVOSBookmarkWritePayload::relativePath),
                   ORVOSWire::field("data", &ORVOSBookmarkWritePayload::data)};
};

// suggestedName is always present here, unlike the optional suggestedName of the write-side
// payloads.
struct ORVOSBookmarkReadResult {
    std::string identifier;
    std::string suggestedName;
    ORVOSBytes data;
    // The contents as UTF-8 text; absent when they are not valid UTF-8.
    std::optional<std::string> text() const;
    bool operator==(const ORVOSBookmarkReadResult&) const = default;
    static constexpr auto wireFields =
        std::tuple{ORVOSWire::field("identifier", &ORVOSBookmarkReadResult::identifier),
                   ORVOSWire::field("suggestedName", &ORVOSBookmarkReadResult::suggestedName),
                   ORVOSWire::field("data", &ORVOSBookmarkReadResult::data)};
};

// Same members and id() as ORVOSCapabilityDirectoryItem, but a separate type whose kind has no
// documented set of values.
struct ORVOSBookmarkDirectoryItem {
    std::string name;
    std::string kind;
    std::optional<std::int64_t> size;
    std::optional<ORVOSTimePoint> modifiedAt;
    const std::string& id() const { return name; }
    bool operator==(const ORVOSBookmarkDirectoryItem&) const = default;
    static constexpr auto wireFields =
        std::tuple{ORVOSWire::field("name", &ORVOSBookmarkDirectoryItem::name),
                   ORVOSWire::field("kind", &ORVOSBookmarkDirectoryItem::kind),
                   ORVOSWire::field("size", &ORVOSBookmarkDirectoryItem::size),
                   ORVOSWire::field("modifiedAt", &ORVOSBookmarkDirectoryItem::modifiedAt)};
};

struct ORVOSBookmarkDirectoryListing {
    std::vector<ORVOSBookmarkDirectoryItem> items;
    // Defaults to false, like ORVOSCapabilityDirectoryListing.
    bool wasTruncated = false;
    bool operator==(const ORVOSBookmarkDirectoryListing&) const = default;
    static constexpr auto wireFields =
        std::tuple{ORVOSWire::field("items", &ORVOSBookmarkDirectoryListing::items),
                   ORVOSWire::field("wasTruncated", &ORVOSBookmarkDirectoryListing::wasTruncated)};
};

struct ORVOSBookmarkOperationResult {
    std::string text;
    // bytesTransferred is signed 64-bit and starts at 0 in a default result.
    std::int64_t bytesTransferred = 0;
    bool operator==(const ORVOSBookmarkOperationResult&) const = default;
    static constexpr auto wireFields =
        std::tuple{ORVOSWire::field("text", &ORVOSBookmarkOperationResult::text),
                   ORVOSWire::field("bytesTransferred", &ORVOSBookmarkOperationResult::bytesTransferred)};
};
