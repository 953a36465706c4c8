#pragma once
// The process-wide WebSocket connections of native libraries, each tagged with the namespace
// that opened it. The sockets live on one thread of their own; callers block on a waiter, never
// while holding the store's lock.
#include <QByteArray>
#include <QUrl>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class QObject;
class QThread;
struct ORVWebSocketConnection;

struct ORVWebSocketMessage {
    bool binary = false;
    QByteArray bytes;
};

class ORVWebSocketSessionStore {
public:
    static ORVWebSocketSessionStore& shared();

    // The new connection's identifier, once a ping has been answered within the time-out.
    std::string connect(const QUrl& url, const std::vector<std::string>& protocols, const std::string& nameSpace,
                        double timeoutSeconds);
    void send(const std::string& nameSpace, const std::string& identifier, const ORVWebSocketMessage& message);
    ORVWebSocketMessage receive(const std::string& nameSpace, const std::string& identifier, double timeoutSeconds);
    void close(const std::string& nameSpace, const std::string& identifier);

private:
    ORVWebSocketSessionStore();
    std::string reserveConnection(const std::string& nameSpace);
    void removeReservation(const std::string& token);
    std::shared_ptr<ORVWebSocketConnection> lookup(const std::string& nameSpace, const std::string& identifier);

    std::mutex mutex_;
    std::map<std::string, std::shared_ptr<ORVWebSocketConnection>> entries_;
    std::map<std::string, std::string> pendingConnections_;
    QThread* thread_;
    QObject* context_;
};
