// The audio service on SDL's dummy device, and once on its disk device, whose output sox reads.
#include "Devices/AudioService.hpp"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <chrono>
#include <cstdlib>
#include <semaphore>

namespace {

// Tests play into SDL's silent device unless told otherwise (the disk test's child is).
const bool silentAudioDevice = [] {
    // Passing zero as the last argument keeps any driver already in the environment, so the child
    // started by HeardThroughTheDiskDevice keeps "disk". Running this in a namespace-scope
    // initializer sets the variable before any test reaches the audio service.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    return true;
}();

// Reads a whole file, including a Qt ":/" resource path, into bytes. An unopenable name yields an
// empty vector, so a later playData call gets no sound data.
std::vector<unsigned char> resource(const char* name)
{
    QFile file(QString::fromLatin1(name));
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    return {bytes.begin(), bytes.end()};
}

TEST(AudioService, PlaysFilesToTheEndAndRefusesWhatIsNotASound)
{
    AudioService& audio = AudioService::shared();
    // The shared service reports no device when SDL could not open one; the test is then skipped
    // rather than failed.
    if (!audio.isAvailable()) GTEST_SKIP() << "no audio device";
    QTemporaryDir folder;
    const QString wav = folder.filePath("click.wav");
    // The sound is copied out of the Qt resources into a real file because playFile is given a
    // filesystem path.
    ASSERT_TRUE(QFile::copy(":/orvanta/sounds/click.wav", wav));
    std::binary_semaphore finished(0);
    const auto sound = audio.playFile(wav.toStdString(), 0.5f, [&] { finished.release(); });
    ASSERT_TRUE(sound);
    // The completion handler releases the semaphore; waiting up to 20 seconds lets the sound play
    // to its end. After the handler has run, the handle no longer counts as playing.
    EXPECT_TRUE(finished.try_acquire_for(std::chrono::seconds(20)));
    EXPECT_FALSE(audio.isPlaying(*sound));
    QFile text(folder.filePath("text.wav"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    // The text starts with the same four letters as a RIFF file, so the check must go past the
    // first bytes to refuse it.
    text.write("RIFF but not really a sound at all");
    text.close();
    EXPECT_FALSE(audio.playFile(text.fileName().toStdString(), 1));
    // A directory and a missing path are refused the same way as bad content, by an empty result.
    EXPECT_FALSE(audio.playFile(folder.path().toStdString(), 1));
    EXPECT_FALSE(audio.playFile("/no/such/sound.wav", 1));
    EXPECT_FALSE(audio.playData("garbage", {1, 2, 3}, 1));
}

TEST(AudioService, StoppingASoundEndsItAndCallsItsHandlerOnce)
{
    AudioService& audio = AudioService::shared();
    if (!audio.isAvailable()) GTEST_SKIP() << "no audio device";
    std::atomic<int> calls = 0;
    const auto sound = audio.playData("bellring", resource(":/orvanta/sounds/bellring.wav"), 1, [&] { ++calls; });
    ASSERT_TRUE(sound);
    // A paused sound still counts as playing, and its volume can still be changed.
    audio.pause(*sound);
    audio.setVolume(*sound, 0.2f);
    EXPECT_TRUE(audio.isPlaying(*sound));
    audio.stop(*sound);
    // The second stop on an already stopped sound must not run the handler again; the count of 1
    // below checks this.
    audio.stop(*sound);
    EXPECT_FALSE(audio.isPlaying(*sound));
    EXPECT_EQ(calls.load(), 1);
}

// Runs in a child process whose audio goes to a file (see the next test).
TEST(AudioService, DiskChildPlaysTheBellRing)
{
    // Only the parent test sets the disk driver, so in a normal run this test skips itself.
    if (qEnvironmentVariable("SDL_AUDIODRIVER") != QLatin1String("disk"))
        GTEST_SKIP() << "runs only as the child of HeardThroughTheDiskDevice";
    std::binary_semaphore finished(0);
    ASSERT_TRUE(AudioService::shared().playData("bellring", resource(":/orvanta/sounds/bellring.wav"), 1,
                                                [&] { finished.release(); }));
    // The child exits non-zero if the bell does not finish within 30 seconds; the parent checks
    // that exit code.
    ASSERT_TRUE(finished.try_acquire_for(std::chrono::seconds(30)));
}

TEST(AudioService, HeardThroughTheDiskDevice)
{
    // QProcess::execute returns the program's exit code, and a negative value if it cannot start,
    // so any non-zero result means no usable sox.
    if (QProcess::execute(QStringLiteral("sox"), {QStringLiteral("--version")}) != 0) GTEST_SKIP() << "sox is missing";
    QTemporaryDir folder;
    const QString raw = folder.filePath("out.raw");
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("disk"));
    // SDL's disk driver writes the mixed output to this file instead of a sound card.
    environment.insert(QStringLiteral("SDL_DISKAUDIOFILE"), raw);
    child.setProcessEnvironment(environment);
    // The test binary reruns itself with a filter, so the child runs only
    // DiskChildPlaysTheBellRing under the disk driver.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=AudioService.DiskChildPlaysTheBellRing")});
    ASSERT_TRUE(child.waitForFinished(60000));
    // A failing child exits non-zero; its output is printed to explain why.
    ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
    QProcess sox;
    // The raw file has no header, so sox is told the format to read: 44100 Hz, signed 16-bit, two
    // channels. "-n stat" discards the audio and prints statistics.
    sox.start(QStringLiteral("sox"),
              {QStringLiteral("-t"), QStringLiteral("raw"), QStringLiteral("-r"), QStringLiteral("44100"),
               QStringLiteral("-e"), QStringLiteral("signed"), QStringLiteral("-b"), QStringLiteral("16"),
               QStringLiteral("-c"), QStringLiteral("2"), raw, QStringLiteral("-n"), QStringLiteral("stat")});
    ASSERT_TRUE(sox.waitForFinished(30000));
    // sox writes its stat report to standard error, not standard output.
    const QString report = QString::fromUtf8(sox.readAllStandardError());
    const auto value = [&](const char* label) {
        const QRegularExpression line(QString::fromLatin1(label) + QStringLiteral(":\\s*([-0-9.]+)"));
        return line.match(report).captured(1).toDouble();
    };
    // At least 0.9 seconds of output, with clearly non-zero RMS and peak amplitudes, shows the
    // bell was actually mixed into the file and not just silence.
    EXPECT_GE(value("Length \\(seconds\\)"), 0.9) << report.toStdString();
    EXPECT_GT(value("RMS\\s+amplitude"), 0.02) << report.toStdString();
    EXPECT_GT(value("Maximum amplitude"), 0.2) << report.toStdString();
}

} // namespace
