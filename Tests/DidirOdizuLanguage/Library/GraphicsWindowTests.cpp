// GraphicsWindow call members: drawing commands, pixels, colours, messages and visibility.
#include "Library/BasicGraphicsWindowMembers.hpp"
#include "Library/BasicLibraryState.hpp"
#include "RuntimeTestSupport.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <regex>
#include <set>

namespace {

using Kind = BasicGraphicsCommand::Kind;

// Keeps only the Draw payloads of the recorded graphics events, in send order; Clear, visibility
// and message events are dropped, so tests can compare drawing alone.
std::vector<BasicGraphicsCommand> drawCommands(const RuntimeRun& run)
{
    std::vector<BasicGraphicsCommand> commands;
    for (const BasicGraphicsEvent& event : run.graphicsEvents)
        if (const auto* draw = std::get_if<BasicGraphicsEvent::Draw>(&event.value)) commands.push_back(draw->command);
    return commands;
}

// The one draw command a program sends.
BasicGraphicsCommand onlyCommand(std::string_view source)
{
    RuntimeRun run;
    run.run(source);
    // EXPECT rather than ASSERT, so a failing case is reported with its source and the calling
    // loop goes on to the next case.
    EXPECT_EQ(run.errorMessage(), "") << source;
    const auto commands = drawCommands(run);
    EXPECT_EQ(commands.size(), 1u) << source;
    // With no command a default-built command is returned, so the caller's comparison fails
    // instead of reading past an empty vector; with several, only the first is compared.
    return commands.empty() ? BasicGraphicsCommand() : commands.front();
}

// The pen, brush and font values a fresh runtime is expected to stamp on every command; tests copy
// this and override only the fields a call is meant to change.
BasicGraphicsCommand plainCommand(Kind kind)
{
    BasicGraphicsCommand command;
    command.kind = kind;
    command.penColor = "Black";
    command.brushColor = "White";
    command.penWidth = 1;
    command.fontName = "Arial";
    command.fontSize = 12;
    return command;
}

// Each component is truncated toward zero, then clamped to 0..255, with NaN read as 0. For example
// 12.9 gives 12 (0C), 254.999 gives 254 (FE) and 15.5 gives 15 (0F); inf and 9.3e18 saturate to
// FF, and -inf and -1e300 give 00.
TEST(GraphicsWindowTests, ColorFromRGBTruncatesAndClampsEachComponent)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double red, green, blue;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {255, 128, 0, "#FF8000"},    {300, -5, 12.9, "#FF000C"},         {0.99, 15.5, 254.999, "#000FFE"},
        {nan, inf, -inf, "#00FF00"}, {1e300, -1e300, 9.3e18, "#FF00FF"},
    };
    for (const Case& c : cases) EXPECT_EQ(BasicGraphicsWindowMembers::colorFromRGB(c.red, c.green, c.blue), c.expected);
    // The same conversion reached through a program, so the runtime call must match the static
    // helper.
    EXPECT_EQ(runProgram("TextWindow.WriteLine(GraphicsWindow.GetColorFromRGB(300, -5, 12.9))"), "#FF000C\n");
}

TEST(GraphicsWindowTests, RandomColorsAreSevenCharactersOfUpperCaseHex)
{
    const std::regex form("#[0-9A-F]{6}");
    std::set<std::string> seen;
    // Fifty draws must all match the form, and more than forty distinct values are required; a few
    // repeats are tolerated so the check does not fail by chance.
    for (int i = 0; i < 50; ++i) {
        const std::string color = BasicGraphicsWindowMembers::randomColor();
        EXPECT_TRUE(std::regex_match(color, form)) << color;
        seen.insert(color);
    }
    EXPECT_GT(seen.size(), 40u);
}

TEST(GraphicsWindowTests, PixelKeysTruncateTowardZeroAndSaturate)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Keys are "x,y" with each coordinate truncated toward zero, so -0.9 becomes 0 rather than -1.
    EXPECT_EQ(BasicGraphicsWindowMembers::pixelKey(10.7, -3.2), "10,-3");
    EXPECT_EQ(BasicGraphicsWindowMembers::pixelKey(-0.9, 0), "0,0");
    // NaN maps to 0, and infinity, 1e19 and -1e300 saturate to the 64-bit integer limits instead
    // of overflowing.
    EXPECT_EQ(BasicGraphicsWindowMembers::pixelKey(nan, inf), "0,9223372036854775807");
    EXPECT_EQ(BasicGraphicsWindowMembers::pixelKey(-1e300, 1e19), "-9223372036854775808,9223372036854775807");
}

