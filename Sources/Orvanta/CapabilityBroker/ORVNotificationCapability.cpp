/*
 * Shows, schedules, replaces and dismisses a library's desktop notifications through the
 * org.freedesktop.Notifications service on the session bus. checkNotificationPayload decodes and
 * checks a request before consent, and performNotification checks it again. It then either posts
 * at once with a blocking call from the caller's thread, or hands the notification to a
 * single-shot GUI-thread timer that posts asynchronously when it fires. Both paths store the
 * number the service answers under the library's identifier in a mutex-guarded registry, which
 * later replacements and withdrawals read. Identifiers must carry a prefix made from the
 * namespace, so a library can only name its own notifications.
 */
#include "CapabilityBroker/ORVNotificationCapability.hpp"

#include "Capabilities/ORVOSFileRecords.hpp"
#include "Capabilities/ORVOSNotificationRecords.hpp"
#include "CapabilityBroker/ORVBrokerError.hpp"
#include "Run/GuiThreadCall.hpp"
#include "Shell/OrvantaPlatformWording.hpp"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QTimer>
#include <QUuid>

#include <cmath>
#include <map>
#include <mutex>
#include <stdexcept>

namespace ORVOrvantaOSCapabilityBroker {
namespace {

using Case = ORVBrokerError::Case;

// These cover the title and body byte limits, the identifier length and the namespace characters
// kept in a prefix. They also set the longest delay (604,800 seconds, seven days) and the bus
// timeouts for the service check and for posting.
constexpr std::size_t titleLimit = 512;
constexpr std::size_t bodyLimit = 4096;
constexpr std::size_t identifierLimit = 160;
constexpr int prefixCharacters = 48;
constexpr double longestDelay = 604800;
constexpr int capabilityTimeoutMilliseconds = 12000;
constexpr int postTimeoutMilliseconds = 8000;

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interfaceName = QStringLiteral("org.freedesktop.Notifications");

// The service numbers its notifications itself; this maps a library's identifier to the number
// of the notification on screen, and to the timer of one still waiting for its delay.
struct Registry {
    std::mutex lock;
    // Filled by remember from each Notify reply and emptied by withdraw. It is shared between the
    // router's queue and the GUI thread, hence the lock.
    std::map<std::string, std::uint32_t> shown;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

// Timers of scheduled notifications, touched on the GUI thread only.
std::map<std::string, QTimer*>& pendingTimers()
{
    static std::map<std::string, QTimer*> timers;
    return timers;
}

QString qText(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// A blocking call: the calling thread waits up to the timeout, and the answer may be an error
// message rather than a reply.
QDBusMessage call(const QString& method, const QVariantList& arguments, int timeoutMilliseconds)
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interfaceName, method);
    message.setArguments(arguments);
    return QDBusConnection::sessionBus().call(message, QDBus::Block, timeoutMilliseconds);
}

// A failed call: the service missing or refusing stands for the permission not granted.
[[noreturn]] void fail(const QDBusMessage& reply)
{
    const QDBusError error(reply);
    // Timeouts become operationTimeout, and an absent, refusing or disconnected service becomes
    // systemPermissionDenied. Any other bus error is rethrown with its message.
    switch (error.type()) {
    case QDBusError::NoReply:
    case QDBusError::Timeout:
    case QDBusError::TimedOut: throw ORVBrokerError(Case::operationTimeout);
    case QDBusError::ServiceUnknown:
    case QDBusError::AccessDenied:
    case QDBusError::Disconnected: throw ORVBrokerError(Case::systemPermissionDenied);
    default: throw std::runtime_error(error.message().toStdString());
    }
}

// The desktop has no per-application permission: the service answering counts as granted.
void requireNotificationService()
{
    if (!QDBusConnection::sessionBus().isConnected()) throw ORVBrokerError(Case::systemPermissionDenied);
    // Only whether the service replies matters; the capability list itself is not read.
    const QDBusMessage reply = call(QStringLiteral("GetCapabilities"), {}, capabilityTimeoutMilliseconds);
    if (reply.type() != QDBusMessage::ReplyMessage) fail(reply);
}

std::uint32_t shownNumber(const std::string& identifier)
{
    std::lock_guard guard(registry().lock);
    auto found = registry().shown.find(identifier);
    // 0 means no notification is recorded on screen for the identifier.
    return found == registry().shown.end() ? 0 : found->second;
}

QDBusMessage notifyMessage(const std::string& identifier, const std::string& title, const std::string& body)
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interfaceName, QStringLiteral("Notify"));
    // The second argument is the number to replace: a stored number updates the notification
    // already shown, and 0 asks the service for a new one. The final -1 leaves the expiry to the
    // service.
    message.setArguments({QCoreApplication::applicationName(), QVariant::fromValue(shownNumber(identifier)), QString(),
                          qText(title), qText(body), QStringList(), QVariantMap(), -1});
    return message;
}

