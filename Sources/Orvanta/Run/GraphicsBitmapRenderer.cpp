/*
 * Turns a canvas snapshot of commands and shapes into a premultiplied ARGB bitmap, scaled
 * uniformly and centred. Before drawing, Pictures asks the image cache once for every picture the
 * snapshot needs and then freezes, so later lookups read a fixed table. A busy canvas is split
 * into horizontal bands drawn in parallel on Qt's global pool into disjoint rows of the one
 * buffer. Each band skips items whose estimated rows, from rowsOf, miss it. drawCommand and
 * drawShape map each kind onto QPainter calls, and the two draw overloads reuse them for single
 * items on a caller's painter.
 */
#include "Run/GraphicsBitmapRenderer.hpp"

#include "Run/ProgramColor.hpp"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QThread>
#include <QThreadPool>

#include <map>
#include <semaphore>
#include <tuple>

#include <algorithm>
#include <cmath>

namespace GraphicsBitmapRenderer {
namespace {

// Coordinates far outside any bitmap are saturated so that the rasteriser never works on
// values it cannot represent; NaN becomes 0.
constexpr double coordinateLimit = 1.0e6;

// Infinities saturate to plus or minus coordinateLimit like any other large value.
double finite(double value)
{
    if (std::isnan(value)) return 0;
    return std::clamp(value, -coordinateLimit, coordinateLimit);
}

QPointF point(double x, double y) { return {finite(x), finite(y)}; }

QRectF rect(double x, double y, double width, double height)
{
    return {finite(x), finite(y), finite(width), finite(height)};
}

QPolygonF polygon(const std::vector<BasicGraphicsPoint>& points)
{
    QPolygonF result;
    result.reserve(static_cast<qsizetype>(points.size()));
    for (const BasicGraphicsPoint& p : points) result.append(point(p.x, p.y));
    return result;
}

// Every pen is between 0.1 and coordinateLimit wide, a NaN width giving 0.1; flat caps end lines
// exactly at their endpoints and mitred joins keep corners square.
QPen pen(const QColor& colour, double width)
{
    QPen result(colour, std::max(std::isnan(width) ? 0.0 : std::min(width, coordinateLimit), 0.1));
    result.setCapStyle(Qt::FlatCap);
    result.setJoinStyle(Qt::MiterJoin);
    return result;
}

// Any name equal to System, in any case, selects the platform's general font; otherwise the name
// is used as a family. Pixels become points at 72 of 96: 16 pixels are 12 points.
QFont makeFont(const std::string& name, double pixels, bool bold, bool italic)
{
    QFont result;
    if (QString::fromStdString(name).compare(QLatin1String("System"), Qt::CaseInsensitive) == 0)
        result = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    else
        result.setFamilies({QString::fromStdString(name)});
    // Logical pixels at the bitmap's 96 dpi.
    result.setPointSizeF(pixels * 0.75);
    result.setBold(bold);
    result.setItalic(italic);
    return result;
}

// Canvases use a handful of fonts for thousands of texts: each drawing thread keeps the ones it
// made (QFont is not shared across threads without care).
QFont font(const std::string& name, double size, bool bold, bool italic)
{
    // Sizes are clamped to 1 to 4096 before lookup, so 0 and 1 share an entry; NaN and infinities
    // become 12.
    const double pixels = std::isfinite(size) ? std::clamp(size, 1.0, 4096.0) : 12.0;
    struct Entry {
        std::string name;
        double pixels;
        bool bold, italic;
        QFont font;
    };
    constexpr std::size_t kept = 16;
    thread_local std::vector<Entry> fonts;
    // A linear search suffices for at most 16 entries; the name, the costliest field, is compared
    // last.
    for (const Entry& entry : fonts)
        if (entry.pixels == pixels && entry.bold == bold && entry.italic == italic && entry.name == name)
            return entry.font;
    // When full, the oldest entry made is dropped, not the least used one.
    if (fonts.size() == kept) fonts.erase(fonts.begin());
    fonts.push_back({name, pixels, bold, italic, makeFont(name, pixels, bold, italic)});
    return fonts.back().font;
}

// Line feed, vertical tab, form feed, carriage return, next line and the Unicode line and
// paragraph separators each count as a break.
bool isLineSeparator(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

// Each separator ends a line, so CR LF leaves an empty line between: "a\r\nb" gives "a", "" and
// "b", and a trailing break gives a final empty line.
QStringList splitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isLineSeparator(text[i])) {
            lines.append(text.mid(start, i - start));
            start = i + 1;
        }
    }
    lines.append(text.mid(start));
    return lines;
}

