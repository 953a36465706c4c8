/*
 * Serves the SVGRenderer namespace to the runtime. invoke lower-cases the member name, takes and
 * checks its arguments, parses the SVG text with SVGDocument::parse and turns the result into
 * runtime values. value answers the version and supportedElements properties. Parse failures
 * propagate as SVGRendererError except in Validate, which turns them into false, and unknown names
 * give nullopt.
 */
#include "LinkedExtensions/SVGRenderer/SVGRendererProvider.hpp"

#include <charconv>
#include <cmath>

#include "Foundation/BasicUnicode.hpp"
#include "LinkedExtensions/SVGRenderer/SVGDocument.hpp"
#include "LinkedExtensions/SVGRenderer/SVGRendererError.hpp"

namespace {

// The cap on width × height in pixels.
constexpr long maximumPixels = 4194304;

// Argument 1 must be a string. The reference returned points into `arguments` and is valid only as
// long as that vector is.
const std::string& svgArgument(const std::vector<BasicRuntimeValue>& arguments, const std::string& member)
{
    if (arguments.empty() || !arguments[0].isString())
        throw SVGRendererError::invalidArgument(member + " expects an SVG string as argument 1.");
    return arguments[0].stringPayload();
}

std::pair<long, long> renderSize(const std::vector<BasicRuntimeValue>& arguments, const std::string& member)
{
    // Exactly three arguments are required, and both dimensions must have a numberValue.
    const auto width = arguments.size() == 3 ? arguments[1].numberValue() : std::nullopt;
    const auto height = arguments.size() == 3 ? arguments[2].numberValue() : std::nullopt;
    if (!width || !height)
        throw SVGRendererError::invalidArgument(
            member + " expects (svgText, width, height), with dimensions from 1 to 2048 pixels.");
    // The range is checked before rounding, so 0.6 fails even though it would round to 1.
    const auto inRange = [](double value) { return std::isfinite(value) && value >= 1 && value <= 2048; };
    if (!inRange(*width) || !inRange(*height))
        throw SVGRendererError::invalidArgument(member + " expects dimensions from 1 to 2048 pixels.");
    // Rounded to the nearest pixel: 2047.6 becomes 2048 and 1.4 becomes 1.
    const auto pixelWidth = static_cast<long>(std::round(*width)), pixelHeight = static_cast<long>(std::round(*height));
    if (pixelWidth * pixelHeight > maximumPixels)
        throw SVGRendererError::invalidArgument(member + " is limited to four megapixels per image.");
    return {pixelWidth, pixelHeight};
}

// The shortest text that reads back as the same double, whole values with ".0".
std::string shortestText(double value)
{
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    std::string text(buffer, end);
    // The shortest round-trip form from to_chars, plus ".0" when there is no '.', exponent or 'n'
    // (as in "inf" and "nan"). 100 gives "100.0", 0.5 gives "0.5" and 1e21 gives "1e+21".
    if (text.find_first_of(".en") == std::string::npos) text += ".0";
    return text;
}

BasicRuntimeValue inspect(const SVGDocument& document)
{
    // A document without a viewBox reports an empty string.
    std::string viewBox;
    if (const auto& box = document.viewBox)
        viewBox = shortestText(box->x) + " " + shortestText(box->y) + " " + shortestText(box->width) + " " +
            shortestText(box->height);
    return BasicRuntimeValue::array({
        {"width", BasicRuntimeValue::number(document.width)},
        {"height", BasicRuntimeValue::number(document.height)},
        {"viewBox", BasicRuntimeValue::string(viewBox)},
        {"elementCount", BasicRuntimeValue::number(static_cast<double>(document.elementCount))},
        {"pathCount", BasicRuntimeValue::number(static_cast<double>(document.pathCount))},
        {"supportedElements", BasicRuntimeValue::string(SVGRendererProvider::supportedElements())},
    });
}

} // namespace

std::string SVGRendererProvider::supportedElements()
{
    std::string joined;
    // Gives "svg, g, rect, …" in the order of SVGDocument::supportedElements.
    for (const auto name : SVGDocument::supportedElements) joined += (joined.empty() ? "" : ", ") + std::string(name);
    return joined;
}

std::optional<BasicRuntimeValue> SVGRendererProvider::invoke(const std::string& member,
                                                             const std::vector<BasicRuntimeValue>& arguments)
{
    // Member names match in any letter case.
    const std::string name = BasicUnicode::lowercased(member);
    if (name == "validate") {
        // svgArgument is called outside the try, so a missing or non-string argument throws
        // instead of giving false.
        const std::string& svg = svgArgument(arguments, "Validate");
        try {
            // The parsed document is discarded; only whether parsing throws matters.
            SVGDocument::parse(svg);
            return BasicRuntimeValue::boolean(true);
        } catch (const SVGRendererError&) {
            return BasicRuntimeValue::boolean(false);
        }
    }
    if (name == "inspect") return inspect(SVGDocument::parse(svgArgument(arguments, "Inspect")));
    if (name == "intrinsicwidth")
        return BasicRuntimeValue::number(SVGDocument::parse(svgArgument(arguments, "IntrinsicWidth")).width);
    if (name == "intrinsicheight")
        return BasicRuntimeValue::number(SVGDocument::parse(svgArgument(arguments, "IntrinsicHeight")).height);
    if (name == "renderpngbase64" || name == "renderdatauri") {
        const bool dataURI = name == "renderdatauri";
        const std::string memberName = dataURI ? "RenderDataURI" : "RenderPNGBase64";
        const std::string& svg = svgArgument(arguments, memberName);
        // Dimensions are checked before parsing, so bad sizes are reported even for invalid SVG.
        const auto [width, height] = renderSize(arguments, memberName);
        const std::string base64 = SVGDocument::parse(svg).renderPNGBase64(width, height);
        return BasicRuntimeValue::string(dataURI ? "data:image/png;base64," + base64 : base64);
    }
    return std::nullopt;
}

std::optional<BasicRuntimeValue> SVGRendererProvider::value(const std::string& property)
{
    const std::string name = BasicUnicode::lowercased(property);
    if (name == "version") return BasicRuntimeValue::string(std::string(version));
    if (name == "supportedelements") return BasicRuntimeValue::string(supportedElements());
    return std::nullopt;
}
