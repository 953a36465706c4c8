/*
 * Holds one immediate drawing as a flat value: every kind carries the same set of fields, and any
 * field a kind leaves unset keeps its zero, false or empty default.
 */
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Core/BasicGraphicsPoint.hpp"

// One immediate drawing on the window's drawing surface.
struct BasicGraphicsCommand {
    enum class Kind {
        line,
        rectangle,
        filledRectangle,
        ellipse,
        filledEllipse,
        triangle,
        filledTriangle,
        pixel,
        text,
        boundText,
        image,
    };

    Kind kind = Kind::line;
    double x = 0;
    double y = 0;
    double x2 = 0;
    double y2 = 0;
    double width = 0;
    double height = 0;
    std::string text;
    std::string penColor;
    std::string brushColor;
    double penWidth = 0;
    std::string fontName;
    double fontSize = 0;
    bool fontBold = false;
    bool fontItalic = false;
    // Absent unless a caller passes one; the full constructor defaults it to nullopt.
    std::optional<std::string> imagePath;
    // Vertex list; stored last, though the full constructor takes it right after text.
    std::vector<BasicGraphicsPoint> points;

    // Yields a line of zero length at the origin with every other field zero, false or empty.
    BasicGraphicsCommand() = default;

    // Note the parameter order: `points` comes before `penColor` and
    // `imagePath` last, unlike the stored order.
    BasicGraphicsCommand(Kind kind_, double x_, double y_, double x2_, double y2_, double width_, double height_,
                         std::string text_, std::vector<BasicGraphicsPoint> points_, std::string penColor_,
                         std::string brushColor_, double penWidth_, std::string fontName_, double fontSize_,
                         bool fontBold_, bool fontItalic_, std::optional<std::string> imagePath_ = std::nullopt)
        : kind(kind_), x(x_), y(y_), x2(x2_), y2(y2_), width(width_), height(height_), text(std::move(text_)),
          penColor(std::move(penColor_)), brushColor(std::move(brushColor_)), penWidth(penWidth_),
          fontName(std::move(fontName_)), fontSize(fontSize_), fontBold(fontBold_), fontItalic(fontItalic_),
          imagePath(std::move(imagePath_)), points(std::move(points_))
    {
    }

    // Compares every field, including ones a kind ignores, so equal drawings built with different
    // leftover values compare unequal.
    bool operator==(const BasicGraphicsCommand&) const = default;
};
