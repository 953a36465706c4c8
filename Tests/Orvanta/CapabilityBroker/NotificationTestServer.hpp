/*
 * A fake desktop notification service for the tests. It exports its public slots under the
 * `org.freedesktop.Notifications` interface on a separate named connection to the session bus.
 * `start()` registers the object path first and then claims the well-known name, so broker calls
 * addressed to that name reach these slots. `Notify` and `CloseNotification` append to the public
 * vectors `posted` and `closed`, which tests read directly after spinning the event loop. The
 * destructor releases the name and closes the named connection.
 */
#pragma once
// A small desktop notification service for tests, on its own connection to the (private)
// session bus. It records what it was asked, on the GUI thread.
#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <vector>

class NotificationTestServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    // One entry per `Notify` call. `number` is the id handed back, and `replaces` is the id the
    // caller asked to replace (0 for a new notification).
    struct Posted {
        uint number;
        uint replaces;
        QString summary;
        QString body;
    };

    // The name "test-notifier" gives this object its own connection, separate from the default
    // session-bus connection the broker uses.
    NotificationTestServer() : connection_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, "test-notifier"))
    {
    }
    // The service name is released first, so no later test sees the service, and then the named
    // connection is closed.
    ~NotificationTestServer() override
    {
        connection_.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        QDBusConnection::disconnectFromBus(QStringLiteral("test-notifier"));
    }

    // Returns false if either step fails. Because of `&&`, the name is not claimed when exporting
    // the object fails.
    bool start()
    {
        return connection_.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                                          QDBusConnection::ExportAllSlots) &&
            connection_.registerService(QStringLiteral("org.freedesktop.Notifications"));
    }

    std::vector<Posted> posted;
    // Ids passed to `CloseNotification`, in call order, whether or not they were ever returned by
    // `Notify`.
    std::vector<uint> closed;

public slots:
    QStringList GetCapabilities() { return {QStringLiteral("body")}; }
    // The unnamed parameters (application name, icon, actions, hints, timeout) are ignored.
    uint Notify(const QString&, uint replaces, const QString&, const QString& summary, const QString& body,
                const QStringList&, const QVariantMap&, int)
    {
        // A nonzero `replaces` keeps that id. Otherwise the pre-increment hands out 1, 2, 3…, so a
        // new notification never gets 0. For example, two new posts get 1 and 2, and a replacement
        // of 1 returns 1.
        const uint number = replaces != 0 ? replaces : ++lastNumber_;
        posted.push_back({number, replaces, summary, body});
        return number;
    }
    // Records the id without emitting any closed signal.
    void CloseNotification(uint number) { closed.push_back(number); }

private:
    QDBusConnection connection_;
    uint lastNumber_ = 0;
};
