// The Shapes and LDShapes members that change existing shapes: position, animation, size,
// colour, font, visibility, layers and sprite-sheet frames. Every change is one updateShape.
#include "Core/BasicBuiltinDispatcher.hpp"
#include "Core/BasicRuntime.hpp"
#include "Foundation/BasicNumberText.hpp"
#include "Library/BasicLibraryState.hpp"
#include "Library/BasicShapeRegistry.hpp"

#include <cmath>
#include <limits>

namespace {

using Kind = BasicGraphicsShape::Kind;
using Shape = BasicGraphicsShape;
namespace Registry = BasicShapeRegistry;

// v when it is below hi and hi otherwise (a value that is not a number too), then at least lo.
double clampedValue(double value, double lo, double hi)
{
    // For example, (NaN, 0, 100) gives 100 because NaN < hi is false, (-5, 0, 100) gives 0, and
    // (150, 0, 100) gives 100.
    const double upper = value < hi ? value : hi;
    return upper < lo ? lo : upper;
}

BasicValue update(BasicRuntime& runtime, const std::string& name, const std::function<void(Shape&)>& change,
                  double duration = 0)
{
    // Every handler except setSize reaches the registry through here or through updateShape
    // directly. A duration of 0, the default, makes the change immediate.
    Registry::updateShape(runtime, name, duration, change);
    return BasicValue();
}

BasicValue move(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    const std::string name = call.string(0);
    const double x = call.number(1);
    const double y = call.number(2);
    // Both coordinates are read from the call first, so a single update sets x and y together.
    return update(runtime, name, [&](Shape& s) {
        s.x = x;
        s.y = y;
    });
}

BasicValue animate(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    const std::string name = call.string(0);
    const double x = call.number(1);
    const double y = call.number(2);
    double duration = 0;
    // The fourth argument is optional and given in milliseconds, so 500 becomes 0.5 s. Without it,
    // the move is immediate, as in Shapes.Move.
    if (call.count() >= 4) {
        const double seconds = call.number(3) / 1000;
        duration = seconds > 0 ? seconds : 0; // NaN and negative durations are immediate
    }
    return update(
        runtime, name,
        [&](Shape& s) {
            s.x = x;
            s.y = y;
        },
        duration);
}

BasicValue rotate(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    const std::string name = call.string(0);
    const double angle = call.number(1);
    return update(runtime, name, [&](Shape& s) { s.rotation = angle; });
}

BasicValue zoom(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    const std::string name = call.string(0);
    const double fx = call.number(1);
    const double fy = call.number(2);
    // Both factors must be finite and lie between 0.1 and 20 inclusive; NaN fails the finiteness
    // test. If either factor is out of range, the error is thrown before any change is made.
    auto valid = [](double factor) { return std::isfinite(factor) && factor >= 0.1 && factor <= 20; };
    if (!valid(fx) || !valid(fy)) throw runtime.runtimeError("Shapes.Zoom scale factors must be between 0.1 and 20.");
    return update(runtime, name, [&](Shape& s) {
        s.width *= fx;
        s.height *= fy;
        // Font size scales by the geometric mean of the two factors, so zooming by 4 and 1 scales
        // text by 2. The points of a point-based shape scale with its width and height.
        s.fontSize *= std::sqrt(fx * fy);
        for (BasicGraphicsPoint& point : s.points) {
            point.x *= fx;
            point.y *= fy;
        }
    });
}

BasicValue setOpacity(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    const std::string name = call.string(0);
    // Opacity is held to 0..100, and NaN becomes 100 through clampedValue.
    const double opacity = clampedValue(call.number(1), 0, 100);
    return update(runtime, name, [&](Shape& s) { s.opacity = opacity; });
}

BasicValue setText(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    const std::string name = call.string(0);
    const std::string text = call.string(1);
    return update(runtime, name, [&](Shape& s) { s.text = text; });
}

BasicValue hideShape(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    return update(runtime, call.string(0), [](Shape& s) { s.isVisible = false; });
}

BasicValue showShape(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    return update(runtime, call.string(0), [](Shape& s) { s.isVisible = true; });
}

BasicValue setSize(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    const std::string name = call.string(0);
    const double width = call.number(1);
    const double height = call.number(2);
    // Negative sizes become 0, and NaN also fails the >= 0 test and becomes 0. Size changes go
    // through resizeShape, not through update.
    Registry::resizeShape(runtime, name, width >= 0 ? width : 0, height >= 0 ? height : 0);
    return BasicValue();
}

BasicValue centre(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    const std::string name = call.string(0);
    const double cx = call.number(1);
    const double cy = call.number(2);
    return update(runtime, name, [&](Shape& s) {
        // x and y are the top-left corner, so the corner is placed half the current size back from
        // the centre. Centring a 40x20 shape on (100, 50) puts its corner at (80, 40).
        s.x = cx - s.width / 2;
        s.y = cy - s.height / 2;
    });
}

BasicValue setLeft(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    const std::string name = call.string(0);
    const double x = call.number(1);
    return update(runtime, name, [&](Shape& s) { s.x = x; });
}

BasicValue setTop(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    const std::string name = call.string(0);
    const double y = call.number(1);
    return update(runtime, name, [&](Shape& s) { s.y = y; });
}

BasicValue setColor(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    const std::string name = call.string(0);
    const std::string color = call.string(1);
    return update(runtime, name, [&](Shape& s) {
        // Text and line shapes keep their fill colour; every kind of shape gets the new stroke
        // colour.
        if (s.kind != Kind::text && s.kind != Kind::line) s.fillColor = color;
        s.strokeColor = color;
    });
}

BasicValue setFillColor(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    const std::string name = call.string(0);
    const std::string color = call.string(1);
    return update(runtime, name, [&](Shape& s) { s.fillColor = color; });
}

BasicValue setOutlineColor(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    const std::string name = call.string(0);
    const std::string color = call.string(1);
    return update(runtime, name, [&](Shape& s) { s.strokeColor = color; });
}

BasicValue setOutlineThickness(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    const std::string name = call.string(0);
    // Thickness is held to 0..100, and NaN becomes 100.
    const double thickness = clampedValue(call.number(1), 0, 100);
    return update(runtime, name, [&](Shape& s) { s.strokeWidth = thickness; });
}

BasicValue setFontSize(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    const std::string name = call.string(0);
    // For example, 0.5 becomes 1, 300 becomes 256, and NaN becomes 256.
    const double size = clampedValue(call.number(1), 1, 256);
    return update(runtime, name, [&](Shape& s) { s.fontSize = size; });
}

BasicValue setFontName(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    const std::string name = call.string(0);
    const std::string font = call.string(1);
    return update(runtime, name, [&](Shape& s) { s.fontName = font; });
}

BasicValue setFontBold(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    const std::string name = call.string(0);
    const bool bold = call.boolean(1);
    return update(runtime, name, [&](Shape& s) { s.fontBold = bold; });
}

BasicValue setFontItalic(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    const std::string name = call.string(0);
    const bool italic = call.boolean(1);
    return update(runtime, name, [&](Shape& s) { s.fontItalic = italic; });
}

BasicValue animationSet(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    const std::string name = call.string(0);
    const double frame = call.number(1);
    // A copy of the shape is taken before it is changed, so its paused state from before this call
    // is still known after the first update.
    const Shape shape = Registry::shape(runtime, name);
    // The frame count is columns times rows, worked out in double: 4 columns by 2 rows allows
    // frames 1 to 8. The negated test also rejects NaN and fractions such as 2.5.
    const double total = static_cast<double>(shape.spriteColumns) * static_cast<double>(shape.spriteRows);
    if (!(frame >= 1 && frame <= total && std::trunc(frame) == frame)) {
        std::string message = "Shapes.AnimationSet frame must be between 1 and ";
        BasicNumberText::appendInteger(message, BasicNumberText::saturatingInt64(total));
        throw runtime.runtimeError(message + ".");
    }
    const std::int64_t frameNumber = BasicNumberText::saturatingInt64(frame);
    // The frame is set with the animation paused. A second update resumes it only if the sprite
    // was playing before, so a paused sprite stays paused on its new frame.
    Registry::updateShape(runtime, name, 0, [&](Shape& s) {
        s.spriteFrame = frameNumber;
        s.spritePaused = true;
    });
    if (!shape.spritePaused) Registry::updateShape(runtime, name, 0, [](Shape& s) { s.spritePaused = false; });
    return BasicValue();
}

BasicValue animationPause(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    return update(runtime, call.string(0), [](Shape& s) { s.spritePaused = true; });
}

BasicValue animationResume(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    return update(runtime, call.string(0), [](Shape& s) { s.spritePaused = false; });
}

BasicValue setLayer(BasicRuntime& runtime, const BasicBuiltinCall& call, const char* message)
{
    const std::string name = call.string(0);
    const double value = call.number(1);
    const double whole = std::trunc(value);
    // The negated range test also rejects NaN and infinities. Values are truncated, so 3.9 gives
    // layer 3 and -2.5 gives layer -2.
    if (!(whole >= -9223372036854775808.0 && whole < 9223372036854775808.0)) throw runtime.runtimeError(message);
    const auto layer = static_cast<std::int64_t>(whole);
    return update(runtime, name, [&](Shape& s) { s.zIndex = layer; });
}

BasicValue setZIndex(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    return setLayer(runtime, call, "Shapes.SetZIndex expects a whole-number z-index.");
}

BasicValue zIndex(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    return setLayer(runtime, call, "Shapes.ZIndex expects a whole-number z-index.");
}

// Layers stay inside the 64-bit range: the front (or back) of a full range stays where it is.
BasicValue bringToFront(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    const std::string name = call.string(0);
    std::int64_t highest = 0;
    bool first = true;
    // Every registered shape is scanned, the named one included, and first makes the first z-index
    // the starting value even when it is negative. With no shapes, highest stays 0.
    for (const auto& entry : BasicLibraryState::of(runtime).graphicsShapes) {
        if (first || entry.second.zIndex > highest) highest = entry.second.zIndex;
        first = false;
    }
    // A highest layer of 5 puts the shape at 6. If the highest is already the int64 maximum, the
    // shape ties with it instead of overflowing.
    const std::int64_t layer = highest < std::numeric_limits<std::int64_t>::max() ? highest + 1 : highest;
    return update(runtime, name, [&](Shape& s) { s.zIndex = layer; });
}

BasicValue sendToBack(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    const std::string name = call.string(0);
    std::int64_t lowest = 0;
    bool first = true;
    // This mirrors bringToFront: the scan finds the lowest z-index, and lowest stays 0 when there
    // are no shapes.
    for (const auto& entry : BasicLibraryState::of(runtime).graphicsShapes) {
        if (first || entry.second.zIndex < lowest) lowest = entry.second.zIndex;
        first = false;
    }
    // A lowest layer of -3 puts the shape at -4. At the int64 minimum, the shape ties instead of
    // overflowing.
    const std::int64_t layer = lowest > std::numeric_limits<std::int64_t>::min() ? lowest - 1 : lowest;
    return update(runtime, name, [&](Shape& s) { s.zIndex = layer; });
}

} // namespace

