/*
 * Turns a debug snapshot into the Debug panel's words and colours, and pulls out the text of one
 * source line for a preview. statusTitle and statusColour test the finished cases before the
 * paused one, so a finished snapshot never reads as paused. sourcePreview answers only when the
 * snapshot's source name matches the active document's, then hands that document's text to
 * sourceLine.
 */
#include "Debugger/DebugPresentation.hpp"

#include "Debugger/DebugBreakpoints.hpp"
#include "Shell/OrvantaMainWindowState.hpp"
#include "Shell/OrvantaPalette.hpp"

QString DebugPresentation::statusTitle(const BasicDebugSnapshot& snapshot)
{
    // Stopped is tested before failed, so a finished run that both stopped and failed reads
    // "Program stopped".
    if (snapshot.isFinished && snapshot.wasStopped) return QStringLiteral("Program stopped");
    if (snapshot.isFinished && snapshot.didFail) return QStringLiteral("Program stopped with an error");
    if (snapshot.isFinished) return QStringLiteral("Program finished");
    if (snapshot.isPaused) return QStringLiteral("Paused at line ") + QString::number(snapshot.location.line);
    return QStringLiteral("Program is running");
}

QColor DebugPresentation::statusColour(const BasicDebugSnapshot& snapshot)
{
    if (snapshot.isFinished && (snapshot.wasStopped || snapshot.didFail)) return OrvantaPalette::orange;
    if (snapshot.isFinished) return OrvantaPalette::green;
    if (snapshot.isPaused) return QColor(215, 140, 53);
    return OrvantaPalette::green;
}

QString DebugPresentation::stepCountText(const BasicDebugSnapshot& snapshot)
{
    return QString::number(snapshot.executedStatements) + QStringLiteral(" steps");
}

QString DebugPresentation::locationText(const BasicDebugSnapshot& snapshot)
{
    return QString::fromStdString(snapshot.location.sourceName) + u':' + QString::number(snapshot.location.line);
}

std::optional<QString> DebugPresentation::sourceLine(const QString& text, std::int64_t line)
{
    if (line < 1) return std::nullopt;
    std::int64_t current = 1;
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype index = 0; index <= size; ++index) {
        const bool atEnd = index == size;
        const QChar character = atEnd ? QChar() : text.at(index);
        if (!atEnd && character != u'\n' && character != u'\r') continue;
        if (current == line) return text.mid(start, index - start);
        if (atEnd) break;
        if (character == u'\r' && index + 1 < size && text.at(index + 1) == u'\n') ++index;
        start = index + 1;
        ++current;
    }
    return std::nullopt;
}

std::optional<QString> DebugPresentation::sourcePreview(const OrvantaMainWindowState& state,
                                                        const BasicDebugSnapshot& snapshot)
{
    if (DebugBreakpoints::activeSourceName(state).toStdString() != snapshot.location.sourceName) return std::nullopt;
    return sourceLine(state.activeDocument().source, snapshot.location.line);
}