void remember(const std::string& identifier, const QDBusMessage& reply)
{
    std::lock_guard guard(registry().lock);
    // The service answers with the notification's number as the first reply argument; both callers
    // check that the reply has one before calling this.
    registry().shown[identifier] = reply.arguments().first().toUInt();
}

void post(const std::string& identifier, const std::string& title, const std::string& body)
{
    const QDBusMessage reply = QDBusConnection::sessionBus().call(notifyMessage(identifier, title, body), QDBus::Block,
                                                                  postTimeoutMilliseconds);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) fail(reply);
    remember(identifier, reply);
}

// Posts a notification whose delay has passed, on the GUI thread, which never waits on the bus.
// A failure here has no request left to report to.
void postLater(const std::string& identifier, const std::string& title, const std::string& body)
{
    // The watcher is parented to the application object and deletes itself once the reply arrives.
    // A failed reply is dropped, and the registry keeps whatever it held.
    auto* watcher = new QDBusPendingCallWatcher(
        QDBusConnection::sessionBus().asyncCall(notifyMessage(identifier, title, body), postTimeoutMilliseconds),
        QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher, identifier] {
        const QDBusMessage reply = watcher->reply();
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) remember(identifier, reply);
        watcher->deleteLater();
    });
}

void cancelPending(const std::string& identifier)
{
    // The timer map is touched only on the GUI thread, so the removal runs there even when called
    // from the router's queue.
    onGuiThread([&] {
        auto found = pendingTimers().find(identifier);
        if (found == pendingTimers().end()) return;
        found->second->stop();
        found->second->deleteLater();
        pendingTimers().erase(found);
    });
}

void withdraw(const std::string& identifier)
{
    // The pending timer is cancelled first so a scheduled post cannot fire after the withdrawal.
    // An identifier with nothing on screen then returns without a bus call.
    cancelPending(identifier);
    std::uint32_t number = 0;
    {
        std::lock_guard guard(registry().lock);
        auto found = registry().shown.find(identifier);
        if (found == registry().shown.end()) return;
        number = found->second;
        registry().shown.erase(found);
    }
    // The reply to CloseNotification is not checked, because the registry entry is already gone.
    if (QDBusConnection::sessionBus().isConnected())
        call(QStringLiteral("CloseNotification"), {QVariant::fromValue(number)}, postTimeoutMilliseconds);
}

void schedule(const std::string& identifier, const std::string& title, const std::string& body, double delay)
{
    // Delays under a second are raised to one, then converted to milliseconds. 2.4 seconds gives
    // 2,400 ms, and the longest delay of 604,800 seconds gives 604,800,000 ms, which fits in an
    // int.
    const auto milliseconds = static_cast<int>(std::lround(std::max(delay, 1.0) * 1000));
    onGuiThread([&] {
        auto& timers = pendingTimers();
        // Scheduling an identifier that is already waiting replaces its timer, so only the latest
        // title and body are posted.
        if (auto found = timers.find(identifier); found != timers.end()) {
            found->second->stop();
            found->second->deleteLater();
            timers.erase(found);
        }
        auto* timer = new QTimer(QCoreApplication::instance());
        timer->setSingleShot(true);
        // The lambda holds copies of the strings, since the timer fires long after this call
        // returns.
        QObject::connect(timer, &QTimer::timeout, timer, [timer, identifier, title, body] {
            pendingTimers().erase(identifier);
            timer->deleteLater();
            postLater(identifier, title, body);
        });
        timers[identifier] = timer;
        timer->start(milliseconds);
    });
}

