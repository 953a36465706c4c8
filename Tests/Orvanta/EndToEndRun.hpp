#pragma once
// Runs one end-to-end script with the real Orvanta under xvfb-run. When two xvfb-runs pick the
// same free display at the same moment, one X server exits at once and that script cannot
// connect; such a run starts again elsewhere (three tries), any other failure is the test's.
#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

#include <initializer_list>

struct EndToEndRun {
    int exitCode = -1;
    QString output;
};

// The first of `tools` that is not installed, or nullptr.
inline const char* missingEndToEndTool(std::initializer_list<const char*> tools)
{
    for (const char* tool : tools)
        if (QStandardPaths::findExecutable(tool).isEmpty()) return tool;
    return nullptr;
}

// `script` is relative to the source folder; it gets the application and the screenshot folder.
inline EndToEndRun runEndToEndScript(const char* script)
{
    EndToEndRun result;
    for (int attempt = 0; attempt < 3; ++attempt) {
        QProcess run;
        run.setProcessChannelMode(QProcess::MergedChannels);
        // Each run starts its search for a free display elsewhere, so parallel runs rarely race for one.
        const quint64 seed =
            quint64(QCoreApplication::applicationPid()) * 7 + qHash(QString::fromUtf8(script)) + attempt * 131;
        const QString firstDisplay = QString::number(100 + seed % 800);
        run.start("xvfb-run",
                  {"-a", "-n", firstDisplay, "-s", "-screen 0 1600x1000x24", "bash",
                   QStringLiteral(ORV_SOURCE_DIR "/") + script, ORV_ORVANTA_PATH, ORV_SCREENSHOT_DIR});
        if (!run.waitForStarted(30000)) return {-1, QStringLiteral("xvfb-run did not start")};
        const bool finished = run.waitForFinished(240000);
        if (!finished) {
            run.kill();
            run.waitForFinished();
        }
        result = {finished ? run.exitCode() : -1, QString::fromUtf8(run.readAll())};
        if (!finished || result.exitCode == 0 || !result.output.contains("could not connect to display")) break;
    }
    return result;
}
