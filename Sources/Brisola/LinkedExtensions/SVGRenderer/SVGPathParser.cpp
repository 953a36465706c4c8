/*
 * Turns path data into an SVGPath in two passes. tokenize splits the text into number and letter
 * tokens. parse then walks the tokens with a current command, reads that command's fixed count of
 * numbers and repeats the command while more numbers follow. Along the way it tracks the current
 * point, the subpath start and the last Bézier controls that S and T reflect. addArc converts an
 * arc to centre form and flattens it into lines. Any malformed command discards the whole path.
 */
#include "LinkedExtensions/SVGRenderer/SVGPathParser.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "LinkedExtensions/SVGRenderer/SVGNumbers.hpp"

namespace SVGPathParser {

namespace {

struct Token {
    char letter = 0; // 0 for a number
    double number = 0;
};

// Any character that neither starts a number nor is an ASCII letter, such as a comma or a blank,
// is dropped. "M10,20L30 40" gives M 10 20 L 30 40, and "1.5.5" gives 1.5 and .5. Non-finite
// numbers are kept here, and read rejects them later.
std::vector<Token> tokenize(std::string_view data)
{
    std::vector<Token> tokens;
    while (!data.empty()) {
        if (const std::size_t length = SVGNumbers::numberLength(data)) {
            tokens.push_back({0, SVGNumbers::value(data.substr(0, length))});
            data.remove_prefix(length);
            continue;
        }
        const char c = data.front();
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) tokens.push_back({c, 0});
        data.remove_prefix(1);
    }
    return tokens;
}

SVGPoint operator+(SVGPoint a, SVGPoint b) { return {a.x + b.x, a.y + b.y}; }
// Mirrors control through about: (1,1) about (2,2) gives (3,3).
SVGPoint reflect(SVGPoint control, SVGPoint about) { return {2 * about.x - control.x, 2 * about.y - control.y}; }

// The angle from a to b, signed by their cross product.
double angleBetween(double ax, double ay, double bx, double by)
{
    // The divisor is floored so a zero-length vector cannot divide by zero, and the clamp keeps
    // rounding error inside the domain of acos.
    const double cosine =
        std::clamp((ax * bx + ay * by) / std::max(std::hypot(ax, ay) * std::hypot(bx, by), 0.000001), -1.0, 1.0);
    const double angle = std::acos(cosine);
    // The sign of the cross product puts the result in [-π, π]: positive when b lies
    // counter-clockwise of a in y-up terms.
    return ax * by - ay * bx < 0 ? -angle : angle;
}

} // namespace

void addArc(SVGPath& path, SVGPoint to, SVGPoint from, double rx, double ry, double rotation, bool largeArc, bool sweep)
{
    // A near-zero radius or an arc that ends where it starts is drawn as a straight line to the
    // end point.
    if (std::abs(rx) < 0.0001 || std::abs(ry) < 0.0001 || (to.x == from.x && to.y == from.y)) {
        path.lineTo(to);
        return;
    }
    rx = std::abs(rx);
    ry = std::abs(ry);
    const double phi = rotation * std::numbers::pi / 180;
    const double cosPhi = std::cos(phi), sinPhi = std::sin(phi);
    // Half the chord, rotated into the frame of the ellipse's own axes.
    const double dx = (from.x - to.x) / 2, dy = (from.y - to.y) / 2;
    const double x1 = cosPhi * dx + sinPhi * dy;
    const double y1 = -sinPhi * dx + cosPhi * dy;
    const double lambda = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry);
    // A lambda above 1 means the radii cannot span the chord, so both are scaled up together until
    // they just fit. For an arc from (0,0) to (10,0) with rx = ry = 1, x1 = -5 and lambda = 25, so
    // both radii become 5 and the arc is a half circle.
    if (lambda > 1) {
        rx *= std::sqrt(lambda);
        ry *= std::sqrt(lambda);
    }
    const double rx2 = rx * rx, ry2 = ry * ry;
    // After scaling, the numerator can dip just below zero through rounding, hence the max. The
    // denominator is floored against a zero chord.
    double k = std::sqrt(std::max(0.0, rx2 * ry2 - rx2 * y1 * y1 - ry2 * x1 * x1) /
                         std::max(rx2 * y1 * y1 + ry2 * x1 * x1, 0.000001));
    // There are two possible centres; equal flags pick the one on the other side of the chord.
    if (largeArc == sweep) k = -k;
    const double cxr = k * rx * y1 / ry, cyr = -k * ry * x1 / rx;
    const double cx = cosPhi * cxr - sinPhi * cyr + (from.x + to.x) / 2;
    const double cy = sinPhi * cxr + cosPhi * cyr + (from.y + to.y) / 2;
    const double ux = (x1 - cxr) / rx, uy = (y1 - cyr) / ry;
    const double vx = (-x1 - cxr) / rx, vy = (-y1 - cyr) / ry;
    const double theta1 = angleBetween(1, 0, ux, uy);
    double delta = angleBetween(ux, uy, vx, vy);
    // delta is forced to follow the sweep flag: negative for sweep 0 and positive for sweep 1,
    // adding or removing a full turn as needed.
    if (!sweep && delta > 0)
        delta -= 2 * std::numbers::pi;
    else if (sweep && delta < 0)
        delta += 2 * std::numbers::pi;
    // One segment per 15 degrees, between 1 and 48: a half circle (π) gives 12 and a full turn
    // gives 24. Only the later points are added, because `from` is already the path's current
    // point.
    const int segments = std::clamp(static_cast<int>(std::ceil(std::abs(delta) / (std::numbers::pi / 12))), 1, 48);
    for (int index = 1; index <= segments; ++index) {
        const double theta = theta1 + delta * index / segments;
        path.lineTo({cx + cosPhi * rx * std::cos(theta) - sinPhi * ry * std::sin(theta),
                     cy + sinPhi * rx * std::cos(theta) + cosPhi * ry * std::sin(theta)});
    }
}

