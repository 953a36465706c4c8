// The GraphicsWindow's two hot paths: rendering a full canvas on the render thread, and the GUI
// thread's share of one animation frame with every shape tweening.
#include "Run/GraphicsBitmapRenderer.hpp"
#include "Run/GraphicsWindowSession.hpp"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdlib>
#include <ctime>

namespace {

// The number of shapes both benchmarks build.
constexpr int shapeCount = 5000;

// CPU time of the whole process, summed over all its threads, unlike the wall time the benchmarks
// report.
double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

QString spriteSheet(const QTemporaryDir& folder)
{
    // 256 × 128 is a 4 × 2 grid of 64-pixel cells, matching spriteColumns and spriteRows below.
    // Cell i sits at column i % 4 and row i / 4, with hue i × 45.
    QImage sheet(256, 128, QImage::Format_ARGB32);
    QPainter painter(&sheet);
    for (int i = 0; i < 8; ++i) painter.fillRect((i % 4) * 64, (i / 4) * 64, 64, 64, QColor::fromHsv(i * 45, 200, 230));
    painter.end();
    // The file lives in folder, which removes it when destroyed, so callers keep folder alive for
    // the whole benchmark.
    const QString path = folder.filePath("sheet.png");
    sheet.save(path);
    return path;
}

// The usual kinds: rectangles, ellipses, triangles, lines, texts and sprite images; a quarter
// rotated, half translucent.
std::vector<BasicGraphicsShape> usualShapes(const std::string& sheet)
{
    using Kind = BasicGraphicsShape::Kind;
    const Kind kinds[] = {Kind::rectangle, Kind::ellipse, Kind::triangle, Kind::line, Kind::text, Kind::image};
    std::vector<BasicGraphicsShape> shapes;
    shapes.reserve(shapeCount);
    for (int i = 0; i < shapeCount; ++i) {
        BasicGraphicsShape shape;
        shape.id = "shape" + std::to_string(i);
        // Kinds cycle by i % 6. 5000 shapes give 834 rectangles, 834 ellipses and 833 of each
        // other kind; images are the shapes with i % 6 = 5.
        shape.kind = kinds[i % 6];
        shape.x = (i * 37) % 600;
        shape.y = (i * 53) % 440;
        shape.width = 20 + i % 30;
        shape.height = 12 + i % 20;
        // Every third shape (i % 3 = 0) uses the hex colour text; the rest use the named colour.
        shape.fillColor = i % 3 ? "SlateBlue" : "#FF800080";
        shape.strokeColor = "Black";
        shape.strokeWidth = 1;
        shape.fontName = "Arial";
        shape.fontSize = 12;
        shape.text = "Score " + std::to_string(i);
        // Three points spanning the shape's box, used by triangles.
        shape.points = {{0, shape.height}, {shape.width / 2, 0}, {shape.width, shape.height}};
        shape.rotation = i % 4 == 0 ? 30 : 0;
        shape.opacity = i % 2 ? 50 : 100;
        if (shape.kind == Kind::image) {
            shape.imagePath = sheet;
            shape.spriteColumns = 4;
            shape.spriteRows = 2;
            // Frames 1 to 8, one for each cell of the sheet.
            shape.spriteFrame = 1 + i % 8;
        }
        shapes.push_back(std::move(shape));
    }
    return shapes;
}

void BM_RenderFiveThousandShapes(benchmark::State& state)
{
    QTemporaryDir folder;
    GraphicsCanvasSnapshot snapshot;
    // No drawing commands are given, so the shapes alone are drawn.
    snapshot.commands = std::make_shared<const std::vector<BasicGraphicsCommand>>();
    snapshot.shapes =
        std::make_shared<const std::vector<BasicGraphicsShape>>(usualShapes(spriteSheet(folder).toStdString()));
    // One cache shared by every iteration rather than created per render.
    GraphicsBitmapImageCache cache;
    const double cpuBefore = processCpuSeconds();
    for (auto _ : state) {
        // Renders a 1280 × 960 image in each iteration.
        auto image = GraphicsBitmapRenderer::render(snapshot, 1280, 960, cache);
        benchmark::DoNotOptimize(image);
    }
    // The work of all drawing threads together: what a frame costs a busy machine.
    state.counters["cpu_ms"] =
        benchmark::Counter((processCpuSeconds() - cpuBefore) * 1000 / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_RenderFiveThousandShapes)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TweenFrameFiveThousandShapes(benchmark::State& state)
{
    QTemporaryDir folder;
    GraphicsWindowSession session;
    // A manual uptime: the session reads clock, and each iteration advances it by one sixtieth.
    double clock = 0;
    session.setUptimeSource([&] { return clock; });
    const auto shapes = usualShapes(spriteSheet(folder).toStdString());
    // Shapes are added with duration 0 and then flushed, so every shape exists before the tweens
    // start.
    for (const auto& shape : shapes) session.handle(BasicGraphicsEvent::addOrUpdateShape(shape, 0));
    session.flushVisualEvents();
    const auto restart = [&] {
        // Copies each shape by value, so shapes keeps the starting values. Each shape moves 40 in
        // x and turns 90 with duration 1000, which gives the session a tween per shape.
        for (auto shape : shapes) {
            shape.x += 40;
            shape.rotation += 90;
            session.handle(BasicGraphicsEvent::addOrUpdateShape(shape, 1000));
        }
        session.flushVisualEvents();
    };
    restart();
    for (auto _ : state) {
        clock += 1.0 / 60;
        session.advanceShapeAnimations(); // the whole GUI-thread work of one frame
        benchmark::DoNotOptimize(session.orderedShapes());
    }
    // The number of tweens the session still holds when the loop ends.
    state.counters["tweens"] = static_cast<double>(session.shapeTweens().size());
}
BENCHMARK(BM_TweenFrameFiveThousandShapes)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Created before benchmark::Initialize, so Qt takes its own arguments out of argv first. Qt's
    // text and font drawing needs this application object.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
