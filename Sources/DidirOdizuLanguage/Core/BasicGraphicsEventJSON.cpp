/*
 * Serializes graphics events, their commands, shapes and window configuration into
 * insertion-ordered JSON, with toJSON(event) writing the case name first and then handing nested
 * records to the matching overload. Three helpers keep the output uniform: number for non-finite
 * doubles, optionalText for absent paths and points for vertex lists. line turns the result into
 * compact single-line text.
 */
#include "Core/BasicGraphicsEventJSON.hpp"
#include "Foundation/BasicOverloaded.hpp"

#include <array>
#include <cmath>
#include <utility>

namespace {

using json = nlohmann::ordered_json;

// Standard JSON has no NaN or infinity, so those become strings: +inf is written "Infinity", -inf
// "-Infinity", and finite numbers such as 2.5 stay numbers.
json number(double value)
{
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    return value;
}

// An absent path becomes null, keeping the key present so every object of a type has the same
// keys.
json optionalText(const std::optional<std::string>& text) { return text ? json(*text) : json(nullptr); }

// An empty list yields [] rather than null; each vertex becomes an object with x and y, both
// passed through number.
json points(const std::vector<BasicGraphicsPoint>& list)
{
    json result = json::array();
    for (const auto& point : list) result.push_back({{"x", number(point.x)}, {"y", number(point.y)}});
    return result;
}

} // namespace

std::string_view BasicGraphicsEventJSON::caseName(const BasicGraphicsEvent& event)
{
    // Names follow the variant's alternative order, because index() picks the entry; the size is
    // taken from the variant so the array has one slot per alternative.
    static constexpr std::array<std::string_view, std::variant_size_v<BasicGraphicsEvent::Value>> names{
        "configure",
        "addOrUpdateShape",
        "removeShape",
        "draw",
        "showMessage",
        "visibilityChanged",
        "cursorVisibilityChanged",
        "setDesktopWallpaper",
        "playSound",
        "setSoundVolume",
        "clear"};
    return names[event.value.index()];
}

std::string_view BasicGraphicsEventJSON::kindName(BasicGraphicsCommand::Kind kind)
{
    using Kind = BasicGraphicsCommand::Kind;
    // Without a default branch, a compiler can warn when a new Kind is not listed here.
    switch (kind) {
    case Kind::line: return "line";
    case Kind::rectangle: return "rectangle";
    case Kind::filledRectangle: return "filledRectangle";
    case Kind::ellipse: return "ellipse";
    case Kind::filledEllipse: return "filledEllipse";
    case Kind::triangle: return "triangle";
    case Kind::filledTriangle: return "filledTriangle";
    case Kind::pixel: return "pixel";
    case Kind::text: return "text";
    case Kind::boundText: return "boundText";
    case Kind::image: return "image";
    }
    // Reached only for a value outside the listed enumerators; it falls back to the default kind's
    // name.
    return "line";
}

nlohmann::ordered_json BasicGraphicsEventJSON::toJSON(const BasicGraphicsConfiguration& c)
{
    return {{"title", c.title},
            {"width", number(c.width)},
            {"height", number(c.height)},
            {"top", number(c.top)},
            {"left", number(c.left)},
            {"canResize", c.canResize},
            {"backgroundColor", c.backgroundColor},
            {"fontName", c.fontName},
            {"fontSize", number(c.fontSize)},
            {"fontBold", c.fontBold},
            {"fontItalic", c.fontItalic}};
}

