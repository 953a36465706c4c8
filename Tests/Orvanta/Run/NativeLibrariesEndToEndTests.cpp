// The real Orvanta on a virtual X server runs programs that use installed native libraries.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

TEST(NativeLibrariesEndToEnd, CtrlRRunsAProgramWithALoadedAndAMissingLibrary)
{
    for (const char* tool : {"xvfb-run", "xdotool", "import"}) {
        if (QStandardPaths::findExecutable(tool).isEmpty()) GTEST_SKIP() << tool << " is needed";
    }
    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    const QString firstDisplay = QString::number(100 + (QCoreApplication::applicationPid() * 11) % 800);
    run.start("xvfb-run",
              {"-a", "-n", firstDisplay, "-s", "-screen 0 1600x1000x24", "bash",
               ORV_SOURCE_DIR "/Tests/Orvanta/Run/native-libraries-end-to-end.sh", ORV_ORVANTA_PATH,
               ORV_SCREENSHOT_DIR});
    ASSERT_TRUE(run.waitForStarted(30000));
    ASSERT_TRUE(run.waitForFinished(240000));
    const QString output = QString::fromUtf8(run.readAll());
    ASSERT_EQ(run.exitCode(), 0) << output.toStdString();
    for (const char* line : {"native-sum: status 0", "native-calc: status 0"})
        EXPECT_TRUE(output.contains(line)) << line << "\n" << output.toStdString();
    for (const char* name :
         {"native-sum-text-window.png", "native-sum-main-window.png", "native-calc-main-window.png"}) {
        const QFileInfo shot(QStringLiteral(ORV_SCREENSHOT_DIR "/") + name);
        EXPECT_TRUE(shot.exists()) << name;
        EXPECT_GT(shot.size(), 2000) << name; // a mostly dark console compresses well
    }
}
