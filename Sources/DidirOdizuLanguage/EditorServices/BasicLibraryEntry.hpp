#pragma once
// One member of one library namespace, as completion, signature help and the library panels
// know it.
#include "EditorServices/BasicLibraryExecutionStatus.hpp"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

struct BasicLibraryEntry {
    std::string library; // the namespace, e.g. "TextWindow"
    std::string name; // the member, e.g. "WriteLine"
    std::string signature; // the call shape shown to the user, e.g. "WriteLine(data)"
    std::string summary; // one line; may be empty
    std::string kind = "method"; // "method", "property", "event", "field" (free text)
    std::string insertText; // what the editor inserts when the entry is chosen
    BasicLibraryExecutionStatus executionStatus = BasicLibraryExecutionStatus::documentationOnly;

    BasicLibraryEntry() = default;
    // Without an insert text, it is `defaultInsertText(name, kind)`. Nothing else is changed.
    BasicLibraryEntry(std::string library, std::string name, std::string signature, std::string summary,
                      std::string kind, std::optional<std::string> insertText,
                      BasicLibraryExecutionStatus executionStatus);

    // The name for kind "property" (exactly, letter case counts), else the name and "(".
    static std::string defaultInsertText(std::string_view name, std::string_view kind);

    // library + "." + name, exactly as stored.
    std::string qualifiedName() const;
    std::string id() const { return qualifiedName(); }
    // qualifiedName() lower-cased: two entries with the same key are the same member.
    std::string uniquenessKey() const;

    // Decoding: "library", "name", "signature" required strings; "summary" (""), "kind"
    // ("method"), "insertText" (the default rule) and "executionStatus" ("documentationOnly")
    // optional, null counting as absent; unknown keys ignored. Throws nlohmann::json::exception.
    static BasicLibraryEntry fromJSON(const nlohmann::json& json);
    // All seven keys.
    nlohmann::json toJSON() const;

    friend bool operator==(const BasicLibraryEntry&, const BasicLibraryEntry&) = default;
};

template <> struct std::hash<BasicLibraryEntry> {
    std::size_t operator()(const BasicLibraryEntry& entry) const noexcept;
};
