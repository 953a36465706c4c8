#pragma once
// A drawable path: moves, lines, cubic and quadratic Bézier segments and closes.
#include <vector>

struct SVGPoint {
    double x = 0;
    double y = 0;
};

struct SVGPathElement {
    enum class Kind { move, line, cubic, quadratic, close };
    Kind kind;
    SVGPoint points[3]; // controls first, the end point last
};

struct SVGPath {
    std::vector<SVGPathElement> elements;

    void moveTo(SVGPoint p) { elements.push_back({SVGPathElement::Kind::move, {p}}); }
    void lineTo(SVGPoint p) { elements.push_back({SVGPathElement::Kind::line, {p}}); }
    void cubicTo(SVGPoint c1, SVGPoint c2, SVGPoint p)
    {
        elements.push_back({SVGPathElement::Kind::cubic, {c1, c2, p}});
    }
    void quadraticTo(SVGPoint c, SVGPoint p) { elements.push_back({SVGPathElement::Kind::quadratic, {c, p}}); }
    void close() { elements.push_back({SVGPathElement::Kind::close, {}}); }
};