// Fields not routed through number or optionalText, such as zIndex and the sprite counters, are
// written as their own JSON types.
nlohmann::ordered_json BasicGraphicsEventJSON::toJSON(const BasicGraphicsShape& s)
{
    return {{"id", s.id},
            {"kind", BasicGraphicsShape::kindRawValue(s.kind)},
            {"x", number(s.x)},
            {"y", number(s.y)},
            {"width", number(s.width)},
            {"height", number(s.height)},
            {"text", s.text},
            {"imagePath", optionalText(s.imagePath)},
            {"points", points(s.points)},
            {"fillColor", s.fillColor},
            {"strokeColor", s.strokeColor},
            {"strokeWidth", number(s.strokeWidth)},
            {"fontName", s.fontName},
            {"fontSize", number(s.fontSize)},
            {"fontBold", s.fontBold},
            {"fontItalic", s.fontItalic},
            {"rotation", number(s.rotation)},
            {"opacity", number(s.opacity)},
            {"isVisible", s.isVisible},
            {"zIndex", s.zIndex},
            {"spriteColumns", s.spriteColumns},
            {"spriteRows", s.spriteRows},
            {"spriteFrame", s.spriteFrame},
            {"spriteRepeats", s.spriteRepeats},
            {"spritePaused", s.spritePaused},
            {"spriteIntervalMilliseconds", number(s.spriteIntervalMilliseconds)}};
}

// The kind is written by name, not by number, so output stays readable if the enum is reordered.
nlohmann::ordered_json BasicGraphicsEventJSON::toJSON(const BasicGraphicsCommand& c)
{
    return {{"kind", kindName(c.kind)},
            {"x", number(c.x)},
            {"y", number(c.y)},
            {"x2", number(c.x2)},
            {"y2", number(c.y2)},
            {"width", number(c.width)},
            {"height", number(c.height)},
            {"text", c.text},
            {"penColor", c.penColor},
            {"brushColor", c.brushColor},
            {"penWidth", number(c.penWidth)},
            {"fontName", c.fontName},
            {"fontSize", number(c.fontSize)},
            {"fontBold", c.fontBold},
            {"fontItalic", c.fontItalic},
            {"imagePath", optionalText(c.imagePath)},
            {"points", points(c.points)}};
}

nlohmann::ordered_json BasicGraphicsEventJSON::toJSON(const BasicGraphicsEvent& event)
{
    using E = BasicGraphicsEvent;
    // The "case" key is inserted first, and ordered_json keeps it at the front of every line.
    json result = {{"case", caseName(event)}};
    // Each lambda adds only its alternative's fields; Clear adds none, so it serializes as
    // {"case":"clear"}.
    std::visit(Overloaded{
                   [&](const E::Configure& e) { result["configuration"] = toJSON(e.configuration); },
                   [&](const E::AddOrUpdateShape& e) {
                       result["shape"] = toJSON(e.shape);
                       result["animationDuration"] = number(e.animationDuration);
                   },
                   [&](const E::RemoveShape& e) { result["id"] = e.id; },
                   [&](const E::Draw& e) { result["command"] = toJSON(e.command); },
                   [&](const E::ShowMessage& e) {
                       result["text"] = e.text;
                       result["title"] = e.title;
                   },
                   [&](const E::VisibilityChanged& e) { result["isVisible"] = e.isVisible; },
                   [&](const E::CursorVisibilityChanged& e) { result["isVisible"] = e.isVisible; },
                   [&](const E::SetDesktopWallpaper& e) { result["path"] = e.path; },
                   [&](const E::PlaySound& e) {
                       result["name"] = e.name;
                       // Written as null when no path is given, matching how shapes and commands
                       // write theirs.
                       result["path"] = optionalText(e.path);
                       result["wait"] = e.wait;
                   },
                   [&](const E::SetSoundVolume& e) { result["volume"] = number(e.volume); },
                   [&](const E::Clear&) {},
               },
               event.value);
    return result;
}

std::string BasicGraphicsEventJSON::line(const BasicGraphicsEvent& event)
{
    // dump(-1) puts everything on one line without a trailing line feed; the third argument keeps
    // non-ASCII characters unescaped, and the replace handler substitutes U+FFFD for invalid UTF-8
    // instead of throwing.
    return toJSON(event).dump(-1, ' ', false, json::error_handler_t::replace);
}
