// The shape registry and the Shapes members that create, read and remove shapes.
#include "Foundation/BasicUnicode.hpp"
#include "Library/BasicLibraryState.hpp"
#include "Library/BasicShapeRegistry.hpp"
#include "ModuleTestFolder.hpp"
#include "RuntimeTestSupport.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using Kind = BasicGraphicsShape::Kind;

// Both new shapes and updated shapes come through as AddOrUpdateShape, so this returns every shape
// snapshot in event order.
std::vector<BasicGraphicsShape> addedShapes(const RuntimeRun& run)
{
    std::vector<BasicGraphicsShape> shapes;
    for (const BasicGraphicsEvent& event : run.graphicsEvents)
        if (const auto* added = std::get_if<BasicGraphicsEvent::AddOrUpdateShape>(&event.value))
            shapes.push_back(added->shape);
    return shapes;
}

std::vector<std::string> removedIDs(const RuntimeRun& run)
{
    std::vector<std::string> ids;
    for (const BasicGraphicsEvent& event : run.graphicsEvents)
        if (const auto* removed = std::get_if<BasicGraphicsEvent::RemoveShape>(&event.value))
            ids.push_back(removed->id);
    return ids;
}

// The registry's invariants: order and map agree, legacy maps are inverse.
void expectConsistentRegistry(const BasicRuntime& runtime)
{
    // Every identifier in the order list must also be a key in the map, and the two must have the
    // same size.
    EXPECT_EQ(BasicLibraryState::of(runtime).graphicsShapeOrder.size(),
              BasicLibraryState::of(runtime).graphicsShapes.size());
    for (const std::string& id : BasicLibraryState::of(runtime).graphicsShapeOrder)
        EXPECT_EQ(BasicLibraryState::of(runtime).graphicsShapes.count(id), 1u) << id;
    EXPECT_EQ(BasicLibraryState::of(runtime).legacyShapeNames.size(),
              BasicLibraryState::of(runtime).legacyShapeIDs.size());
    for (const auto& [id, legacy] : BasicLibraryState::of(runtime).legacyShapeNames) {
        // The reverse map is keyed by the lowercased legacy name, which is what makes legacy
        // lookups case-insensitive.
        const auto back = BasicLibraryState::of(runtime).legacyShapeIDs.find(BasicUnicode::lowercased(legacy));
        ASSERT_NE(back, BasicLibraryState::of(runtime).legacyShapeIDs.end()) << legacy;
        EXPECT_EQ(back->second, id);
    }
}

// All kinds draw from one counter, giving Shape1..Shape3, while legacy names count per kind, so
// the second rectangle is Rectangle2.
TEST(ShapesTests, IdentifiersShareOneCounterAndLegacyNamesCountPerKind)
{
    RuntimeRun run;
    run.run(R"(
a = Shapes.AddRectangle(10, 10)
b = Shapes.AddEllipse(10, 10)
c = Shapes.AddRectangle(10, 10)
TextWindow.WriteLine(a + " " + b + " " + c)
)");
    EXPECT_EQ(run.errorMessage(), "");
    EXPECT_EQ(run.runtime->output, "Shape1 Shape2 Shape3\n");
    EXPECT_EQ(BasicLibraryState::of(*run.runtime).legacyShapeNames.at("Shape1"), "Rectangle1");
    EXPECT_EQ(BasicLibraryState::of(*run.runtime).legacyShapeNames.at("Shape2"), "Ellipse1");
    EXPECT_EQ(BasicLibraryState::of(*run.runtime).legacyShapeNames.at("Shape3"), "Rectangle2");
    expectConsistentRegistry(*run.runtime);

    // A control taking the next number leaves a gap in the shape identifiers.
    EXPECT_EQ(BasicShapeRegistry::takeIdentifier(*run.runtime, "Control"), "Control4");
    run.run("TextWindow.WriteLine(Shapes.AddText(\"x\"))");
    EXPECT_EQ(run.runtime->output, "Shape1 Shape2 Shape3\nShape5\n");
}

