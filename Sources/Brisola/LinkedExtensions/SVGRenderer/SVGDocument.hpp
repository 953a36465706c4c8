#pragma once
// A parsed SVG document: its element tree, intrinsic size and view box, and its rendering into a
// PNG file.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "LinkedExtensions/SVGRenderer/SVGNode.hpp"

struct SVGRect {
    double x = 0, y = 0, width = 0, height = 0;
};

struct SVGDocument {
    static constexpr std::size_t maximumInputBytes = 1048576;
    static constexpr int maximumElements = 20000;
    static constexpr int maximumPixelsPerSide = 2048;
    static constexpr std::size_t maximumPNGBytes = 4194304;
    static constexpr std::array<std::string_view, 9> supportedElements = {
        "svg", "g", "rect", "circle", "ellipse", "line", "polyline", "polygon", "path"};

    SVGNodeTree tree; // the root is node 0
    double width = 0;
    double height = 0;
    std::optional<SVGRect> viewBox;
    long elementCount = 0;
    long pathCount = 0;

    // Fails with SVGRendererError.
    static SVGDocument parse(std::string_view text);
    // The PNG file of the document drawn into width × height pixels, in standard Base64.
    std::string renderPNGBase64(long pixelWidth, long pixelHeight) const;
    // The PNG file's bytes.
    std::string renderPNG(long pixelWidth, long pixelHeight) const;
};

std::optional<SVGRect> parseViewBox(std::optional<std::string_view> text);