TEST(GraphicsWindowTests, DrawingMembersSendTheirCommands)
{
    BasicGraphicsCommand line = plainCommand(Kind::line);
    line.x = 1.5, line.y = 2, line.x2 = 3, line.y2 = 4;
    BasicGraphicsCommand rectangle = plainCommand(Kind::rectangle);
    // A negative width is sent unchanged; drawing members do not normalise rectangles.
    rectangle.x = 10, rectangle.y = 20, rectangle.width = -30, rectangle.height = 40;
    BasicGraphicsCommand filledEllipse = plainCommand(Kind::filledEllipse);
    filledEllipse.x = 1, filledEllipse.y = 2, filledEllipse.width = 3, filledEllipse.height = 4;
    // Copies share the coordinates and default pen, so only the kind separates the outline and
    // filled forms.
    BasicGraphicsCommand ellipse = filledEllipse;
    ellipse.kind = Kind::ellipse;
    BasicGraphicsCommand filledRectangle = filledEllipse;
    filledRectangle.kind = Kind::filledRectangle;
    BasicGraphicsCommand filledTriangle = plainCommand(Kind::filledTriangle);
    filledTriangle.points = {{1, 2}, {3, 4}, {5, 6}};
    BasicGraphicsCommand triangle = filledTriangle;
    triangle.kind = Kind::triangle;
    BasicGraphicsCommand pixel = plainCommand(Kind::pixel);
    // SetPixel sends the raw coordinates (10.7, not 10) and puts its colour into both pen and
    // brush; truncation happens only in the pixel key.
    pixel.x = 10.7, pixel.y = 3.2, pixel.penColor = "Red", pixel.brushColor = "Red";

    // Member names match without regard to case, and FillTriangle's seventh argument is ignored,
    // still giving three points.
    const std::vector<std::pair<std::string, BasicGraphicsCommand>> cases = {
        {"GraphicsWindow.DrawLine(1.5, 2, 3, 4)", line},
        {"GraphicsWindow.DrawRectangle(10, 20, -30, 40)", rectangle},
        {"GraphicsWindow.FillRectangle(1, 2, 3, 4)", filledRectangle},
        {"GraphicsWindow.DrawEllipse(1, 2, 3, 4)", ellipse},
        {"graphicswindow.FILLELLIPSE(1, 2, 3, 4)", filledEllipse},
        {"GraphicsWindow.DrawTriangle(1, 2, 3, 4, 5, 6)", triangle},
        {"GraphicsWindow.FillTriangle(1, 2, 3, 4, 5, 6, 7)", filledTriangle},
        {"GraphicsWindow.SetPixel(10.7, 3.2, \"Red\")", pixel},
    };
    for (const auto& [source, expected] : cases) EXPECT_EQ(onlyCommand(source), expected) << source;
}

TEST(GraphicsWindowTests, DrawingUsesTheCurrentPenAndTextUsesTheWindowFont)
{
    // Pen colour, brush colour and pen width set by assignment are carried into the next draw,
    // while the font stays at its default.
    const BasicGraphicsCommand line = onlyCommand(R"(
GraphicsWindow.PenColor = "Red"
GraphicsWindow.BrushColor = "#00FF00"
GraphicsWindow.PenWidth = 3
GraphicsWindow.DrawLine(0, 0, 5, 5))");
    EXPECT_EQ(line.penColor, "Red");
    EXPECT_EQ(line.brushColor, "#00FF00");
    EXPECT_EQ(line.penWidth, 3);
    EXPECT_EQ(line.fontName, "Arial");

    RuntimeRun run;
    run.run(R"(
GraphicsWindow.FontName = "Courier"
GraphicsWindow.FontSize = 20
GraphicsWindow.FontBold = "yes"
GraphicsWindow.BrushColor = "Blue"
GraphicsWindow.DrawText(5, 6, "Hi")
GraphicsWindow.SetPixel(1, 1, "Red"))");
    const auto commands = drawCommands(run);
    ASSERT_EQ(commands.size(), 2u);
    // Text takes the window font and brush colour but keeps the default black pen of width 1; the
    // test expects FontBold set to "yes" to give fontBold true.
    BasicGraphicsCommand text = plainCommand(Kind::text);
    text.x = 5, text.y = 6, text.text = "Hi", text.brushColor = "Blue";
    text.fontName = "Courier", text.fontSize = 20, text.fontBold = true;
    EXPECT_EQ(commands[0], text);
    // SetPixel keeps the plain font and puts its colour in pen and brush.
    EXPECT_EQ(commands[1].fontName, "Arial");
    EXPECT_EQ(commands[1].brushColor, "Red");
    EXPECT_EQ(commands[1].penWidth, 1);
}