// Plain layout, or bounded layout when `bounds` is set: lines wrapped to its width, drawing
// stops at its bottom.
void drawText(QPainter& painter, const std::string& utf8, const QFont& textFont, const QColor& colour, double left,
              double top, const std::optional<QRectF>& bounds)
{
    if (utf8.empty()) return;
    const QFontMetricsF metrics(textFont, painter.device());
    // The spacing of one line, at least 1 so that blank lines always move down.
    const double lineHeight = std::max(1.0, metrics.ascent() + metrics.descent() + metrics.leading());
    // Both stay 0 and unused without bounds.
    const double wrapWidth = bounds ? std::max(1.0, bounds->width()) : 0;
    const double bottom = bounds ? bounds->top() + std::max(1.0, bounds->height()) : 0;
    double y = top;
    // The text layouts below draw with the painter's pen, so this sets their colour.
    painter.setPen(colour);
    for (const QString& line : splitLines(QString::fromStdString(utf8))) {
        // Blank lines need no layout; they only advance y by one line height, and can end bounded
        // drawing.
        if (line.isEmpty()) {
            y += lineHeight;
            if (bounds && y >= bottom) return;
            continue;
        }
        QTextLayout layout(line, textFont, painter.device());
        QTextOption option;
        // Without bounds a line never wraps, however wide.
        option.setWrapMode(bounds ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        std::vector<QTextLine> pieces;
        while (true) {
            QTextLine piece = layout.createLine();
            if (!piece.isValid()) break;
            // Limiting each line to the box width is what makes the layout wrap.
            if (bounds) piece.setLineWidth(wrapWidth);
            pieces.push_back(piece);
        }
        layout.endLayout();
        for (QTextLine& piece : pieces) {
            const double height = piece.ascent() + piece.descent() + piece.leading();
            // A piece that would cross the bottom is not drawn at all, and nothing after it is.
            if (bounds && y + piece.ascent() + piece.descent() > bottom) return;
            // Resetting the position makes each piece draw exactly at (left, y), not at an offset
            // kept from the layout.
            piece.setPosition(QPointF(0, 0));
            piece.draw(&painter, QPointF(left, y));
            // Advancing by the larger height keeps a taller piece from overlapping the next.
            y += std::max(lineHeight, height);
            if (bounds && y >= bottom) return;
        }
    }
}

bool isTransparentName(const std::string& text)
{
    return QString::fromStdString(text).toLower() == QLatin1String("transparent");
}

} // namespace

// Text that does not parse gives opaque mid grey.
QColor color(std::string_view text) { return ProgramColor::parse(text, QColor::fromRgbF(0.5f, 0.5f, 0.5f, 1.0f)); }

