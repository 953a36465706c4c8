/*
 * Carries out the desktop capabilities: clipboard, URL opening, revealing a file, beep, alert,
 * confirmation, sharing, and system, power, display and controller information.
 * checkDesktopPayload accepts only the listed capability and operation pairs and validates their
 * payloads by decoding them. performDesktop repeats that check, decodes again and dispatches. Work
 * that touches Qt widgets, the clipboard or screens runs through onGuiThread. Each operation
 * returns an encoded record, usually a text reply.
 */
#include "CapabilityBroker/ORVDesktopCapabilities.hpp"

#include "Capabilities/ORVOSFileRecords.hpp"
#include "Capabilities/ORVOSNativeUIRecords.hpp"
#include "Capabilities/ORVOSSystemRecords.hpp"
#include "CapabilityBroker/ORVBrokerError.hpp"
#include "CapabilityBroker/ORVGameControllerList.hpp"
#include "CapabilityBroker/ORVRevealCapability.hpp"
#include "CapabilityBroker/ORVSharingCapability.hpp"
#include "CapabilityBroker/ORVSystemPower.hpp"
#include "Foundation/BasicExternalOpener.hpp"
#include "Foundation/BasicOrvantaVersion.hpp"
#include "Foundation/BasicPlatformWording.hpp"
#include "Foundation/BasicSystemInformation.hpp"
#include "Run/GuiThreadCall.hpp"
#include "Shell/OrvantaPlatformWording.hpp"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

#include <cmath>
#include <sys/utsname.h>