void registerShapeAnimationBuiltins(BasicBuiltinTable& table)
{
    table.addMember("Shapes.Move", move);
    table.addMember("Shapes.Animate", animate);
    table.addMember("Shapes.Rotate", rotate);
    table.addMember("Shapes.Zoom", zoom);
    table.addMember("Shapes.SetOpacity", setOpacity);
    table.addMember("Shapes.SetText", setText);
    table.addMember("Shapes.HideShape", hideShape);
    table.addMember("Shapes.ShowShape", showShape);
    // The same handler serves all four names, so SetSize and Resize behave the same under both
    // Shapes and LDShapes.
    for (const char* name : {"Shapes.SetSize", "LDShapes.SetSize", "Shapes.Resize", "LDShapes.Resize"})
        table.addMember(name, setSize);
    for (const char* name : {"Shapes.Centre", "Shapes.Center", "LDShapes.Centre", "LDShapes.Center"})
        table.addMember(name, centre);
    table.addMember("Shapes.SetLeft", setLeft);
    table.addMember("Shapes.SetTop", setTop);
    table.addMember("Shapes.SetColor", setColor);
    table.addMember("Shapes.SetFillColor", setFillColor);
    table.addMember("Shapes.SetOutlineColor", setOutlineColor);
    table.addMember("Shapes.SetOutlineThickness", setOutlineThickness);
    table.addMember("Shapes.SetFontSize", setFontSize);
    table.addMember("Shapes.SetFontName", setFontName);
    table.addMember("Shapes.SetFontBold", setFontBold);
    table.addMember("Shapes.SetFontItalic", setFontItalic);
    table.addMember("Shapes.AnimationSet", animationSet);
    table.addMember("LDShapes.AnimationSet", animationSet);
    table.addMember("Shapes.AnimationPause", animationPause);
    table.addMember("LDShapes.AnimationPause", animationPause);
    table.addMember("Shapes.AnimationResume", animationResume);
    table.addMember("LDShapes.AnimationResume", animationResume);
    // SetZIndex and ZIndex share setLayer and differ only in the member named by their error
    // message.
    table.addMember("Shapes.SetZIndex", setZIndex);
    table.addMember("Shapes.ZIndex", zIndex);
    table.addMember("LDShapes.ZIndex", zIndex);
    table.addMember("Shapes.BringToFront", bringToFront);
    table.addMember("Shapes.SendToBack", sendToBack);
}
