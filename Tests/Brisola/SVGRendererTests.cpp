/*
 * Tests the SVG renderer extension in two ways. It calls the provider's members through call(),
 * which flattens results to "ok:", "none" or "fail:" text. It also calls SVGDocument, SVGCanvas
 * and SVGPathParser directly. Image decodes a rendered PNG into a cairo surface so tests can read
 * single pixels; render and nested produce the documents for that. Cases cover argument rules,
 * properties and Inspect, input limits and refusals, size and viewBox, colours, style inheritance,
 * rectangle corners, transforms, path data, viewBox placement and extreme numbers and sizes.
 */
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <cstring>

#include "Foundation/BasicBase64.hpp"
#include "LinkedExtensions/LinkedExtensionRegistry.hpp"
#include "LinkedExtensions/SVGRenderer/SVGCanvas.hpp"
#include "LinkedExtensions/SVGRenderer/SVGDocument.hpp"
#include "LinkedExtensions/SVGRenderer/SVGPathParser.hpp"

namespace {

using Value = BasicRuntimeValue;

// "ok:<text form>", "none" or "fail:<message>".
std::string call(const std::string& member, const std::vector<Value>& arguments)
{
    // A new provider per call; lookup ignores case, since "svgrenderer" here and "SVGRenderer"
    // below both resolve.
    auto provider = LinkedExtensionRegistry::make("svgrenderer");
    try {
        const auto result = provider->invoke(member, arguments);
        if (!result) return "none";
        if (result->isBoolean()) return result->booleanPayload() ? "ok:true" : "ok:false";
        return "ok:" + result->stringValue();
    } catch (const std::exception& error) {
        return std::string("fail:") + error.what();
    }
}

Value text(const std::string& value) { return Value::string(value); }

struct Pixel {
    int red, green, blue, alpha; // premultiplied, 0 to 255
};

// A rendered PNG decoded again.
struct Image {
    // Starts empty and is filled by the constructor; cairo_surface_destroy releases the surface.
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface{nullptr, &cairo_surface_destroy};

    explicit Image(const std::string& png)
    {
        // Tracks how many bytes of the PNG string the read callback has handed out so far.
        struct Reader {
            const std::string& bytes;
            std::size_t at = 0;
        } reader{png};
        // cairo calls the lambda for each next block of bytes, passing the Reader as the closure.
        // The lambda captures nothing so it can convert to cairo's function pointer, which is why
        // its state travels through the closure.
        surface.reset(cairo_image_surface_create_from_png_stream(
            [](void* closure, unsigned char* data, unsigned int length) {
                auto* in = static_cast<Reader*>(closure);
                // A request past the end reports a read error, so a truncated PNG yields a surface
                // in an error state instead of a read beyond the string.
                if (in->at + length > in->bytes.size()) return CAIRO_STATUS_READ_ERROR;
                std::memcpy(data, in->bytes.data() + in->at, length);
                in->at += length;
                return CAIRO_STATUS_SUCCESS;
            },
            &reader));
    }
    int width() const { return cairo_image_surface_get_width(surface.get()); }
    int height() const { return cairo_image_surface_get_height(surface.get()); }
    // Each pixel is one native-endian 32-bit word: alpha in the top byte, then red, green and
    // blue. memcpy avoids an unaligned read. The colours are premultiplied, so half-transparent
    // red reads about 128 for both red and alpha.
    Pixel at(int x, int y) const
    {
        const auto* row =
            cairo_image_surface_get_data(surface.get()) + y * cairo_image_surface_get_stride(surface.get());
        std::uint32_t argb;
        std::memcpy(&argb, row + 4 * x, 4);
        return {int(argb >> 16 & 0xFF), int(argb >> 8 & 0xFF), int(argb & 0xFF), int(argb >> 24)};
    }
};

Image render(const std::string& svg, long width, long height)
{
    return Image(SVGDocument::parse(svg).renderPNG(width, height));
}

// A document of `elements` elements: the root, nested groups and one rectangle at the bottom.
std::string nested(int elements)
{
    std::string svg = "<svg width='10' height='10'>";
    // The root and the rectangle count as two elements, so elements − 2 groups are added:
    // nested(5) gives <svg><g><g><g><rect/></g></g></g></svg>.
    for (int index = 2; index < elements; ++index) svg += "<g>";
    svg += "<rect width='10' height='10' fill='blue'/>";
    for (int index = 2; index < elements; ++index) svg += "</g>";
    return svg + "</svg>";
}

} // namespace

