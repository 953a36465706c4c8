/*
 * Keeps the WebSocket connections that native libraries open, each under a random identifier and
 * tagged with the namespace that opened it. `connect` first reserves a slot, and the reservation
 * counts against both limits while the handshake runs. It then builds the socket on the store's
 * own thread and blocks until the first ping is answered; only then does the connection enter
 * `entries_`. `send`, `receive` and `close` look the connection up under the mutex, queue their
 * work onto the socket thread, and wait outside the lock. Incoming messages go to the oldest
 * waiting receiver, else to the inbox. A loss is recorded once and fails every waiter.
 */
#include "CapabilityBroker/ORVWebSocketSessionStore.hpp"

#include "CapabilityBroker/ORVBrokerError.hpp"
#include "CapabilityBroker/ORVBrokerHTTPS.hpp"
#include "CapabilityBroker/ORVCallbackWaiter.hpp"
#include "Foundation/BasicUUID.hpp"
#include "Foundation/BasicUnicode.hpp"

#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QThread>
#include <QWebSocket>
#include <QWebSocketHandshakeOptions>

#include <deque>
#include <list>
#include <stdexcept>

namespace {

// Open entries and pending reservations count together, so with 60 open and 4 pending the next
// reservation throws resourceLimit.
constexpr std::size_t maximumConnections = 64;
// Counted per namespace with case ignored, and reservations in progress included.
constexpr std::size_t maximumConnectionsPerLibrary = 8;
// Passed to QWebSocket as its incoming message size limit, so longer messages are not delivered.
constexpr quint64 maximumMessageBytes = 65536;
// Bounds only the wait for the socket thread to hand the message to QWebSocket, not delivery to
// the peer.
constexpr double sendWaitSeconds = 15;

using Receiver = std::shared_ptr<ORVCallbackWaiter<ORVWebSocketMessage>>;

// Namespaces match regardless of case, so "Lib" and "lib" share limits and can reach each other's
// connections.
bool sameNamespace(const std::string& a, const std::string& b)
{
    return BasicUnicode::lowercased(a) == BasicUnicode::lowercased(b);
}

// Used both for reservation tokens and for the connection identifiers handed back to callers.
std::string newIdentifier() { return BasicUnicode::lowercased(BasicUUID::randomText()); }

// Runs `work` on the sockets' thread.
template <class Work> void onSocketThread(QObject* context, Work work)
{
    // A queued call always goes through the context's event loop on the sockets' thread, even when
    // made from that thread, and returns at once.
    QMetaObject::invokeMethod(context, std::move(work), Qt::QueuedConnection);
}

} // namespace

// Touched only on the sockets' thread once opened, apart from the fixed namespace.
struct ORVWebSocketConnection {
    // Set before the connection is shared, then only read, which is why `lookup` may read it under
    // the store's mutex.
    std::string nameSpace;
    QWebSocket* socket = nullptr;
    // Messages that arrived while no receiver was waiting, in arrival order.
    std::deque<ORVWebSocketMessage> inbox;
    // Waiters from `receive`, in call order; the front one gets the next message.
    std::list<Receiver> receivers;
    // The first reason the connection was lost; kept so later sends and receives fail with the
    // same text.
    std::optional<std::string> failure;

    // A waiter that already timed out refuses the message (complete returns false) and is dropped,
    // so the message moves on to the next waiter or falls through to the inbox.
    void deliver(const ORVWebSocketMessage& message)
    {
        while (!receivers.empty()) {
            const Receiver receiver = receivers.front();
            receivers.pop_front();
            if (receiver->complete(message)) return;
        }
        inbox.push_back(message);
    }
    // Both the error and the disconnected signals call this; the first reason wins, and every
    // pending receiver is failed with it.
    void lose(const std::string& reason)
    {
        if (!failure) failure = reason;
        for (const auto& receiver : receivers) receiver->fail(std::make_exception_ptr(std::runtime_error(*failure)));
        receivers.clear();
    }
};

ORVWebSocketSessionStore& ORVWebSocketSessionStore::shared()
{
    // Allocated once and never deleted, so no destructor runs for the thread or its sockets at
    // exit.
    static ORVWebSocketSessionStore* store = new ORVWebSocketSessionStore();
    return *store;
}

