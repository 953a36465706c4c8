/*
 * Implements the sound and clipboard services used during runs. File playback goes straight to the
 * shared AudioService. The alert and each clipboard operation hop to the GUI thread through
 * callOnGuiThread, which returns the given fallback when there is no application object.
 */
#include "Run/ProgramDesktopServices.hpp"

#include "Devices/AudioService.hpp"
#include "Run/GuiThreadCall.hpp"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

bool ProgramSoundService::playFile(const std::filesystem::path& path)
{
    // Success means only that AudioService::playFile returned a value.
    return AudioService::shared().playFile(path.string(), 1.0f).has_value();
}

void ProgramSoundService::playAlert()
{
    // The true value only gives callOnGuiThread a result type, and it is discarded here.
    callOnGuiThread(true, [] {
        QApplication::beep();
        return true;
    });
}

void ProgramClipboardService::clear()
{
    callOnGuiThread(true, [] {
        QGuiApplication::clipboard()->clear();
        return true;
    });
}

bool ProgramClipboardService::containsText()
{
    return callOnGuiThread(false, [] {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        return data && data->hasText();
    });
}

bool ProgramClipboardService::containsImage()
{
    return callOnGuiThread(false, [] {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        // Only PNG and TIFF formats count as an image.
        return data && (data->hasFormat(QStringLiteral("image/png")) || data->hasFormat(QStringLiteral("image/tiff")));
    });
}

bool ProgramClipboardService::setText(const std::string& utf8)
{
    const QString text = QString::fromStdString(utf8);
    // The text is captured by reference, which works because onGuiThread returns only after the
    // work has finished. Success means the clipboard reads the same text back.
    return callOnGuiThread(false, [&text] {
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->setText(text);
        return clipboard->text() == text;
    });
}
