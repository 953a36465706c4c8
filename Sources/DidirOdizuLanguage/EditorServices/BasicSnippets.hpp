#pragma once
// A code snippet offered in the snippet menu; choosing it inserts `source` at the caret.
#include <cstddef>
#include <functional>
#include <string>

struct BasicCodeSnippet {
    std::string title;
    std::string category;
    std::string summary;
    std::string source;

    // category + "." + title, e.g. "Getting Started.Hello World".
    std::string id() const { return category + "." + title; }

    friend bool operator==(const BasicCodeSnippet&, const BasicCodeSnippet&) = default;
};

template <> struct std::hash<BasicCodeSnippet> {
    std::size_t operator()(const BasicCodeSnippet& snippet) const noexcept;
};