TEST(SVGRenderer, ArgumentRules)
{
    const std::string svg = "<svg width='10' height='10'/>";
    struct Row {
        std::string member;
        std::vector<Value> arguments;
        std::string expected;
    };
    // Member names ignore case. Validate returns false for text that does not parse, and fails
    // only when its argument is not a string. A bare svg reports width 300, and a viewBox gives
    // height 480. Render dimensions must lie from 1 to 2048 as given, so 0.4, 2048.4 and "nan" are
    // refused. A wrong argument count is refused, and a member the extension lacks gives "none".
    const Row rows[] = {
        {"Validate", {text(svg)}, "ok:true"},
        {"validate", {text("")}, "ok:false"},
        {"VALIDATE", {text("<svg><g></svg>")}, "ok:false"},
        {"validate", {Value::number(5)}, "fail:Validate expects an SVG string as argument 1."},
        {"Validate", {}, "fail:Validate expects an SVG string as argument 1."},
        {"IntrinsicWidth", {text("<svg/>")}, "ok:300"},
        {"IntrinsicHeight", {text("<svg viewBox='0 0 640 480'/>")}, "ok:480"},
        {"renderdatauri",
         {text(svg), Value::number(100)},
         "fail:RenderDataURI expects (svgText, width, height), with dimensions from 1 to 2048 pixels."},
        {"RenderDataURI",
         {text(svg), Value::number(100), Value::number(100), Value::number(1)},
         "fail:RenderDataURI expects (svgText, width, height), with dimensions from 1 to 2048 pixels."},
        {"RenderPNGBase64",
         {text(svg), Value::number(2049), Value::number(1)},
         "fail:RenderPNGBase64 expects dimensions from 1 to 2048 pixels."},
        {"RenderPNGBase64",
         {text(svg), Value::number(0.4), Value::number(1)},
         "fail:RenderPNGBase64 expects dimensions from 1 to 2048 pixels."},
        {"RenderPNGBase64",
         {text(svg), Value::number(2048.4), Value::number(1)},
         "fail:RenderPNGBase64 expects dimensions from 1 to 2048 pixels."},
        {"RenderPNGBase64",
         {text(svg), Value::string("nan"), Value::number(1)},
         "fail:RenderPNGBase64 expects dimensions from 1 to 2048 pixels."},
        {"RenderPNGBase64",
         {text("<html/>"), Value::number(10), Value::number(10)},
         "fail:SVGRenderer: The root element must be <svg> and the XML must be well formed."},
        {"Render", {text(svg)}, "none"},
    };
    for (const auto& row : rows) EXPECT_EQ(call(row.member, row.arguments), row.expected) << row.member;

    // Numeric text "64" is accepted as the width, and a height of 1.5 produces an image 2 pixels
    // high.
    const std::string uri = call("RenderDataURI", {text(svg), Value::string("64"), Value::number(1.5)});
    ASSERT_TRUE(uri.starts_with("ok:data:image/png;base64,")) << uri;
    // Strips the "ok:" marker and the data-URI prefix, leaving only the base64 text.
    const auto png = BasicBase64::decode(uri.substr(std::string_view("ok:data:image/png;base64,").size()));
    ASSERT_TRUE(png.has_value());
    const Image image(std::string(png->begin(), png->end()));
    EXPECT_EQ(image.width(), 64);
    EXPECT_EQ(image.height(), 2);
    // The document has no content, so the corner pixel is fully transparent.
    EXPECT_EQ(image.at(0, 0).alpha, 0);
    // The largest allowed size, 2048 by 2048, renders without failing.
    EXPECT_TRUE(
        call("RenderPNGBase64", {text(svg), Value::number(2048), Value::number(2048)}).starts_with("ok:iVBORw0KGgo"));
}

