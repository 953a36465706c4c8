#pragma once
// Path data of a `path` element ("d"): M, L, H, V, C, S, Q, T, A and Z, absolute and relative,
// with implicit repetition. Any error discards the whole path; arcs become chains of lines.
#include <optional>
#include <string_view>

#include "LinkedExtensions/SVGRenderer/SVGPath.hpp"

namespace SVGPathParser {

inline constexpr int maximumCommands = 50000;

std::optional<SVGPath> parse(std::string_view data);

// Appends the elliptical arc from `from` to `to` as straight segments of at most 15 degrees.
void addArc(SVGPath& path, SVGPoint to, SVGPoint from, double rx, double ry, double rotation, bool largeArc,
            bool sweep);

} // namespace SVGPathParser
