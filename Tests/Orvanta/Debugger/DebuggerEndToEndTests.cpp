// The real Orvanta on a virtual X server: Ctrl+Shift+D, a gutter click on a line inside a Sub
// called in a loop, Continue to its second pass (screenshot), then quitting while paused.
#include "EndToEndRun.hpp"

#include <gtest/gtest.h>

#include <QFileInfo>

TEST(DebuggerEndToEnd, PausesAtAGutterBreakpointInASubAndQuitsWhilePaused)
{
    if (const char* tool = missingEndToEndTool({"xvfb-run", "xdotool", "import"})) GTEST_SKIP() << tool << " is needed";
    const EndToEndRun run = runEndToEndScript("Tests/Orvanta/Debugger/debugger-end-to-end.sh");
    const QString& output = run.output;
    ASSERT_EQ(run.exitCode, 0) << output.toStdString();
    EXPECT_EQ(output.count("paused: status row"), 2) << output.toStdString();
    EXPECT_TRUE(output.contains("dot: at y")) << output.toStdString();
    EXPECT_TRUE(output.contains("quit: status 0")) << output.toStdString();
    const QFileInfo shot(QStringLiteral(ORV_SCREENSHOT_DIR "/debugger-paused-in-sub.png"));
    EXPECT_TRUE(shot.exists());
    EXPECT_GT(shot.size(), 5000);
}
