#pragma once
// The constant rows of the standard catalogue: library, signature and summary. Name, kind and
// insert text follow from the signature.
#include <cstddef>
#include <span>
#include <string_view>

struct BasicStandardCompletionRow {
    std::string_view library;
    std::string_view signature;
    std::string_view summary;
};

namespace BasicStandardCompletionRows {

std::span<const BasicStandardCompletionRow> builtIn();
std::span<const BasicStandardCompletionRow> supplementary();

} // namespace BasicStandardCompletionRows
