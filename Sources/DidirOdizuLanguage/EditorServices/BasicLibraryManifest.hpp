#pragma once
// A completion dictionary: a named, versioned list of entries, stored as a `.sblibrary.json` file.
#include "EditorServices/BasicLibraryEntry.hpp"
#include "EditorServices/BasicLibraryManifestError.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

struct BasicLibraryManifest {
    std::int64_t formatVersion = 1;
    std::string name;
    std::string version;
    std::optional<std::string> author;
    std::optional<std::string> summary;
    std::vector<BasicLibraryEntry> entries; // in file order

    // Decoding: "formatVersion" (integer), "name", "version" and "entries" required;
    // "author" and "summary" optional (null counts as absent); unknown keys ignored.
    // Applies no validation. Throws nlohmann::json::exception.
    static BasicLibraryManifest fromJSON(const nlohmann::json& json);
    // "author" and "summary" only when present.
    nlohmann::json toJSON() const;

    // The file form: pretty-printed JSON, keys of every object in ascending order, UTF-8.
    // Throws nlohmann::json::exception when a text is not valid UTF-8.
    std::string encodedFileText() const;
    // Replaces the file at `path` atomically with encodedFileText(). Throws BasicPlatformError.
    void write(const std::filesystem::path& path) const;

    friend bool operator==(const BasicLibraryManifest&, const BasicLibraryManifest&) = default;
};

template <> struct std::hash<BasicLibraryManifest> {
    std::size_t operator()(const BasicLibraryManifest& manifest) const noexcept;
};

namespace BasicIntelliSense {

// Reads, decodes and validates a dictionary file. Throws BasicPlatformError when the file cannot
// be read, nlohmann::json::exception when it does not decode, BasicLibraryManifestError when it
// is not valid. Returns the dictionary exactly as decoded (validation trims for its tests only).
BasicLibraryManifest loadManifest(const std::filesystem::path& path);

} // namespace BasicIntelliSense
