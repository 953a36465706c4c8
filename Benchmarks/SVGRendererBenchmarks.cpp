// A 5,000-shape SVG rendered at 1024 × 1024 against the same shapes drawn with direct cairo
// calls into a surface of the same size and written out as PNG the same way. The renderer's
// parse, cascade and walk should cost little beside the drawing itself.
#include <benchmark/benchmark.h>

#include <cairo.h>

#include <cmath>
#include <numbers>
#include <string>

#include "LinkedExtensions/SVGRenderer/SVGDocument.hpp"

namespace {

// Shape count and square canvas side in pixels, shared by both benchmarks.
constexpr int shapeCount = 5000;
constexpr int side = 1024;

struct Shape {
    double x, y, size;
    int red, green, blue;
    bool circle;
};

// Deterministic from the index: index 3 gives x 111, y 273, size 7, colour (21, 39, 87), and a
// square because 3 is odd.
std::vector<Shape> shapes()
{
    std::vector<Shape> list;
    for (int index = 0; index < shapeCount; ++index)
        list.push_back({double(index * 37 % side), double(index * 91 % side), double(4 + index % 24), index * 7 % 256,
                        index * 13 % 256, index * 29 % 256, index % 2 == 0});
    return list;
}

// Built from the same list as the cairo benchmark; std::to_string writes doubles with six
// decimals, such as "111.000000", and circles take size / 2 as radius.
std::string document()
{
    std::string svg = "<svg width='1024' height='1024' viewBox='0 0 1024 1024'>";
    for (const auto& s : shapes()) {
        const std::string colour =
            "rgb(" + std::to_string(s.red) + "," + std::to_string(s.green) + "," + std::to_string(s.blue) + ")";
        if (s.circle)
            svg += "<circle cx='" + std::to_string(s.x) + "' cy='" + std::to_string(s.y) + "' r='" +
                std::to_string(s.size / 2) + "' fill='" + colour + "' stroke='black'/>";
        else
            svg += "<rect x='" + std::to_string(s.x) + "' y='" + std::to_string(s.y) + "' width='" +
                std::to_string(s.size) + "' height='" + std::to_string(s.size) + "' fill='" + colour +
                "' stroke='black'/>";
    }
    return svg + "</svg>";
}

// cairo calls this once per chunk of PNG output; each chunk is appended to the std::string passed
// as closure, and success is always returned.
cairo_status_t collect(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

void SVGDocumentOf5000Shapes(benchmark::State& state)
{
    const std::string svg = document();
    // Parsing sits inside the loop, so parse, cascade, walk and PNG encoding are all timed
    // together.
    for (auto _ : state) benchmark::DoNotOptimize(SVGDocument::parse(svg).renderPNG(side, side));
}
BENCHMARK(SVGDocumentOf5000Shapes)->Unit(benchmark::kMillisecond);

void DirectCairoOf5000Shapes(benchmark::State& state)
{
    const auto list = shapes();
    for (auto _ : state) {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side);
        cairo_t* context = cairo_create(surface);
        for (const auto& s : list) {
            if (s.circle)
                cairo_arc(context, s.x, s.y, s.size / 2, 0, 2 * std::numbers::pi);
            else
                cairo_rectangle(context, s.x, s.y, s.size, s.size);
            cairo_set_source_rgba(context, s.red / 255.0, s.green / 255.0, s.blue / 255.0, 1);
            // fill_preserve keeps the path for the stroke that follows, and cairo_stroke clears
            // it, so each shape starts a new path.
            cairo_fill_preserve(context);
            cairo_set_source_rgba(context, 0, 0, 0, 1);
            cairo_stroke(context);
        }
        // The context goes first; the surface is a separate object, still alive for encoding.
        cairo_destroy(context);
        std::string png;
        // PNG encoding is timed here too, keeping both benchmarks comparable.
        cairo_surface_write_to_png_stream(surface, &collect, &png);
        cairo_surface_destroy(surface);
        benchmark::DoNotOptimize(png);
    }
}
BENCHMARK(DirectCairoOf5000Shapes)->Unit(benchmark::kMillisecond);

} // namespace
