/*
 * Keeps the run's retained shapes in the library state. graphicsShapes maps an id to its record,
 * graphicsShapeOrder lists ids in creation order, and legacyShapeIDs and legacyShapeNames map
 * lower-cased legacy names to ids and ids back to names. Creation builds a record from
 * newShapeRecord and the current pen, brush and font, then stores it, gives it a legacy name and
 * emits addOrUpdateShape. Look-ups go through resolvedShapeID first. Updates copy the record,
 * change the copy, store it back and emit it. Removal clears all four structures and emits
 * removeShape.
 */
#include "Library/BasicShapeRegistry.hpp"

#include "Core/BasicRuntime.hpp"
#include "Foundation/BasicNumberText.hpp"
#include "Foundation/BasicUnicode.hpp"
#include "Library/BasicLibraryState.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace BasicShapeRegistry {

namespace {

// a when it is above b, else b (so a value that is not a number gives b).
double maxOr(double a, double b) { return a > b ? a : b; }

// One more, without running past the largest 64-bit integer.
std::int64_t incremented(std::int64_t value)
{
    // At the maximum the value stays put, so each later call yields the same number.
    return value < std::numeric_limits<std::int64_t>::max() ? value + 1 : value;
}

// Copies the window's font configuration into the record; addPolygonShape sets a fixed font
// instead.
void useWindowFont(const BasicRuntime& runtime, BasicGraphicsShape& shape)
{
    const BasicGraphicsConfiguration& configuration = runtime.graphicsConfiguration;
    shape.fontName = configuration.fontName;
    shape.fontSize = configuration.fontSize;
    shape.fontBold = configuration.fontBold;
    shape.fontItalic = configuration.fontItalic;
}

} // namespace

std::string legacyKindName(Kind kind)
{
    switch (kind) {
    case Kind::rectangle: return "Rectangle";
    case Kind::ellipse: return "Ellipse";
    case Kind::text: return "Text";
    case Kind::image: return "Image";
    case Kind::triangle: return "Triangle";
    case Kind::line: return "Line";
    default: return std::string(BasicGraphicsShape::kindRawValue(kind));
    }
}

// With prefix "Shape" and counter 7 this returns "Shape7" and leaves the counter at 8. Both
// prefixes draw from this one counter.
std::string takeIdentifier(BasicRuntime& runtime, std::string_view prefix)
{
    std::string id(prefix);
    BasicNumberText::appendInteger(id, BasicLibraryState::of(runtime).nextShapeID);
    BasicLibraryState::of(runtime).nextShapeID = incremented(BasicLibraryState::of(runtime).nextShapeID);
    return id;
}

// Position, size, colours and font keep BasicGraphicsShape's own defaults for the caller to set.
BasicGraphicsShape newShapeRecord(std::string id, Kind kind)
{
    BasicGraphicsShape shape;
    shape.id = std::move(id);
    shape.kind = kind;
    shape.rotation = 0;
    shape.opacity = 100;
    shape.isVisible = true;
    shape.zIndex = 0;
    shape.spriteColumns = 1;
    shape.spriteRows = 1;
    shape.spriteFrame = 1;
    shape.spriteRepeats = true;
    shape.spritePaused = false;
    shape.spriteIntervalMilliseconds = 100;
    return shape;
}

void storeNewShape(BasicRuntime& runtime, const BasicGraphicsShape& shape)
{
    // Expects an id not yet stored: the map assignment would replace an existing record while
    // push_back appends the id again.
    BasicLibraryState::of(runtime).graphicsShapes[shape.id] = shape;
    BasicLibraryState::of(runtime).graphicsShapeOrder.push_back(shape.id);
    runtime.emitGraphics(BasicGraphicsEvent::addOrUpdateShape(shape, 0));
}

std::string createNamedShape(BasicRuntime& runtime, BasicGraphicsShape shape)
{
    // The id and kind are copied first because the record itself is moved into the event at the
    // end.
    const std::string id = shape.id;
    const Kind kind = shape.kind;
    BasicLibraryState::of(runtime).graphicsShapes[id] = shape;
    BasicLibraryState::of(runtime).graphicsShapeOrder.push_back(id);
    registerLegacyShapeName(runtime, id, kind);
    runtime.emitGraphics(BasicGraphicsEvent::addOrUpdateShape(std::move(shape), 0));
    return id;
}