// `context_` lives on `thread_`, so every lambda queued to it, and every socket parented to it,
// runs on that thread.
ORVWebSocketSessionStore::ORVWebSocketSessionStore() : thread_(new QThread()), context_(new QObject())
{
    thread_->setObjectName(QStringLiteral("WebSocket connections"));
    context_->moveToThread(thread_);
    thread_->start();
}

std::string ORVWebSocketSessionStore::reserveConnection(const std::string& nameSpace)
{
    std::lock_guard lock(mutex_);
    std::size_t own = 0;
    for (const auto& [identifier, entry] : entries_)
        if (sameNamespace(entry->nameSpace, nameSpace)) ++own;
    for (const auto& [token, pending] : pendingConnections_)
        if (sameNamespace(pending, nameSpace)) ++own;
    // Example: a namespace with 5 open connections and 3 pending has `own` 8, so it is refused
    // even though the total is far below 64.
    if (entries_.size() + pendingConnections_.size() >= maximumConnections || own >= maximumConnectionsPerLibrary)
        throw ORVBrokerError(ORVBrokerError::Case::resourceLimit);
    const std::string token = newIdentifier();
    // Recorded under the same lock as the count, so concurrent connects cannot both pass the check
    // for the last slot.
    pendingConnections_[token] = nameSpace;
    return token;
}

// Erasing a token that is not present does nothing.
void ORVWebSocketSessionStore::removeReservation(const std::string& token)
{
    std::lock_guard lock(mutex_);
    pendingConnections_.erase(token);
}

std::string ORVWebSocketSessionStore::connect(const QUrl& url, const std::vector<std::string>& protocols,
                                              const std::string& nameSpace, double timeoutSeconds)
{
    // Reserved before any socket exists, so the limits already hold during the wait, and a refusal
    // throws without side effects.
    const std::string token = reserveConnection(nameSpace);
    auto connection = std::make_shared<ORVWebSocketConnection>();
    connection->nameSpace = nameSpace;
    auto opened = std::make_shared<ORVCallbackWaiter<bool>>();
    QStringList subprotocols;
    for (const auto& protocol : protocols) subprotocols << QString::fromStdString(protocol);
    // Read on the calling thread and copied into the lambda.
    const std::optional<std::string> extraAuthority = ORVOrvantaOSCapabilityBroker::additionalCertificateAuthority();

    onSocketThread(context_, [=, context = context_] {
        // Parented to `context_`, so the socket is owned by and lives on the sockets' thread.
        auto* socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, context);
        connection->socket = socket;
        socket->setMaxAllowedIncomingMessageSize(maximumMessageBytes);
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        if (extraAuthority)
            tls.addCaCertificates(QSslCertificate::fromData(QByteArray::fromStdString(*extraAuthority)));
        socket->setSslConfiguration(tls);
        // The connection only counts as open after this ping's pong, so the handshake plus one
        // round trip must fit the time-out.
        QObject::connect(socket, &QWebSocket::connected, socket, [socket] { socket->ping(); });
        QObject::connect(socket, &QWebSocket::pong, socket, [opened] { opened->complete(true); });
        QObject::connect(socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), socket,
                         [socket, connection, opened] {
                             const std::string reason = socket->errorString().toStdString();
                             opened->fail(std::make_exception_ptr(std::runtime_error(reason)));
                             connection->lose(reason);
                         });
        QObject::connect(socket, &QWebSocket::disconnected, socket, [socket, connection, opened] {
            // Prefers the peer's close reason and falls back to the socket's error text when the
            // peer gave none.
            const QString reason = socket->closeReason().isEmpty() ? socket->errorString() : socket->closeReason();
            opened->fail(std::make_exception_ptr(std::runtime_error(reason.toStdString())));
            connection->lose("The WebSocket connection was closed: " + reason.toStdString());
        });
        QObject::connect(socket, &QWebSocket::textMessageReceived, socket, [connection](const QString& text) {
            connection->deliver({false, text.toUtf8()});
        });
        QObject::connect(socket, &QWebSocket::binaryMessageReceived, socket, [connection](const QByteArray& data) {
            connection->deliver({true, data});
        });
        QWebSocketHandshakeOptions options;
        options.setSubprotocols(subprotocols);
        socket->open(QNetworkRequest(url), options);
    });

    try {
        // Throws on time-out, or when an error or disconnect fails the waiter first.
        opened->wait(timeoutSeconds);
    } catch (...) {
        // Queued after the opening lambda on the same thread, so `connection->socket` is already
        // set when this runs.
        onSocketThread(context_, [connection] {
            connection->socket->close(QWebSocketProtocol::CloseCodeGoingAway);
            connection->socket->deleteLater();
        });
        removeReservation(token);
        // Every failure to open, whatever its cause, reaches the caller as networkRejected.
        throw ORVBrokerError(ORVBrokerError::Case::networkRejected);
    }
    // A fresh identifier rather than the token, so the reservation token never leaves the store.
    const std::string identifier = newIdentifier();
    std::lock_guard lock(mutex_);
    entries_[identifier] = connection;
    // Adding the entry and dropping the reservation under one lock keeps the connection counted
    // exactly once.
    pendingConnections_.erase(token);
    return identifier;
}