TEST(SVGRenderer, PropertiesAndInspect)
{
    auto provider = LinkedExtensionRegistry::make("SVGRenderer");
    // Property names ignore case, and setting a property returns false.
    EXPECT_EQ(provider->value("VERSION")->stringValue(), "1.1.2");
    EXPECT_EQ(provider->value("supportedElements")->stringValue(),
              "svg, g, rect, circle, ellipse, line, polyline, polygon, path");
    EXPECT_FALSE(provider->setValue(Value::string("2"), "Version"));

    // The viewBox uses commas as separators. Inspect takes 100 by 50 from it and writes the
    // viewBox back with spaces and one decimal. It counts four elements (svg, path, g, path) and
    // two paths, including the path without d.
    const auto inspected =
        provider->invoke("Inspect", {text("<svg viewBox='0,0,100,50'><path d='M0 0'/><g><path/></g></svg>")});
    ASSERT_TRUE(inspected && inspected->isArray());
    const auto& entries = inspected->arrayPayload();
    EXPECT_EQ(entries.at("width").numberPayload(), 100);
    EXPECT_EQ(entries.at("height").numberPayload(), 50);
    EXPECT_EQ(entries.at("viewBox").stringPayload(), "0.0 0.0 100.0 50.0");
    EXPECT_EQ(entries.at("elementCount").numberPayload(), 4);
    EXPECT_EQ(entries.at("pathCount").numberPayload(), 2);
    EXPECT_EQ(entries.at("supportedElements").stringPayload(),
              "svg, g, rect, circle, ellipse, line, polyline, polygon, path");
    // Without a viewBox attribute the viewBox entry is the empty string.
    EXPECT_EQ(provider->invoke("inspect", {text("<svg/>")})->arrayPayload().at("viewBox").stringPayload(), "");
}

TEST(SVGRenderer, ParsingLimitsAndRefusals)
{
    // Returns "(parsed)" when parse succeeds and the exception text otherwise, so each refusal is
    // compared as a string.
    const auto failure = [](const std::string& svg) {
        try {
            SVGDocument::parse(svg);
            return std::string("(parsed)");
        } catch (const std::exception& error) {
            return std::string(error.what());
        }
    };
    EXPECT_EQ(failure(""), "SVGRenderer: Input must be between 1 byte and 1 MiB.");
    std::string large = "<svg/>";
    // Padding with spaces to exactly maximumInputBytes still parses, and one byte more is refused,
    // so the limit is inclusive.
    large.resize(SVGDocument::maximumInputBytes, ' ');
    EXPECT_EQ(failure(large), "(parsed)");
    EXPECT_EQ(failure(large + " "), "SVGRenderer: Input must be between 1 byte and 1 MiB.");
    // A DOCTYPE that declares nested entities is refused outright, whatever it would expand to.
    const std::string bomb =
        "<?xml version='1.0'?><!doctype lolz [<!ENTITY lol 'lol'><!ENTITY lol2 '&lol;&lol;&lol;'>]>"
        "<svg>&lol2;</svg>";
    EXPECT_EQ(failure(bomb), "SVGRenderer: DOCTYPE and entity declarations are not allowed.");
    // The same message appears for lowercase declaration text inside a comment, so the check is
    // not limited to real declarations.
    EXPECT_EQ(failure("<svg><!-- <!entity x> --></svg>"),
              "SVGRenderer: DOCTYPE and entity declarations are not allowed.");
    // The byte 0xff never occurs in UTF-8, so a single one after the root is refused.
    EXPECT_EQ(failure("<svg/>\xff"), "SVGRenderer: Input is not valid UTF-8.");
    // The root name matches without regard to case, while a prefixed svg:svg root is refused even
    // with its namespace declared.
    EXPECT_EQ(failure("<SVG/>"), "(parsed)");
    EXPECT_EQ(failure("<svg:svg xmlns:svg='http://www.w3.org/2000/svg'/>"),
              "SVGRenderer: The root element must be <svg> and the XML must be well formed.");
    // A negative width and no viewBox leave no positive size.
    EXPECT_EQ(failure("<svg width='-500'/>"),
              "SVGRenderer: The SVG needs positive intrinsic dimensions or a positive viewBox.");
    EXPECT_EQ(failure("<svg width='1e999'/>"), "(parsed)"); // not a finite length: the default 300 applies
    // Malformed XML reports the line of the error; only the message prefix is checked.
    EXPECT_TRUE(failure("<svg><g></svg>").starts_with("SVGRenderer: XML error at line 1")) << failure("<svg><g></svg>");

    // 20,000 nested elements parse and draw without growing the C++ stack; one more fails.
    const auto deep = SVGDocument::parse(nested(20000));
    // elementCount counts the root, 19,998 groups and the rectangle.
    EXPECT_EQ(deep.elementCount, 20000);
    const Image image(deep.renderPNG(10, 10));
    // The blue rectangle at the bottom of the nesting still reaches the canvas.
    EXPECT_EQ(image.at(5, 5).blue, 255);
    EXPECT_EQ(failure(nested(20001)), "SVGRenderer: The document exceeds the 20,000-element safety limit.");
}

