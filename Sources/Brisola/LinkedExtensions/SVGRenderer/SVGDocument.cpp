/*
 * Parses SVG text into an SVGDocument and rasterises it to PNG. parse checks the size, the UTF-8
 * encoding and the absence of DOCTYPE and ENTITY text, then feeds the whole input to expat in one
 * call while SVGTreeBuilder records the elements in a flat tree. It then requires an <svg> root
 * and derives the intrinsic size. renderPNG maps the view box onto a cairo ARGB surface, draws the
 * tree with SVGCanvas and streams the PNG bytes under a size cap; renderPNGBase64 encodes that
 * result.
 */
#include "LinkedExtensions/SVGRenderer/SVGDocument.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include <cairo.h>
#include <expat.h>

#include "Foundation/BasicBase64.hpp"
#include "Foundation/BasicUnicode.hpp"
#include "LinkedExtensions/SVGRenderer/SVGCanvas.hpp"
#include "LinkedExtensions/SVGRenderer/SVGNumbers.hpp"
#include "LinkedExtensions/SVGRenderer/SVGRendererError.hpp"

namespace {

// Receives the parser's events for one parse.
struct SVGTreeBuilder {
    XML_Parser parser = nullptr;
    // Nodes are stored flat, with the root at index 0; children refer to nodes by index.
    SVGNodeTree tree;
    bool hasRoot = false;
    // Indices of the open elements; the last one is the parent of the next start tag.
    std::vector<std::uint32_t> stack;
    // Counts every start tag, including the one that crosses the limit.
    long nodeCount = 0;
    long pathCount = 0;
    std::optional<std::string> failure;

    void fail(std::string message)
    {
        // Only the first failure is kept; later ones are dropped.
        if (!failure) failure = std::move(message);
        // XML_FALSE makes the stop final. XML_Parse then returns an error, which parse tells apart
        // by checking failure first.
        XML_StopParser(parser, XML_FALSE);
    }

    void start(const XML_Char* name, const XML_Char** attributes)
    {
        if (++nodeCount > SVGDocument::maximumElements)
            return fail("The document exceeds the 20,000-element safety limit.");
        // An empty stack after a root has been seen means a second top-level element.
        if (stack.empty() && hasRoot) return fail("The document contains more than one root element.");
        SVGNode node;
        // Element names are lower-cased but attribute names keep their case, so lookups use
        // "viewBox" and "preserveAspectRatio" as written.
        node.name = BasicUnicode::lowercased(name);
        // expat passes a null-terminated array of alternating names and values.
        for (std::size_t index = 0; attributes[index]; index += 2)
            node.attributes.emplace_back(attributes[index], attributes[index + 1]);
        if (node.name == "path") ++pathCount;
        // The index is taken before push_back, so it is the new node's position.
        const auto index = static_cast<std::uint32_t>(tree.nodes.size());
        tree.nodes.push_back(std::move(node));
        if (!stack.empty()) tree.nodes[stack.back()].children.push_back(index);
        hasRoot = true;
        stack.push_back(index);
    }

    void end()
    {
        if (!stack.empty()) stack.pop_back();
    }
};

bool containsIgnoringCase(const std::string& upper, std::string_view needle)
{
    // Ignores case only because the caller passes upper-cased text and an upper-case needle.
    return upper.find(needle) != std::string::npos;
}

// Collects the PNG file; past the output limit there is no point in keeping more.
cairo_status_t writePNGChunk(void* closure, const unsigned char* data, unsigned int length)
{
    auto* out = static_cast<std::string*>(closure);
    // Keeps at most maximumPNGBytes + 1 bytes: once that is reached, room is 0 and further chunks
    // are dropped, while the extra byte lets renderPNG see the overflow. Success is always
    // returned so that cairo finishes.
    const std::size_t room = SVGDocument::maximumPNGBytes + 1 - std::min(out->size(), SVGDocument::maximumPNGBytes + 1);
    out->append(reinterpret_cast<const char*>(data), std::min<std::size_t>(length, room));
    return CAIRO_STATUS_SUCCESS;
}

} // namespace

