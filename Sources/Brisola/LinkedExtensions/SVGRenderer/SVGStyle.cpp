/*
 * Works out the style an element uses from the style of its parent. applying copies that style,
 * then overrides it with the node's presentation attributes and its inline "style" declarations,
 * which take precedence. A value that does not parse keeps the inherited one, and opacity
 * multiplies with the parent's.
 */
#include "LinkedExtensions/SVGRenderer/SVGStyle.hpp"

#include <algorithm>
#include <map>

#include "Foundation/BasicUnicode.hpp"
#include "LinkedExtensions/SVGRenderer/SVGNumbers.hpp"

namespace {

// The attributes with the declarations of "style" entered over them (later ones win).
std::map<std::string_view, std::string_view> workingAttributes(const SVGNode& node)
{
    // The keys and values are views into the node's strings, so the map is valid only while the
    // node lives. insert_or_assign lets a later duplicate win.
    std::map<std::string_view, std::string_view> attributes;
    for (const auto& [name, value] : node.attributes) attributes.insert_or_assign(name, value);
    const auto style = node.attribute("style");
    if (!style) return attributes;
    std::string_view rest = *style;
    while (!rest.empty()) {
        // The last declaration needs no trailing ';'. "fill:red; stroke : blue" gives fill "red"
        // and stroke "blue".
        const std::size_t end = std::min(rest.find(';'), rest.size());
        const std::string_view piece = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        const std::size_t colon = piece.find(':');
        if (colon == std::string_view::npos) continue;
        const std::string_view name = BasicUnicode::trimmed(piece.substr(0, colon));
        const std::string_view value = BasicUnicode::trimmed(piece.substr(colon + 1));
        // A declaration with an empty name or value is skipped, leaving the attribute of that name
        // in place.
        if (!name.empty() && !value.empty()) attributes.insert_or_assign(name, value);
    }
    return attributes;
}

} // namespace

SVGStyle SVGStyle::applying(const SVGNode& node) const
{
    SVGStyle style = *this;
    // A node without attributes has no "style" either, so it inherits everything.
    if (node.attributes.empty()) return style;
    const auto attributes = workingAttributes(node);
    const auto find = [&](std::string_view name) -> std::optional<std::string_view> {
        const auto found = attributes.find(name);
        return found == attributes.end() ? std::nullopt : std::optional(found->second);
    };
    const auto lowered = [&](std::string_view name) -> std::optional<std::string> {
        const auto value = find(name);
        return value ? std::optional(BasicUnicode::lowercased(*value)) : std::nullopt;
    };
    const auto number = [&](std::string_view name) -> std::optional<double> {
        const auto value = find(name);
        // wholeDouble rejects units and blanks, so "2px" leaves the inherited value in place.
        return value ? SVGNumbers::wholeDouble(*value) : std::nullopt;
    };

    if (const auto value = find("fill")) style.fill = std::string(*value);
    if (const auto value = find("stroke")) style.stroke = std::string(*value);
    // A negative stroke width becomes 0.
    if (const auto value = number("stroke-width")) style.strokeWidth = std::max(0.0, *value);
    // Opacity compounds: a parent at 0.5 and "0.5" here give 0.25. Fill and stroke opacity replace
    // the inherited value instead.
    if (const auto value = number("opacity")) style.opacity = std::clamp(*value, 0.0, 1.0) * opacity;
    if (const auto value = number("fill-opacity")) style.fillOpacity = std::clamp(*value, 0.0, 1.0);
    if (const auto value = number("stroke-opacity")) style.strokeOpacity = std::clamp(*value, 0.0, 1.0);
    if (const auto value = lowered("stroke-linecap"))
        style.lineCap = *value == "round" ? LineCap::round : *value == "square" ? LineCap::square : LineCap::butt;
    if (const auto value = lowered("stroke-linejoin"))
        style.lineJoin = *value == "round" ? LineJoin::round : *value == "bevel" ? LineJoin::bevel : LineJoin::miter;
    // Any value other than "evenodd" selects the nonzero rule.
    if (const auto value = lowered("fill-rule")) style.evenOdd = *value == "evenodd";
    // hidden is only ever set to true here, so a child cannot undo an inherited hidden. A display
    // value other than "none" still lets visibility be checked.
    if (const auto value = lowered("display"); value && *value == "none")
        style.hidden = true;
    else if (const auto visibility = lowered("visibility"); visibility && *visibility == "hidden")
        style.hidden = true;
    return style;
}