TEST(SVGRenderer, IntrinsicSizeAndViewBox)
{
    struct Row {
        std::string svg;
        double width, height;
    };
    // Without sizes the default is 300 by 150. px and % are read by their number alone, so 50%
    // gives 50. An unreadable width falls back to the viewBox. A given width keeps its value while
    // the height comes from the viewBox (25), unscaled. A zero-width viewBox and a lowercase
    // viewbox attribute are ignored. An unreadable viewBox number is skipped, leaving 0 0 100 50.
    const Row rows[] = {
        {"<svg/>", 300, 150},
        {"<svg viewBox='0 0 640 480'/>", 640, 480},
        {"<svg width='100px' height='50%'/>", 100, 50},
        {"<svg width='abc' viewBox='0 0 640 480'/>", 640, 480},
        {"<svg width='100' viewBox='0 0 50 25'/>", 100, 25},
        {"<svg viewBox='0 0 0 10'/>", 300, 150},
        {"<svg viewbox='0 0 640 480'/>", 300, 150},
        {"<svg viewBox='0 0 abc 100 50'/>", 100, 50},
    };
    for (const auto& row : rows) {
        const auto document = SVGDocument::parse(row.svg);
        EXPECT_EQ(document.width, row.width) << row.svg;
        EXPECT_EQ(document.height, row.height) << row.svg;
    }
}

TEST(SVGRenderer, Colours)
{
    struct Row {
        std::string paint;
        std::optional<std::array<double, 4>> rgba;
    };
    // Three- and eight-digit hex are read, with 80 giving alpha 128/255; "#ff00" and bad digits
    // are refused. Names are trimmed and ignore case. rgb components are limited to 0..255, so 300
    // reads as 255 and -5 as 0. rgb with two values is refused, and currentColor, url() paints and
    // hsl give no colour.
    const Row rows[] = {
        {"#F00", std::array{1.0, 0.0, 0.0, 1.0}},
        {"#ff000080", std::array{1.0, 0.0, 0.0, 128 / 255.0}},
        {"#ff00", std::nullopt},
        {"#ggg", std::nullopt},
        {"currentColor", std::nullopt},
        {"url(#grad)", std::nullopt},
        {" Red ", std::array{1.0, 0.0, 0.0, 1.0}},
        {"rgb(255, 0, 0)", std::array{1.0, 0.0, 0.0, 1.0}},
        {"rgb(300, -5, 0)", std::array{1.0, 0.0, 0.0, 1.0}},
        {"rgba(0, 0, 255, 0.5)", std::array{0.0, 0.0, 1.0, 0.5}},
        {"rgb(10, 20)", std::nullopt},
        {"rgb(100%, 0%, 0%)", std::array{100 / 255.0, 0.0, 0.0, 1.0}},
        {"transparent", std::array{0.0, 0.0, 0.0, 0.0}},
        {"hsl(0, 100%, 50%)", std::nullopt},
    };
    for (const auto& row : rows) {
        const auto found = SVGCanvas::color(row.paint, 1);
        ASSERT_EQ(found.has_value(), row.rgba.has_value()) << row.paint;
        if (found) {
            EXPECT_DOUBLE_EQ(found->red, (*row.rgba)[0]) << row.paint;
            EXPECT_DOUBLE_EQ(found->green, (*row.rgba)[1]) << row.paint;
            EXPECT_DOUBLE_EQ(found->blue, (*row.rgba)[2]) << row.paint;
            EXPECT_DOUBLE_EQ(found->alpha, (*row.rgba)[3]) << row.paint;
        }
    }
    // The limited colour carries into rendering: the pixel is full red, no green, and opaque.
    const Image image =
        render("<svg width='4' height='4'><rect width='4' height='4' fill='rgb(300, -5, 0)'/></svg>", 4, 4);
    const Pixel pixel = image.at(2, 2);
    EXPECT_EQ(pixel.red, 255);
    EXPECT_EQ(pixel.green, 0);
    EXPECT_EQ(pixel.alpha, 255);
}