void registerLegacyShapeName(BasicRuntime& runtime, const std::string& id, Kind kind)
{
    const std::string kindName = legacyKindName(kind);
    // operator[] starts a kind's counter at 0, so the first rectangle becomes Rectangle1 and the
    // next Rectangle2.
    std::int64_t& count = BasicLibraryState::of(runtime).nextLegacyShapeIndex[kindName];
    count = incremented(count);
    std::string legacyName = kindName;
    BasicNumberText::appendInteger(legacyName, count);
    // The look-up key is lower-cased, so "rectangle1" and "RECTANGLE1" both resolve. The reverse
    // map keeps the original case and is used again when the shape is removed.
    BasicLibraryState::of(runtime).legacyShapeIDs[BasicUnicode::lowercased(legacyName)] = id;
    BasicLibraryState::of(runtime).legacyShapeNames[id] = std::move(legacyName);
}

std::string resolvedShapeID(const BasicRuntime& runtime, std::string_view name)
{
    const std::string text(name);
    // An exact id match wins over a legacy name, and ids compare case-sensitively.
    if (BasicLibraryState::of(runtime).graphicsShapes.count(text) != 0) return text;
    const auto legacy = BasicLibraryState::of(runtime).legacyShapeIDs.find(BasicUnicode::lowercased(name));
    if (legacy != BasicLibraryState::of(runtime).legacyShapeIDs.end()) return legacy->second;
    // An unknown name comes back unchanged, so the caller's find fails and reports the name as the
    // program wrote it.
    return text;
}

const BasicGraphicsShape* findShape(const BasicRuntime& runtime, std::string_view name)
{
    const auto found = BasicLibraryState::of(runtime).graphicsShapes.find(resolvedShapeID(runtime, name));
    return found == BasicLibraryState::of(runtime).graphicsShapes.end() ? nullptr : &found->second;
}

std::string unknownShapeMessage(std::string_view name) { return "Shapes: unknown shape '" + std::string(name) + "'."; }

BasicGraphicsShape shape(BasicRuntime& runtime, std::string_view name)
{
    const BasicGraphicsShape* found = findShape(runtime, name);
    if (!found) throw runtime.runtimeError(unknownShapeMessage(name));
    // Returns a copy, so changes to it never reach the registry; use updateShape for changes.
    return *found;
}

void updateShape(BasicRuntime& runtime, std::string_view name, double animationDuration,
                 const std::function<void(BasicGraphicsShape&)>& update)
{
    // Resolved once, so the record is stored back under the same key it was read from.
    const std::string id = resolvedShapeID(runtime, name);
    const auto found = BasicLibraryState::of(runtime).graphicsShapes.find(id);
    if (found == BasicLibraryState::of(runtime).graphicsShapes.end())
        throw runtime.runtimeError(unknownShapeMessage(name));
    BasicGraphicsShape copy = found->second;
    update(copy);
    // The update may have touched the registry (it never removes), so store by key again.
    BasicLibraryState::of(runtime).graphicsShapes[id] = copy;
    // Emitted only after the store, with the same record that was stored.
    runtime.emitGraphics(BasicGraphicsEvent::addOrUpdateShape(std::move(copy), animationDuration));
}

void applyResize(BasicGraphicsShape& shape, double width, double height)
{
    // Example: width 10 resized to 20 gives sx 2 and doubles every point's x. For text with sx =
    // sy = 2 the product is 4, so the font size doubles. A negative or not-a-number product scales
    // the font size to 0.
    const double sx = shape.width > 0 ? width / shape.width : 1;
    const double sy = shape.height > 0 ? height / shape.height : 1;
    for (BasicGraphicsPoint& point : shape.points) {
        point.x *= sx;
        point.y *= sy;
    }
    if (shape.kind == Kind::text) {
        const double product = sx * sy;
        shape.fontSize *= std::sqrt(product >= 0 ? product : 0);
    }
    shape.width = width;
    shape.height = height;
}

void resizeShape(BasicRuntime& runtime, std::string_view name, double width, double height)
{
    updateShape(runtime, name, 0, [&](BasicGraphicsShape& shape) { applyResize(shape, width, height); });
}