// Legacy names resolve in any case, but a Shape identifier must match exactly, so "shape1" fails.
TEST(ShapesTests, LegacyNamesMatchInAnyCaseButIdentifiersOnlyExactly)
{
    RuntimeRun run;
    run.run(R"(
s = Shapes.AddRectangle(10, 10)
Shapes.Move("rECTangle1", 7, 8)
TextWindow.WriteLine(Shapes.GetLeft("RECTANGLE1") + "," + Shapes.GetTop(s))
Shapes.Move("shape1", 1, 1)
)");
    EXPECT_EQ(run.runtime->output, "7,8\n");
    EXPECT_EQ(run.errorMessage(), "Shapes: unknown shape 'shape1'.");
    // An unknown name comes back unchanged rather than failing.
    EXPECT_EQ(BasicShapeRegistry::resolvedShapeID(*run.runtime, "nothing"), "nothing");
    EXPECT_EQ(BasicShapeRegistry::resolvedShapeID(*run.runtime, "rectangle1"), "Shape1");
}

// Clear drops the shapes but not the counters, so the next rectangle is Shape2 and Rectangle2, and
// the old Rectangle1 is no longer found.
TEST(ShapesTests, ClearDropsShapesButKeepsNamesAndCounters)
{
    RuntimeRun run;
    run.run(R"(
Shapes.AddRectangle(10, 10)
GraphicsWindow.Clear()
r = Shapes.AddRectangle(10, 10)
TextWindow.WriteLine(r)
TextWindow.WriteLine(Shapes.GetLeft("Rectangle2"))
Shapes.GetLeft("Rectangle1")
)");
    EXPECT_EQ(run.runtime->output, "Shape2\n0\n");
    EXPECT_EQ(run.errorMessage(), "Shapes: unknown shape 'Rectangle1'.");
}

// Each shape copies the window's brush, pen and font settings at the moment it is created. The
// test expects the triangle to keep Arial at 12 and not bold.
TEST(ShapesTests, CreationFillsTheFieldsOfEachKind)
{
    RuntimeRun run;
    run.run(R"(
GraphicsWindow.BrushColor = "Gold"
GraphicsWindow.PenColor = "Navy"
GraphicsWindow.PenWidth = 3
GraphicsWindow.FontName = "Courier"
GraphicsWindow.FontSize = 20
GraphicsWindow.FontBold = "True"
Shapes.AddRectangle(-5, 10)
Shapes.AddTriangle(5, 5, 5, 5, 5, 5)
Shapes.AddLine(100, 50, 20, 80)
GraphicsWindow.FontSize = 12
Shapes.AddText("Hello")
Shapes.AddText("")
Shapes.AddEllipse(30, -1)
)");
    ASSERT_EQ(run.errorMessage(), "");
    const auto shapes = addedShapes(run);
    ASSERT_EQ(shapes.size(), 6u);

    const BasicGraphicsShape& rectangle = shapes[0];
    EXPECT_EQ(rectangle.kind, Kind::rectangle);
    // A negative width is stored as 0.
    EXPECT_EQ(rectangle.width, 0);
    EXPECT_EQ(rectangle.height, 10);
    EXPECT_EQ(rectangle.fillColor, "Gold");
    EXPECT_EQ(rectangle.strokeColor, "Navy");
    EXPECT_EQ(rectangle.strokeWidth, 3);
    EXPECT_EQ(rectangle.fontName, "Courier");
    EXPECT_EQ(rectangle.fontSize, 20);
    EXPECT_TRUE(rectangle.fontBold);
    EXPECT_EQ(rectangle.opacity, 100);
    EXPECT_TRUE(rectangle.isVisible);
    EXPECT_EQ(rectangle.spriteIntervalMilliseconds, 100);
    EXPECT_FALSE(rectangle.imagePath.has_value());

    const BasicGraphicsShape& triangle = shapes[1];
    EXPECT_EQ(triangle.x, 5);
    // A triangle is placed at its lowest corner, and when all three corners coincide it is given a
    // size of 1x1, with each point relative to (x,y).
    EXPECT_EQ(triangle.width, 1);
    EXPECT_EQ(triangle.height, 1);
    ASSERT_EQ(triangle.points.size(), 3u);
    for (const BasicGraphicsPoint& point : triangle.points) EXPECT_EQ(point, (BasicGraphicsPoint{0, 0}));
    EXPECT_EQ(triangle.fillColor, "Gold");
    EXPECT_EQ(triangle.fontName, "Arial");
    EXPECT_EQ(triangle.fontSize, 12);
    EXPECT_FALSE(triangle.fontBold);

    const BasicGraphicsShape& line = shapes[2];
    EXPECT_EQ(line.kind, Kind::line);
    EXPECT_EQ(line.x, 20);
    EXPECT_EQ(line.y, 50);
    EXPECT_EQ(line.width, 80);
    EXPECT_EQ(line.height, 30);
    // AddLine(100,50,20,80) takes the smaller coordinates as its position (20,50) and their spans
    // as its size 80x30. Its points are relative: (100-20, 50-50) = (80,0) and (20-20, 80-50) =
    // (0,30).
    EXPECT_EQ(line.points, (std::vector<BasicGraphicsPoint>{{80, 0}, {0, 30}}));
    EXPECT_EQ(line.fillColor, "Transparent");
    EXPECT_EQ(line.strokeColor, "Navy");

    const BasicGraphicsShape& text = shapes[3];
    EXPECT_EQ(text.kind, Kind::text);
    // The width is font size times characters times 0.62, so 12 x 5 x 0.62 = 37.2. A text is drawn
    // with the brush colour as stroke, a Transparent fill and an outline width of 0.
    EXPECT_DOUBLE_EQ(text.width, 37.2);
    EXPECT_EQ(text.height, 18);
    EXPECT_EQ(text.text, "Hello");
    EXPECT_EQ(text.fillColor, "Transparent");
    EXPECT_EQ(text.strokeColor, "Gold");
    EXPECT_EQ(text.strokeWidth, 0);
    // An empty text still gets a width of 24.
    EXPECT_EQ(shapes[4].width, 24);

    EXPECT_EQ(shapes[5].kind, Kind::ellipse);
    EXPECT_EQ(shapes[5].height, 0);
    // The last event equals the stored record of Shape6.
    EXPECT_EQ(BasicLibraryState::of(*run.runtime).graphicsShapes.at("Shape6"), shapes[5]);
}

