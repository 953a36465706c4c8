/*
 * Lets a second launch pass file paths to an already running instance over a local socket.
 * handOff() checks the socket file on disk, connects, checks the peer's user, writes one compact
 * JSON message and disconnects. listen() claims the socket path and replaces an existing socket
 * only when no instance answers a probe. On the listening side accept() keeps a buffer for each
 * connection, capped at maximumMessageSize and given a 10-second deadline, and decodes it only
 * once the peer disconnects, emitting openRequested for a well-formed message.
 */
#include "Shell/OrvantaInstanceChannel.hpp"

#include "Foundation/BasicTemporaryFolder.hpp"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <memory>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// SO_PEERCRED gives the credentials of the process at the other end of a Unix-domain socket. If
// that lookup fails, the peer is treated as a different user.
bool peerIsSameUser(qintptr descriptor)
{
    struct ucred credentials { };
    socklen_t length = sizeof credentials;
    if (::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return false;
    return credentials.uid == ::getuid();
}
} // namespace

OrvantaInstanceChannel::OrvantaInstanceChannel(QString socketPath, QObject* parent)
    : QObject(parent), socketPath_(std::move(socketPath))
{
}

OrvantaInstanceChannel::~OrvantaInstanceChannel()
{
    if (server_) server_->close();
}

// Any exception from privateFolder() produces an empty path, which both handOff() and listen()
// treat as an immediate failure.
QString OrvantaInstanceChannel::defaultSocketPath()
{
    try {
        const std::filesystem::path folder = BasicTemporaryFolder::privateFolder();
        return QFile::decodeName(QByteArray::fromStdString((folder / "instance.socket").string()));
    } catch (const std::exception&) {
        return {};
    }
}

// For one path this produces {"open":["/home/u/a.sb"]}, with no whitespace.
QByteArray OrvantaInstanceChannel::encode(const QStringList& paths)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("open"), QJsonArray::fromStringList(paths)}})
        .toJson(QJsonDocument::Compact);
}

// The checks run in order: size, parse, object, array length, then for each element a string, an
// absolute path and no NUL character. A single bad element rejects the whole message. An empty
// array passes and yields an empty list.
std::optional<QStringList> OrvantaInstanceChannel::decode(const QByteArray& message)
{
    if (message.size() > maximumMessageSize) return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(message, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    const QJsonValue open = document.object().value(QStringLiteral("open"));
    if (!open.isArray() || open.toArray().size() > maximumPaths) return std::nullopt;
    QStringList paths;
    for (const QJsonValue& value : open.toArray()) {
        if (!value.isString()) return std::nullopt;
        const QString path = value.toString();
        if (!QDir::isAbsolutePath(path) || path.contains(QChar(0))) return std::nullopt;
        paths.append(path);
    }
    return paths;
}

bool OrvantaInstanceChannel::handOff(const QStringList& paths, int timeoutMilliseconds)
{
    if (socketPath_.isEmpty()) return false;
    // Only a socket of our own user is spoken to.
    struct stat status { };
    // lstat does not follow symbolic links, so a link at the socket path fails the S_ISSOCK test
    // instead of being followed to its target.
    if (::lstat(QFile::encodeName(socketPath_).constData(), &status) != 0 || !S_ISSOCK(status.st_mode) ||
        status.st_uid != ::getuid())
        return false;
    QLocalSocket socket;
    socket.connectToServer(socketPath_);
    // Every wait in this method gets the full timeout on its own, so one hand-off can take longer
    // than timeoutMilliseconds in total.
    if (!socket.waitForConnected(timeoutMilliseconds)) return false;
    // Peer credentials exist only on a connected socket, so this check has to come after the
    // connection is made.
    if (!peerIsSameUser(socket.socketDescriptor())) return false;
    socket.write(encode(paths));
    if (!socket.waitForBytesWritten(timeoutMilliseconds)) return false;
    // The receiver decodes only when the connection closes, so disconnecting is what marks the end
    // of the message.
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(timeoutMilliseconds);
    return true;
}

bool OrvantaInstanceChannel::listen()
{
    if (socketPath_.isEmpty()) return false;
    // Parented to the channel, so it is deleted along with it.
    server_ = new QLocalServer(this);
    // No socket options: with them the socket is made elsewhere and renamed over the path, which
    // would replace a live instance's socket. The folder itself is private (0700, ours).
    if (!server_->listen(socketPath_)) {
        // A live instance keeps its socket; only one left by an instance that ended is replaced.
        QLocalSocket probe;
        probe.connectToServer(socketPath_);
        // An answer within one second means a live instance owns the socket: the probe is dropped
        // without sending anything and listen() reports false.
        if (probe.waitForConnected(1000)) {
            probe.abort();
            return false;
        }
        // Removes the socket file left behind by an instance that ended, then tries to listen
        // exactly once more.
        QLocalServer::removeServer(socketPath_);
        if (!server_->listen(socketPath_)) return false;
    }
    connect(server_, &QLocalServer::newConnection, this, &OrvantaInstanceChannel::accept);
    return true;
}

void OrvantaInstanceChannel::accept()
{
    // The loop drains every pending connection, because one newConnection signal can stand for
    // several of them.
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        if (!peerIsSameUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // Qt then holds at most one byte more than the limit in the socket's own buffer, which is
        // just enough to notice a message that is too long.
        socket->setReadBufferSize(maximumMessageSize + 1);
        // Shared because both handlers below use the buffer and outlive this iteration of the
        // loop.
        auto buffer = std::make_shared<QByteArray>();
        // A peer that never finishes is dropped.
        auto* deadline = new QTimer(socket);
        deadline->setSingleShot(true);
        deadline->start(10000);
        connect(deadline, &QTimer::timeout, socket, &QLocalSocket::abort);
        connect(socket, &QLocalSocket::readyRead, socket, [socket, buffer] {
            buffer->append(socket->readAll());
            // Clearing before the abort means the disconnected handler decodes an empty buffer,
            // which does not parse as JSON, so no signal is emitted.
            if (buffer->size() > maximumMessageSize) {
                buffer->clear();
                socket->abort();
            }
        });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            // A well-formed message with an empty list still emits openRequested.
            if (const std::optional<QStringList> paths = decode(*buffer)) emit openRequested(*paths);
            buffer->clear();
            // deleteLater, because the socket is still inside one of its own signals at this
            // point.
            socket->deleteLater();
        });
    }
}