// An unknown identifier and one owned by another namespace give the same error, so a library
// cannot tell them apart.
std::shared_ptr<ORVWebSocketConnection> ORVWebSocketSessionStore::lookup(const std::string& nameSpace,
                                                                         const std::string& identifier)
{
    std::lock_guard lock(mutex_);
    const auto found = entries_.find(identifier);
    if (found == entries_.end() || !sameNamespace(found->second->nameSpace, nameSpace))
        throw ORVBrokerError(ORVBrokerError::Case::networkRejected);
    return found->second;
}

void ORVWebSocketSessionStore::send(const std::string& nameSpace, const std::string& identifier,
                                    const ORVWebSocketMessage& message)
{
    const auto connection = lookup(nameSpace, identifier);
    auto sent = std::make_shared<ORVCallbackWaiter<bool>>();
    // The failure check runs on the sockets' thread, where `failure` is written, so it needs no
    // lock.
    onSocketThread(context_, [connection, sent, message] {
        if (connection->failure) {
            sent->fail(std::make_exception_ptr(std::runtime_error(*connection->failure)));
            return;
        }
        if (message.binary)
            connection->socket->sendBinaryMessage(message.bytes);
        else
            connection->socket->sendTextMessage(QString::fromUtf8(message.bytes));
        // Completes once the message is handed to QWebSocket; a failure after that shows up only
        // through `failure`.
        sent->complete(true);
    });
    sent->wait(sendWaitSeconds);
}

ORVWebSocketMessage ORVWebSocketSessionStore::receive(const std::string& nameSpace, const std::string& identifier,
                                                      double timeoutSeconds)
{
    const auto connection = lookup(nameSpace, identifier);
    auto received = std::make_shared<ORVCallbackWaiter<ORVWebSocketMessage>>();
    // The inbox is checked before the failure, so messages that arrived before a loss are still
    // handed out.
    onSocketThread(context_, [connection, received] {
        if (!connection->inbox.empty()) {
            received->complete(connection->inbox.front());
            connection->inbox.pop_front();
        } else if (connection->failure) {
            received->fail(std::make_exception_ptr(std::runtime_error(*connection->failure)));
        } else {
            connection->receivers.push_back(received);
        }
    });
    // A waiter that ran out takes no message, so a late one stays in the inbox.
    return received->wait(timeoutSeconds);
}

void ORVWebSocketSessionStore::close(const std::string& nameSpace, const std::string& identifier)
{
    const auto connection = lookup(nameSpace, identifier);
    {
        // Removed first, so any later call with this identifier is rejected while the close is
        // still queued.
        std::lock_guard lock(mutex_);
        entries_.erase(identifier);
    }
    // The lambda's copy of the shared pointer keeps the connection alive until the socket has been
    // closed.
    onSocketThread(context_, [connection] {
        connection->socket->close(QWebSocketProtocol::CloseCodeNormal);
        connection->socket->deleteLater();
    });
}
