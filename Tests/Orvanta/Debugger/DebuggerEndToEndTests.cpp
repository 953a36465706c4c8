// The real Orvanta on a virtual X server: Ctrl+Shift+D, a gutter click on a line inside a Sub
// called in a loop, Continue to its second pass (screenshot), then quitting while paused.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

TEST(DebuggerEndToEnd, PausesAtAGutterBreakpointInASubAndQuitsWhilePaused)
{
    for (const char* tool : {"xvfb-run", "xdotool", "import"}) {
        if (QStandardPaths::findExecutable(tool).isEmpty()) GTEST_SKIP() << tool << " is needed";
    }
    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    const QString firstDisplay = QString::number(150 + (QCoreApplication::applicationPid() * 11) % 800);
    run.start("xvfb-run",
              {"-a", "-n", firstDisplay, "-s", "-screen 0 1600x1000x24", "bash",
               ORV_SOURCE_DIR "/Tests/Orvanta/Debugger/debugger-end-to-end.sh", ORV_ORVANTA_PATH, ORV_SCREENSHOT_DIR});
    ASSERT_TRUE(run.waitForStarted(30000));
    ASSERT_TRUE(run.waitForFinished(240000));
    const QString output = QString::fromUtf8(run.readAll());
    ASSERT_EQ(run.exitCode(), 0) << output.toStdString();
    EXPECT_EQ(output.count("paused: status row"), 2) << output.toStdString();
    EXPECT_TRUE(output.contains("dot: at y")) << output.toStdString();
    EXPECT_TRUE(output.contains("quit: status 0")) << output.toStdString();
    const QFileInfo shot(QStringLiteral(ORV_SCREENSHOT_DIR "/debugger-paused-in-sub.png"));
    EXPECT_TRUE(shot.exists());
    EXPECT_GT(shot.size(), 5000);
}