std::optional<SVGRect> parseViewBox(std::optional<std::string_view> text)
{
    if (!text) return std::nullopt;
    std::vector<double> numbers;
    std::string_view rest = *text;
    const auto separator = [](char c) { return c == ',' || std::isspace(static_cast<unsigned char>(c)); };
    while (!rest.empty()) {
        std::size_t length = 0;
        while (length < rest.size() && !separator(rest[length])) ++length;
        // Empty tokens from runs of separators, and tokens that are not whole numbers, add
        // nothing: "0,,0 100 50" gives four numbers.
        if (length > 0)
            if (const auto number = SVGNumbers::wholeDouble(rest.substr(0, length))) numbers.push_back(*number);
        // Skips the token and one separator, clamped at the end of the text.
        rest.remove_prefix(std::min(length + 1, rest.size()));
    }
    // Exactly four numbers with a positive width and height are required, else none: "0 0 100 50"
    // gives {0, 0, 100, 50}.
    if (numbers.size() != 4 || numbers[2] <= 0 || numbers[3] <= 0) return std::nullopt;
    return SVGRect{numbers[0], numbers[1], numbers[2], numbers[3]};
}

SVGDocument SVGDocument::parse(std::string_view text)
{
    if (text.empty() || text.size() > maximumInputBytes)
        throw SVGRendererError::invalidSVG("Input must be between 1 byte and 1 MiB.");
    if (!BasicUnicode::isValidUTF8(text)) throw SVGRendererError::invalidSVG("Input is not valid UTF-8.");
    // The check searches the raw text, so these words anywhere, including in comments or character
    // data, reject the document.
    const std::string upper = BasicUnicode::uppercased(text);
    if (containsIgnoringCase(upper, "<!DOCTYPE") || containsIgnoringCase(upper, "<!ENTITY"))
        throw SVGRendererError::invalidSVG("DOCTYPE and entity declarations are not allowed.");

    SVGTreeBuilder builder;
    const std::unique_ptr<std::remove_pointer_t<XML_Parser>, decltype(&XML_ParserFree)> parser(
        XML_ParserCreate("UTF-8"), &XML_ParserFree);
    if (!parser) throw SVGRendererError::invalidSVG("The root element must be <svg> and the XML must be well formed.");
    builder.parser = parser.get();
    XML_SetUserData(parser.get(), &builder);
    XML_SetParamEntityParsing(parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);
    XML_SetElementHandler(
        parser.get(),
        [](void* data, const XML_Char* name, const XML_Char** attributes) {
            static_cast<SVGTreeBuilder*>(data)->start(name, attributes);
        },
        [](void* data, const XML_Char*) { static_cast<SVGTreeBuilder*>(data)->end(); });
    // The whole input goes in one call marked final; the int cast is bounded by maximumInputBytes.
    const auto status = XML_Parse(parser.get(), text.data(), static_cast<int>(text.size()), XML_TRUE);
    // Checked first, because a stop from fail also turns status into an error, and the builder's
    // message is the one that says why.
    if (builder.failure) throw SVGRendererError::invalidSVG(*builder.failure);
    if (status != XML_STATUS_OK) {
        const XML_Error code = XML_GetErrorCode(parser.get());
        throw SVGRendererError::invalidSVG(
            std::string("XML error at line ") + std::to_string(XML_GetCurrentLineNumber(parser.get())) + ", column " +
            std::to_string(XML_GetCurrentColumnNumber(parser.get()) + 1) + ": " + XML_ErrorString(code) + ".");
    }
    // Root names were lower-cased, so <SVG> also passes.
    if (builder.tree.nodes.empty() || builder.tree.nodes.front().name != "svg")
        throw SVGRendererError::invalidSVG("The root element must be <svg> and the XML must be well formed.");

    SVGDocument document;
    const SVGNode& root = builder.tree.nodes.front();
    document.viewBox = parseViewBox(root.attribute("viewBox"));
    // The width falls back to the view box width, then 300; the height to the view box height,
    // then 150. With viewBox "0 0 40 20" and no width or height, the size is 40 × 20.
    document.width =
        SVGNumbers::length(root.attribute("width")).value_or(document.viewBox ? document.viewBox->width : 300);
    document.height =
        SVGNumbers::length(root.attribute("height")).value_or(document.viewBox ? document.viewBox->height : 150);
    if (!std::isfinite(document.width) || !std::isfinite(document.height) || document.width <= 0 ||
        document.height <= 0)
        throw SVGRendererError::invalidSVG("The SVG needs positive intrinsic dimensions or a positive viewBox.");
    document.elementCount = builder.nodeCount;
    document.pathCount = builder.pathCount;
    document.tree = std::move(builder.tree);
    return document;
}

