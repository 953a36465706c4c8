// The renderer, the image cache and the canvas view's render pipeline.
#include "Run/GraphicsBitmapImageCache.hpp"
#include "Run/GraphicsBitmapRenderer.hpp"
#include "Run/GraphicsCanvasView.hpp"
#include "RunTestSupport.hpp"

#include <gtest/gtest.h>

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <semaphore>
#include <set>

using namespace RunTestSupport;
using Kind = BasicGraphicsCommand::Kind;

namespace {

// Builds a snapshot with the default configuration, shared command and shape lists, and the given
// revision. The revision is 1 unless a test needs the view to tell snapshots apart.
GraphicsCanvasSnapshot snapshotOf(std::vector<BasicGraphicsCommand> commands,
                                  std::vector<BasicGraphicsShape> shapes = {}, std::uint64_t revision = 1)
{
    return {BasicGraphicsConfiguration(),
            std::make_shared<const std::vector<BasicGraphicsCommand>>(std::move(commands)),
            std::make_shared<const std::vector<BasicGraphicsShape>>(std::move(shapes)), revision};
}

// Renders with a fresh cache on each call, so no decoded image carries over between calls. The
// result is converted to ARGB32 so that pixels compare as plain QColors, and a refused render
// becomes a null image.
QImage render(const GraphicsCanvasSnapshot& snapshot, int width = 640, int height = 480)
{
    GraphicsBitmapImageCache cache;
    auto image = GraphicsBitmapRenderer::render(snapshot, width, height, cache);
    return image ? image->convertToFormat(QImage::Format_ARGB32) : QImage();
}

QColor at(const QImage& image, int x, int y) { return QColor::fromRgba(image.pixel(x, y)); }

// A sheet whose cells are told apart by colour: cell i (from 0) has red = 10 × i.
QString writeSheet(const QTemporaryDir& folder, const char* name, int width, int height, int columns, int rows)
{
    QImage sheet(width, height, QImage::Format_ARGB32);
    QPainter painter(&sheet);
    // Cell size is the integer share of the sheet, so a 256×128 sheet cut 4 by 2 has 64×64 cells,
    // numbered row by row from the top left.
    const int cw = width / columns, ch = height / rows;
    for (int i = 0; i < columns * rows; ++i)
        painter.fillRect((i % columns) * cw, (i / columns) * ch, cw, ch, QColor(10 * i, 100, 200));
    painter.end();
    const QString path = folder.filePath(name);
    sheet.save(path);
    return path;
}

TEST(GraphicsBitmapRenderer, ALetterboxedCanvasHasBackgroundMarginsAndExactPixels)
{
    auto pixel = command(Kind::pixel, 10, 10, 0, 0, "Red", "White");
    // Spans logical x −100 to 50, left of the 640×480 canvas; on screen that is x 220 to 370.
    auto outside = command(Kind::filledRectangle, -100, 100, 150, 20, "Blue", "Blue");
    // A 1280×480 target keeps scale 1, because the height fits exactly, and centres the canvas
    // between 320-pixel margins. Logical (10, 10) therefore lands at (330, 10), and the margins
    // stay white.
    const QImage image = render(snapshotOf({pixel, outside}), 1280, 480);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(at(image, 0, 0), QColor(Qt::white));
    EXPECT_EQ(at(image, 1279, 479), QColor(Qt::white));
    // Exactly one pixel is red; its four neighbours stay white.
    EXPECT_EQ(at(image, 330, 10), QColor(Qt::red));
    for (const auto& [x, y] : {std::pair{329, 10}, {331, 10}, {330, 9}, {330, 11}})
        EXPECT_EQ(at(image, x, y), QColor(Qt::white)) << x << "," << y;
    EXPECT_EQ(at(image, 250, 110), QColor(Qt::blue)); // drawn in the left margin, no clip
}

TEST(GraphicsBitmapRenderer, ColourTexts)
{
    // In eight digits the alpha comes last, so 80 gives 128.
    EXPECT_EQ(GraphicsBitmapRenderer::color("#FF000080"), QColor(255, 0, 0, 128));
    // The three-digit short form is not accepted and gives mid grey, the same as non-hex digits or
    // an unknown name.
    EXPECT_EQ(GraphicsBitmapRenderer::color("#F00"), QColor::fromRgbF(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(GraphicsBitmapRenderer::color("#GGGGGG"), QColor::fromRgbF(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(GraphicsBitmapRenderer::color("no such colour"), QColor(0x80, 0x80, 0x80));
    const QImage image =
        render(snapshotOf({command(Kind::filledRectangle, 0, 0, 100, 100, "#FF000080", "#FF000080", 0),
                           command(Kind::filledRectangle, 200, 0, 100, 100, "Transparent", "Transparent", 0)}));
    const QColor translucent = at(image, 50, 50);
    EXPECT_EQ(translucent.red(), 255);
    EXPECT_NEAR(translucent.green(), 127, 1); // red at alpha 128/255 over white
    EXPECT_NEAR(translucent.blue(), 127, 1);
    EXPECT_EQ(at(image, 250, 50), QColor(Qt::white));
}

TEST(GraphicsBitmapRenderer, AFilledRectangleAlwaysGetsItsOutline)
{
    // 1280×960 doubles the 640×480 canvas, so logical (100, 100) is pixel (200, 200), the
    // rectangle's corner where the outline runs. The trailing 0 passed to command does not remove
    // the outline.
    const QImage image =
        render(snapshotOf({command(Kind::filledRectangle, 100, 100, 100, 100, "Black", "White", 0)}), 1280, 960);
    const QColor edge = at(image, 200, 200); // logical (100, 100) at scale 2
    EXPECT_LT(edge.red(), 255);
    EXPECT_GT(edge.red(), 150); // a 0.1-wide line is faint, not black
}

TEST(GraphicsBitmapRenderer, ShapesFollowOpacityVisibilityAndDrawAboveCommands)
{
    auto solid = rectangleShape("solid", 0, 0, 50, 50);
    solid.fillColor = "Red";
    solid.strokeWidth = 0;
    // Opacity above the range still gives full colour, as the pure red expected below shows.
    solid.opacity = 150;
    auto invisible = rectangleShape("faded", 100, 0, 50, 50);
    // Negative opacity hides the shape, leaving the blue underneath.
    invisible.opacity = -20;
    auto hidden = rectangleShape("hidden", 200, 0, 50, 50);
    hidden.isVisible = false;
    auto rotated = rectangleShape("turned", 300, 100, 100, 20);
    rotated.fillColor = "Green";
    rotated.strokeWidth = 0;
    // A 100×20 frame at (300, 100), turned 90 degrees about its centre (350, 110), covers x 340 to
    // 360 and y 60 to 160. So (350, 70) is green, and (310, 110), which lies inside the unturned
    // frame, is blue.
    rotated.rotation = 90;
    // Shapes are expected above the blue command that covers the whole canvas.
    const QImage image = render(snapshotOf({command(Kind::filledRectangle, 0, 0, 640, 480, "Blue", "Blue")},
                                           {solid, invisible, hidden, rotated}));
    EXPECT_EQ(at(image, 25, 25), QColor(Qt::red));
    EXPECT_EQ(at(image, 125, 25), QColor(Qt::blue));
    EXPECT_EQ(at(image, 225, 25), QColor(Qt::blue));
    EXPECT_EQ(at(image, 350, 70), QColor(0, 128, 0)); // turned about its centre (350, 110)
    EXPECT_EQ(at(image, 310, 110), QColor(Qt::blue));
}

TEST(GraphicsBitmapRenderer, AMissingImageShowsTheRedPlaceholder)
{
    // For an image that cannot be loaded, the placeholder is expected red at the frame's left edge
    // at mid-height and white inside at (160, 150).
    auto picture = rectangleShape("p", 100, 100, 120, 60);
    picture.kind = BasicGraphicsShape::Kind::image;
    picture.imagePath = "/no/such/picture.png";
    const QImage image = render(snapshotOf({}, {picture}));
    EXPECT_EQ(at(image, 100, 130), QColor(Qt::red));
    EXPECT_EQ(at(image, 160, 150), QColor(Qt::white));
}

TEST(GraphicsBitmapRenderer, TextLinesSplitAtEverySeparatorAndBoundTextStopsAtItsBottom)
{
    // Lists each row that has at least one dark pixel between left and right, so the last entry is
    // the lowest ink.
    const auto rows = [](const QImage& image, int left, int right) {
        std::vector<int> inked;
        for (int y = 0; y < image.height(); ++y)
            for (int x = left; x < right; ++x)
                if (qGray(image.pixel(x, y)) < 128) {
                    inked.push_back(y);
                    break;
                }
        return inked;
    };
    auto two = command(Kind::text, 10, 0, 0, 0, "Black", "Black");
    two.text = "ab\ncd";
    auto three = command(Kind::text, 300, 0, 0, 0, "Black", "Black");
    // "\r\n" counts as two separators, which puts an empty line between "ab" and "cd" and pushes
    // the last inked row lower than for the "\n" text.
    three.text = "ab\r\ncd";
    const QImage image = render(snapshotOf({two, three}));
    const auto first = rows(image, 0, 200);
    const auto second = rows(image, 290, 500);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_GT(second.back() - first.back(), 8); // one more (empty) line
    // A 40×20 box at (10, 10) ends at y 30, and wrapped lines beyond it must not be drawn.
    auto bound = command(Kind::boundText, 10, 10, 40, 20, "Black", "White");
    bound.text = "wide words wrapping";
    const QImage clipped = render(snapshotOf({bound}));
    const auto inked = rows(clipped, 0, 640);
    ASSERT_FALSE(inked.empty());
    EXPECT_LE(inked.back(), 30);
}

TEST(GraphicsBitmapRenderer, OutlandishNumbersNeitherCrashNorHang)
{
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    // NaN, infinite and huge values in positions, sizes, widths, rotation, opacity and font size
    // must still produce an image.
    auto huge = command(Kind::filledEllipse, -1e300, nan, inf, 1e300, "Red", "Red", inf);
    auto thin = command(Kind::line, nan, 0, 1e308, -1e308, "Red", "Red", nan);
    auto shape = rectangleShape("x", inf, -inf, nan, 1e300);
    shape.rotation = inf;
    shape.opacity = nan;
    auto tiny = rectangleShape("t", 0, 0, 10, 10);
    tiny.fontSize = 1e300;
    tiny.text = "big";
    EXPECT_FALSE(render(snapshotOf({huge, thin}, {shape, tiny})).isNull());
    GraphicsBitmapImageCache cache;
    // Oversized targets of either shape, and a zero width, are refused with no image.
    EXPECT_FALSE(GraphicsBitmapRenderer::render(snapshotOf({}), 9000, 10, cache));
    EXPECT_FALSE(GraphicsBitmapRenderer::render(snapshotOf({}), 8000, 8000, cache));
    EXPECT_FALSE(GraphicsBitmapRenderer::render(snapshotOf({}), 0, 10, cache));
}

TEST(GraphicsBitmapRenderer, ABusyCanvasDrawnInBandsMatchesItsParts)
{
    // Enough items for several bands; each shape is checked where it crosses band edges.
    std::vector<BasicGraphicsShape> shapes;
    // 1500 small dots make the canvas busy enough to be drawn in bands. Their positions wrap
    // within 600×440, so they stay left of the bar at x 620.
    for (int i = 0; i < 1500; ++i) {
        auto dot = rectangleShape("dot" + std::to_string(i), (i * 7) % 600, (i * 13) % 440, 2, 2);
        dot.fillColor = "Silver";
        dot.strokeWidth = 0;
        shapes.push_back(dot);
    }
    auto bar = rectangleShape("bar", 620, 0, 10, 480);
    bar.fillColor = "Red";
    bar.strokeWidth = 0;
    // 400×20 at (100, 200), turned 90 degrees about (300, 210), covers x 290 to 310 and y 10 to
    // 410. The checks at x 300 therefore run from y 20 to 398, and y 5, above the shape, stays
    // white.
    auto turned = rectangleShape("turned", 100, 200, 400, 20);
    turned.fillColor = "Blue";
    turned.strokeWidth = 0;
    turned.rotation = 90; // reaches far above and below its frame
    shapes.push_back(bar);
    shapes.push_back(turned);
    // A 10×10 frame whose sixteen lines of 20-point text run far below it, so the text has to be
    // drawn in every band it reaches, not only in the band that holds its frame.
    auto tall = rectangleShape("tall", 520, 20, 10, 10);
    tall.kind = BasicGraphicsShape::Kind::text;
    tall.strokeColor = "Black";
    tall.fontSize = 20;
    for (int line = 0; line < 16; ++line) tall.text += "MMM\n";
    shapes.push_back(tall);
    const QImage image = render(snapshotOf({}, shapes), 640, 480);
    int lowestInk = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 520; x < 600; ++x)
            if (qGray(image.pixel(x, y)) < 100) lowestInk = y;
    EXPECT_GT(lowestInk, 340); // sixteen lines of text reach through several bands
    // Every row of the full-height bar has to be red, so that no band edge leaves a gap.
    for (int y = 1; y < 479; ++y) {
        ASSERT_EQ(at(image, 625, y), QColor(Qt::red)) << y;
    }
    for (int y = 20; y < 400; y += 7) ASSERT_EQ(at(image, 300, y), QColor(Qt::blue)) << y;
    EXPECT_EQ(at(image, 300, 5), QColor(Qt::white));
}

TEST(GraphicsBitmapRenderer, TurnedShapesDrawnInBandsMatchTheirDrawingAsOne)
{
    // Long, thin and pointed shapes at many angles cross band edges; hidden shapes only make the
    // canvas busy enough for bands. Every band must draw its part of every shape.
    std::vector<BasicGraphicsShape> shapes;
    // Includes a negative angle and one past 360.
    const double angles[] = {0, 15, 30, 45, 60, 89, 120, 135, 170, 200, -70, 300, 725};
    int index = 0;
    for (const double angle : angles) {
        const double y = 20 + 34 * index;
        auto bar = rectangleShape("bar" + std::to_string(index), 20 + 40 * index, y, 260, 6);
        bar.rotation = angle;
        bar.fillColor = "Red";
        shapes.push_back(bar);
        auto spike = rectangleShape("spike" + std::to_string(index), 380, y, 20, 10);
        spike.kind = BasicGraphicsShape::Kind::triangle;
        // The point (10, 160) reaches 150 below the 10-high frame, so choosing bands by the frame
        // alone would miss the tip.
        spike.points = {{0, 0}, {20, 0}, {10, 160}}; // far below its frame
        spike.rotation = angle;
        shapes.push_back(spike);
        auto words = rectangleShape("words" + std::to_string(index), 480, y, 10, 10);
        words.kind = BasicGraphicsShape::Kind::text;
        words.text = "Turned words";
        words.fontSize = 16;
        words.rotation = angle;
        shapes.push_back(words);
        ++index;
    }
    // Drawn without the hidden shapes, this image is the reference. The 1500 invisible shapes
    // added next change nothing visible but make the same scene render in bands.
    const QImage alone = render(snapshotOf({}, shapes), 640, 480);
    for (int i = 0; i < 1500; ++i) {
        auto hidden = rectangleShape("hidden" + std::to_string(i), 0, 0, 640, 480);
        hidden.isVisible = false;
        shapes.push_back(hidden);
    }
    const QImage banded = render(snapshotOf({}, shapes), 640, 480);
    ASSERT_EQ(alone.size(), banded.size());
    int worst = 0;
    for (int y = 0; y < alone.height(); ++y)
        for (int x = 0; x < alone.width(); ++x) {
            const QRgb a = alone.pixel(x, y), b = banded.pixel(x, y);
            worst = std::max(
                {worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
        }
    EXPECT_LE(worst, 2);
}

TEST(GraphicsBitmapImageCache, SpriteCellsAreCutRowByRowAndFramesClamped)
{
    QTemporaryDir folder;
    const std::string sheet = writeSheet(folder, "sheet.png", 256, 128, 4, 2).toStdString();
    GraphicsBitmapImageCache cache;
    struct Case {
        int frame;
        int cell;
    };
    // Frames count from 1: frame 1 is cell 0, and frame 5 is cell 4, the first cell of the second
    // row. Frame 0 clamps to the first cell and frame 9 to the last, cell 7. The red value 10 ×
    // cell identifies which cell came back.
    for (const Case c : {Case{1, 0}, Case{4, 3}, Case{5, 4}, Case{0, 0}, Case{9, 7}}) {
        const auto image = cache.image(sheet, 4, 2, c.frame);
        ASSERT_TRUE(image) << c.frame;
        EXPECT_EQ(image->size(), QSize(64, 64));
        EXPECT_EQ(QColor::fromRgba(image->pixel(10, 10)).red(), 10 * c.cell) << c.frame;
    }
    // One column and one row return the whole sheet, whatever the frame.
    const auto whole = cache.image(sheet, 1, 1, 7);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->size(), QSize(256, 128));
    const std::string small = writeSheet(folder, "small.png", 3, 3, 1, 1).toStdString();
    // A 3×3 image cannot be cut into four columns, so it comes back whole.
    const auto notCut = cache.image(small, 4, 1, 2);
    ASSERT_TRUE(notCut);
    EXPECT_EQ(notCut->size(), QSize(3, 3));
}

TEST(GraphicsBitmapImageCache, DecodesOncePerFileVersionAndRefusesWhatIsNotAPicture)
{
    QTemporaryDir folder;
    // qputenv changes HOME for the whole process, so "~/one.png" below names the same file as the
    // full path.
    qputenv("HOME", folder.path().toUtf8());
    const QString path = writeSheet(folder, "one.png", 8, 8, 1, 1);
    GraphicsBitmapImageCache cache;
    ASSERT_TRUE(cache.image(path.toStdString(), 1, 1, 1));
    ASSERT_TRUE(cache.image("~/one.png", 1, 1, 1));
    ASSERT_TRUE(cache.image(folder.path().toStdString() + "/./one.png", 1, 1, 1));
    // The full path, the "~" form and the "/./" form count as one file, so there is one decode.
    EXPECT_EQ(cache.decodeCount(), 1);
    // Rewriting the file with a new width makes the cache decode it again, and the next call sees
    // the new width.
    writeSheet(folder, "one.png", 16, 8, 1, 1);
    EXPECT_EQ(cache.image(path.toStdString(), 1, 1, 1)->width(), 16);
    EXPECT_EQ(cache.decodeCount(), 2);
    QFile corrupt(folder.filePath("bad.png"));
    ASSERT_TRUE(corrupt.open(QIODevice::WriteOnly));
    // A PNG signature followed by junk, a folder and a missing path each give no image.
    corrupt.write("\x89PNG\r\n\x1a\nnot really");
    corrupt.close();
    EXPECT_FALSE(cache.image(corrupt.fileName().toStdString(), 1, 1, 1));
    EXPECT_FALSE(cache.image(folder.path().toStdString(), 1, 1, 1));
    EXPECT_FALSE(cache.image("/no/such/file.png", 1, 1, 1));
}

// The canvas view ------------------------------------------------------------------------------

struct CanvasViewTest : ::testing::Test {
    GraphicsCanvasView view;
    // Filled only by the blocked-render test's render function, which runs off the GUI thread;
    // that is why the test guards it with a mutex.
    std::vector<std::uint64_t> rendered;

    void SetUp() override
    {
        view.resize(320, 240);
        view.show();
    }
};

TEST_F(CanvasViewTest, ShowsTheRenderedSnapshotAtTheViewsPixelSize)
{
    auto fill = command(Kind::filledRectangle, 0, 0, 640, 480, "Red", "Red");
    view.setSnapshot(snapshotOf({fill}, {}, 7));
    // Rendering happens off the GUI thread, so the test waits for the front buffer to be filled.
    ASSERT_TRUE(waitFor([&] { return !view.frontBuffer().isNull(); }));
    const double scale = view.devicePixelRatioF();
    // The buffer is sized in device pixels and rounded up: at scale 1.5, a 320-wide view gives
    // 480.
    EXPECT_EQ(view.frontBuffer().width(), static_cast<int>(std::ceil(320 * scale)));
    EXPECT_EQ(QColor::fromRgba(view.frontBuffer().pixel(5, 5)), QColor(Qt::red));
    const int renders = view.completedRenders();
    // A snapshot with the same revision, size and scale is skipped even though its command list is
    // now empty; the 50 ms wait gives any render that would start a chance to appear.
    view.setSnapshot(snapshotOf({}, {}, 7)); // same revision, size and scale
    QTest::qWait(50);
    EXPECT_EQ(view.completedRenders(), renders);
    // After stopRendering, the front buffer is cleared, and later snapshots start no render even
    // with a new revision.
    view.stopRendering();
    EXPECT_TRUE(view.frontBuffer().isNull());
    view.setSnapshot(snapshotOf({}, {}, 8));
    QTest::qWait(50);
    EXPECT_EQ(view.completedRenders(), renders);
}

TEST_F(CanvasViewTest, RendersOnItsOwnLabelledThread)
{
    std::set<std::string> names;
    ASSERT_TRUE(waitFor([&] {
        names.clear();
        // Reads each thread's name from /proc and retries through waitFor until the render thread
        // has started and been named.
        for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
            std::ifstream comm(task.path() / "comm");
            std::string name;
            std::getline(comm, name);
            names.insert(name);
        }
        return names.contains("graphics-render");
    }));
}

TEST_F(CanvasViewTest, SnapshotsDuringABlockedRenderGiveOneFurtherRenderOfTheLast)
{
    // Each render blocks until a permit is released, so the first render is held while further
    // snapshots arrive.
    std::counting_semaphore<8> release(0);
    std::mutex lock;
    view.setRenderFunction([&](const GraphicsCanvasView::RenderJob& job, GraphicsBitmapImageCache&) {
        release.acquire();
        std::lock_guard guard(lock);
        rendered.push_back(job.snapshot.revision);
        return std::optional<QImage>(QImage(job.pixelWidth, job.pixelHeight, QImage::Format_ARGB32_Premultiplied));
    });
    view.setSnapshot(snapshotOf({}, {}, 1));
    // Revision 1 is now held inside the render function.
    ASSERT_TRUE(view.isRendering());
    view.setSnapshot(snapshotOf({}, {}, 2));
    view.setSnapshot(snapshotOf({}, {}, 3));
    view.setSnapshot(snapshotOf({}, {}, 4));
    // Eight permits free the held render and any that follow. With revisions 2, 3 and 4 pending,
    // only the newest is expected to render, which makes two renders in all.
    release.release(8);
    ASSERT_TRUE(waitFor([&] { return view.completedRenders() == 2 && !view.isRendering(); }));
    // Waits a little longer so that a third render, if one were started, would show up in the
    // list.
    QTest::qWait(50);
    std::lock_guard guard(lock);
    EXPECT_EQ(rendered, (std::vector<std::uint64_t>{1, 4}));
    EXPECT_FALSE(view.frontBuffer().isNull());
}

} // namespace