std::string generatedIdentifier(const std::string& nameSpace)
{
    // The namespace prefix followed by a lowercased random UUID, e.g. "orv-mylib-" and 36 more
    // characters.
    return notificationNamespacePrefix(nameSpace) +
        QUuid::createUuid().toString(QUuid::WithoutBraces).toLower().toStdString();
}

bool validDelay(double delay, double shortest)
{
    // The shortest allowed delay depends on the caller: a schedule needs at least 1 second, while
    // an update may give 0 to post at once. NaN and infinities fail isfinite.
    return std::isfinite(delay) && delay >= shortest && delay <= longestDelay;
}

template <class Record> Record decodePayload(const std::vector<std::uint8_t>& payload)
{
    try {
        // Any decoding exception becomes invalidPayload, so callers see a single error for
        // malformed payloads.
        return ORVOSWire::decode<Record>(payload);
    } catch (const std::exception&) {
        throw ORVBrokerError(Case::invalidPayload);
    }
}

ORVOSCapabilityNotificationPayload showPayload(const std::vector<std::uint8_t>& payload)
{
    auto record = decodePayload<ORVOSCapabilityNotificationPayload>(payload);
    // An empty title passes here and is refused after consent.
    if (record.title.size() > titleLimit || record.body.size() > bodyLimit) throw ORVBrokerError(Case::invalidPayload);
    return record;
}

ORVOSCapabilityNotificationSchedulePayload schedulePayload(const std::vector<std::uint8_t>& payload,
                                                           const std::string& nameSpace)
{
    auto record = decodePayload<ORVOSCapabilityNotificationSchedulePayload>(payload);
    // The schedule identifier is optional, but when given it must carry this namespace's prefix.
    if (!validNotificationText(record.title, record.body) || !validDelay(record.delaySeconds, 1) ||
        (record.identifier && !isNotificationIdentifier(*record.identifier, nameSpace)))
        throw ORVBrokerError(Case::invalidPayload);
    return record;
}

ORVOSCapabilityNotificationUpdatePayload updatePayload(const std::vector<std::uint8_t>& payload,
                                                       const std::string& nameSpace)
{
    auto record = decodePayload<ORVOSCapabilityNotificationUpdatePayload>(payload);
    // An update must name an identifier of this namespace; its delay is optional.
    if (!validNotificationText(record.title, record.body) || !isNotificationIdentifier(record.identifier, nameSpace) ||
        (record.delaySeconds && !validDelay(*record.delaySeconds, 0)))
        throw ORVBrokerError(Case::invalidPayload);
    return record;
}

ORVOSCapabilityIdentifierPayload dismissPayload(const std::vector<std::uint8_t>& payload, const std::string& nameSpace)
{
    auto record = decodePayload<ORVOSCapabilityIdentifierPayload>(payload);
    if (!isNotificationIdentifier(record.identifier, nameSpace)) throw ORVBrokerError(Case::invalidPayload);
    return record;
}

std::vector<std::uint8_t> result(const char* text, const std::string& identifier, bool scheduled)
{
    const std::string worded = OrvantaPlatformWording::worded(QString::fromUtf8(text)).toStdString();
    return ORVOSWire::encode(ORVOSCapabilityNotificationResult{worded, identifier, scheduled});
}

} // namespace

bool validNotificationText(const std::string& title, const std::string& body)
{
    // The title must be 1 to 512 bytes and the body at most 4,096 bytes.
    return !title.empty() && title.size() <= titleLimit && body.size() <= bodyLimit;
}

std::string notificationNamespacePrefix(const std::string& nameSpace)
{
    QString kept;
    int count = 0;
    // Lowercases the namespace and keeps at most 48 letters, digits, '-', '_' or '.' characters,
    // dropping the rest: "My App!" gives "orv-myapp-".
    for (char32_t character : qText(nameSpace).toLower().toUcs4()) {
        if (count == prefixCharacters) break;
        const bool allowed =
            QChar::isLetterOrNumber(character) || character == U'-' || character == U'_' || character == U'.';
        if (!allowed) continue;
        kept += QString::fromUcs4(&character, 1);
        ++count;
    }
    return "orv-" + kept.toStdString() + "-";
}

