#pragma once
// The element tree of one document, held flat: nodes refer to their children by index, so no
// walk over it ever recurses.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct SVGNode {
    std::string name; // lower-cased, any prefix kept
    std::vector<std::pair<std::string, std::string>> attributes; // as written, in document order
    std::vector<std::uint32_t> children;

    // The value of the attribute of exactly that name.
    std::optional<std::string_view> attribute(std::string_view attributeName) const
    {
        for (const auto& [key, value] : attributes)
            if (key == attributeName) return std::string_view(value);
        return std::nullopt;
    }
};

struct SVGNodeTree {
    std::vector<SVGNode> nodes; // the root first
};
