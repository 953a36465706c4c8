/*
 * Tests the desktop sound and clipboard services that a running program reaches through
 * BasicPlatformServices. DesktopServicesScope installs a ProgramSoundService and a
 * ProgramClipboardService as the shared services when it is built, and sets both back to null when
 * it is destroyed, so services from one test do not carry into the next. runOnRuntimeThread runs
 * Basic source on a worker thread, with native-library providers rooted in a temporary folder, so
 * the clipboard test shows a call made off the GUI thread reaching the desktop clipboard. The
 * sound test calls playFile directly.
 */
#include "Devices/AudioService.hpp"
#include "Run/ProgramDesktopServices.hpp"
#include "RunTestSupport.hpp"

#include "ExtensionProviders/BasicNativeLibraryProviders.hpp"
#include "Interpreter/BasicInterpreter.hpp"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QTemporaryDir>

namespace {

// Installs the desktop services for one test and removes them afterwards.
struct DesktopServicesScope {
    DesktopServicesScope()
    {
        BasicPlatformServices::setSoundService(std::make_shared<ProgramSoundService>());
        BasicPlatformServices::setClipboardService(std::make_shared<ProgramClipboardService>());
    }
    ~DesktopServicesScope()
    {
        BasicPlatformServices::setSoundService(nullptr);
        BasicPlatformServices::setClipboardService(nullptr);
    }
};

BasicExecutionResult runOnRuntimeThread(const std::string& source, const std::filesystem::path& folder)
{
    BasicRunParameters run = RunTestSupport::programParameters(source);
    run.workingDirectory = folder;
    // The providers are rooted in the run's folder, with the other arguments left empty or null,
    // and they share the run's cancellation.
    run.extensionProviders = BasicNativeLibraryProviders::make(folder, {}, nullptr, {}, run.cancellation);
    // Text window events are discarded here. The test reads the program's text from result.output
    // instead.
    run.textWindowHandler = [](const BasicTextWindowEvent&) {};
    // The lambda captures run by copy, so the parameters stay alive for the whole run on the
    // worker thread.
    return RunTestSupport::onWorker<BasicExecutionResult>([run] { return BasicInterpreter::run(run); });
}

} // namespace

TEST(ProgramDesktopServices, AProgramOnItsOwnThreadWritesTheDesktopClipboard)
{
    DesktopServicesScope services;
    QTemporaryDir folder;
    // Seeding "before" means that "from the program" at the end can only have come from the
    // program's SetText.
    QGuiApplication::clipboard()->setText("before");
    const BasicExecutionResult result = runOnRuntimeThread(
        "If Clipboard.SetText(\"from the program\") = \"True\" And Clipboard.ContainsText() = \"True\" Then\n"
        "  TextWindow.WriteLine(\"ok\")\n"
        "EndIf\n",
        folder.path().toStdString());
    ASSERT_TRUE(result.diagnostics.empty()) << result.diagnostics.front().description();
    EXPECT_EQ(result.output, "ok\n");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "from the program");
}

TEST(ProgramDesktopServices, SoundFilesPlayAndOtherFilesAreRefused)
{
    DesktopServicesScope services;
    QTemporaryDir folder;
    ASSERT_TRUE(QFile::copy(":/orvanta/sounds/chime.wav", folder.filePath("bell.wav")));
    QFile text(folder.filePath("notes.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a sound");
    text.close();
    // The skip comes after the files are prepared. The three calls cover a real WAV file, a file
    // that is not a sound, and a path that does not exist; only the first is expected to play.
    if (!AudioService::shared().isAvailable()) GTEST_SKIP() << "no audio device";
    ProgramSoundService sound;
    EXPECT_TRUE(sound.playFile(folder.filePath("bell.wav").toStdString()));
    EXPECT_FALSE(sound.playFile(folder.filePath("notes.txt").toStdString()));
    EXPECT_FALSE(sound.playFile(folder.filePath("missing.wav").toStdString()));
}