namespace ORVOrvantaOSCapabilityBroker {
namespace {

// Byte limits on the raw UTF-8 fields.
constexpr std::size_t clipboardLimit = 65536;
constexpr std::size_t urlLimit = 2048;
constexpr std::size_t titleLimit = 512;
constexpr std::size_t messageLimit = 4096;
constexpr std::size_t buttonTitleLimit = 64;

using Case = ORVBrokerError::Case;

// Any decoding exception becomes the given case, so the library sees one coded error rather than
// the decoder's own.
template <class Record> Record decodeOr(const std::vector<std::uint8_t>& payload, Case failure)
{
    try {
        return ORVOSWire::decode<Record>(payload);
    } catch (const std::exception&) {
        throw ORVBrokerError(failure);
    }
}

std::vector<std::uint8_t> textReply(const std::string& text)
{
    return ORVOSWire::encode(ORVOSCapabilityTextPayload{text, std::nullopt});
}

ORVOSCapabilityTextPayload clipboardWritePayload(const std::vector<std::uint8_t>& payload)
{
    auto record = decodeOr<ORVOSCapabilityTextPayload>(payload, Case::invalidPayload);
    // A text over 65,536 bytes is rejected as invalidPayload.
    if (record.text.size() > clipboardLimit) throw ORVBrokerError(Case::invalidPayload);
    return record;
}

ORVOSCapabilityAlertPayload alertPayload(const std::vector<std::uint8_t>& payload)
{
    auto record = decodeOr<ORVOSCapabilityAlertPayload>(payload, Case::invalidPayload);
    if (record.title.size() > titleLimit || record.message.size() > messageLimit)
        throw ORVBrokerError(Case::invalidPayload);
    return record;
}

ORVOSCapabilityConfirmationPayload confirmationPayload(const std::vector<std::uint8_t>& payload)
{
    auto record = decodeOr<ORVOSCapabilityConfirmationPayload>(payload, Case::invalidPayload);
    if (record.title.size() > titleLimit || record.message.size() > messageLimit ||
        record.confirmTitle.size() > buttonTitleLimit || record.cancelTitle.size() > buttonTitleLimit)
        throw ORVBrokerError(Case::invalidPayload);
    return record;
}

QUrl openURLPayload(const std::vector<std::uint8_t>& payload)
{
    // A payload that fails to decode is reported as invalidURL, not invalidPayload.
    auto record = decodeOr<ORVOSCapabilityApplicationURLPayload>(payload, Case::invalidURL);
    auto url = validOpenURL(record.url);
    if (!url) throw ORVBrokerError(Case::invalidURL);
    return *url;
}

QString qText(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

std::vector<std::uint8_t> readClipboard()
{
    // Oversized clipboard text is refused with payloadTooLarge, never shortened.
    const std::string text = onGuiThread([] { return QGuiApplication::clipboard()->text().toStdString(); });
    if (text.size() > clipboardLimit) throw ORVBrokerError(Case::payloadTooLarge);
    return textReply(text);
}

std::vector<std::uint8_t> writeClipboard(const std::string& text)
{
    const bool taken = onGuiThread([&] {
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        clipboard->setText(qText(text));
        // The clipboard is read back and compared with the text written. A mismatch means the
        // write did not take and becomes clipboardUnavailable.
        return clipboard->text() == qText(text);
    });
    if (!taken) throw ORVBrokerError(Case::clipboardUnavailable);
    return textReply("Clipboard text updated.");
}

std::vector<std::uint8_t> openURL(const QUrl& url)
{
    // The fully encoded form is what gets opened and echoed in the reply.
    const std::string absolute = url.toString(QUrl::FullyEncoded).toStdString();
    const bool started = onGuiThread([&] {
        // Exceptions from the opener count as not started, so every failure reaches the library as
        // applicationOpenFailed.
        try {
            return BasicExternalOpener::open(absolute) == BasicExternalOpener::Outcome::started;
        } catch (const std::exception&) {
            return false;
        }
    });
    if (!started) throw ORVBrokerError(Case::applicationOpenFailed);
    return textReply("Opened " + absolute);
}

// The application's window in front, else any visible top-level window, as the parent.
QWidget* frontWindow()
{
    // Returns nothing when no window is visible, and the dialogs are then parentless.
    if (QWidget* active = QApplication::activeWindow()) return active;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget->isWindow()) return widget;
    return nullptr;
}

std::vector<std::uint8_t> showAlert(const ORVOSCapabilityAlertPayload& record)
{
    onGuiThread([&] {
        // The title is the main text and the message the informative text. The only button is OK.
        QMessageBox box(QMessageBox::Information, QString(), qText(record.title), QMessageBox::NoButton, frontWindow());
        box.setInformativeText(qText(record.message));
        box.setDefaultButton(box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole));
        box.exec();
    });
    return textReply("Alert dismissed.");
}

std::vector<std::uint8_t> showConfirmation(const ORVOSCapabilityConfirmationPayload& record)
{
    // Checked only now, after the user approved the request.
    if (record.confirmTitle.empty() || record.cancelTitle.empty()) throw ORVBrokerError(Case::payloadTooLarge);
    const bool confirmed = onGuiThread([&] {
        QMessageBox box(QMessageBox::Warning, QString(), qText(record.title), QMessageBox::NoButton, frontWindow());
        box.setInformativeText(qText(record.message));
        QPushButton* confirm = box.addButton(qText(record.confirmTitle), QMessageBox::AcceptRole);
        QPushButton* cancel = box.addButton(qText(record.cancelTitle), QMessageBox::RejectRole);
        box.setDefaultButton(confirm);
        box.setEscapeButton(cancel);
        box.exec();
        // Escape or the cancel button leaves confirm unclicked, so the result is false.
        return box.clickedButton() == confirm;
    });
    return ORVOSWire::encode(ORVOSCapabilityConfirmationResult{confirmed});
}

std::vector<std::uint8_t> systemInfo()
{
    utsname names{};
    // If uname fails, the machine name is empty.
    std::string machine = uname(&names) == 0 ? names.machine : "";
    ORVOSCapabilitySystemInfo info{std::string(BasicPlatformWording::operatingSystem),
                                   threePartVersion(BasicSystemInformation::operatingSystemVersion()), machine,
                                   BasicOrvantaVersion::Values::compiledIn().shortVersionString.value_or("Unknown")};
    return ORVOSWire::encode(info);
}

std::vector<std::uint8_t> displayList()
{
    const auto displays = onGuiThread([] {
        std::vector<ORVOSCapabilityDisplaySummary> list;
        QWidget* front = frontWindow();
        // The screen marked as main is the front window's screen, else the primary screen.
        QScreen* main = front && front->screen() ? front->screen() : QGuiApplication::primaryScreen();
        // Displays are numbered from 1 in Qt's screen order.
        std::int64_t number = 0;
        for (QScreen* screen : QGuiApplication::screens()) {
            const QSizeF size = screen->geometry().size();
            const double scale = screen->devicePixelRatio();
            // Pixel size is the logical size times the scale, rounded. For example, 1440 by 900 at
            // 2.0 gives 2880 by 1800.
            list.push_back({++number, screen->name().toStdString(), size.width(), size.height(),
                            std::llround(scale * size.width()), std::llround(scale * size.height()), scale,
                            screen == main});
        }
        return list;
    });
    return ORVOSWire::encode(displays);
}

} // namespace