namespace {

// Rows of the logical canvas that an item may touch, or nothing when that is not known (texts
// without bounds). Used only to skip items that lie wholly outside a band.
struct RowSpan {
    double top;
    double bottom;
};

// A generous box around plain text from its top-left corner: every byte a character as wide as
// the font is high, every line break a line 1.6 times as high, or nothing when the size is odd.
std::optional<QSizeF> plainTextExtent(const std::string& text, double fontSize)
{
    // A non-finite size becomes 12 and one below 1 becomes 1; above 4096 no bound is given, so
    // such text is drawn in every band.
    const double size = std::isfinite(fontSize) ? std::max(fontSize, 1.0) : 12.0;
    if (size > 4096) return std::nullopt;
    const auto lines = 1 + std::count_if(text.begin(), text.end(), [](char c) {
                           return c == '\n' || c == '\r' || c == '\v' || c == '\f';
                       });
    // U+0085, U+2028 and U+2029 break lines too: count their lead bytes as breaks as well.
    const auto others = std::count_if(text.begin(), text.end(), [](char c) {
        return static_cast<unsigned char>(c) == 0xC2 || static_cast<unsigned char>(c) == 0xE2;
    });
    // Example: "Hi\nthere" at size 10 is 8 bytes, so 84 wide, and 2 lines, so 36 high.
    return QSizeF(static_cast<double>(text.size()) * size + 4, static_cast<double>(lines + others) * size * 1.6 + 4);
}

// Bounds the logical rows a shape may touch, matching the transform drawShape applies: the local
// box, widened by the stroke width plus 2, is turned about the shape's centre.
std::optional<RowSpan> rowsOf(const BasicGraphicsShape& shape)
{
    using Kind = BasicGraphicsShape::Kind;
    // Negative sizes are allowed: the box then spans from the size to 0.
    const double width = finite(shape.width), height = finite(shape.height);
    // The box in the shape's own frame that holds everything it draws.
    double left = std::min(0.0, width), right = std::max(0.0, width);
    double top = std::min(0.0, height), bottom = std::max(0.0, height);
    if (shape.kind == Kind::text) {
        const auto extent = plainTextExtent(shape.text, shape.fontSize);
        // Without a text bound the whole shape counts as unknown and is drawn in every band.
        if (!extent) return std::nullopt;
        right = std::max(right, extent->width());
        bottom = std::max(bottom, extent->height());
    }
    for (const BasicGraphicsPoint& p : shape.points) {
        left = std::min(left, finite(p.x));
        right = std::max(right, finite(p.x));
        top = std::min(top, finite(p.y));
        bottom = std::max(bottom, finite(p.y));
    }
    const double margin =
        std::max(0.0, std::isnan(shape.strokeWidth) ? 0.0 : std::min(shape.strokeWidth, coordinateLimit)) + 2;
    // Turned about the shape's centre, the box's corners bound the rows it reaches.
    const double radians = std::isfinite(shape.rotation) ? std::fmod(shape.rotation, 360.0) * M_PI / 180 : 0.0;
    const double sine = std::sin(radians), cosine = std::cos(radians);
    const double cx = width / 2, cy = height / 2;
    // After turning, a point's row relative to the centre is x·sin + y·cos, so the extremes come
    // from the extremes of each term; at rotation 0 only the y terms remain.
    const double fromX[] = {(left - margin - cx) * sine, (right + margin - cx) * sine};
    const double fromY[] = {(top - margin - cy) * cosine, (bottom + margin - cy) * cosine};
    const double centre = finite(shape.y) + cy;
    // Example, unrotated: y 100, height 50 and stroke 2 give margin 4 and centre 125, so rows 95
    // to 155.
    return RowSpan{centre + std::min(fromX[0], fromX[1]) + std::min(fromY[0], fromY[1]) - 1,
                   centre + std::max(fromX[0], fromX[1]) + std::max(fromY[0], fromY[1]) + 1};
}

// Vertical bounds of a command in logical coordinates, widened by the pen width plus 2.
std::optional<RowSpan> rowsOf(const BasicGraphicsCommand& command)
{
    using Kind = BasicGraphicsCommand::Kind;
    const double pen =
        std::max(0.0, std::isnan(command.penWidth) ? 0.0 : std::min(command.penWidth, coordinateLimit)) + 2;
    switch (command.kind) {
    case Kind::text: {
        const auto extent = plainTextExtent(command.text, command.fontSize);
        if (!extent) return std::nullopt;
        // Text hangs down from y, so only 2 rows above it are added.
        return RowSpan{finite(command.y) - 2, finite(command.y) + extent->height()};
    }
    case Kind::line:
        return RowSpan{std::min(finite(command.y), finite(command.y2)) - pen,
                       std::max(finite(command.y), finite(command.y2)) + pen};
    case Kind::triangle:
    case Kind::filledTriangle: {
        // An empty point list, which draws nothing, gets a nominal span at row 0.
        if (command.points.empty()) return RowSpan{0, 0};
        double top = coordinateLimit, bottom = -coordinateLimit;
        for (const BasicGraphicsPoint& p : command.points) {
            top = std::min(top, finite(p.y));
            bottom = std::max(bottom, finite(p.y));
        }
        return RowSpan{top - pen, bottom + pen};
    }
    default: {
        const double y = finite(command.y), height = finite(command.height);
        // Rectangles, ellipses, pixels, bound text and images span y to y + height either way
        // round; the extra row covers a pixel's one-row square when height is 0.
        return RowSpan{std::min(y, y + height) - pen, std::max(y, y + height) + pen + 1};
    }
    }
}

// The pictures of one render. Each distinct file and cell is asked of the cache once, before the
// bands start; the bands then only read this table, without locks or file-system calls.
class Pictures {
public:
    explicit Pictures(GraphicsBitmapImageCache& cache) : cache_(cache) { }

