// The real Orvanta on a virtual X server: its window, driven with xdotool, photographed.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

TEST(EndToEnd, TheRealApplicationShowsA1240By800OrvantaWindow)
{
    if (QStandardPaths::findExecutable("xvfb-run").isEmpty() || QStandardPaths::findExecutable("xdotool").isEmpty())
        GTEST_SKIP() << "xvfb-run and xdotool are needed";
    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    // Each run starts its search for a free display elsewhere, so parallel runs rarely race for one.
    const QString firstDisplay = QString::number(100 + QCoreApplication::applicationPid() % 800);
    run.start("xvfb-run",
              {"-a", "-n", firstDisplay, "-s", "-screen 0 1600x1000x24", "bash",
               ORV_SOURCE_DIR "/Tests/Orvanta/Shell/main-window-end-to-end.sh", ORV_ORVANTA_PATH, ORV_SCREENSHOT_DIR});
    ASSERT_TRUE(run.waitForStarted(30000));
    ASSERT_TRUE(run.waitForFinished(240000));
    const QString output = QString::fromUtf8(run.readAll());
    ASSERT_EQ(run.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("window: Orvanta 1240x800")) << output.toStdString();
    for (const char* name : {"main-window.png", "main-window-signature-hint.png", "main-window-new-tab.png"}) {
        const QFileInfo shot(QStringLiteral(ORV_SCREENSHOT_DIR "/") + name);
        EXPECT_TRUE(shot.exists()) << name;
        EXPECT_GT(shot.size(), 10000) << name;
    }
}