TEST(SVGRenderer, StyleCascade)
{
    // Renders a 10 by 10 document around inner and reads the centre pixel.
    const auto probe = [](const std::string& inner) {
        return render("<svg width='10' height='10'>" + inner + "</svg>", 10, 10).at(5, 5);
    };
    // A fill set on a group is inherited by its children.
    EXPECT_EQ(probe("<g fill='red'><rect width='10' height='10'/></g>").red, 255);
    // A style declaration wins over the fill attribute on the same element.
    const Pixel blue = probe("<rect width='10' height='10' fill='green' style='fill: blue'/>");
    EXPECT_EQ(blue.blue, 255);
    EXPECT_EQ(blue.green, 0);
    // Opacities multiply through groups; fill-opacity belongs to the nearest element that sets it.
    EXPECT_NEAR(probe("<g opacity='0.5'><rect width='10' height='10' opacity='0.5'/></g>").alpha, 64, 1);
    EXPECT_NEAR(probe("<g fill-opacity='0.5'><rect width='10' height='10'/></g>").alpha, 128, 1);
    // The rectangle's 0.5 replaces the group's 0.2 instead of multiplying with it: 128, not about
    // 26.
    EXPECT_NEAR(probe("<g fill-opacity='0.2'><rect width='10' height='10' fill-opacity='0.5'/></g>").alpha, 128, 1);
    // display none hides the whole subtree; a group's hidden visibility is not undone by visible
    // on its child.
    EXPECT_EQ(probe("<g display='none'><rect width='10' height='10'/></g>").alpha, 0);
    EXPECT_EQ(probe("<g visibility='hidden'><rect width='10' height='10' visibility='visible'/></g>").alpha, 0);
    // Shapes inside defs are not drawn.
    EXPECT_EQ(probe("<defs><rect width='10' height='10'/></defs>").alpha, 0);
    EXPECT_EQ(probe("<clipPath><rect width='10' height='10'/></clipPath>").alpha, 255);
    // A prefixed name is not taken as rect, and a rect without height or a circle with a negative
    // radius draws nothing; with no fill given, a shape still paints opaquely.
    EXPECT_EQ(probe("<svg:rect width='10' height='10'/>").alpha, 0);
    EXPECT_EQ(probe("<rect width='10'/>").alpha, 0);
    EXPECT_EQ(probe("<circle cx='5' cy='5' r='-0.5'/>").alpha, 0);
    EXPECT_EQ(probe("<circle cx='5' cy='5' r='3'/>").alpha, 255);
    EXPECT_EQ(probe("<polygon points='0,0 10,0 10,10 0,10'/>").alpha, 255);
    EXPECT_EQ(probe("<polygon points='0,0 10,0 10'/>").alpha, 0);
    // A degenerate transform draws nothing and spoils nothing after it.
    EXPECT_EQ(
        probe("<rect width='10' height='10' transform='scale(0)'/><rect width='10' height='10' fill='lime'/>").green,
        255);
    // The stroke lies on the edge, so the centre still shows the green fill; stroke-width accepts
    // the px unit.
    EXPECT_EQ(probe("<rect width='10' height='10' fill='#0f0' stroke='red' stroke-width='2px'/>").green, 255);
}