    // Remembers each answer, a missing picture included, until frozen; after that, unseen keys go
    // straight to the cache without being recorded, so bands never change the map they read at the
    // same time.
    std::optional<QImage> get(const std::string& path, int columns, int rows, int frame)
    {
        const Key key{path, columns, rows, frame};
        if (const auto found = known_.find(key); found != known_.end()) return found->second;
        if (frozen_) return cache_.image(path, columns, rows, frame);
        return known_.emplace(key, cache_.image(path, columns, rows, frame)).first->second;
    }
    void prefetch(const GraphicsCanvasSnapshot& snapshot)
    {
        // Commands always use the whole picture, so their key is 1, 1, 1, as in drawCommand.
        if (snapshot.commands)
            for (const BasicGraphicsCommand& command : *snapshot.commands)
                if (command.kind == BasicGraphicsCommand::Kind::image && command.imagePath)
                    get(*command.imagePath, 1, 1, 1);
        // Shapes use the same clamps as drawShape so the keys match at draw time; hidden shapes
        // are skipped here and when drawing.
        if (snapshot.shapes)
            for (const BasicGraphicsShape& shape : *snapshot.shapes)
                if (shape.isVisible && shape.kind == BasicGraphicsShape::Kind::image && shape.imagePath)
                    get(*shape.imagePath, spriteColumns(shape), spriteRows(shape), spriteFrame(shape));
        // From here on known_ is only read.
        frozen_ = true;
    }

    static int spriteColumns(const BasicGraphicsShape& shape)
    {
        return static_cast<int>(std::clamp<std::int64_t>(shape.spriteColumns, 1, 4096));
    }
    static int spriteRows(const BasicGraphicsShape& shape)
    {
        return static_cast<int>(std::clamp<std::int64_t>(shape.spriteRows, 1, 4096));
    }
    static int spriteFrame(const BasicGraphicsShape& shape)
    {
        // The cache clamps the frame again to the sheet's cell count.
        return static_cast<int>(std::clamp<std::int64_t>(shape.spriteFrame, 1, 1 << 24));
    }

private:
    using Key = std::tuple<std::string, int, int, int>;
    GraphicsBitmapImageCache& cache_;
    std::map<Key, std::optional<QImage>> known_;
    bool frozen_ = false;
};

void drawCommand(const BasicGraphicsCommand& command, QPainter& painter, Pictures& pictures);
void drawShape(const BasicGraphicsShape& shape, QPainter& painter, Pictures& pictures);

// Logical canvas size, its scale into the bitmap and the offsets that centre it.
struct CanvasFit {
    double lw, lh, scale, offsetX, offsetY;
};

// Draws the snapshot into the rows [top, top + rows) of the bitmap `band` stands for.
void renderBand(QImage& band, int top, const GraphicsCanvasSnapshot& snapshot, const CanvasFit& fit,
                const QColor& background, Pictures& pictures)
{
    QPainter painter(&band);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    painter.fillRect(band.rect(), background);
    // Shifting up by top makes the band's row 0 show bitmap row top, so every band shares one
    // coordinate system.
    painter.translate(fit.offsetX, fit.offsetY - top);
    painter.scale(fit.scale, fit.scale);
    painter.fillRect(QRectF(0, 0, fit.lw, fit.lh), background);
    // The band's rows in logical coordinates.
    const double first = (top - fit.offsetY) / fit.scale;
    const double last = (top + band.height() - fit.offsetY) / fit.scale;
    const auto outside = [&](const std::optional<RowSpan>& rows) {
        // An unknown span is never outside, so such an item is drawn.
        return rows && (rows->bottom < first || rows->top > last);
    };
    if (snapshot.commands) {
        for (const BasicGraphicsCommand& command : *snapshot.commands)
            if (!outside(rowsOf(command))) drawCommand(command, painter, pictures);
    }
    // Shapes are drawn after all commands, so they sit on top.
    if (snapshot.shapes) {
        for (const BasicGraphicsShape& shape : *snapshot.shapes)
            if (shape.isVisible && !outside(rowsOf(shape))) drawShape(shape, painter, pictures);
    }
}

// Below this many items one thread draws the whole bitmap.
constexpr std::size_t itemsPerExtraBand = 256;

} // namespace

