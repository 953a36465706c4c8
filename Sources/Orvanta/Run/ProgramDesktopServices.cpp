#include "Run/ProgramDesktopServices.hpp"

#include "Devices/AudioService.hpp"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QThread>

namespace {

// Runs `body` on the GUI thread and returns its result; without an application, the fallback.
template <typename Result, typename Body> Result onGuiThread(Result fallback, Body body)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) {
        return fallback;
    }
    if (QThread::currentThread() == application->thread()) {
        return body();
    }
    Result result = fallback;
    QMetaObject::invokeMethod(
        application, [&result, &body] { result = body(); }, Qt::BlockingQueuedConnection);
    return result;
}

} // namespace

bool ProgramSoundService::playFile(const std::filesystem::path& path)
{
    return AudioService::shared().playFile(path.string(), 1.0f).has_value();
}

void ProgramSoundService::playAlert()
{
    onGuiThread(true, [] {
        QApplication::beep();
        return true;
    });
}

void ProgramClipboardService::clear()
{
    onGuiThread(true, [] {
        QGuiApplication::clipboard()->clear();
        return true;
    });
}

bool ProgramClipboardService::containsText()
{
    return onGuiThread(false, [] {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        return data && data->hasText();
    });
}

bool ProgramClipboardService::containsImage()
{
    return onGuiThread(false, [] {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        return data && (data->hasFormat(QStringLiteral("image/png")) || data->hasFormat(QStringLiteral("image/tiff")));
    });
}

bool ProgramClipboardService::setText(const std::string& utf8)
{
    const QString text = QString::fromStdString(utf8);
    return onGuiThread(false, [&text] {
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->setText(text);
        return clipboard->text() == text;
    });
}