TEST(ShapesTests, TextWidthCountsCharactersAsTheUserSeesThem)
{
    RuntimeRun run;
    // Five characters, one of them a letter with a combining accent (two code points).
    run.run("Shapes.AddText(\"e\xCC\x81"
            "abcd\")");
    ASSERT_EQ(run.errorMessage(), "");
    // Five user-visible characters give 12 x 5 x 0.62, and the code-point count would give a
    // larger width.
    EXPECT_DOUBLE_EQ(BasicLibraryState::of(*run.runtime).graphicsShapes.at("Shape1").width, 12 * 5 * 0.62);
}

TEST(ShapesTests, QueriesReadTheCurrentRecord)
{
    RuntimeRun run;
    run.run(R"(
GraphicsWindow.BrushColor = "Gold"
GraphicsWindow.PenColor = "Navy"
r = Shapes.AddRectangle(40, 30)
t = Shapes.AddText("hi")
l = Shapes.AddLine(0, 0, 10, 10)
TextWindow.WriteLine(Shapes.GetColor(r) + " " + Shapes.GetColor(t) + " " + Shapes.GetColor(l))
TextWindow.WriteLine(Shapes.GetFillColor(r) + " " + Shapes.GetOutlineColor(r) + " " + Shapes.GetOutlineThickness(r))
TextWindow.WriteLine(Shapes.Width(r) + " " + LDShapes.Height(r) + " " + Shapes.GetOpacity(r) + " " + Shapes.GetZIndex(r))
TextWindow.WriteLine(Shapes.GetText(t) + " " + Shapes.GetFontSize(t) + " " + Shapes.AnimationCount(r) + " " + LDShapes.AnimationCount(t))
)");
    EXPECT_EQ(run.errorMessage(), "");
    // GetColor reads the fill of a rectangle and the stroke of a line or a text, which is why the
    // text shows Gold. A shape with no sprite grid reports an animation count of 1.
    EXPECT_EQ(run.runtime->output, "Gold Gold Navy\nGold Navy 1\n40 30 100 0\nhi 12 1 1\n");
    const std::size_t events = run.graphicsEvents.size();
    run.run("Shapes.GetWidth(\"Ellipse1\")");
    EXPECT_EQ(run.errorMessage(), "Shapes: unknown shape 'Ellipse1'.");
    // Queries send no events, and neither does a failed query.
    EXPECT_EQ(run.graphicsEvents.size(), events);
}

