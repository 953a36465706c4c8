#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Core/BasicGraphicsPoint.hpp"

// One retained shape of the graphics window, identified by `id`.
struct BasicGraphicsShape {
    // Text-valued: each kind's raw value is its own name, case-sensitive.
    enum class Kind { rectangle, ellipse, text, image, triangle, line, button, textBox, multilineTextBox };

    static std::string_view kindRawValue(Kind kind);
    // The kind whose raw value is exactly `rawValue`, or nothing.
    static std::optional<Kind> kindFromRawValue(std::string_view rawValue);

    std::string id;
    Kind kind = Kind::rectangle;
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    std::string text;
    std::optional<std::string> imagePath;
    // Corner points of lines and triangles, relative to (x, y).
    std::vector<BasicGraphicsPoint> points;
    std::string fillColor;
    std::string strokeColor;
    double strokeWidth = 0;
    std::string fontName;
    double fontSize = 0;
    bool fontBold = false;
    bool fontItalic = false;
    double rotation = 0;
    // Percent: 0 transparent, 100 opaque.
    double opacity = 100;
    bool isVisible = true;
    std::int64_t zIndex = 0;
    std::int64_t spriteColumns = 1;
    std::int64_t spriteRows = 1;
    // Counted from 1.
    std::int64_t spriteFrame = 1;
    bool spriteRepeats = true;
    bool spritePaused = false;
    double spriteIntervalMilliseconds = 0;

    BasicGraphicsShape() = default;

    // Takes every field in declaration order; the sprite fields are normalised
    // (grid and frame at least 1, interval at least 0 and never NaN).
    BasicGraphicsShape(std::string id, Kind kind, double x, double y, double width, double height, std::string text,
                       std::optional<std::string> imagePath, std::vector<BasicGraphicsPoint> points,
                       std::string fillColor, std::string strokeColor, double strokeWidth, std::string fontName,
                       double fontSize, bool fontBold, bool fontItalic, double rotation, double opacity, bool isVisible,
                       std::int64_t zIndex, std::int64_t spriteColumns, std::int64_t spriteRows,
                       std::int64_t spriteFrame, bool spriteRepeats, bool spritePaused,
                       double spriteIntervalMilliseconds);

    // Applies the sprite normalisation of the full initialiser to this shape.
    void normalizeSpriteFields();

    bool operator==(const BasicGraphicsShape&) const = default;
};
