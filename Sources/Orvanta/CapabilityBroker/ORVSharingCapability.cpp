/*
 * Shows a small Copy/Email menu holding a library's text at the centre of the front Orvanta
 * window. `shareText` decodes and bounds the payload; both the pre-consent check and
 * `performShare` call it. On the GUI thread, each share replaces the previous picker and its
 * one-pixel anchor, held in function-local QPointers that become null when those widgets are
 * destroyed elsewhere. The reply is sent as soon as the menu pops up.
 */
#include "CapabilityBroker/ORVSharingCapability.hpp"

#include "Capabilities/ORVOSFileRecords.hpp"
#include "Capabilities/ORVOSSystemRecords.hpp"
#include "CapabilityBroker/ORVBrokerError.hpp"
#include "Foundation/BasicExternalOpener.hpp"
#include "Run/GuiThreadCall.hpp"
#include "Shell/OrvantaPlatformWording.hpp"

#include <QApplication>
#include <QClipboard>
#include <QMainWindow>
#include <QMenu>
#include <QUrl>

namespace ORVOrvantaOSCapabilityBroker {
namespace {

// Limit in UTF-8 bytes, checked on the decoded string before it is converted to QString.
constexpr std::size_t shareLimit = 16384;

QPointer<QMenu>& picker()
{
    static QPointer<QMenu> shown;
    return shown;
}

QPointer<QWidget>& anchor()
{
    static QPointer<QWidget> shown;
    return shown;
}

std::string shareText(const std::vector<std::uint8_t>& payload)
{
    try {
        // A decoding error, an empty text and one longer than shareLimit all end in the same
        // invalidPayload.
        auto record = ORVOSWire::decode<ORVOSCapabilitySharePayload>(payload);
        if (!record.text.empty() && record.text.size() <= shareLimit) return record.text;
    } catch (const std::exception&) {
    }
    throw ORVBrokerError(ORVBrokerError::Case::invalidPayload);
}

// The window in front, else the application's main window.
QWidget* shareWindow()
{
    // Falls back to the first visible top-level QMainWindow. With neither, `performShare` reports
    // shareSheetUnavailable.
    if (QWidget* active = QApplication::activeWindow()) return active;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(widget) && widget->isVisible()) return widget;
    return nullptr;
}

QMenu* makePicker(QWidget* window, const QString& text)
{
    auto* menu = new QMenu(window);
    // Closing the menu deletes it, which clears the QPointer kept in `picker()`.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setAccessibleName(QStringLiteral("Share"));
    // The text is captured by value, so the actions keep working after `performShare` has
    // returned.
    QObject::connect(menu->addAction(QStringLiteral("Copy")), &QAction::triggered,
                     [text] { QApplication::clipboard()->setText(text); });
    QObject::connect(menu->addAction(QStringLiteral("Email")), &QAction::triggered, [text] {
        // The text becomes the percent-encoded body of a mailto link with no recipient; for
        // example, "a b" becomes "a%20b".
        const QString link = QStringLiteral("mailto:?body=") + QString::fromLatin1(QUrl::toPercentEncoding(text));
        try {
            BasicExternalOpener::open(link.toStdString());
        } catch (const std::exception&) {
            // The picker has already answered; a desktop without a mail program shows nothing.
        }
    });
    return menu;
}

} // namespace

// The decoded text is discarded; only the exception matters here.
void checkSharePayload(const std::vector<std::uint8_t>& payload) { shareText(payload); }

std::vector<std::uint8_t> performShare(const std::vector<std::uint8_t>& payload)
{
    const QString text = QString::fromStdString(shareText(payload));
    onGuiThread([&] {
        QWidget* window = shareWindow();
        if (!window) throw ORVBrokerError(ORVBrokerError::Case::shareSheetUnavailable);
        QMenu* menu = makePicker(window, text);
        // The previous anchor is deleted before a new one is made. The QPointer test skips one
        // already destroyed with its window.
        if (anchor()) delete anchor().data();
        // A practically invisible point at the window's centre that the picker hangs from.
        auto* point = new QWidget(window);
        point->setAttribute(Qt::WA_TransparentForMouseEvents);
        point->setGeometry(window->rect().center().x(), window->rect().center().y(), 1, 1);
        point->show();
        // Closing the old picker deletes it through WA_DeleteOnClose, so only one picker is on
        // screen at a time.
        if (picker()) picker()->close();
        anchor() = point;
        picker() = menu;
        // Pops up at the anchor's bottom-left corner in screen coordinates. `popup` does not
        // block, so the request finishes while the menu is still open.
        menu->popup(point->mapToGlobal(QPoint(0, point->height())));
    });
    const std::string reply =
        OrvantaPlatformWording::worded(QStringLiteral("macOS share sheet presented.")).toStdString();
    return ORVOSWire::encode(ORVOSCapabilityTextPayload{reply, std::nullopt});
}

QPointer<QMenu> lastSharePicker() { return picker(); }
QPointer<QWidget> lastShareAnchor() { return anchor(); }

} // namespace ORVOrvantaOSCapabilityBroker
