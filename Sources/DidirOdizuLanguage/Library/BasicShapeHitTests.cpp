/*
 * Answers where retained shapes are: overlap tests between two shape records, a point-in-shape
 * test, and a query listing the shapes under a point. shapesOverlap chooses between a box test and
 * ellipse geometry by the kinds of the pair. pointIsInside first checks the box, then refines the
 * result for ellipses, triangles and lines. Triangle and line points are local to the shape's box
 * origin. shapeIDsAt reads graphicsShapes and graphicsShapeOrder from the run's library state and
 * ranks hits by layer, then by position in the creation order.
 */
#include "Library/BasicShapeHitTests.hpp"

#include "Core/BasicRuntime.hpp"
#include "Library/BasicLibraryState.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace BasicShapeHitTests {

namespace {

using Kind = BasicGraphicsShape::Kind;

// Floor for radii that are used as divisors, so an ellipse with zero width or height never divides
// by zero.
constexpr double smallestRadius = 0.0001;

// The value, or the smallest radius when it is below that or not a number.
double atLeastSmallestRadius(double value) { return value >= smallestRadius ? value : smallestRadius; }

// An opacity that is not a number fails the comparison, so such a shape counts as not shown.
bool isShown(const BasicGraphicsShape& shape) { return shape.isVisible && shape.opacity > 0; }

bool boxesOverlap(const BasicGraphicsShape& a, const BasicGraphicsShape& b)
{
    // Strict comparisons: boxes at x 0 width 10 and at x 10 give 10 < 10, false, so boxes that
    // only share an edge do not overlap.
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

bool ellipsesOverlap(const BasicGraphicsShape& a, const BasicGraphicsShape& b)
{
    // Compares the centre distance against an ellipse whose radii are the sums of both radii. This
    // is exact for two circles and approximate otherwise. Touching counts: circles of width 10 at
    // x 0 and x 10 give rx 10, dx -10, 1 <= 1.
    const double rx = atLeastSmallestRadius(a.width / 2 + b.width / 2);
    const double ry = atLeastSmallestRadius(a.height / 2 + b.height / 2);
    const double dx = (a.x + a.width / 2) - (b.x + b.width / 2);
    const double dy = (a.y + a.height / 2) - (b.y + b.height / 2);
    return (dx / rx) * (dx / rx) + (dy / ry) * (dy / ry) <= 1;
}

bool ellipseOverlapsBox(const BasicGraphicsShape& ellipse, const BasicGraphicsShape& box)
{
    const double cx = ellipse.x + ellipse.width / 2;
    const double cy = ellipse.y + ellipse.height / 2;
    const double rx = atLeastSmallestRadius(ellipse.width / 2);
    const double ry = atLeastSmallestRadius(ellipse.height / 2);
    // Clamps the ellipse centre into the box to get the box point nearest to it. A centre inside
    // the box gives ex = ey = 0, so the shapes always overlap then.
    const double nx = std::min(box.x + box.width, std::max(box.x, cx));
    const double ny = std::min(box.y + box.height, std::max(box.y, cy));
    const double ex = (cx - nx) / rx;
    const double ey = (cy - ny) / ry;
    return ex * ex + ey * ey <= 1;
}

// Even-odd ray casting toward +x in box-local coordinates; fewer than three points never hit.
bool pointInPolygon(double lx, double ly, const std::vector<BasicGraphicsPoint>& points)
{
    if (points.size() < 3) return false;
    bool inside = false;
    // j starts at the last point, so the first edge tested closes the polygon from the last point
    // back to the first.
    std::size_t j = points.size() - 1;
    for (std::size_t i = 0; i < points.size(); j = i++) {
        const BasicGraphicsPoint& pi = points[i];
        const BasicGraphicsPoint& pj = points[j];
        // Skips edges that do not straddle the horizontal through ly. This includes horizontal
        // edges, and the half-open test counts a vertex lying on that line once.
        if ((ly < pi.y) == (ly < pj.y)) continue;
        double divisor = pj.y - pi.y;
        if (divisor == 0) divisor = 0.0000001;
        const double xc = pi.x + (pj.x - pi.x) * (ly - pi.y) / divisor;
        // Each crossing right of the point flips the state, so an odd count means inside.
        if (lx < xc) inside = !inside;
    }
    return inside;
}

// Only the first two points are used. The tolerance is half the stroke plus 2, at least 3: stroke
// 2 gives 3, stroke 6 gives 5.
bool pointNearSegment(double lx, double ly, const BasicGraphicsShape& line)
{
    if (line.points.size() < 2) return false;
    const BasicGraphicsPoint& p0 = line.points[0];
    const BasicGraphicsPoint& p1 = line.points[1];
    const double ex = p1.x - p0.x;
    const double ey = p1.y - p0.y;
    const double lengthSquared = ex * ex + ey * ey;
    // t is the projection of the point onto the segment as a fraction of its length; a zero-length
    // segment measures from p0.
    double t = lengthSquared == 0 ? 0 : ((lx - p0.x) * ex + (ly - p0.y) * ey) / lengthSquared;
    t = std::clamp(t >= 0 ? t : 0.0, 0.0, 1.0); // NaN counts as 0
    const double distance = std::hypot(lx - (p0.x + t * ex), ly - (p0.y + t * ey));
    const double reach = line.strokeWidth / 2 + 2;
    return distance <= (reach > 3 ? reach : 3);
}

} // namespace

bool shapesOverlap(const BasicGraphicsShape& a, const BasicGraphicsShape& b, bool useEllipseGeometry)
{
    if (!isShown(a) || !isShown(b)) return false;
    const bool aIsEllipse = a.kind == Kind::ellipse;
    const bool bIsEllipse = b.kind == Kind::ellipse;
    // Triangles and lines are tested as boxes here; in a mixed pair the ellipse is passed first.
    if (!useEllipseGeometry || (!aIsEllipse && !bIsEllipse)) return boxesOverlap(a, b);
    if (aIsEllipse && bIsEllipse) return ellipsesOverlap(a, b);
    return aIsEllipse ? ellipseOverlapsBox(a, b) : ellipseOverlapsBox(b, a);
}

bool circlesOverlap(const BasicGraphicsShape& a, const BasicGraphicsShape& b)
{
    // Radius is half the box diagonal, so a 6 × 8 box gives 5; touching circles count as
    // overlapping.
    const double ra = std::hypot(a.width, a.height) / 2;
    const double rb = std::hypot(b.width, b.height) / 2;
    const double distance =
        std::hypot((a.x + a.width / 2) - (b.x + b.width / 2), (a.y + a.height / 2) - (b.y + b.height / 2));
    return distance <= ra + rb;
}

bool pointIsInside(double x, double y, const BasicGraphicsShape& shape)
{
    // Box-local coordinates, matching the points that addPolygonShape stores relative to the box's
    // top-left.
    const double lx = x - shape.x;
    const double ly = y - shape.y;
    // Written as a negation so a point or size that is not a number fails the test.
    if (!(lx >= 0 && ly >= 0 && lx <= shape.width && ly <= shape.height)) return false;
    switch (shape.kind) {
    case Kind::ellipse: {
        const double rx = atLeastSmallestRadius(shape.width / 2);
        const double ry = atLeastSmallestRadius(shape.height / 2);
        // In local coordinates the ellipse centre is (rx, ry).
        const double ex = (lx - rx) / rx;
        const double ey = (ly - ry) / ry;
        return ex * ex + ey * ey <= 1;
    }
    case Kind::triangle: return pointInPolygon(lx, ly, shape.points);
    case Kind::line: return pointNearSegment(lx, ly, shape);
    // Rectangles, text, images and all other kinds hit anywhere in their box.
    default: return true;
    }
}

std::vector<std::string> shapeIDsAt(const BasicRuntime& runtime, double x, double y)
{
    // The string_view keys point into the order vector's strings, which are left unchanged during
    // this call. An id listed twice keeps its last index.
    std::unordered_map<std::string_view, std::ptrdiff_t> creationPosition;
    for (std::size_t index = 0; index < BasicLibraryState::of(runtime).graphicsShapeOrder.size(); ++index)
        creationPosition[BasicLibraryState::of(runtime).graphicsShapeOrder[index]] = static_cast<std::ptrdiff_t>(index);

    // Points into graphicsShapes entries, which stay in place while this function runs.
    struct Hit {
        const std::string* id;
        const BasicGraphicsShape* shape;
        std::ptrdiff_t position; // -1 when not in the creation order
    };
    std::vector<Hit> hits;
    for (const auto& [id, shape] : BasicLibraryState::of(runtime).graphicsShapes) {
        if (!isShown(shape) || !pointIsInside(x, y, shape)) continue;
        const auto found = creationPosition.find(id);
        // A shape missing from the order gets -1, so it sorts behind every ordered shape of the
        // same layer.
        hits.push_back({&id, &shape, found == creationPosition.end() ? -1 : found->second});
    }
    // Example: zIndex 2 comes before 1; at equal zIndex, position 5 comes before 3. The stable
    // sort keeps the map's iteration order for full ties.
    std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
        if (a.shape->zIndex != b.shape->zIndex) return a.shape->zIndex > b.shape->zIndex;
        return a.position > b.position;
    });
    std::vector<std::string> ids;
    ids.reserve(hits.size());
    for (const Hit& hit : hits) ids.push_back(*hit.id);
    return ids;
}

} // namespace BasicShapeHitTests