// Removing Shape1 through its legacy name in any case works once. Later removes of it, and removes
// of unknown or empty names, do nothing and raise no error. Only one RemoveShape event is sent.
TEST(ShapesTests, RemoveForgetsTheShapeAndItsLegacyNameOnce)
{
    RuntimeRun run;
    run.run(R"(
a = Shapes.AddRectangle(10, 10)
b = Shapes.AddRectangle(10, 10)
Shapes.Remove("RECTANGLE1")
Shapes.Remove(a)
Shapes.Remove("Rectangle1")
Shapes.Remove("nothing")
Shapes.Remove("")
c = Shapes.AddRectangle(10, 10)
TextWindow.WriteLine(c + " " + Shapes.GetLeft("Rectangle3"))
)");
    EXPECT_EQ(run.errorMessage(), "");
    // The counters do not reuse the removed number, so c is Shape3 and Rectangle3.
    EXPECT_EQ(run.runtime->output, "Shape3 0\n");
    EXPECT_EQ(removedIDs(run), std::vector<std::string>{"Shape1"});
    EXPECT_EQ(BasicLibraryState::of(*run.runtime).graphicsShapeOrder, (std::vector<std::string>{"Shape2", "Shape3"}));
    EXPECT_EQ(BasicLibraryState::of(*run.runtime).legacyShapeIDs.count("rectangle1"), 0u);
    expectConsistentRegistry(*run.runtime);
}

TEST(ShapesTests, BadArgumentsFailBeforeAnythingIsCreated)
{
    struct Case {
        const char* source;
        const char* message;
    };
    // A member name is reported as it was written, in lower case too.
    const std::vector<Case> cases = {
        {"Shapes.AddRectangle(10)", "Shapes.AddRectangle is missing argument 2."},
        {"Shapes.AddEllipse(\"wide\", 3)", "Shapes.AddEllipse requires a number; received 'wide'."},
        {"shapes.addtriangle(1, 2, 3, 4, 5)", "shapes.addtriangle expects 6 numeric arguments."},
        {"Shapes.AddLine(1, 2, 3, \"x\")", "Shapes.AddLine requires a number; received 'x'."},
        {"Shapes.AddText()", "Shapes.AddText is missing argument 1."},
        {"Shapes.GetLeft()", "Shapes.GetLeft is missing argument 1."},
    };
    for (const Case& c : cases) {
        RuntimeRun run;
        run.run(c.source);
        EXPECT_EQ(run.errorMessage(), c.message) << c.source;
        EXPECT_TRUE(run.graphicsEvents.empty()) << c.source;
        // Every failure happens before an identifier is taken, so the counter stays at 1.
        EXPECT_EQ(BasicLibraryState::of(*run.runtime).nextShapeID, 1) << c.source;
    }
}

TEST(ShapesTests, NonFiniteSizesAndCoordinatesStayDefined)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    RuntimeRun run;
    BasicRuntime& runtime = *run.runtime;
    // A NaN width is stored as 0, while an infinite height is kept.
    const std::string rectangle = BasicShapeRegistry::addShape(runtime, Kind::rectangle, nan, inf);
    EXPECT_EQ(BasicLibraryState::of(runtime).graphicsShapes.at(rectangle).width, 0);
    EXPECT_EQ(BasicLibraryState::of(runtime).graphicsShapes.at(rectangle).height, inf);

    const std::vector<double> corners = {-inf, 0, inf, nan, 1e308, -1e308};
    // The corners are (-inf,0), (inf,NaN) and (1e308,-1e308). The position takes the smallest x,
    // -inf, and the width spans to inf.
    const std::string triangle = BasicShapeRegistry::addPolygonShape(runtime, Kind::triangle, corners);
    const BasicGraphicsShape& shape = BasicLibraryState::of(runtime).graphicsShapes.at(triangle);
    EXPECT_EQ(shape.x, -inf);
    EXPECT_EQ(shape.width, inf);
    EXPECT_EQ(shape.points.size(), 3u);

    run.run("Shapes.AddText(Math.SquareRoot(-1))\nShapes.AddRectangle(Math.SquareRoot(-1), Math.Power(10, 400))");
    EXPECT_EQ(run.errorMessage(), "");
}

