// The desktop entry and the `.sb` type that `cmake --install` puts in place.
#include "ShellTestSupport.hpp"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {
struct Finished {
    int exitCode;
    QString output;
};

// Runs a program to the end with the given environment, with stderr merged into stdout. If it does
// not start within 30 s or finish within 60 s, the result is exit code -1 with Qt's error string
// as the output. Otherwise the result is the real exit code and the trimmed output.
Finished runTool(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(30000) || !process.waitForFinished(60000)) return {-1, process.errorString()};
    return {process.exitCode(), QString::fromUtf8(process.readAll()).trimmed()};
}
} // namespace

TEST(DesktopIntegration, TheEntryValidatesAndTheMimeDatabaseNamesSbFilesItsType)
{
    // Each of the four desktop tools must be on PATH, or the whole test is skipped rather than
    // failed.
    for (const char* tool : {"desktop-file-validate", "update-mime-database", "xdg-mime", "gio"})
        if (QStandardPaths::findExecutable(tool).isEmpty()) GTEST_SKIP() << tool << " is needed";
    const QString entry = ORV_SOURCE_DIR "/Resources/io.orvanta.Orvanta.desktop";
    const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    const Finished validated = runTool("desktop-file-validate", {entry}, system);
    EXPECT_EQ(validated.exitCode, 0) << validated.output.toStdString();
    // A zero exit code is not enough on its own; the validator's text must also contain no
    // "error".
    EXPECT_FALSE(validated.output.contains("error")) << validated.output.toStdString();
    const QByteArray text = readBytes(entry);
    EXPECT_TRUE(text.contains("\nExec=Orvanta %F\n"));
    EXPECT_TRUE(text.contains("\nMimeType=text/x-didirodizu;\n"));

    QTemporaryDir data;
    QDir(data.path()).mkpath("mime/packages");
    ASSERT_TRUE(QFile::copy(ORV_SOURCE_DIR "/Resources/io.orvanta.Orvanta.xml",
                            data.filePath("mime/packages/io.orvanta.Orvanta.xml")));
    // The copied environment points XDG_DATA_HOME at the private folder and limits XDG_DATA_DIRS
    // to /usr/share. The MIME database built from the copied package file therefore decides the
    // query, not the user's own data.
    QProcessEnvironment environment = system;
    environment.insert("XDG_DATA_HOME", data.path());
    environment.insert("XDG_DATA_DIRS", "/usr/share");
    environment.insert("XDG_CURRENT_DESKTOP", "GNOME");
    ASSERT_EQ(runTool("update-mime-database", {data.filePath("mime")}, environment).exitCode, 0);
    // A lower-case and an upper-case extension must both resolve to the same type.
    for (const char* name : {"x.sb", "LOUD.SB"}) {
        writeBytes(data.filePath(name), "TextWindow.WriteLine(1)\n");
        const Finished query = runTool("xdg-mime", {"query", "filetype", data.filePath(name)}, environment);
        EXPECT_EQ(query.exitCode, 0);
        EXPECT_EQ(query.output, "text/x-didirodizu") << name;
    }
}