bool removeShape(BasicRuntime& runtime, std::string_view name)
{
    const std::string id = resolvedShapeID(runtime, name);
    // An empty name that resolves to an empty id is rejected before any map is touched.
    if (id.empty()) return false;
    if (BasicLibraryState::of(runtime).graphicsShapes.erase(id) == 0) return false;
    // Removes every occurrence of the id from the creation order.
    std::erase(BasicLibraryState::of(runtime).graphicsShapeOrder, id);
    const auto legacy = BasicLibraryState::of(runtime).legacyShapeNames.find(id);
    if (legacy != BasicLibraryState::of(runtime).legacyShapeNames.end()) {
        // The stored legacy name is lower-cased again to match its key in legacyShapeIDs.
        BasicLibraryState::of(runtime).legacyShapeIDs.erase(BasicUnicode::lowercased(legacy->second));
        BasicLibraryState::of(runtime).legacyShapeNames.erase(legacy);
    }
    runtime.emitGraphics(BasicGraphicsEvent::removeShape(id));
    return true;
}

std::string addShape(BasicRuntime& runtime, Kind kind, double width, double height)
{
    BasicGraphicsShape shape = newShapeRecord(takeIdentifier(runtime, "Shape"), kind);
    // Negative sizes, and sizes that are not a number, become 0.
    shape.width = width >= 0 ? width : 0;
    shape.height = height >= 0 ? height : 0;
    shape.fillColor = BasicLibraryState::of(runtime).brushColor;
    shape.strokeColor = BasicLibraryState::of(runtime).penColor;
    shape.strokeWidth = BasicLibraryState::of(runtime).penWidth;
    useWindowFont(runtime, shape);
    return createNamedShape(runtime, std::move(shape));
}

std::string addTextShape(BasicRuntime& runtime, const std::string& text)
{
    BasicGraphicsShape shape = newShapeRecord(takeIdentifier(runtime, "Shape"), Kind::text);
    useWindowFont(runtime, shape);
    const double characters = static_cast<double>(BasicUnicode::characterCount(text));
    // Estimates 0.62 font sizes per character and 1.5 font sizes of height, at least 24 × 18. For
    // example, font 12 and "Hello" give 37.2 × 18.
    shape.width = maxOr(shape.fontSize * characters * 0.62, 24);
    shape.height = maxOr(shape.fontSize * 1.5, 18);
    shape.text = text;
    shape.fillColor = "Transparent";
    // The text's visible colour is the brush colour held in strokeColor, with no fill.
    shape.strokeColor = BasicLibraryState::of(runtime).brushColor;
    shape.strokeWidth = 0;
    return createNamedShape(runtime, std::move(shape));
}

std::string addPolygonShape(BasicRuntime& runtime, Kind kind, std::span<const double> coordinates)
{
    // Integer division: a trailing odd coordinate is ignored.
    const std::size_t pointCount = coordinates.size() / 2;
    BasicGraphicsShape shape = newShapeRecord(takeIdentifier(runtime, "Shape"), kind);
    if (pointCount > 0) {
        double minX = coordinates[0], maxX = coordinates[0];
        double minY = coordinates[1], maxY = coordinates[1];
        for (std::size_t index = 1; index < pointCount; ++index) {
            const double x = coordinates[2 * index], y = coordinates[2 * index + 1];
            if (x < minX) minX = x;
            if (x > maxX) maxX = x;
            if (y < minY) minY = y;
            if (y > maxY) maxY = y;
        }
        shape.x = minX;
        shape.y = minY;
        // The record's box is the points' bounding box, at least 1 wide and high, with the points
        // stored relative to its top-left. Example: (10,20) to (30,20) gives x 10, y 20, 20 × 1,
        // and points (0,0) and (20,0).
        shape.width = maxOr(maxX - minX, 1);
        shape.height = maxOr(maxY - minY, 1);
        shape.points.reserve(pointCount);
        for (std::size_t index = 0; index < pointCount; ++index)
            shape.points.push_back({coordinates[2 * index] - minX, coordinates[2 * index + 1] - minY});
    } else {
        shape.width = 1;
        shape.height = 1;
    }
    // Lines are never filled; triangles take the brush colour.
    shape.fillColor = kind == Kind::line ? "Transparent" : BasicLibraryState::of(runtime).brushColor;
    shape.strokeColor = BasicLibraryState::of(runtime).penColor;
    shape.strokeWidth = BasicLibraryState::of(runtime).penWidth;
    shape.fontName = "Arial";
    shape.fontSize = 12;
    return createNamedShape(runtime, std::move(shape));
}

} // namespace BasicShapeRegistry
