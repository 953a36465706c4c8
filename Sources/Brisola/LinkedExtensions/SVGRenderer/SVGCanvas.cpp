/*
 * Turns parsed SVG nodes into cairo drawing. draw walks the tree with an explicit stack; for each
 * drawable node it resolves the node's style over the inherited one, appends its transform, builds
 * an SVGPath with geometry, and paints the fill and then the stroke. Colours, transforms and
 * shapes are read here from attribute text; what cannot be read yields none or the identity, so
 * the part is skipped. Each cairo_save made for a node is matched by a cairo_restore when its
 * frame is popped, so transforms never leak to siblings.
 */
#include "LinkedExtensions/SVGRenderer/SVGCanvas.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>

#include "Foundation/BasicUnicode.hpp"
#include "LinkedExtensions/SVGRenderer/SVGNumbers.hpp"
#include "LinkedExtensions/SVGRenderer/SVGPathParser.hpp"

namespace SVGCanvas {

namespace {

// The names are compared against paint text that color has already trimmed and lower-cased.
struct NamedColor {
    std::string_view name;
    SVGColor color;
};

constexpr std::array<NamedColor, 18> namedColors = {{
    {"black", {0, 0, 0, 1}},
    {"white", {1, 1, 1, 1}},
    {"red", {1, 0, 0, 1}},
    {"green", {0, 0.5, 0, 1}},
    {"blue", {0, 0, 1, 1}},
    {"yellow", {1, 1, 0, 1}},
    {"orange", {1, 0.647, 0, 1}},
    {"purple", {0.5, 0, 0.5, 1}},
    {"gray", {0.5, 0.5, 0.5, 1}},
    {"grey", {0.5, 0.5, 0.5, 1}},
    {"silver", {0.75, 0.75, 0.75, 1}},
    {"navy", {0, 0, 0.5, 1}},
    {"teal", {0, 0.5, 0.5, 1}},
    {"aqua", {0, 1, 1, 1}},
    {"fuchsia", {1, 0, 1, 1}},
    {"lime", {0, 1, 0, 1}},
    {"maroon", {0.5, 0, 0, 1}},
    {"transparent", {0, 0, 0, 0}},
}};

// Bézier handle length of a quarter ellipse.
constexpr double kappa = 0.5522847498307936;

// Reads 3, 6 or 8 lower-case hex digits; other lengths or other characters give none. The short
// form scales each digit by 1/15, so "f80" is (1, 0.533, 0, 1). The long forms take byte pairs
// over 255, so "ff8000" is (1, 0.502, 0, 1), and an eighth-digit pair becomes alpha.
std::optional<SVGColor> hexColor(std::string_view digits)
{
    if (digits.size() != 3 && digits.size() != 6 && digits.size() != 8) return std::nullopt;
    // Eight slots, the most that any accepted length needs.
    std::array<int, 8> values{};
    for (std::size_t index = 0; index < digits.size(); ++index) {
        const char c = digits[index];
        if (c >= '0' && c <= '9')
            values[index] = c - '0';
        else if (c >= 'a' && c <= 'f')
            values[index] = c - 'a' + 10;
        else
            return std::nullopt;
    }
    if (digits.size() == 3) return SVGColor{values[0] / 15.0, values[1] / 15.0, values[2] / 15.0, 1};
    const auto pair = [&](std::size_t at) { return (values[at] * 16 + values[at + 1]) / 255.0; };
    return SVGColor{pair(0), pair(2), pair(4), digits.size() == 8 ? pair(6) : 1.0};
}

// The numbers between a function's opening text and the text's last character.
std::vector<double> functionNumbers(std::string_view text, std::size_t prefix)
{
    // Drops the prefix and the final character, which is taken as the closing parenthesis:
    // "rgb(1,2,3)" with prefix 4 gives "1,2,3". Text no longer than the prefix gives no numbers.
    if (text.size() <= prefix) return {};
    return *SVGNumbers::numberList(text.substr(prefix, text.size() - prefix - 1));
}

// Maps a 0–255 component to 0–1 and clamps, so 300 becomes 1 and -5 becomes 0.
double channel(double value) { return std::clamp(value / 255, 0.0, 1.0); }

std::optional<SVGColor> parsedColor(const std::string& text)
{
    // "none" and paint references give no colour, so that fill or stroke is skipped.
    if (text == "none" || text.starts_with("url(")) return std::nullopt;
    if (text.starts_with("#")) return hexColor(std::string_view(text).substr(1));
    for (const auto& named : namedColors)
        if (named.name == text) return named.color;
    // "rgba(" does not start with "rgb(", so the two branches never both match. Numbers past the
    // needed count are ignored, and too few fall through to none.
    if (text.starts_with("rgb(")) {
        const auto numbers = functionNumbers(text, 4);
        if (numbers.size() >= 3) return SVGColor{channel(numbers[0]), channel(numbers[1]), channel(numbers[2]), 1};
    }
    if (text.starts_with("rgba(")) {
        const auto numbers = functionNumbers(text, 5);
        // Alpha is taken as 0–1 directly, not divided by 255.
        if (numbers.size() >= 4)
            return SVGColor{channel(numbers[0]), channel(numbers[1]), channel(numbers[2]),
                            std::clamp(numbers[3], 0.0, 1.0)};
    }
    return std::nullopt;
}

// cairo's argument order xx, yx, xy, yy, x0, y0 matches SVG's matrix(a b c d e f).
cairo_matrix_t matrix(double a, double b, double c, double d, double e, double f)
{
    cairo_matrix_t result;
    cairo_matrix_init(&result, a, b, c, d, e, f);
    return result;
}

// One transform function by its lower-cased name and numbers.
cairo_matrix_t transformFunction(const std::string& name, const std::vector<double>& k)
{
    // A missing number takes the function's default. radians is built from the first number, which
    // rotate, skewX and skewY read as degrees.
    const auto at = [&](std::size_t index, double fallback) { return index < k.size() ? k[index] : fallback; };
    const double radians = at(0, 0) * std::numbers::pi / 180;
    // matrix needs all six numbers, or it becomes the identity.
    if (name == "matrix") return k.size() >= 6 ? matrix(k[0], k[1], k[2], k[3], k[4], k[5]) : matrix(1, 0, 0, 1, 0, 0);
    if (name == "translate") return matrix(1, 0, 0, 1, at(0, 0), at(1, 0));
    // scale(2) scales both axes by 2, since the y factor defaults to the x factor.
    if (name == "scale") return matrix(at(0, 1), 0, 0, at(1, at(0, 1)), 0, 0);
    if (name == "rotate") {
        const double cosine = std::cos(radians), sine = std::sin(radians);
        cairo_matrix_t rotation = matrix(cosine, sine, -sine, cosine, 0, 0);
        // With fewer than three numbers the centre is ignored, so rotate(90, 5) turns about the
        // origin.
        if (k.size() < 3) return rotation;
        // Move the centre to the origin, rotate, move back.
        cairo_matrix_t result = matrix(1, 0, 0, 1, -k[1], -k[2]);
        // cairo_matrix_multiply applies its first operand first, so the result moves the centre to
        // the origin, then rotates, then moves it back.
        cairo_matrix_multiply(&result, &result, &rotation);
        const cairo_matrix_t back = matrix(1, 0, 0, 1, k[1], k[2]);
        cairo_matrix_multiply(&result, &result, &back);
        return result;
    }
    if (name == "skewx") return matrix(1, 0, std::tan(radians), 1, 0, 0);
    // Only the six names listed in parseTransform reach here, so anything left is skewY.
    return matrix(1, std::tan(radians), 0, 1, 0, 0); // skewy
}

// Changes only A–Z and keeps the byte length, so positions found in the lowered text also index
// the original text in parseTransform.
std::string asciiLowercased(std::string_view text)
{
    std::string lowered(text);
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lowered;
}

// Four cubic quarter arcs, starting at the rightmost point and passing through (cx, cy + ry)
// first. The handle length rx × kappa keeps each quarter close to a true arc.
void addEllipse(SVGPath& path, double cx, double cy, double rx, double ry)
{
    const double hx = rx * kappa, hy = ry * kappa;
    path.moveTo({cx + rx, cy});
    path.cubicTo({cx + rx, cy + hy}, {cx + hx, cy + ry}, {cx, cy + ry});
    path.cubicTo({cx - hx, cy + ry}, {cx - rx, cy + hy}, {cx - rx, cy});
    path.cubicTo({cx - rx, cy - hy}, {cx - hx, cy - ry}, {cx, cy - ry});
    path.cubicTo({cx + hx, cy - ry}, {cx + rx, cy - hy}, {cx + rx, cy});
    path.close();
}

// Goes clockwise in y-down space, starting where the top-left corner ends and alternating a
// straight edge with a corner curve. geometry has already clamped rx and ry to half the size.
void addRoundedRect(SVGPath& path, double x, double y, double w, double h, double rx, double ry)
{
    const double hx = rx * kappa, hy = ry * kappa;
    path.moveTo({x + rx, y});
    path.lineTo({x + w - rx, y});
    path.cubicTo({x + w - rx + hx, y}, {x + w, y + ry - hy}, {x + w, y + ry});
    path.lineTo({x + w, y + h - ry});
    path.cubicTo({x + w, y + h - ry + hy}, {x + w - rx + hx, y + h}, {x + w - rx, y + h});
    path.lineTo({x + rx, y + h});
    path.cubicTo({x + rx - hx, y + h}, {x, y + h - ry + hy}, {x, y + h - ry});
    path.lineTo({x, y + ry});
    path.cubicTo({x, y + ry - hy}, {x + rx - hx, y}, {x + rx, y});
    path.close();
}

std::optional<SVGPath> pointsPath(const SVGNode& node, bool closed)
{
    const auto numbers = SVGNumbers::numberList(node.attribute("points"));
    // At least two points and an even count are required, or the whole element is dropped; "0,0
    // 10,0 10,10" gives a move and two lines.
    if (!numbers || numbers->size() < 4 || numbers->size() % 2 != 0) return std::nullopt;
    SVGPath path;
    path.moveTo({(*numbers)[0], (*numbers)[1]});
    for (std::size_t index = 2; index < numbers->size(); index += 2)
        path.lineTo({(*numbers)[index], (*numbers)[index + 1]});
    if (closed) path.close();
    return path;
}

void appendPath(cairo_t* context, const SVGPath& path)
{
    // Starts a fresh path each time, since cairo_fill and cairo_stroke consume the current one.
    cairo_new_path(context);
    double x = 0, y = 0;
    for (const auto& element : path.elements) {
        const auto& p = element.points;
        switch (element.kind) {
        case SVGPathElement::Kind::move: cairo_move_to(context, p[0].x, p[0].y); break;
        case SVGPathElement::Kind::line: cairo_line_to(context, p[0].x, p[0].y); break;
        case SVGPathElement::Kind::cubic:
            cairo_curve_to(context, p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y);
            break;
        // cairo has no quadratic segment, so the curve becomes a cubic whose controls lie two
        // thirds of the way from each end to the quadratic control point. From (0,0) via (3,3) to
        // (6,0) this gives controls (2,2) and (4,2). Without a current point, the control point
        // serves as the start.
        case SVGPathElement::Kind::quadratic:
            if (cairo_has_current_point(context))
                cairo_get_current_point(context, &x, &y);
            else
                x = p[0].x, y = p[0].y;
            cairo_curve_to(context, x + 2.0 / 3 * (p[0].x - x), y + 2.0 / 3 * (p[0].y - y),
                           p[1].x + 2.0 / 3 * (p[0].x - p[1].x), p[1].y + 2.0 / 3 * (p[0].y - p[1].y), p[1].x, p[1].y);
            break;
        case SVGPathElement::Kind::close: cairo_close_path(context); break;
        }
    }
}

void paint(cairo_t* context, const SVGPath& path, const SVGStyle& style)
{
    // The save/restore pair keeps the line settings, fill rule and source from reaching the next
    // node.
    cairo_save(context);
    cairo_set_line_width(context, style.strokeWidth);
    cairo_set_line_cap(context,
                       style.lineCap == SVGStyle::LineCap::round        ? CAIRO_LINE_CAP_ROUND
                           : style.lineCap == SVGStyle::LineCap::square ? CAIRO_LINE_CAP_SQUARE
                                                                        : CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(context,
                        style.lineJoin == SVGStyle::LineJoin::round       ? CAIRO_LINE_JOIN_ROUND
                            : style.lineJoin == SVGStyle::LineJoin::bevel ? CAIRO_LINE_JOIN_BEVEL
                                                                          : CAIRO_LINE_JOIN_MITER);
    // The fill is painted before the stroke, so the stroke sits on top. Each multiplies the
    // paint's alpha by the group opacity and its own opacity: opacity 0.5 with fill-opacity 0.5
    // gives a quarter of the paint's alpha.
    if (asciiLowercased(style.fill) != "none")
        if (const auto fill = color(style.fill, style.opacity * style.fillOpacity)) {
            appendPath(context, path);
            cairo_set_fill_rule(context, style.evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
            cairo_set_source_rgba(context, fill->red, fill->green, fill->blue, fill->alpha);
            cairo_fill(context);
        }
    // A zero or negative width draws no stroke, whatever the colour.
    if (asciiLowercased(style.stroke) != "none" && style.strokeWidth > 0)
        if (const auto stroke = color(style.stroke, style.opacity * style.strokeOpacity)) {
            appendPath(context, path);
            cairo_set_source_rgba(context, stroke->red, stroke->green, stroke->blue, stroke->alpha);
            cairo_stroke(context);
        }
    cairo_restore(context);
}

// draw skips these elements together with their whole subtree.
bool drawsNothing(const std::string& name)
{
    return name == "defs" || name == "title" || name == "desc" || name == "metadata";
}

// Appends the node's transform; false when it cannot be applied (degenerate or not finite), in
// which case the node and its descendants are not drawn: they would cover no pixel.
bool applyTransform(cairo_t* context, const SVGNode& node)
{
    const auto text = node.attribute("transform");
    // Without the attribute there is nothing to apply, and drawing goes on.
    if (!text) return true;
    cairo_matrix_t transform = parseTransform(*text);
    cairo_matrix_t combined;
    cairo_get_matrix(context, &combined);
    // The node's transform is applied to points first, then the matrix already in place.
    cairo_matrix_multiply(&combined, &transform, &combined);
    cairo_matrix_t inverse = combined;
    // inverse is a copy used only to test invertibility. The matrix is set only after both checks
    // pass, so a rejected transform leaves the context untouched.
    for (const double value : {combined.xx, combined.yx, combined.xy, combined.yy, combined.x0, combined.y0})
        if (!std::isfinite(value)) return false;
    if (cairo_matrix_invert(&inverse) != CAIRO_STATUS_SUCCESS) return false;
    cairo_set_matrix(context, &combined);
    return true;
}

} // namespace

std::optional<SVGColor> color(std::string_view paint, double alpha)
{
    // Trims and lower-cases first, so " RED " is accepted; rgba(0,0,0,0.5) with alpha 0.4 ends
    // with alpha 0.2.
    auto found = parsedColor(BasicUnicode::lowercased(BasicUnicode::trimmed(paint)));
    if (found) found->alpha *= alpha;
    return found;
}

cairo_matrix_t parseTransform(std::string_view text)
{
    static constexpr std::string_view names[] = {"matrix", "translate", "scale", "rotate", "skewx", "skewy"};
    const std::string lowered = asciiLowercased(text);
    cairo_matrix_t result = matrix(1, 0, 0, 1, 0, 0);
    std::size_t at = 0;
    // Walks the lowered text. A known name counts only when optional spaces, then "(", follow it
    // and a ")" comes later; any other character is skipped one at a time, so separators and stray
    // text are passed over.
    while (at < lowered.size()) {
        std::string_view matched;
        for (const auto name : names)
            if (std::string_view(lowered).substr(at).starts_with(name)) {
                matched = name;
                break;
            }
        if (matched.empty()) {
            ++at;
            continue;
        }
        std::size_t open = at + matched.size();
        while (open < lowered.size() && std::isspace(static_cast<unsigned char>(lowered[open]))) ++open;
        const std::size_t close =
            open < lowered.size() && lowered[open] == '(' ? lowered.find(')', open) : std::string::npos;
        if (close == std::string::npos) {
            ++at;
            continue;
        }
        // The numbers come from the original text; positions agree because asciiLowercased keeps
        // the length.
        const auto numbers = *SVGNumbers::numberList(std::string_view(text).substr(open + 1, close - open - 1));
        // The first function is outermost: a point meets the last one first.
        const cairo_matrix_t function = transformFunction(std::string(matched), numbers);
        // Each new function is multiplied in on the point side. For "translate(10) scale(2)", the
        // point (1, 0) is scaled to (2, 0) and then translated to (12, 0).
        cairo_matrix_multiply(&result, &function, &result);
        at = close + 1;
    }
    return result;
}

std::optional<SVGPath> geometry(const SVGNode& node)
{
    const auto length = [&](std::string_view name) { return SVGNumbers::length(node.attribute(name)); };
    const auto orZero = [&](std::string_view name) { return length(name).value_or(0); };
    SVGPath path;
    // A rect with a missing, unreadable or negative width or height is dropped; x and y default to
    // 0.
    if (node.name == "rect") {
        const auto width = length("width"), height = length("height");
        if (!width || !height || *width < 0 || *height < 0) return std::nullopt;
        const double x = orZero("x"), y = orZero("y");
        const double rx = std::max(0.0, orZero("rx"));
        // A missing ry takes rx after rx has been clamped to 0; a negative ry becomes 0.
        const double ry = std::max(0.0, length("ry").value_or(rx));
        if (rx > 0 || ry > 0) {
            // Each corner radius is clamped to half its side, so rx 5 on a width of 8 gives 4. If
            // either radius ends at 0, the rect is drawn with square corners.
            const double cornerX = std::min(rx, *width / 2), cornerY = std::min(ry, *height / 2);
            if (cornerX > 0 && cornerY > 0) {
                addRoundedRect(path, x, y, *width, *height, cornerX, cornerY);
                return path;
            }
        }
        path.moveTo({x, y});
        path.lineTo({x + *width, y});
        path.lineTo({x + *width, y + *height});
        path.lineTo({x, y + *height});
        path.close();
        return path;
    }
    if (node.name == "circle" || node.name == "ellipse") {
        const bool circle = node.name == "circle";
        // A circle reads r for both radii.
        const auto rx = length(circle ? "r" : "rx"), ry = length(circle ? "r" : "ry");
        if (!rx || !ry || *rx < 0 || *ry < 0) return std::nullopt;
        addEllipse(path, orZero("cx"), orZero("cy"), *rx, *ry);
        return path;
    }
    if (node.name == "line") {
        // Line endpoints default to 0 and are not validated.
        path.moveTo({orZero("x1"), orZero("y1")});
        path.lineTo({orZero("x2"), orZero("y2")});
        return path;
    }
    if (node.name == "polyline" || node.name == "polygon") return pointsPath(node, node.name == "polygon");
    if (node.name == "path") {
        const auto data = node.attribute("d");
        // A path without d, or one the parser rejects, draws nothing.
        return data ? SVGPathParser::parse(*data) : std::nullopt;
    }
    return std::nullopt;
}

void draw(const SVGNodeTree& tree, std::uint32_t root, cairo_t* context, const SVGStyle& inherited)
{
    // Each frame holds a node, its resolved style and the next child to visit, in place of
    // recursion, so a deep tree does not deepen the call stack.
    struct Frame {
        std::uint32_t node;
        SVGStyle style;
        std::size_t nextChild = 0;
    };
    std::vector<Frame> stack;
    const auto enter = [&](std::uint32_t index, const SVGStyle& parentStyle) {
        const SVGNode& node = tree.nodes[index];
        if (drawsNothing(node.name)) return;
        SVGStyle style = parentStyle.applying(node);
        // A hidden node returns before cairo_save and is never pushed, so its children are skipped
        // too.
        if (style.hidden) return;
        cairo_save(context);
        // A rejected transform is restored at once and pushes no frame, which keeps saves and
        // restores paired.
        if (!applyTransform(context, node)) {
            cairo_restore(context);
            return;
        }
        if (const auto path = geometry(node)) paint(context, *path, style);
        stack.push_back({index, std::move(style)});
    };
    enter(root, inherited);
    while (!stack.empty()) {
        Frame& top = stack.back();
        const auto& children = tree.nodes[top.node].children;
        if (top.nextChild < children.size()) {
            // `enter` reads the parent's style before it grows the stack.
            enter(children[top.nextChild++], top.style);
        } else {
            // Popping after the last child undoes this node's cairo_save and transform.
            cairo_restore(context);
            stack.pop_back();
        }
    }
}

} // namespace SVGCanvas
