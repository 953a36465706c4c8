#pragma once
// Draws an element tree into a cairo context whose transform already maps the document's user
// space onto the bitmap. Nothing here fails: what cannot be read is skipped.
#include <optional>
#include <string_view>

#include <cairo.h>

#include "LinkedExtensions/SVGRenderer/SVGNode.hpp"
#include "LinkedExtensions/SVGRenderer/SVGPath.hpp"
#include "LinkedExtensions/SVGRenderer/SVGStyle.hpp"

struct SVGColor {
    double red = 0, green = 0, blue = 0, alpha = 1;
};

namespace SVGCanvas {

// Draws `root` of `tree` and its descendants with an explicit stack.
void draw(const SVGNodeTree& tree, std::uint32_t root, cairo_t* context, const SVGStyle& inherited);

std::optional<SVGPath> geometry(const SVGNode& node);
// The paint's colour with its alpha multiplied by `alpha`, or none.
std::optional<SVGColor> color(std::string_view paint, double alpha);
// [a b c d e f]; the identity when nothing in the text is recognised.
cairo_matrix_t parseTransform(std::string_view text);

} // namespace SVGCanvas