std::optional<QImage> render(const GraphicsCanvasSnapshot& snapshot, int width, int height,
                             GraphicsBitmapImageCache& imageCache)
{
    // maximumSide and maximumPixels bound the allocation; a failed allocation gives a null image
    // and so nothing.
    if (width < 1 || height < 1 || width > maximumSide || height > maximumSide ||
        static_cast<long long>(width) * height > maximumPixels)
        return std::nullopt;
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return std::nullopt;
    // 3780 dots per metre is 96 dpi, so text measured against the device matches makeFont's
    // logical pixels.
    image.setDotsPerMeterX(3780); // 96 dpi: font sizes are logical pixels
    image.setDotsPerMeterY(3780);
    const BasicGraphicsConfiguration& configuration = snapshot.configuration;
    const QColor background = color(configuration.backgroundColor);
    CanvasFit fit;
    // Non-finite sizes fall back to 640 × 480; a size below 1 becomes 1.
    fit.lw = std::isfinite(configuration.width) ? std::max(configuration.width, 1.0) : 640.0;
    fit.lh = std::isfinite(configuration.height) ? std::max(configuration.height, 1.0) : 480.0;
    // Example: a 1280 × 720 bitmap and a 640 × 480 canvas give scale 1.5, a 960 × 720 picture and
    // offsets 160 and 0.
    fit.scale = std::min(height / fit.lh, width / fit.lw);
    fit.offsetX = (width - fit.lw * fit.scale) / 2;
    fit.offsetY = (height - fit.lh * fit.scale) / 2;

    // A busy canvas is drawn in horizontal bands at once. The bands run in Qt's own thread pool,
    // where the raster engine does not hand each fill to further threads.
    const std::size_t items =
        (snapshot.commands ? snapshot.commands->size() : 0) + (snapshot.shapes ? snapshot.shapes->size() : 0);
    // One band per 256 items, no more than one per 16 rows plus one, and no more than the ideal
    // thread count capped at 8. Example: 1000 items, 600 rows and 8 threads give 4 bands.
    const int bands = static_cast<int>(std::clamp<std::size_t>(
        std::min<std::size_t>(items / itemsPerExtraBand + 1, static_cast<std::size_t>(height / 16 + 1)), 1,
        static_cast<std::size_t>(std::clamp(QThread::idealThreadCount(), 1, 8))));
    Pictures pictures(imageCache);
    // Every file lookup happens here, before any band runs.
    pictures.prefetch(snapshot);
    uchar* bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    const auto bandImage = [&](int top, int rows) {
        // Each band wraps its own rows of the one buffer without copying, so bands write disjoint
        // memory and nothing needs joining afterwards.
        QImage band(bits + top * stride, width, rows, stride, QImage::Format_ARGB32_Premultiplied);
        // The band, not image, is the painter's device, so it needs the same resolution for text
        // metrics.
        band.setDotsPerMeterX(3780);
        band.setDotsPerMeterY(3780);
        return band;
    };
    if (bands == 1) {
        QImage whole = bandImage(0, height);
        renderBand(whole, 0, snapshot, fit, background, pictures);
        return image;
    }
    QThreadPool* pool = QThreadPool::globalInstance();
    std::counting_semaphore<> done(0);
    // Rounded up so the bands cover every row: 601 rows in 4 bands are 151 rows each, the last
    // 148.
    const int rowsPerBand = (height + bands - 1) / bands;
    int started = 0;
    for (int top = 0; top < height; top += rowsPerBand) {
        const int rows = std::min(rowsPerBand, height - top);
        // Counts the tasks actually started, which the wait below must match.
        ++started;
        // The task captures locals by reference; they stay valid because this function waits for
        // every release before returning.
        pool->start([&, top, rows] {
            QImage band = bandImage(top, rows);
            renderBand(band, top, snapshot, fit, background, pictures);
            done.release();
        });
    }
    for (int i = 0; i < started; ++i) done.acquire();
    return image;
}