TEST(GraphicsWindowTests, BoundTextHeightComesFromTheWindowOrTheFourthArgument)
{
    struct Case {
        const char* source;
        double width, height;
        const char* text;
    };
    // With four arguments the height is the window height minus y: 480 - 100 = 380, and 480 - 500
    // is clamped to 0. With five, the fourth argument is the height, and a negative width or
    // height is clamped to 0. After Height = 200, 200 - 50 gives 150, and the numeric last
    // argument 6 becomes the text "6".
    const std::vector<Case> cases = {
        {"GraphicsWindow.DrawBoundText(10, 100, 50, \"a\")", 50, 380, "a"},
        {"GraphicsWindow.DrawBoundText(10, 500, 50, \"a\")", 50, 0, "a"},
        {"GraphicsWindow.DrawBoundText(10, 100, -50, 70, \"b\")", 0, 70, "b"},
        {"GraphicsWindow.DrawBoundText(10, 100, 50, -70, \"b\")", 50, 0, "b"},
        {"GraphicsWindow.Height = 200\nGraphicsWindow.DrawBoundText(1, 50, 5, 6)", 5, 150, "6"},
    };
    for (const Case& c : cases) {
        RuntimeRun run;
        run.run(c.source);
        // ASSERT stops this test at the first bad case, since later checks index the commands.
        ASSERT_EQ(run.errorMessage(), "") << c.source;
        const auto commands = drawCommands(run);
        ASSERT_EQ(commands.size(), 1u) << c.source;
        EXPECT_EQ(commands[0].kind, Kind::boundText);
        EXPECT_EQ(commands[0].width, c.width) << c.source;
        EXPECT_EQ(commands[0].height, c.height) << c.source;
        EXPECT_EQ(commands[0].text, c.text) << c.source;
    }
}

TEST(GraphicsWindowTests, BadArgumentsFailWithTheFirstFailingReadAndSendNothing)
{
    // Arguments are read left to right and the first failing read is reported, so DrawLine(1, "a",
    // 3) names the non-number before the missing fourth argument. The member name is echoed as
    // written in the source, and " 2" with a leading space is not accepted as a number.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"GraphicsWindow.FillTriangle(1, 2, 3, 4, 5)", "GraphicsWindow.FillTriangle expects 6 numeric arguments."},
        {"graphicswindow.drawTRIANGLE(1, 2, 3, 4, \"x\", 6)",
         "graphicswindow.drawTRIANGLE requires a number; received 'x'."},
        {"GraphicsWindow.ShowMessage(\"only text\")", "GraphicsWindow.ShowMessage is missing argument 2."},
        {"GraphicsWindow.DrawLine(1, \"a\", 3)", "GraphicsWindow.DrawLine requires a number; received 'a'."},
        {"GraphicsWindow.DrawLine(1, 2, 3)", "GraphicsWindow.DrawLine is missing argument 4."},
        {"GraphicsWindow.SetPixel(1, 2)", "GraphicsWindow.SetPixel is missing argument 3."},
        {"GraphicsWindow.DrawBoundText(1, 2, 3)", "GraphicsWindow.DrawBoundText is missing argument 4."},
        {"GraphicsWindow.DrawText(1, 2)", "GraphicsWindow.DrawText is missing argument 3."},
        {"GraphicsWindow.GetColorFromRGB(1, \" 2\", 3)",
         "GraphicsWindow.GetColorFromRGB requires a number; received ' 2'."},
    };
    for (const auto& [source, message] : cases) {
        RuntimeRun run;
        run.run(source);
        EXPECT_EQ(run.errorMessage(), message) << source;
        // A failed call must leave no event and no entry in the pixel table.
        EXPECT_TRUE(run.graphicsEvents.empty()) << source;
        EXPECT_TRUE(BasicLibraryState::of(*run.runtime).graphicsPixels.empty()) << source;
    }
}

TEST(GraphicsWindowTests, PixelTableAnswersGetPixelUntilClear)
{
    RuntimeRun run;
    // GetPixel answers from the pixel table by truncated key (10.2, 3.9 gives "10,3"), falling
    // back to the background colour for an absent key. FillRectangle does not touch the table, and
    // Clear empties it.
    run.run(R"(
GraphicsWindow.BackgroundColor = "Beige"
GraphicsWindow.SetPixel(10.7, 3.2, "Red")
TextWindow.WriteLine(GraphicsWindow.GetPixel(10, 3))
TextWindow.WriteLine(GraphicsWindow.GetPixel(11, 3))
GraphicsWindow.FillRectangle(0, 0, 100, 100)
TextWindow.WriteLine(GraphicsWindow.GetPixel(10.2, 3.9))
GraphicsWindow.Clear()
TextWindow.WriteLine(GraphicsWindow.GetPixel(10, 3)))");
    EXPECT_EQ(run.errorMessage(), "");
    EXPECT_EQ(run.runtime->output, "Red\nBeige\nRed\nBeige\n");
    // Clear is also sent to the host as its own event, and it is the last one recorded.
    EXPECT_TRUE(std::holds_alternative<BasicGraphicsEvent::Clear>(run.graphicsEvents.back().value));
}