std::string SVGDocument::renderPNG(long pixelWidth, long pixelHeight) const
{
    // The side limits also keep the int casts below in range.
    if (pixelWidth < 1 || pixelWidth > maximumPixelsPerSide || pixelHeight < 1 || pixelHeight > maximumPixelsPerSide)
        throw SVGRendererError::invalidDimensions();
    const std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(pixelWidth), static_cast<int>(pixelHeight)),
        &cairo_surface_destroy);
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        throw SVGRendererError::invalidSVG("Could not create an RGBA rendering context.");
    const std::unique_ptr<cairo_t, decltype(&cairo_destroy)> context(cairo_create(surface.get()), &cairo_destroy);
    if (cairo_status(context.get()) != CAIRO_STATUS_SUCCESS)
        throw SVGRendererError::invalidSVG("Could not create an RGBA rendering context.");
    cairo_set_antialias(context.get(), CAIRO_ANTIALIAS_DEFAULT);

    // The document's user space onto the bitmap (whose origin is already the top-left corner).
    const SVGRect box = viewBox.value_or(SVGRect{0, 0, width, height});
    // Without a view box the intrinsic size serves as the box, at origin 0, 0.
    const double w = static_cast<double>(pixelWidth), h = static_cast<double>(pixelHeight);
    const std::string alignment =
        BasicUnicode::lowercased(tree.nodes.front().attribute("preserveAspectRatio").value_or("xMidYMid meet"));
    // "none" stretches each axis on its own. Otherwise one scale, the smaller of the two ratios,
    // fits the whole box, and the leftover space is placed by the min, mid or max choice on each
    // axis. For a 200 × 100 bitmap and a 100 × 100 box, s is 1, xMid gives tx 50 and ty is 0.
    if (alignment.find("none") != std::string::npos) {
        cairo_scale(context.get(), w / box.width, h / box.height);
    } else {
        const double s = std::min(w / box.width, h / box.height);
        const double tx = alignment.find("xmin") != std::string::npos ? 0
            : alignment.find("xmax") != std::string::npos             ? w - box.width * s
                                                                      : (w - box.width * s) / 2;
        const double ty = alignment.find("ymin") != std::string::npos ? 0
            : alignment.find("ymax") != std::string::npos             ? h - box.height * s
                                                                      : (h - box.height * s) / 2;
        cairo_translate(context.get(), tx, ty);
        cairo_scale(context.get(), s, s);
    }
    // This translation is applied last in user space, so the box's x and y land on the aligned
    // corner.
    cairo_translate(context.get(), -box.x, -box.y);
    // A view box too small or too large to map leaves the bitmap empty.
    if (cairo_status(context.get()) == CAIRO_STATUS_SUCCESS) SVGCanvas::draw(tree, 0, context.get(), SVGStyle());
    // Flushing before encoding makes sure the pixels cairo drew are in the surface.
    cairo_surface_flush(surface.get());

    std::string png;
    if (cairo_surface_write_to_png_stream(surface.get(), &writePNGChunk, &png) != CAIRO_STATUS_SUCCESS)
        throw SVGRendererError::invalidSVG("PNG encoding failed.");
    // writePNGChunk kept one byte past the limit, so any larger PNG is caught here.
    if (png.size() > maximumPNGBytes) throw SVGRendererError::outputTooLarge();
    return png;
}

std::string SVGDocument::renderPNGBase64(long pixelWidth, long pixelHeight) const
{
    // Base64 of the same PNG bytes, with the same limits and errors.
    return BasicBase64::encode(renderPNG(pixelWidth, pixelHeight));
}
