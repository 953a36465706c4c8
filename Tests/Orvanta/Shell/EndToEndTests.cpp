// The real Orvanta on a virtual X server: its window, driven with xdotool, photographed.
#include "EndToEndRun.hpp"

#include <gtest/gtest.h>

#include <QFileInfo>

TEST(EndToEnd, TheRealApplicationShowsA1240By800OrvantaWindow)
{
    // The condition holds a missing tool's name when xvfb-run or xdotool is absent, and the test
    // is then skipped instead of failed.
    if (const char* tool = missingEndToEndTool({"xvfb-run", "xdotool"})) GTEST_SKIP() << tool << " is needed";
    const EndToEndRun run = runEndToEndScript("Tests/Orvanta/Shell/main-window-end-to-end.sh");
    const QString& output = run.output;
    // The script's exit code gates the rest. Its output must then report the window title and
    // size.
    ASSERT_EQ(run.exitCode, 0) << output.toStdString();
    EXPECT_TRUE(output.contains("window: Orvanta 1240x800")) << output.toStdString();
    for (const char* name : {"main-window.png", "main-window-signature-hint.png", "main-window-new-tab.png"}) {
        const QFileInfo shot(QStringLiteral(ORV_SCREENSHOT_DIR "/") + name);
        EXPECT_TRUE(shot.exists()) << name;
        // Each screenshot must exist and be larger than 10000 bytes, so an empty or near-empty
        // image fails.
        EXPECT_GT(shot.size(), 10000) << name;
    }
}
