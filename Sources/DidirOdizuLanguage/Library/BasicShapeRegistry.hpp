#pragma once
// The retained shapes of one run: identifiers, legacy names, look-ups, creation, updates and
// removal. Shapes, LDShapes, Turtle and Controls members all keep their shapes here; the record
// in the run state is the truth, and every change is sent to the window as the whole record.
#include "Core/BasicGraphicsShape.hpp"

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

class BasicRuntime;

namespace BasicShapeRegistry {

using Kind = BasicGraphicsShape::Kind;

// "Rectangle", "Ellipse", "Text", "Image", "Triangle", "Line"; the raw value for other kinds.
std::string legacyKindName(Kind kind);

// The next identifier of the run's shared counter: `prefix` ("Shape" or "Control") followed by
// the counter in decimal. The counter grows by one (saturating at its largest value).
std::string takeIdentifier(BasicRuntime& runtime, std::string_view prefix);

// A record with the identifier, the kind and the defaults every creation gives: rotation 0,
// opacity 100, visible, layer 0, a 1 × 1 sprite grid on frame 1, repeating, running, 100 ms.
BasicGraphicsShape newShapeRecord(std::string id, Kind kind);

// Stores a new record (under its id, appended to the creation order) and sends it with
// duration 0. Gives no legacy name.
void storeNewShape(BasicRuntime& runtime, const BasicGraphicsShape& shape);

// Stores a new record, gives it the next legacy name of its kind and sends it with duration 0;
// returns its identifier.
std::string createNamedShape(BasicRuntime& runtime, BasicGraphicsShape shape);

// Gives the identifier the next legacy name of its kind (Rectangle1, Rectangle2, ...).
void registerLegacyShapeName(BasicRuntime& runtime, const std::string& id, Kind kind);

// The identifier a program means: the name itself when a shape has exactly that id, else the id
// registered under the lower-cased legacy name, else the name unchanged. Never fails.
std::string resolvedShapeID(const BasicRuntime& runtime, std::string_view name);

// The live record a name resolves to, or nullptr.
const BasicGraphicsShape* findShape(const BasicRuntime& runtime, std::string_view name);

// "Shapes: unknown shape '<name>'."
std::string unknownShapeMessage(std::string_view name);

// A copy of the record a name resolves to; fails with the unknown-shape message.
BasicGraphicsShape shape(BasicRuntime& runtime, std::string_view name);

// Applies `update` to a copy of the record, stores it back and sends it with the duration in
// seconds. Fails with the unknown-shape message (nothing changes, no event); an update that
// throws leaves the record as it was.
void updateShape(BasicRuntime& runtime, std::string_view name, double animationDuration,
                 const std::function<void(BasicGraphicsShape&)>& update);

// The resize rule applied to a record: points scaled by the ratio of the new to the old size
// (1 from a size that is not above 0), text font sizes by the square root of both ratios.
void applyResize(BasicGraphicsShape& shape, double width, double height);
// updateShape with duration 0 and the resize rule.
void resizeShape(BasicRuntime& runtime, std::string_view name, double width, double height);

// Removes the shape a name resolves to with its legacy name and sends removeShape. Returns false
// (no change, no event) when the name resolves to no shape.
bool removeShape(BasicRuntime& runtime, std::string_view name);

// Creation with "Shape<n>" identifiers and legacy names; each sends one addOrUpdateShape event
// and returns the identifier.
std::string addShape(BasicRuntime& runtime, Kind kind, double width, double height); // rectangle or ellipse
std::string addTextShape(BasicRuntime& runtime, const std::string& text);
// x1, y1, x2, y2, ... in window coordinates (triangle or line).
std::string addPolygonShape(BasicRuntime& runtime, Kind kind, std::span<const double> coordinates);
// An image shape of the resolved image file; its size is the given one, else the picture's
// (at most 2048, 64 when unknown), at least 1. Fails when the image cannot be resolved or the
// file does not exist ("Shapes.AddImage could not find '<name>'."), using up no identifier.
std::string addImageShape(BasicRuntime& runtime, const std::string& name, std::optional<double> width,
                          std::optional<double> height);

} // namespace BasicShapeRegistry
