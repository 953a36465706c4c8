// The two program windows and their views, fed by real programs; screenshots for the developer.
#include "Run/GraphicsCanvasView.hpp"
#include "Run/GraphicsWindowSession.hpp"
#include "Run/GraphicsWindowView.hpp"
#include "Run/GraphicsWindowWindow.hpp"
#include "Run/TextConsoleView.hpp"
#include "Run/TextWindowSession.hpp"
#include "Run/TextWindowView.hpp"
#include "Run/TextWindowWindow.hpp"
#include "RunTestSupport.hpp"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QGraphicsEffect>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

using namespace RunTestSupport;

namespace {

// The 2× run saves its own files ("…@2x.png"), so the two runs never write the same one.
void saveScreenshot(QWidget& widget, QString name)
{
    // mkpath also creates any missing parent folders, so the save below has a folder to write
    // into.
    QDir().mkpath(QStringLiteral(ORV_SCREENSHOT_DIR));
    if (widget.devicePixelRatioF() > 1) name.replace(QStringLiteral(".png"), QStringLiteral("@2x.png"));
    widget.grab().save(QStringLiteral(ORV_SCREENSHOT_DIR) + QLatin1Char('/') + name);
}

// Runs Basic source on a worker thread, wiring in only the sessions that are passed. A null
// session leaves that window's handler unset, and with no text session there is no input provider
// either.
BasicExecutionResult runProgram(const std::string& source, TextWindowSession* text, GraphicsWindowSession* graphics)
{
    BasicRunParameters run = programParameters(source);
    if (text) {
        run.textWindowHandler = [text](const BasicTextWindowEvent& event) { text->handle(event); };
        // The run's cancellation is captured by value and passed to each read, so a blocked read
        // is tied to this run's cancellation.
        run.inputProvider = [text, c = run.cancellation](const std::string& prompt) { return text->read(prompt, c); };
    }
    if (graphics) run.graphicsWindowHandler = [graphics](const BasicGraphicsEvent& event) { graphics->handle(event); };
    return onWorker<BasicExecutionResult>([run] { return BasicInterpreter::run(run); });
}

// Its five drawing calls (FillRectangle, SetPixel, DrawEllipse, FillTriangle, DrawText) and two
// shapes (one rectangle, one ellipse) are the counts the tests below wait for.
const char* const drawingProgram = R"(GraphicsWindow.Title = "Shapes"
GraphicsWindow.BackgroundColor = "White"
GraphicsWindow.BrushColor = "Red"
GraphicsWindow.FillRectangle(10, 10, 100, 50)
GraphicsWindow.SetPixel(300, 300, "Blue")
GraphicsWindow.PenColor = "Navy"
GraphicsWindow.PenWidth = 3
GraphicsWindow.DrawEllipse(150, 200, 120, 80)
GraphicsWindow.BrushColor = "Gold"
GraphicsWindow.FillTriangle(400, 300, 500, 300, 450, 220)
GraphicsWindow.BrushColor = "Black"
GraphicsWindow.FontSize = 20
GraphicsWindow.DrawText(20, 400, "Hello from a program")
GraphicsWindow.BrushColor = "SeaGreen"
r = Shapes.AddRectangle(80, 40)
Shapes.Move(r, 500, 60)
e = Shapes.AddEllipse(60, 60)
Shapes.Move(e, 300, 80)
Shapes.Rotate(r, 30)
)";

