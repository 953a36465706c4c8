#pragma once
// Which library member a call is being typed for, and which argument holds the caret.
#include "EditorServices/BasicLibraryEntry.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct BasicSignatureHelp {
    BasicLibraryEntry entry;
    std::int64_t activeParameterIndex = 0; // commas typed at the call's level; may exceed the names
    std::vector<std::string> parameterNames;

    // parameterNames[activeParameterIndex] when the index is in range.
    std::optional<std::string> activeParameterName() const;
    // The first line of the entry's summary that begins with "<active name>:", trimmed; else "".
    std::string activeParameterDescription() const;

    friend bool operator==(const BasicSignatureHelp&, const BasicSignatureHelp&) = default;
};