std::optional<SVGPath> parse(std::string_view data)
{
    const std::vector<Token> tokens = tokenize(data);
    // Text with no numbers or letters at all, such as "" or ", ,", gives no path.
    if (tokens.empty()) return std::nullopt;

    SVGPath path;
    std::size_t position = 0;
    char command = 0;
    SVGPoint current, subpathStart, lastCubicControl, lastQuadraticControl;
    bool previousCubic = false, previousQuadratic = false;
    int segments = 0;
    double n[7];
    // Takes count consecutive finite numbers into n. A letter, a non-finite value or too few
    // tokens fails without moving position.
    const auto read = [&](std::size_t count) {
        if (position + count > tokens.size()) return false;
        for (std::size_t index = 0; index < count; ++index) {
            const Token& token = tokens[position + index];
            if (token.letter || !std::isfinite(token.number)) return false;
            n[index] = token.number;
        }
        position += count;
        return true;
    };

    while (position < tokens.size()) {
        // Without a new letter, the previous command repeats with the next numbers.
        if (tokens[position].letter) command = tokens[position++].letter;
        // This fails on numbers before any command, on numbers straight after Z (which clears
        // command), and past maximumCommands segments.
        if (!command || segments >= maximumCommands) return std::nullopt;
        const bool relative = command >= 'a' && command <= 'z';
        const SVGPoint p = current;
        // Relative commands add their numbers to the current point; absolute ones add them to
        // (0,0).
        const SVGPoint origin = relative ? p : SVGPoint{};
        SVGPoint end = p;
        bool cubic = false, quadratic = false;
        switch (relative ? static_cast<char>(command - 'a' + 'A') : command) {
        case 'M':
            if (!read(2)) return std::nullopt;
            end = origin + SVGPoint{n[0], n[1]};
            path.moveTo(end);
            subpathStart = end;
            // Further coordinate pairs after a move are implicit line-tos, relative when the move
            // was relative.
            command = relative ? 'l' : 'L';
            break;
        case 'L':
            if (!read(2)) return std::nullopt;
            end = origin + SVGPoint{n[0], n[1]};
            path.lineTo(end);
            break;
        case 'H':
            if (!read(1)) return std::nullopt;
            end = {origin.x + n[0], p.y};
            path.lineTo(end);
            break;
        case 'V':
            if (!read(1)) return std::nullopt;
            end = {p.x, origin.y + n[0]};
            path.lineTo(end);
            break;
        case 'C': {
            if (!read(6)) return std::nullopt;
            const SVGPoint c1 = origin + SVGPoint{n[0], n[1]}, c2 = origin + SVGPoint{n[2], n[3]};
            end = origin + SVGPoint{n[4], n[5]};
            path.cubicTo(c1, c2, end);
            lastCubicControl = c2;
            cubic = true;
            break;
        }
        case 'S': {
            if (!read(4)) return std::nullopt;
            // The first control is reflected only when the previous segment was C or S; otherwise
            // it is the current point.
            const SVGPoint c1 = previousCubic ? reflect(lastCubicControl, p) : p;
            const SVGPoint c2 = origin + SVGPoint{n[0], n[1]};
            end = origin + SVGPoint{n[2], n[3]};
            path.cubicTo(c1, c2, end);
            lastCubicControl = c2;
            cubic = true;
            break;
        }
        case 'Q': {
            if (!read(4)) return std::nullopt;
            const SVGPoint c = origin + SVGPoint{n[0], n[1]};
            end = origin + SVGPoint{n[2], n[3]};
            path.quadraticTo(c, end);
            lastQuadraticControl = c;
            quadratic = true;
            break;
        }
        case 'T': {
            if (!read(2)) return std::nullopt;
            // Reflects only after Q or T, as S does for cubics.
            const SVGPoint c = previousQuadratic ? reflect(lastQuadraticControl, p) : p;
            end = origin + SVGPoint{n[0], n[1]};
            path.quadraticTo(c, end);
            lastQuadraticControl = c;
            quadratic = true;
            break;
        }
        case 'A':
            if (!read(7)) return std::nullopt;
            end = origin + SVGPoint{n[5], n[6]};
            // Flag values count as true when they are non-zero.
            addArc(path, end, p, n[0], n[1], n[2], n[3] != 0, n[4] != 0);
            break;
        case 'Z':
            path.close();
            // Z returns the current point to the last move, so a relative command after it starts
            // from there.
            end = subpathStart;
            command = 0;
            break;
        default: return std::nullopt;
        }
        // Any command other than C, S, Q or T resets both flags, so an S after an L does not
        // reflect.
        previousCubic = cubic;
        previousQuadratic = quadratic;
        // Every executed command, including implicit repeats, counts toward maximumCommands.
        ++segments;
        current = end;
    }
    return path;
}

} // namespace SVGPathParser
