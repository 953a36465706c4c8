/*
 * Lets the user pick an item in Orvanta's own Open dialog, then asks the desktop opener to open
 * the folder that holds it. `revealSelectedItem` runs `chooseItem` on the GUI thread and turns a
 * dismissed dialog into cancelled. An opener that does not start, or that throws, becomes
 * applicationOpenFailed. The reply is a text payload naming only the chosen file, never its folder
 * or contents.
 */
#include "CapabilityBroker/ORVRevealCapability.hpp"

#include "Capabilities/ORVOSFileRecords.hpp"
#include "CapabilityBroker/ORVBrokerError.hpp"
#include "Foundation/BasicExternalOpener.hpp"
#include "Run/GuiThreadCall.hpp"
#include "Shell/OrvantaPlatformWording.hpp"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>

#include <optional>

namespace ORVOrvantaOSCapabilityBroker {
namespace {

// Routes fixed text through OrvantaPlatformWording before it is shown; every platform-named string
// in this file goes through it.
QString worded(const char* text) { return OrvantaPlatformWording::worded(QString::fromUtf8(text)); }

// The chosen item's path, or nothing when the dialog was dismissed.
std::optional<QString> chooseItem(const std::string& nameSpace)
{
    QFileDialog dialog(QApplication::activeWindow());
    dialog.setObjectName(QStringLiteral("revealPanel"));
    // Orvanta's own dialog, so that the message can stand in it.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setWindowTitle(worded("Choose an item to reveal in Finder for ") + QString::fromStdString(nameSpace));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Only a dialog laid out as a grid gets the extra message; any other layout shows the dialog
    // without it.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
        auto* message = new QLabel(worded("Finder will reveal the selected item; Orvanta will not read its contents."));
        message->setObjectName(QStringLiteral("revealMessage"));
        message->setWordWrap(true);
        // Added as a new last row spanning every column, below the dialog's existing contents. The
        // grid takes ownership of the label.
        grid->addWidget(message, grid->rowCount(), 0, 1, grid->columnCount());
    }
    // An accepted dialog with an empty selection is treated the same as a dismissed one.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().first();
}

} // namespace

std::vector<std::uint8_t> revealSelectedItem(const std::string& nameSpace)
{
    const auto chosen = onGuiThread([&] { return chooseItem(nameSpace); });
    if (!chosen) throw ORVBrokerError(ORVBrokerError::Case::cancelled);
    const QFileInfo item(*chosen);
    // The desktop's file manager opens the folder that holds the item.
    bool started = false;
    // An exception from the opener is swallowed and counts the same as any outcome other than
    // started.
    try {
        started = BasicExternalOpener::open(item.absolutePath().toStdString()) == BasicExternalOpener::Outcome::started;
    } catch (const std::exception&) {
    }
    if (!started) throw ORVBrokerError(ORVBrokerError::Case::applicationOpenFailed);
    // Only the file name goes back to the library, not the folder path that was opened.
    const QString reply = QStringLiteral("Revealed ") + item.fileName() + worded(" in Finder.");
    return ORVOSWire::encode(ORVOSCapabilityTextPayload{reply.toStdString(), std::nullopt});
}

} // namespace ORVOrvantaOSCapabilityBroker