// Draws one item into a caller's painter and restores its state; with nothing prefetched or
// frozen, pictures are fetched on demand.
void draw(const BasicGraphicsCommand& command, QPainter& painter, GraphicsBitmapImageCache& imageCache)
{
    Pictures pictures(imageCache);
    painter.save();
    drawCommand(command, painter, pictures);
    painter.restore();
}

void draw(const BasicGraphicsShape& shape, QPainter& painter, GraphicsBitmapImageCache& imageCache)
{
    Pictures pictures(imageCache);
    painter.save();
    drawShape(shape, painter, pictures);
    painter.restore();
}

namespace {

void drawCommand(const BasicGraphicsCommand& command, QPainter& painter, Pictures& pictures)
{
    // Every command sets the pen and brush it uses, so only a clip needs the painter's state saved.
    using Kind = BasicGraphicsCommand::Kind;
    const QColor stroke = color(command.penColor);
    const QColor fill = color(command.brushColor);
    painter.setPen(pen(stroke, command.penWidth));
    painter.setBrush(Qt::NoBrush);
    const QRectF box = rect(command.x, command.y, command.width, command.height);
    switch (command.kind) {
    case Kind::line: painter.drawLine(point(command.x, command.y), point(command.x2, command.y2)); break;
    case Kind::rectangle: painter.drawRect(box); break;
    case Kind::filledRectangle:
        painter.setBrush(fill);
        painter.drawRect(box);
        break;
    case Kind::ellipse: painter.drawEllipse(box); break;
    case Kind::filledEllipse:
        painter.setBrush(fill);
        painter.drawEllipse(box);
        break;
    case Kind::triangle:
    case Kind::filledTriangle:
        if (command.points.size() >= 3) {
            if (command.kind == Kind::filledTriangle) painter.setBrush(fill);
            // All points form the polygon, not just 3; the winding rule fills self-crossing
            // outlines completely.
            painter.drawPolygon(polygon(command.points), Qt::WindingFill);
        }
        break;
    // A pixel is one logical unit filled with the pen colour, so at scale 2 it covers 2 × 2 bitmap
    // pixels.
    case Kind::pixel: painter.fillRect(QRectF(finite(command.x), finite(command.y), 1, 1), stroke); break;
    case Kind::text:
        // Plain text takes the brush colour, bound text below the pen colour.
        drawText(painter, command.text, font(command.fontName, command.fontSize, command.fontBold, command.fontItalic),
                 fill, finite(command.x), finite(command.y), std::nullopt);
        break;
    case Kind::boundText:
        painter.save();
        // Clips to the box on top of any clip already set; the save and restore put the clip back.
        painter.setClipRect(box, Qt::IntersectClip);
        drawText(painter, command.text, font(command.fontName, command.fontSize, command.fontBold, command.fontItalic),
                 stroke, box.left(), box.top(), box);
        painter.restore();
        break;
    case Kind::image:
        if (command.imagePath) {
            // A missing picture draws nothing for a command.
            if (const auto picture = pictures.get(*command.imagePath, 1, 1, 1)) painter.drawImage(box, *picture);
        }
        break;
    }
}

void drawShape(const BasicGraphicsShape& shape, QPainter& painter, Pictures& pictures)
{
    // Like commands, shapes set their own pen and brush; the frame and opacity are put back at the end.
    using Kind = BasicGraphicsShape::Kind;
    const QTransform outerFrame = painter.worldTransform();
    const double outerOpacity = painter.opacity();
    const double width = finite(shape.width);
    const double height = finite(shape.height);
    // Translate to the centre, rotate in degrees, translate back: local (0, 0) is the shape's
    // top-left and turning happens about its centre, as rowsOf assumes.
    painter.translate(finite(shape.x) + width / 2, finite(shape.y) + height / 2);
    const double rotation = std::isfinite(shape.rotation) ? std::fmod(shape.rotation, 360.0) : 0.0;
    painter.rotate(rotation);
    painter.translate(-width / 2, -height / 2);
    // Opacity is a percentage, 50 giving half and NaN fully transparent; it multiplies whatever
    // opacity is already set.
    const double opacity = std::isnan(shape.opacity) ? 0.0 : std::clamp(shape.opacity / 100, 0.0, 1.0);
    painter.setOpacity(painter.opacity() * opacity);
    const QColor stroke = color(shape.strokeColor);
    const QColor fill = color(shape.fillColor);
    const QPen strokePen = pen(stroke, shape.strokeWidth);
    // Only the name transparent, in any case, turns filling off; any other unparseable name fills
    // with grey.
    const bool fills = !isTransparentName(shape.fillColor);
    // A zero, negative or NaN width means no outline.
    const bool strokes = shape.strokeWidth > 0;
    const QRectF frame(0, 0, width, height);
    // Filled first, then stroked: one call draws both.
    painter.setPen(strokes ? strokePen : QPen(Qt::NoPen));
    painter.setBrush(fills ? QBrush(fill) : QBrush(Qt::NoBrush));
    const auto label = [&] {
        if (shape.text.empty()) return;
        double top;
        double adjustment;
        // Example for a single-line label: height 30 and font 14 give top 8 and an area 22 high,
        // inset 6 on each side.
        if (shape.kind == Kind::multilineTextBox) {
            top = 5;
            adjustment = -10;
        } else {
            const double size = std::isfinite(shape.fontSize) ? shape.fontSize : 12;
            top = std::max((height - size) / 2, 4.0);
            adjustment = -8;
        }
        const QRectF area(6, top, std::max(width - 12, 1.0), std::max(height + adjustment, 1.0));
        painter.save();
        painter.setClipRect(area, Qt::IntersectClip);
        drawText(painter, shape.text, font(shape.fontName, shape.fontSize, shape.fontBold, shape.fontItalic),
                 color(shape.kind == Kind::button ? "#17324D" : "#1F2937"), area.left(), area.top(), area);
        painter.restore();
    };
    switch (shape.kind) {
    case Kind::rectangle:
    case Kind::button:
    case Kind::textBox:
    case Kind::multilineTextBox:
        painter.drawRect(frame);
        label();
        break;
    case Kind::ellipse: painter.drawEllipse(frame); break;
    case Kind::triangle:
        if (shape.points.size() >= 3) painter.drawPolygon(polygon(shape.points), Qt::WindingFill);
        break;
    case Kind::line:
        if (shape.points.size() >= 2) {
            // Lines always stroke, even at width 0 or below, where pen makes them 0.1 wide.
            painter.setPen(strokePen);
            painter.drawLine(point(shape.points[0].x, shape.points[0].y), point(shape.points[1].x, shape.points[1].y));
        }
        break;
    case Kind::text:
        // Text shapes draw unbounded from their top-left in the stroke colour; width and height do
        // not clip them.
        drawText(painter, shape.text, font(shape.fontName, shape.fontSize, shape.fontBold, shape.fontItalic), stroke, 0,
                 0, std::nullopt);
        break;
    case Kind::image: {
        std::optional<QImage> picture;
        if (shape.imagePath)
            picture = pictures.get(*shape.imagePath, Pictures::spriteColumns(shape), Pictures::spriteRows(shape),
                                   Pictures::spriteFrame(shape));
        if (picture) {
            painter.drawImage(frame, *picture);
        } else {
            // A missing or unreadable picture shows a red outline and label in place of the image.
            const QColor red(255, 0, 0);
            painter.setPen(pen(red, 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(frame);
            drawText(painter, "Missing image", font("System", 10, false, false), red, 4, 4, std::nullopt);
        }
        break;
    }
    }
    // Restores the caller's opacity and frame directly, since this function does not call save.
    painter.setOpacity(outerOpacity);
    painter.setWorldTransform(outerFrame);
}

} // namespace

} // namespace GraphicsBitmapRenderer
