#pragma once
// The manifest.json of a .sblib source-library package.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct BasicSourceLibraryManifest {
    std::int64_t formatVersion = 1;
    std::string name;
    std::string version;
    std::string namespaceName; // JSON key "namespace"
    std::string entry; // relative path of the BASIC source inside the package
    bool enabled = true;

    // Decodes the JSON text; nothing when it is not an object with all six keys of the right types.
    static std::optional<BasicSourceLibraryManifest> decode(std::string_view json);
    // Pretty-printed JSON with the six keys.
    std::string encode() const;

    friend bool operator==(const BasicSourceLibraryManifest&, const BasicSourceLibraryManifest&) = default;
};
