#pragma once
// Draws one canvas snapshot into a new bitmap: the background, every drawing command, then every
// visible shape, the program's logical canvas scaled uniformly to fit and centred. Any thread.
#include "Run/GraphicsBitmapImageCache.hpp"
#include "Run/GraphicsCanvasSnapshot.hpp"

#include <QColor>
#include <QImage>

#include <optional>
#include <string_view>

class QPainter;

namespace GraphicsBitmapRenderer {
constexpr int maximumSide = 8192;
constexpr long long maximumPixels = 40000000;

// Nothing when a side is below 1 or above 8192, or the bitmap above 40,000,000 pixels.
std::optional<QImage> render(const GraphicsCanvasSnapshot& snapshot, int width, int height,
                             GraphicsBitmapImageCache& imageCache);
void draw(const BasicGraphicsCommand& command, QPainter& painter, GraphicsBitmapImageCache& imageCache);
void draw(const BasicGraphicsShape& shape, QPainter& painter, GraphicsBitmapImageCache& imageCache);
// A colour text on the canvas: malformed hexadecimal texts give grey 0.5.
QColor color(std::string_view text);
} // namespace GraphicsBitmapRenderer