TEST(GraphicsWindowTests, ClearEmptiesShapesAndPixelsButKeepsPenAndWindow)
{
    RuntimeRun run;
    // Shape and control state is seeded directly before the run, so Clear's effect on each map can
    // be checked.
    BasicLibraryState::of(*run.runtime).graphicsShapes["Shape1"] = BasicGraphicsShape();
    BasicLibraryState::of(*run.runtime).graphicsShapeOrder = {"Shape1"};
    BasicLibraryState::of(*run.runtime).controls["Shape1"] = BasicControlRecord{};
    // SetPixel accepts the number 2 as its colour, which gives the table an entry for Clear to
    // remove.
    run.run("GraphicsWindow.PenColor = \"Red\"\nGraphicsWindow.Title = \"T\"\nGraphicsWindow.SetPixel(1, 1, 2)\n"
            "GraphicsWindow.Clear()");
    EXPECT_TRUE(BasicLibraryState::of(*run.runtime).graphicsShapes.empty());
    EXPECT_TRUE(BasicLibraryState::of(*run.runtime).graphicsShapeOrder.empty());
    EXPECT_TRUE(BasicLibraryState::of(*run.runtime).graphicsPixels.empty());
    // Clear removes shapes and their draw order but leaves the control record, the pen colour and
    // the window title in place.
    EXPECT_EQ(BasicLibraryState::of(*run.runtime).controls.size(), 1u);
    EXPECT_EQ(BasicLibraryState::of(*run.runtime).penColor, "Red");
    EXPECT_EQ(run.runtime->graphicsConfiguration.title, "T");
}

TEST(GraphicsWindowTests, ShowHideAndShowMessageSendTheirEventsEveryTime)
{
    RuntimeRun run;
    run.run("GraphicsWindow.Show()\nGraphicsWindow.Show()\nGraphicsWindow.Hide()\n"
            "GraphicsWindow.ShowMessage(\"Text\", \"Title\")");
    ASSERT_EQ(run.errorMessage(), "");
    // Each Show sends an event even when the window is already shown, and visibility follows the
    // last call.
    const std::vector<BasicGraphicsEvent> expected = {
        BasicGraphicsEvent::visibilityChanged(true),
        BasicGraphicsEvent::visibilityChanged(true),
        BasicGraphicsEvent::visibilityChanged(false),
        BasicGraphicsEvent::showMessage("Text", "Title"),
    };
    EXPECT_EQ(run.graphicsEvents, expected);
    EXPECT_FALSE(run.runtime->graphicsWindowVisible);
    // None of these is a render operation.
    EXPECT_EQ(run.runtime->renderOperationCount, 0);
}

TEST(GraphicsWindowTests, NonFiniteAndHugeArgumentsPassThroughWithoutHarm)
{
    RuntimeRun run;
    // Quoted "nan", "inf" and "1e999" are read as numbers. SetPixel("nan", "1e300") stores the key
    // "0,9223372036854775807", which GetPixel(0, "inf") also produces, so it answers Red.
    // GetColorFromRGB(inf, nan, -1e300) clamps to FF, 00, 00.
    run.run(R"(
GraphicsWindow.DrawLine("nan", "inf", "-inf", "1e999")
GraphicsWindow.SetPixel("nan", "1e300", "Red")
TextWindow.WriteLine(GraphicsWindow.GetPixel(0, "inf"))
GraphicsWindow.DrawBoundText(0, "-inf", "nan", "t")
TextWindow.WriteLine(GraphicsWindow.GetColorFromRGB("inf", "nan", "-1e300")))");
    ASSERT_EQ(run.errorMessage(), "");
    EXPECT_EQ(run.runtime->output, "Red\n#FF0000\n");
    const auto commands = drawCommands(run);
    // Three commands come from DrawLine, SetPixel and DrawBoundText; the two reads send nothing.
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_TRUE(std::isnan(commands[0].x));
    EXPECT_TRUE(std::isinf(commands[0].y2));
    // Height of the short form: 480 - (-inf) is infinite; a NaN width is passed unchanged.
    EXPECT_TRUE(std::isinf(commands[2].height));
    EXPECT_TRUE(std::isnan(commands[2].width));
}

} // namespace