TEST(SVGRenderer, RectangleCorners)
{
    const auto corners = [](const std::string& attributes) {
        // Builds a rect node by hand from space-separated name=value pairs with unquoted values,
        // so "width=20 height=10" gives two attributes.
        SVGNode node{"rect", {}, {}};
        std::string_view rest = attributes;
        while (!rest.empty()) {
            // On the last pair find(' ') returns npos, and min with size() makes the end of the
            // text the end of that pair.
            const auto equals = rest.find('='), end = std::min(rest.find(' '), rest.size());
            node.attributes.emplace_back(std::string(rest.substr(0, equals)),
                                         std::string(rest.substr(equals + 1, end - equals - 1)));
            // Also drops the separating space; min keeps remove_prefix within the text after the
            // last pair.
            rest.remove_prefix(std::min(end + 1, rest.size()));
        }
        const auto path = SVGCanvas::geometry(node);
        // The first move lies rx right of the corner; the first curve ends ry below it.
        if (!path || path->elements.size() < 3 || path->elements[2].kind != SVGPathElement::Kind::cubic)
            return std::pair{0.0, 0.0};
        return std::pair{path->elements[0].points[0].x, path->elements[2].points[2].y};
    };
    // rx is limited to half the width, 10. ry is not given, takes rx's value, and is limited to
    // half the height, 5.
    EXPECT_EQ(corners("width=20 height=10 rx=50"), (std::pair{10.0, 5.0}));
    EXPECT_EQ(corners("width=20 height=20 rx=5"), (std::pair{5.0, 5.0}));
    EXPECT_EQ(corners("width=20 height=20 ry=5"), (std::pair{0.0, 0.0}));
    // A negative rx gives square corners, so the lambda's 0, 0 fallback comes back.
    EXPECT_EQ(corners("width=20 height=20 rx=-3"), (std::pair{0.0, 0.0}));
}

TEST(SVGRenderer, Transforms)
{
    // Applies the parsed matrix to one point and rounds to nine decimals so floating-point error
    // does not spoil exact comparison.
    const auto map = [](const std::string& text, double x, double y) {
        const cairo_matrix_t matrix = SVGCanvas::parseTransform(text);
        cairo_matrix_transform_point(&matrix, &x, &y);
        return std::pair{std::round(x * 1e9) / 1e9, std::round(y * 1e9) / 1e9};
    };
    // The transforms act on a point right to left: scale(2) maps (1, 1) to (2, 2), then translate
    // adds 10 to x, giving (12, 2).
    EXPECT_EQ(map("translate(10,0) scale(2)", 1, 1), (std::pair{12.0, 2.0}));
    // A 90-degree rotation about (10, 10) moves (20, 10) to (10, 20), with y growing downwards.
    EXPECT_EQ(map("rotate(90 10 10)", 20, 10), (std::pair{10.0, 20.0}));
    EXPECT_EQ(map("ROTATE(90)", 1, 0), (std::pair{0.0, 1.0}));
    // An unknown function is skipped and the rest still applies; translate with one value moves
    // only x.
    EXPECT_EQ(map("foo(3) translate(5)", 0, 0), (std::pair{5.0, 0.0}));
    // matrix with five values is ignored, leaving the identity.
    EXPECT_EQ(map("matrix(1 0 0 1 5)", 1, 1), (std::pair{1.0, 1.0}));
    // skewX(45) adds tan 45° × y = 1 to x.
    EXPECT_EQ(map("skewX(45)", 0, 1), (std::pair{1.0, 1.0}));
}