TEST(ProgramWindows, ARealProgramDrawsIntoTheCanvas)
{
    GraphicsWindowSession session;
    GraphicsWindowView view(&session);
    view.resize(640 + 16, 480 + 36 + 26 + 16);
    view.show();
    const BasicExecutionResult result = runProgram(drawingProgram, nullptr, &session);
    ASSERT_TRUE(result.diagnostics.empty()) << result.diagnostics.front().description();
    // Events reach the session asynchronously, so the test waits until it holds both shapes and
    // all five drawing commands.
    ASSERT_TRUE(waitFor([&] { return session.shapes().size() == 2 && session.drawingCommands()->size() == 5; }));
    GraphicsCanvasView* canvas = view.canvas();
    // The revision is taken after the scene is complete. The wait two lines down needs a finished
    // render while the revision has not moved, so the buffer it samples shows the final scene.
    const auto revision = session.revision();
    ASSERT_TRUE(waitFor([&] { return !canvas->frontBuffer().isNull() && !canvas->isRendering(); }));
    ASSERT_TRUE(waitFor([&] { return canvas->completedRenders() > 0 && session.revision() == revision; }));
    QTest::qWait(50);
    const QImage image = canvas->frontBuffer().convertToFormat(QImage::Format_ARGB32);
    // s converts program coordinates to buffer pixels when the buffer is wider than 640. For
    // example, at s = 2 the point (50, 30) reads buffer pixel (100, 60).
    const double s = image.width() / 640.0;
    const auto pixel = [&](double x, double y) {
        return QColor::fromRgba(image.pixel(static_cast<int>(x * s), static_cast<int>(y * s)));
    };
    EXPECT_EQ(pixel(50, 30), QColor(Qt::red));
    // The one-unit SetPixel at (300, 300) is sampled at its centre, so it still falls inside after
    // scaling. At s = 2 this reads buffer pixel 601, which is within the 600–601 span.
    EXPECT_EQ(pixel(300.5, 300.5), QColor(Qt::blue));
    // (5, 5) lies outside the red rectangle that starts at (10, 10), so it shows the white
    // background.
    EXPECT_EQ(pixel(5, 5), QColor(Qt::white));
    EXPECT_EQ(view.stripText(), QStringLiteral("640 × 480 No controller Mouse 0, 0  ·  2 shape(s)"));
    saveScreenshot(view, "graphics-window-view.png");
}

TEST(ProgramWindows, StripNumbersAreTruncatedAndNeverNegativeZero)
{
    // Values are truncated toward zero. Negative results that round to zero, including -0.0 and
    // -0.7, print "0", NaN prints "0", and 1e300 is capped at the value shown.
    const std::pair<double, const char*> cases[] = {{12.9, "12"}, {-0.7, "0"},         {-0.0, "0"},
                                                    {-3.9, "-3"}, {std::nan(""), "0"}, {1e300, "9000000000000000"}};
    for (const auto& [value, text] : cases)
        EXPECT_EQ(GraphicsWindowView::truncatedNumber(value), QString::fromLatin1(text)) << value;
    GraphicsWindowSession session;
    GraphicsWindowView view(&session);
    // The mouse at (12.9, -0.7) is expected to read "12, 0" in the strip.
    session.receiveInput(BasicGraphicsInputEvent::mouseMove(12.9, -0.7));
    auto hidden = rectangleShape("c", 0, 0, 1, 1);
    hidden.isVisible = false;
    session.handle(BasicGraphicsEvent::addOrUpdateShape(rectangleShape("a", 0, 0, 1, 1), 0));
    session.handle(BasicGraphicsEvent::addOrUpdateShape(rectangleShape("b", 0, 0, 1, 1), 0));
    // The hidden shape still counts, so the strip reports 3 shapes.
    session.handle(BasicGraphicsEvent::addOrUpdateShape(hidden, 0));
    // The flush is called directly, so the strip reflects the three shape events before it is
    // read.
    session.flushVisualEvents();
    EXPECT_TRUE(view.stripText().endsWith(QStringLiteral("Mouse 12, 0  ·  3 shape(s)")))
        << view.stripText().toStdString();
    EXPECT_EQ(view.controllerText(), "No controller");
    // The shared controller state is updated first, then the connected event is delivered. After
    // that the view shows "Arcade Stick" instead of "No controller".
    session.sharedControllerState()->update(BasicGameControllerSnapshot("pad", true, "Arcade Stick", {}, {}));
    session.receiveInput(BasicGraphicsInputEvent::controllerConnected("Arcade Stick"));
    EXPECT_EQ(view.controllerText(), "Arcade Stick");
}

