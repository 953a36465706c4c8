// The real Orvanta on a virtual X server runs programs that use installed native libraries.
#include "EndToEndRun.hpp"

#include <gtest/gtest.h>

#include <QFileInfo>

TEST(NativeLibrariesEndToEnd, CtrlRRunsAProgramWithALoadedAndAMissingLibrary)
{
    if (const char* tool = missingEndToEndTool({"xvfb-run", "xdotool", "import"})) GTEST_SKIP() << tool << " is needed";
    const EndToEndRun run = runEndToEndScript("Tests/Orvanta/Run/native-libraries-end-to-end.sh");
    const QString& output = run.output;
    ASSERT_EQ(run.exitCode, 0) << output.toStdString();
    for (const char* line : {"native-sum: status 0", "native-calc: status 0"})
        EXPECT_TRUE(output.contains(line)) << line << "\n" << output.toStdString();
    for (const char* name :
         {"native-sum-text-window.png", "native-sum-main-window.png", "native-calc-main-window.png"}) {
        const QFileInfo shot(QStringLiteral(ORV_SCREENSHOT_DIR "/") + name);
        EXPECT_TRUE(shot.exists()) << name;
        EXPECT_GT(shot.size(), 2000) << name; // a mostly dark console compresses well
    }
}