TEST(SVGRenderer, PathData)
{
    using Kind = SVGPathElement::Kind;
    // Maps each element to a letter by indexing "MLCQZ" with its Kind, so the letters must follow
    // the order of Kind's enumerators; "none" means parse refused the data.
    const auto kinds = [](const std::string& data) {
        const auto path = SVGPathParser::parse(data);
        if (!path) return std::string("none");
        std::string letters;
        for (const auto& element : path->elements) letters += "MLCQZ"[static_cast<int>(element.kind)];
        return letters;
    };
    EXPECT_EQ(kinds("M10 10 L20 20"), "ML");
    // Pairs after M's first pair continue as lines; h and v are relative horizontal and vertical
    // lines.
    EXPECT_EQ(kinds("M0 0 10 0 10 10 Z"), "MLLZ");
    EXPECT_EQ(kinds("M0 0 h10 v10 h-10 z"), "MLLLZ");
    EXPECT_EQ(kinds("M0 0 L10 10 Z M5 5 L6 6"), "MLZML");
    // Each of these is refused: empty data, a missing coordinate, an unknown command, data not
    // starting with a move, numbers after Z with no command, and an overflowing number.
    for (const char* bad : {"", "M0 0 L10", "M0 0 X5 5", "10 10 L20 20", "M0 0 L10 10 Z 5 5", "M0 0 L1e999 0"})
        EXPECT_EQ(kinds(bad), "none") << bad;

    const auto last = [](const std::string& data) { return SVGPathParser::parse(data)->elements.back(); };
    // Lowercase commands are relative: m10 10 then l5 0 ends at (15, 10).
    EXPECT_EQ(last("m10 10 l5 0").points[0].x, 15);
    // S reflects the previous second control point (10, 10) through the current point (10, 0),
    // giving (10, -10).
    const auto s = last("M0 0 C0 10 10 10 10 0 S20 -10 20 0");
    EXPECT_EQ(s.kind, Kind::cubic);
    EXPECT_EQ(s.points[0].x, 10);
    EXPECT_EQ(s.points[0].y, -10);
    // T reflects Q's control point (5, 10) through (10, 0), giving (15, -10).
    EXPECT_EQ(last("M0 0 Q5 10 10 0 T20 0").points[0].y, -10);
    EXPECT_EQ(last("M0 0 Q5 10 10 0 T20 0").points[0].x, 15);
    // After a line there is no cubic to reflect, so S's first control point is the current point
    // (10, 0).
    EXPECT_EQ(last("M0 0 L10 0 S20 10 20 0").points[0].x, 10);

    // A half ellipse of 12 segments around (10, 0), through the top with y growing downwards
    // for the positive sweep; the other sweep goes through the bottom.
    const auto arc = *SVGPathParser::parse("M0 0 A10 10 0 0 1 20 0");
    // Element 0 is the move, so element 6 ends the sixth of twelve segments, halfway round at the
    // top, and element 12 ends at (20, 0).
    ASSERT_EQ(arc.elements.size(), 13u);
    EXPECT_NEAR(arc.elements[6].points[0].x, 10, 1e-9);
    EXPECT_NEAR(arc.elements[6].points[0].y, -10, 1e-9);
    EXPECT_NEAR(arc.elements[12].points[0].x, 20, 1e-9);
    EXPECT_NEAR(SVGPathParser::parse("M0 0 A10 10 0 0 0 20 0")->elements[6].points[0].y, 10, 1e-9);
    // A zero radius turns the arc into a single straight element after the move.
    EXPECT_EQ(SVGPathParser::parse("M0 0 A0 10 0 0 1 20 0")->elements.size(), 2u);
    // A radius of 1 cannot reach (20, 0) from the origin, so it is scaled up to 10, giving the
    // same half circle.
    EXPECT_NEAR(SVGPathParser::parse("M0 0 A1 1 0 0 1 20 0")->elements[6].points[0].y, -10, 1e-9);

    std::string commands = "M0 0";
    // maximumCommands counts the M, so the path has 50,000 elements; one more line makes parse
    // fail.
    for (int index = 1; index < SVGPathParser::maximumCommands; ++index) commands += " L1 1";
    EXPECT_EQ(SVGPathParser::parse(commands)->elements.size(), 50000u);
    EXPECT_FALSE(SVGPathParser::parse(commands + " L2 2").has_value());
}

