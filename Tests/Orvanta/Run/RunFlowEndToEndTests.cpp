// The real Orvanta on a virtual X server: Ctrl+R runs a program whose TextWindow is answered
// with xdotool, the GraphicsWindow's ellipse is found in a screenshot, Ctrl+Escape stops the
// run and quitting during a run ends the application.
#include "EndToEndRun.hpp"

#include <gtest/gtest.h>

#include <QFileInfo>

TEST(RunFlowEndToEnd, CtrlRReadsAdaDrawsTheEllipseAndCtrlEscapeStops)
{
    if (const char* tool = missingEndToEndTool({"xvfb-run", "xdotool", "xwininfo", "import"}))
        GTEST_SKIP() << tool << " is needed";
    const EndToEndRun run = runEndToEndScript("Tests/Orvanta/Run/run-flow-end-to-end.sh");
    const QString& output = run.output;
    ASSERT_EQ(run.exitCode, 0) << output.toStdString();
    for (const char* line :
         {"xwininfo: TextWindow", "xwininfo: GraphicsWindow", "button: stop", "button: run", "quit: status 0"})
        EXPECT_TRUE(output.contains(line)) << line << "\n" << output.toStdString();
    EXPECT_TRUE(output.contains("ellipse: ")) << output.toStdString();
    for (const char* name : {"run-flow-text-window-answered.png", "run-flow-graphics-window.png",
                             "run-flow-running.png", "run-flow-stopped.png"}) {
        const QFileInfo shot(QStringLiteral(ORV_SCREENSHOT_DIR "/") + name);
        EXPECT_TRUE(shot.exists()) << name;
        EXPECT_GT(shot.size(), 5000) << name;
    }
}
