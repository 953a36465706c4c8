#pragma once
// The style in force for one element: its parent's, changed by its own attributes and its
// "style" declarations.
#include <string>

#include "LinkedExtensions/SVGRenderer/SVGNode.hpp"

struct SVGStyle {
    enum class LineCap { butt, round, square };
    enum class LineJoin { miter, round, bevel };

    std::string fill = "black";
    std::string stroke = "none";
    double strokeWidth = 1;
    double opacity = 1;
    double fillOpacity = 1;
    double strokeOpacity = 1;
    LineCap lineCap = LineCap::butt;
    LineJoin lineJoin = LineJoin::miter;
    bool evenOdd = false;
    bool hidden = false;

    SVGStyle applying(const SVGNode& node) const;
};
