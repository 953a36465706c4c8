// The real Orvanta on a virtual X server: Ctrl+R runs a program whose TextWindow is answered
// with xdotool, the GraphicsWindow's ellipse is found in a screenshot, Ctrl+Escape stops the
// run and quitting during a run ends the application.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

TEST(RunFlowEndToEnd, CtrlRReadsAdaDrawsTheEllipseAndCtrlEscapeStops)
{
    for (const char* tool : {"xvfb-run", "xdotool", "xwininfo", "import"}) {
        if (QStandardPaths::findExecutable(tool).isEmpty()) GTEST_SKIP() << tool << " is needed";
    }
    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    // Each run starts its search for a free display elsewhere, so parallel runs rarely race for one.
    const QString firstDisplay = QString::number(100 + (QCoreApplication::applicationPid() * 7) % 800);
    run.start("xvfb-run",
              {"-a", "-n", firstDisplay, "-s", "-screen 0 1600x1000x24", "bash",
               ORV_SOURCE_DIR "/Tests/Orvanta/Run/run-flow-end-to-end.sh", ORV_ORVANTA_PATH, ORV_SCREENSHOT_DIR});
    ASSERT_TRUE(run.waitForStarted(30000));
    ASSERT_TRUE(run.waitForFinished(240000));
    const QString output = QString::fromUtf8(run.readAll());
    ASSERT_EQ(run.exitCode(), 0) << output.toStdString();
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