bool isNotificationIdentifier(const std::string& identifier, const std::string& nameSpace)
{
    // Allows 1 to 160 ASCII letters, digits, '.', '_' or '-', starting with the namespace's
    // prefix. "orv-mylib-x" belongs to "MyLib" but not to "OtherLib".
    if (identifier.empty() || identifier.size() > identifierLimit) return false;
    for (char character : identifier) {
        const bool allowed = (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z') ||
            (character >= '0' && character <= '9') || character == '.' || character == '_' || character == '-';
        if (!allowed) return false;
    }
    return identifier.starts_with(notificationNamespacePrefix(nameSpace));
}

void checkNotificationPayload(const std::string& operation, const std::vector<std::uint8_t>& payload,
                              const std::string& nameSpace)
{
    // Only decodes and checks; nothing is shown or sent.
    if (operation == "show")
        showPayload(payload);
    else if (operation == "schedule")
        schedulePayload(payload, nameSpace);
    else if (operation == "update")
        updatePayload(payload, nameSpace);
    else if (operation == "dismiss")
        dismissPayload(payload, nameSpace);
    else
        throw ORVBrokerError::unsupported("notifications.local", operation);
}

std::vector<std::uint8_t> performNotification(const std::string& operation, const std::vector<std::uint8_t>& payload,
                                              const std::string& nameSpace)
{
    // The checks run again after consent, then each branch decodes the payload once more for its
    // own fields.
    checkNotificationPayload(operation, payload, nameSpace);
    if (operation == "show") {
        const auto record = showPayload(payload);
        // An empty title passes the check before consent and is refused here.
        if (!validNotificationText(record.title, record.body)) throw ORVBrokerError(Case::payloadTooLarge);
        const std::string identifier = generatedIdentifier(nameSpace);
        submitNotification(identifier, record.title, record.body, std::nullopt);
        return result("Notification submitted to macOS.", identifier, false);
    }
    if (operation == "schedule") {
        const auto record = schedulePayload(payload, nameSpace);
        const std::string identifier = record.identifier.value_or(generatedIdentifier(nameSpace));
        // A generated identifier is checked too, because the prefix can keep letters that this
        // ASCII-only rule refuses.
        if (!isNotificationIdentifier(identifier, nameSpace)) throw ORVBrokerError(Case::invalidNotificationIdentifier);
        submitNotification(identifier, record.title, record.body, record.delaySeconds);
        return result("Notification scheduled.", identifier, true);
    }
    if (operation == "update") {
        const auto record = updatePayload(payload, nameSpace);
        // Withdrawing first closes and forgets the old notification, so the post that follows gets
        // a new number. The reply marks it scheduled only for a positive delay.
        withdraw(record.identifier);
        submitNotification(record.identifier, record.title, record.body, record.delaySeconds);
        return result("Notification updated.", record.identifier, record.delaySeconds.value_or(0) > 0);
    }
    // "dismiss" is the only operation left once checkNotificationPayload has refused every other
    // name.
    withdraw(dismissPayload(payload, nameSpace).identifier);
    return ORVOSWire::encode(ORVOSCapabilityTextPayload{"Notification dismissed.", std::nullopt});
}

void submitNotification(const std::string& identifier, const std::string& title, const std::string& body,
                        std::optional<double> delaySeconds)
{
    // The service check runs for every submission, delayed ones included, so an absent service
    // fails the request at once.
    requireNotificationService();
    // A positive delay goes to the timer. Zero or no delay posts now, after cancelling any pending
    // timer for the identifier so it cannot replace this post later.
    if (delaySeconds && *delaySeconds > 0) {
        schedule(identifier, title, body, *delaySeconds);
        return;
    }
    cancelPending(identifier);
    post(identifier, title, body);
}

} // namespace ORVOrvantaOSCapabilityBroker
