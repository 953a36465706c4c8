#pragma once
// Where the retained shapes are: overlap tests of two shapes and the point test. They work on
// the records' boxes in window coordinates and ignore rotation. All are pure.
#include "Core/BasicGraphicsShape.hpp"

#include <string>
#include <vector>

class BasicRuntime;

namespace BasicShapeHitTests {

// Hidden or fully transparent shapes never overlap. Without ellipse geometry the boxes are
// compared (touching edges do not overlap); with it, ellipses are tested as ellipses.
bool shapesOverlap(const BasicGraphicsShape& a, const BasicGraphicsShape& b, bool useEllipseGeometry);

// Each shape as the circle around its box centre through its box corners; visibility is ignored.
bool circlesOverlap(const BasicGraphicsShape& a, const BasicGraphicsShape& b);

// Whether the point hits the shape: inside its box (edges included) and, for ellipses,
// triangles and lines, inside their geometry.
bool pointIsInside(double x, double y, const BasicGraphicsShape& shape);

// Identifiers of the visible, not fully transparent shapes under the point, front first:
// higher layer first, then later creation first.
std::vector<std::string> shapeIDsAt(const BasicRuntime& runtime, double x, double y);

} // namespace BasicShapeHitTests