TEST(ShapesTests, CountersStopAtTheLargestIdentifier)
{
    RuntimeRun run;
    // Both counters start at the int64 maximum, and after issuing that number they stay there
    // instead of wrapping.
    BasicLibraryState::of(*run.runtime).nextShapeID = std::numeric_limits<std::int64_t>::max();
    BasicLibraryState::of(*run.runtime).nextLegacyShapeIndex["Line"] = std::numeric_limits<std::int64_t>::max();
    run.run("TextWindow.WriteLine(Shapes.AddLine(0, 0, 1, 1))");
    EXPECT_EQ(run.errorMessage(), "");
    EXPECT_EQ(run.runtime->output, "Shape9223372036854775807\n");
    EXPECT_EQ(BasicLibraryState::of(*run.runtime).nextShapeID, std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(BasicLibraryState::of(*run.runtime).legacyShapeNames.at("Shape9223372036854775807"),
              "Line9223372036854775807");
}

// The first bytes of a PNG file of the given size: enough for its size to be read.
std::string pngHeader(std::uint32_t width, std::uint32_t height)
{
    // The explicit length 16 keeps the embedded zero bytes, which a plain C-string constructor
    // would stop at.
    std::string bytes("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16);
    for (const std::uint32_t value : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>((value >> shift) & 0xFF);
    return bytes + std::string(5, '\0');
}

struct ImageRun {
    ModuleTestFolder folder;
    RuntimeRun run;
    std::string path(const std::string& name) const { return (folder / name).string(); }
    void add(const std::string& name, const std::string& bytes) { folder.write(name, bytes); }
    // Runs the source with {dir} replaced by the folder.
    void execute(std::string source)
    {
        // Each pass replaces the five characters of "{dir}" and searches again, so every
        // occurrence is replaced.
        for (std::size_t at; (at = source.find("{dir}")) != std::string::npos;)
            source.replace(at, 5, folder.root().string());
        run.graphicsEvents.clear();
        run.run(source);
    }
};

// Without a size the picture's own size is used, with a width of 4000 held to 2048. A given 5000
// is kept. Sizes below 1, and NaN, become 1. A file whose size cannot be read becomes 64x64.
TEST(ShapesTests, ImageShapesTakeTheGivenOrThePictureSize)
{
    ImageRun images;
    images.add("wide.png", pngHeader(4000, 300));
    images.add("junk.png", std::string(40, 'x'));
    struct Case {
        const char* call;
        double width, height;
        const char* file;
    };
    const std::vector<Case> cases = {
        {"Shapes.AddImage(\"{dir}/wide.png\")", 2048, 300, "wide.png"},
        {"Shapes.AddImage(\"{dir}/wide.png\", 5000)", 5000, 300, "wide.png"},
        {"Shapes.AddImage(\"{dir}/wide.png\", -3, 0.5)", 1, 1, "wide.png"},
        {"Shapes.AddImage(\"{dir}/wide.png\", Math.SquareRoot(-1), 7)", 1, 7, "wide.png"},
        {"Shapes.AddImage(\"{dir}/junk.png\")", 64, 64, "junk.png"},
    };
    for (const Case& c : cases) {
        images.execute(c.call);
        ASSERT_EQ(images.run.errorMessage(), "") << c.call;
        const auto shapes = addedShapes(images.run);
        ASSERT_EQ(shapes.size(), 1u) << c.call;
        EXPECT_EQ(shapes[0].kind, Kind::image);
        EXPECT_EQ(shapes[0].width, c.width) << c.call;
        EXPECT_EQ(shapes[0].height, c.height) << c.call;
        EXPECT_EQ(shapes[0].fillColor, "Transparent");
        ASSERT_TRUE(shapes[0].imagePath.has_value());
        EXPECT_EQ(*shapes[0].imagePath, images.path(c.file)) << c.call;
    }
    // The legacy image counter matches the five images added, so the fifth is Image5.
    EXPECT_EQ(BasicLibraryState::of(*images.run.runtime).legacyShapeNames.at("Shape5"), "Image5");

    images.execute("Shapes.AddImage(\"{dir}/missing.png\")");
    EXPECT_EQ(images.run.errorMessage(), "Shapes.AddImage could not find '" + images.path("missing.png") + "'.");
    EXPECT_TRUE(images.run.graphicsEvents.empty());
    // The missing file fails before an identifier is taken, so the counter stays at 6 after
    // Shape1..Shape5.
    EXPECT_EQ(BasicLibraryState::of(*images.run.runtime).nextShapeID, 6);
}

TEST(ShapesTests, AnimatedImagesBecomeSpriteSheets)
{
    ImageRun images;
    images.add("sheet.png", pngHeader(256, 64));
    images.add("strip.png", pngHeader(8, 1));
    images.execute(R"(
Shapes.AnimationInterval = 40
s = LDShapes.AddAnimatedImage("{dir}/sheet.png", "False", 4, 2)
TextWindow.WriteLine(s + " " + Shapes.GetWidth(s) + " " + Shapes.GetHeight(s) + " " + Shapes.AnimationCount(s))
)");
    ASSERT_EQ(images.run.errorMessage(), "");
    // The 256x64 sheet with a 4x2 grid gives 64x32 frames and 4x2 = 8 frames.
    EXPECT_EQ(images.run.runtime->output, "Shape1 64 32 8\n");
    auto shapes = addedShapes(images.run);
    // The image is added at its full size first, and a second event then turns it into a sprite
    // sheet.
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(shapes[0].width, 256);
    EXPECT_EQ(shapes[1].spriteColumns, 4);
    EXPECT_EQ(shapes[1].spriteRows, 2);
    EXPECT_FALSE(shapes[1].spriteRepeats);
    EXPECT_EQ(shapes[1].spriteIntervalMilliseconds, 40);

    struct Case {
        const char* call;
        const char* message;
        std::size_t events;
    };
    // A missing file reports through Shapes.AddImage. The strip is 8 pixels wide and cannot hold
    // 16 columns, so the grid fails after the image shape has been created.
    const std::vector<Case> cases = {
        {"Shapes.AddAnimatedImage(\"{dir}/sheet.png\", True, 2.5, 1)",
         "Shapes.AddAnimatedImage expects countX and countY as whole numbers from 1 to 64.", 0},
        {"Shapes.AddAnimatedImage(\"{dir}/sheet.png\", True, 1, 65)",
         "Shapes.AddAnimatedImage expects countX and countY as whole numbers from 1 to 64.", 0},
        {"Shapes.AddAnimatedImage(\"{dir}/sheet.png\", True, 1, Math.SquareRoot(-1))",
         "Shapes.AddAnimatedImage expects countX and countY as whole numbers from 1 to 64.", 0},
        {"Shapes.AddAnimatedImage(\"{dir}/sheet.png\", True, 1)", "Shapes.AddAnimatedImage is missing argument 4.", 0},
        {"Shapes.AddAnimatedImage(\"{dir}/none.png\", True, 1, 1)", "Shapes.AddImage could not find '{dir}/none.png'.",
         0},
        // The image shape stays when the sheet is smaller than its grid.
        {"Shapes.AddAnimatedImage(\"{dir}/strip.png\", True, 16, 1)",
         "Shapes.AddAnimatedImage could not read the sprite-sheet dimensions.", 1},
    };
    for (const Case& c : cases) {
        images.execute(c.call);
        std::string message = c.message;
        // Only the first {dir} is replaced here, which is enough for these messages.
        if (const auto at = message.find("{dir}"); at != std::string::npos)
            message.replace(at, 5, images.folder.root().string());
        EXPECT_EQ(images.run.errorMessage(), message) << c.call;
        EXPECT_EQ(addedShapes(images.run).size(), c.events) << c.call;
    }
    // The strip's shape survives as a plain image.
    EXPECT_EQ(BasicLibraryState::of(*images.run.runtime).graphicsShapes.at("Shape2").kind, Kind::image);
}

} // namespace