TEST(SVGRenderer, ViewBoxPlacement)
{
    // The % marks where each case inserts its attribute on the root.
    const std::string square = "<svg viewBox='0 0 10 10' %><rect width='10' height='10'/></svg>";
    const auto with = [&](const std::string& attribute) {
        std::string svg = square;
        svg.replace(svg.find('%'), 1, attribute);
        return render(svg, 200, 100);
    };
    // The 10 by 10 viewBox scales to 100 by 100 in a 200 by 100 image. Centred by default, it
    // covers x 50 to 150, so x 25 and 175 stay empty.
    const Image centred = with("");
    EXPECT_EQ(centred.at(25, 50).alpha, 0);
    EXPECT_EQ(centred.at(100, 50).alpha, 255);
    EXPECT_EQ(centred.at(175, 50).alpha, 0);
    // xMinYMin meet moves the square to x 0 to 100.
    const Image left = with("preserveAspectRatio='xMinYMin meet'");
    EXPECT_EQ(left.at(25, 50).alpha, 255);
    EXPECT_EQ(left.at(125, 50).alpha, 0);
    // none stretches the square across the full 200-pixel width.
    const Image stretched = with("preserveAspectRatio='none'");
    EXPECT_EQ(stretched.at(1, 50).alpha, 255);
    EXPECT_EQ(stretched.at(198, 50).alpha, 255);
}

TEST(SVGRenderer, HostileNumbersAndSizes)
{
    // Unreadable numbers are skipped; a path of a megabyte (under the command limit) is drawn.
    std::string data = "M0 0";
    // Coordinates cycle through 10 to 89, so every point lies inside the 100 by 100 image; the
    // loop stops once the data reaches a megabyte.
    for (int index = 0; data.size() < 1000000; ++index)
        data += " L" + std::to_string(10 + index % 80) + ".1234567890 " + std::to_string(10 + index * 7 % 80) +
            ".1234567890";
    // NaN and infinite sizes, a nan radius, the overflowing matrix and the path to 1e999 are each
    // skipped, and drawing carries on to the long path.
    const std::string svg =
        "<svg width='100' height='100'><rect width='NaN' height='1e999'/><circle r='nan'/>"
        "<rect width='10' height='10' fill='red' transform='matrix(1e300 0 0 1e300 0 0) scale(1e300)'/>"
        "<path d='M0 0 L1e999 0'/><path stroke='blue' fill='none' d='" +
        data + "'/></svg>";
    const Image image = render(svg, 100, 100);
    EXPECT_EQ(image.at(5, 5).red, 0); // the transform that overflows drew nothing
    int painted = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) painted += image.at(x, y).alpha > 0;
    // More than 50 painted pixels shows the long stroked path was drawn after the unreadable
    // elements.
    EXPECT_GT(painted, 50);

    // Thousands of crossing lines in changing colours leave a picture too noisy for 4 MiB of PNG.
    std::string noise = "<svg width='2048' height='2048'>";
    const char* digits = "0123456789abcdef";
    for (int index = 0; index < 13000; ++index) {
        std::string colour = "#";
        // Each digit comes from a fixed formula of the index, so the colours vary from line to
        // line but are the same on every run.
        for (int digit = 0; digit < 6; ++digit) colour += digits[(index * 7 + digit * 13 + index / (digit + 1)) % 16];
        // These multipliers taken modulo 2048 scatter the top and bottom ends of the lines across
        // the width, so the lines cross.
        noise += "<line x1='" + std::to_string(index * 7919 % 2048) + "' x2='" + std::to_string(index * 104729 % 2048) +
            "' y2='2048' stroke='" + colour + "' stroke-width='1.3'/>";
    }
    noise += "</svg>";
    // The document must stay under the input limit so that the failure comes from the output size,
    // not the input.
    ASSERT_LT(noise.size(), SVGDocument::maximumInputBytes);
    EXPECT_EQ(
        call("RenderPNGBase64", {text(noise), Value::number(2048), Value::number(2048)}),
        "fail:SVGRenderer: encoded PNG exceeds the 4 MiB output limit. Reduce its dimensions or simplify the SVG.");
}