TEST(ProgramWindows, TheGraphicsWindowFollowsTheProgramsSizeAndResizability)
{
    GraphicsWindowSession session;
    GraphicsWindowWindow window(&session);
    int closes = 0;
    session.onWindowClose = [&] { ++closes; };
    // A default configuration is applied, but applyConfiguration alone does not show the window;
    // only openForRun does.
    session.handle(BasicGraphicsEvent::configure(BasicGraphicsConfiguration()));
    session.flushVisualEvents();
    window.applyConfiguration();
    EXPECT_FALSE(window.isVisible()); // not opened for a run
    window.openForRun();
    EXPECT_TRUE(window.isVisible());
    // The default configuration gives a 656×558 window.
    EXPECT_EQ(window.size(), QSize(656, 558));
    const QPoint position = window.pos();
    BasicGraphicsConfiguration fixed;
    fixed.canResize = false;
    session.handle(BasicGraphicsEvent::configure(fixed));
    session.flushVisualEvents();
    window.applyConfiguration();
    // With canResize false, the minimum and maximum both lock to the current size, and the window
    // is not moved.
    EXPECT_EQ(window.minimumSize(), QSize(656, 558));
    EXPECT_EQ(window.maximumSize(), QSize(656, 558));
    EXPECT_EQ(window.pos(), position);
    BasicGraphicsConfiguration small;
    small.width = 160;
    small.height = 120;
    small.canResize = false;
    small.title = "Tiny";
    session.handle(BasicGraphicsEvent::configure(small));
    session.flushVisualEvents();
    window.applyConfiguration();
    EXPECT_EQ(window.size(), QSize(420, 320)); // the window's minimum wins
    EXPECT_EQ(window.windowTitle(), "Tiny");
    session.handle(BasicGraphicsEvent::visibilityChanged(false));
    session.flushVisualEvents();
    window.applyConfiguration();
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(window.view()->graphicsEffect()->isEnabled()); // docked, the view turns transparent
    EXPECT_EQ(closes, 0); // a program's Hide is not a close
    session.handle(BasicGraphicsEvent::visibilityChanged(true));
    session.flushVisualEvents();
    window.applyConfiguration();
    // Closing the window itself, rather than a program Hide, fires onWindowClose exactly once.
    window.close();
    EXPECT_EQ(closes, 1);
    window.applyConfiguration(); // a change after the close leaves it closed
    EXPECT_FALSE(window.isVisible());
    // openForRun opens the window again after a close.
    window.openForRun();
    EXPECT_TRUE(window.isVisible());
}