bool isDesktopOperation(const std::string& capability, const std::string& operation)
{
    // There are 13 accepted pairs. A known capability with any other operation is unsupported.
    static const std::pair<const char*, const char*> pairs[] = {
        {"clipboard.text", "read"},
        {"clipboard.text", "write"},
        {"clipboard.text", "clear"},
        {"applications.open", "url"},
        {"audio.system", "beep"},
        {"native-ui.alert", "show"},
        {"native-ui.confirm", "show"},
        {"system.info", "read"},
        {"system.display", "list"},
        {"system.power", "read"},
        {"devices.game-controller", "list"},
        {"sharing.sheet", "show"},
        {"applications.open", "reveal-selected-file"},
    };
    for (const auto& [pairCapability, pairOperation] : pairs)
        if (capability == pairCapability && operation == pairOperation) return true;
    return false;
}

void checkDesktopPayload(const std::string& capability, const std::string& operation,
                         const std::vector<std::uint8_t>& payload)
{
    if (!isDesktopOperation(capability, operation)) throw ORVBrokerError::unsupported(capability, operation);
    // Only these five kinds carry payloads worth checking. The payloads of the other operations
    // are ignored.
    if (capability == "clipboard.text" && operation == "write") clipboardWritePayload(payload);
    if (capability == "applications.open" && operation == "url") openURLPayload(payload);
    if (capability == "native-ui.alert") alertPayload(payload);
    if (capability == "native-ui.confirm") confirmationPayload(payload);
    if (capability == "sharing.sheet") checkSharePayload(payload);
}

std::vector<std::uint8_t> performDesktop(const std::string& capability, const std::string& operation,
                                         const std::vector<std::uint8_t>& payload, const std::string& nameSpace)
{
    // Checked again here, so performDesktop also rejects an unlisted pair or a bad payload when
    // called alone.
    checkDesktopPayload(capability, operation, payload);
    if (capability == "clipboard.text") {
        if (operation == "read") return readClipboard();
        if (operation == "write") return writeClipboard(clipboardWritePayload(payload).text);
        // After the check, the only clipboard operation left is "clear".
        onGuiThread([] { QGuiApplication::clipboard()->clear(); });
        return textReply("Clipboard cleared.");
    }
    if (capability == "applications.open" && operation == "url") return openURL(openURLPayload(payload));
    // The only other applications.open operation that passes the check is "reveal-selected-file".
    if (capability == "applications.open") return revealSelectedItem(nameSpace);
    if (capability == "audio.system") {
        onGuiThread([] { QApplication::beep(); });
        return textReply("System alert sound played.");
    }
    if (capability == "sharing.sheet") return performShare(payload);
    if (capability == "native-ui.alert") return showAlert(alertPayload(payload));
    if (capability == "native-ui.confirm") return showConfirmation(confirmationPayload(payload));
    if (capability == "system.info") return systemInfo();
    if (capability == "system.power") return ORVOSWire::encode(readSystemPower());
    if (capability == "devices.game-controller") return ORVOSWire::encode(connectedGameControllers());
    // Every other pair has returned above, so only system.display "list" reaches here.
    return displayList();
}

std::optional<QUrl> validOpenURL(const std::string& text)
{
    // The 2,048 limit is checked on UTF-8 bytes before parsing.
    if (text.size() > urlLimit) return std::nullopt;
    const QUrl url(qText(text), QUrl::StrictMode);
    // Relative URLs and ones Qt's strict parse rejects give nothing.
    if (!url.isValid() || url.isRelative()) return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https") && scheme != QLatin1String("mailto"))
        return std::nullopt;
    // Any user name, password or '@' in the user info is refused.
    if (!url.userName().isEmpty() || !url.password().isEmpty() || url.userInfo().contains(QLatin1Char('@')))
        return std::nullopt;
    // Only mailto may lack a host.
    if (scheme != QLatin1String("mailto") && url.host().isEmpty()) return std::nullopt;
    return url;
}

std::string threePartVersion(const std::string& release)
{
    std::string parts[3] = {"0", "0", "0"};
    std::size_t position = 0;
    for (int index = 0; index < 3; ++index) {
        std::size_t end = position;
        while (end < release.size() && release[end] >= '0' && release[end] <= '9') ++end;
        // A part with no digits ends the scan, leaving it and the later parts at "0".
        if (end == position) break;
        parts[index] = release.substr(position, end - position);
        if (end >= release.size() || release[end] != '.') break;
        position = end + 1;
    }
    return parts[0] + "." + parts[1] + "." + parts[2];
}

} // namespace ORVOrvantaOSCapabilityBroker
