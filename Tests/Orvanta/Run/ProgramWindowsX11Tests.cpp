// The separate program windows on a real X server (Xvfb), fed by a real program on a worker
// thread: placed where the program asks, seen by xwininfo, photographed for the developer.
#include "Run/GraphicsCanvasView.hpp"
#include "Run/GraphicsWindowSession.hpp"
#include "Run/GraphicsWindowView.hpp"
#include "Run/GraphicsWindowWindow.hpp"
#include "Run/TextWindowSession.hpp"
#include "Run/TextWindowWindow.hpp"
#include "RunTestSupport.hpp"

#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>

using namespace RunTestSupport;

namespace {

// The gtest filter that the parent passes to the child process; it must match the suite and test
// names of the child test below.
const char* const childTest = "ProgramWindowsOnX11.SeparateWindowsFedByARealProgram";

// The window's frame on the X server, from xwininfo; an invalid rectangle when it is not found.
QRect windowGeometry(const QString& title)
{
    QProcess xwininfo;
    xwininfo.start(QStringLiteral("xwininfo"), {QStringLiteral("-name"), title});
    // The function returns an invalid QRect when xwininfo times out or exits nonzero, for example
    // when no window has that title yet. The waits below then simply try again.
    if (!xwininfo.waitForFinished(10000) || xwininfo.exitCode() != 0) return QRect();
    const QString report = QString::fromUtf8(xwininfo.readAllStandardOutput());
    // Takes the integer after a label such as "Width:". If the label is missing, the capture is
    // empty and toInt gives 0.
    const auto number = [&](const char* label) {
        return QRegularExpression(QString::fromLatin1(label) + QStringLiteral(":\\s*(-?\\d+)"))
            .match(report)
            .captured(1)
            .toInt();
    };
    return QRect(number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"), number("Height"));
}

TEST(ProgramWindowsOnX11, RunsUnderXvfb)
{
    // The same binary acts as both parent and child. Under the xcb platform it is the child, so
    // this test skips instead of launching itself again.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) GTEST_SKIP() << "this is the child";
    if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("xwininfo")).isEmpty())
        GTEST_SKIP() << "xvfb-run or xwininfo is missing";
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Forcing xcb makes the child run the child test and skip this one. The dummy SDL audio driver
    // means no sound device is needed.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // -a picks a free display number and -s sets the server's screen size. The child runs this
    // same binary, filtered to the single child test.
    child.start(QStringLiteral("xvfb-run"),
                {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1400x900x24"),
                 QCoreApplication::applicationFilePath(), QStringLiteral("--gtest_filter=") + childTest});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString output = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // An exit code of 0 is not enough on its own: the child test skips when it is not under xcb,
    // so the output must also show one passed test.
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}

TEST(ProgramWindowsOnX11, SeparateWindowsFedByARealProgram)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "runs as the child of RunsUnderXvfb";
    TextWindowSession text;
    GraphicsWindowSession graphics;
    TextWindowWindow textWindow(&text);
    GraphicsWindowWindow graphicsWindow(&graphics);
    text.beginProgram();
    graphics.beginProgram();
    textWindow.openForRun();
    graphicsWindow.openForRun();
    BasicRunParameters run = programParameters(R"(TextWindow.Title = "Console"
TextWindow.WriteLine("Placed by the program")
TextWindow.ForegroundColor = "Cyan"
TextWindow.WriteLine("at 20, 20")
GraphicsWindow.Title = "Canvas"
GraphicsWindow.Left = 680
GraphicsWindow.Top = 40
GraphicsWindow.BackgroundColor = "AliceBlue"
GraphicsWindow.BrushColor = "Tomato"
GraphicsWindow.FillEllipse(220, 140, 200, 200)
GraphicsWindow.BrushColor = "Black"
GraphicsWindow.FontSize = 24
GraphicsWindow.DrawText(200, 380, "Drawn under Xvfb")
)");
    // The handlers capture the sessions by reference. onWorker returns only with the result, so
    // the sessions outlive the run.
    run.textWindowHandler = [&](const BasicTextWindowEvent& event) { text.handle(event); };
    run.graphicsWindowHandler = [&](const BasicGraphicsEvent& event) { graphics.handle(event); };
    const BasicExecutionResult result = onWorker<BasicExecutionResult>([run] { return BasicInterpreter::run(run); });
    ASSERT_TRUE(result.diagnostics.empty()) << result.diagnostics.front().description();
    ASSERT_TRUE(waitFor([&] { return textWindow.isVisible() && graphicsWindow.isVisible(); }));
    ASSERT_TRUE(waitFor([&] { return graphics.configuration().title == "Canvas"; }));
    // The available area can start below the top of the screen, so the expected Y positions are
    // offset by its top edge.
    const int availableTop = QGuiApplication::primaryScreen()->availableGeometry().top();
    ASSERT_TRUE(waitFor([&] {
        return windowGeometry(QStringLiteral("Console")).topLeft() == QPoint(20, 20 + availableTop);
    })) << windowGeometry(QStringLiteral("Console")).x()
        << "," << windowGeometry(QStringLiteral("Console")).y();
    ASSERT_TRUE(
        waitFor([&] { return windowGeometry(QStringLiteral("Canvas")) == QRect(680, 40 + availableTop, 656, 558); }));
    GraphicsCanvasView* canvas = graphicsWindow.view()->canvas();
    ASSERT_TRUE(waitFor([&] { return !canvas->frontBuffer().isNull() && !canvas->isRendering(); }));
    QTest::qWait(300);
    QDir().mkpath(QStringLiteral(ORV_SCREENSHOT_DIR));
    QScreen* screen = QGuiApplication::primaryScreen();
    screen->grabWindow(textWindow.winId()).save(QStringLiteral(ORV_SCREENSHOT_DIR "/xvfb-text-window.png"));
    screen->grabWindow(graphicsWindow.winId()).save(QStringLiteral(ORV_SCREENSHOT_DIR "/xvfb-graphics-window.png"));
    // Window id 0 grabs the whole screen.
    screen->grabWindow(0).save(QStringLiteral(ORV_SCREENSHOT_DIR "/xvfb-desktop.png"));
    const QImage shown = screen->grabWindow(graphicsWindow.winId()).toImage();
    // The canvas centre, mapped into the window's coordinates, falls inside the disc.
    // FillEllipse(220, 140, 200, 200) is centred at (320, 240), which is the middle of a 640×480
    // canvas.
    const QPoint centre = canvas->mapTo(&graphicsWindow, canvas->rect().center());
    EXPECT_EQ(QColor(shown.pixel(centre)), QColor(0xFF, 0x63, 0x47)); // the tomato disc
}

} // namespace