TEST(ProgramWindows, TheTextWindowShowsItsTitleInputRowAndSubmits)
{
    TextWindowSession session;
    TextWindowWindow window(&session);
    TextWindowView* view = window.view();
    window.openForRun();
    BasicTextWindowConfiguration untitled;
    untitled.title = "";
    session.handle(BasicTextWindowEvent::configure(untitled));
    // The configure event reaches the session asynchronously. An empty title falls back to
    // "TextWindow" in the view and, after a short wait, in the window title.
    ASSERT_TRUE(waitFor([&] { return session.configuration().title.empty(); }));
    EXPECT_EQ(view->titleText(), "TextWindow");
    QTest::qWait(20);
    EXPECT_EQ(window.windowTitle(), "TextWindow");
    EXPECT_TRUE(view->clearButton()->isVisible());
    // session.read blocks, so it runs on another thread through std::async while waitFor keeps the
    // GUI thread processing events.
    auto read = std::async(std::launch::async, [&] { return session.read("Name? "); });
    ASSERT_TRUE(waitFor([&] { return view->inputField()->isVisible(); }));
    // While input is awaited, the input row is shown and the Clear button is hidden.
    EXPECT_FALSE(view->clearButton()->isVisible());
    QTest::keyClicks(view->inputField(), "Ann");
    QTest::mouseClick(view->enterButton(), Qt::LeftButton);
    // Polling with a zero timeout keeps the event loop running, which delivers the click and the
    // answer.
    ASSERT_TRUE(waitFor([&] { return read.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_EQ(read.get(), std::optional<std::string>("Ann"));
    // Closing the separate window during a read ends it without a line.
    auto second = std::async(std::launch::async, [&] { return session.read(""); });
    // The test waits until the read is actually waiting, so the close lands during the read and
    // not before it.
    ASSERT_TRUE(waitFor([&] { return session.isWaitingForInput(); }));
    window.close();
    ASSERT_TRUE(waitFor([&] { return second.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_EQ(second.get(), std::nullopt);
}

TEST(ProgramWindows, TheConsoleLaysOutOnlyVisibleRows)
{
    TextWindowSession session;
    TextWindowView view(&session);
    view.resize(620, 420);
    view.show();
    std::string many;
    // 20000 lines, each ending in "\n", give 20001 lines; the last one is empty.
    for (int i = 0; i < 20000; ++i) many += "line " + std::to_string(i) + "\n";
    session.handle(BasicTextWindowEvent::write(many));
    ASSERT_TRUE(waitFor([&] { return session.outputLineCount() == 20001; }));
    view.console()->repaint();
    // The painted rows are bounded by the 420-pixel viewport, not by the 20001 lines. The bounds
    // of 3 and 60 allow for different font line heights.
    EXPECT_GT(view.console()->rowsPainted(), 3);
    EXPECT_LT(view.console()->rowsPainted(), 60);
}

TEST(ProgramWindows, ConsoleTextIsSelectedByDraggingAndCopied)
{
    TextWindowSession session;
    TextWindowView view(&session);
    view.resize(620, 420);
    view.show();
    session.handle(BasicTextWindowEvent::write("hello world\nsecond line"));
    ASSERT_TRUE(waitFor([&] { return session.outputLineCount() == 2; }));
    TextConsoleView* console = view.console();
    // Maps a cell column and row to viewport pixels: padding plus the column times the cell width
    // across, and the vertical middle of the row down.
    const auto point = [&](int cell, int row) {
        return QPoint(static_cast<int>(TextConsoleView::padding + cell * console->cellWidth()),
                      TextConsoleView::padding + row * console->lineHeight() + console->lineHeight() / 2);
    };
    // The press is at cell 6 of row 0, where "world" begins, and the release at cell 6 of row 1.
    // Cells 0–5 of the second line are "second", so the selection is "world\nsecond".
    QTest::mousePress(console->viewport(), Qt::LeftButton, Qt::NoModifier, point(6, 0));
    // The move is built by hand so that it carries the held left button during the drag.
    QMouseEvent drag(QEvent::MouseMove, point(6, 1), console->viewport()->mapToGlobal(point(6, 1)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(console->viewport(), &drag);
    QTest::mouseRelease(console->viewport(), Qt::LeftButton, Qt::NoModifier, point(6, 1));
    EXPECT_EQ(console->selectedText(), "world\nsecond");
    // Ctrl+C copies the selection, Ctrl+A then selects every line, and clearing the output drops
    // the selection.
    QTest::keyClick(console, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "world\nsecond");
    QTest::keyClick(console, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(console->selectedText(), "hello world\nsecond line");
    session.clearOutput();
    EXPECT_EQ(console->selectedText(), "");
}

TEST(ProgramWindows, ScreenshotsOfBothWindowsFedByPrograms)
{
    TextWindowSession text;
    GraphicsWindowSession graphics;
    TextWindowWindow textWindow(&text);
    GraphicsWindowWindow graphicsWindow(&graphics);
    textWindow.openForRun();
    graphicsWindow.openForRun();
    const BasicExecutionResult result = runProgram(std::string(drawingProgram) + R"(
TextWindow.Title = "Console"
TextWindow.WriteLine("Hello, TextWindow")
TextWindow.ForegroundColor = "Yellow"
TextWindow.Write("Yellow text ")
TextWindow.BackgroundColor = "DarkBlue"
TextWindow.WriteLine("on dark blue")
TextWindow.ForegroundColor = "LightGreen"
TextWindow.BackgroundColor = "Black"
For i = 1 To 5
  TextWindow.WriteLine("Line " + i + Text.GetSubText("*****", 1, i))
EndFor
)",
                                                   &text, &graphics);
    ASSERT_TRUE(result.diagnostics.empty()) << result.diagnostics.front().description();
    ASSERT_TRUE(waitFor([&] { return graphicsWindow.isVisible() && graphics.shapes().size() == 2; }));
    // Eight lines: "Hello, TextWindow", the "Yellow text on dark blue" line built from Write plus
    // WriteLine, five loop lines, and the empty line after the last WriteLine.
    ASSERT_TRUE(waitFor([&] { return text.outputLineCount() == 8; }));
    GraphicsCanvasView* canvas = graphicsWindow.view()->canvas();
    ASSERT_TRUE(waitFor([&] { return !canvas->frontBuffer().isNull() && !canvas->isRendering(); }));
    QTest::qWait(100);
    saveScreenshot(textWindow, "text-window.png");
    saveScreenshot(graphicsWindow, "graphics-window.png");
    EXPECT_EQ(text.output().split('\n').first(), "Hello, TextWindow");
}

} // namespace
