#pragma once
// One Orvanta per user session: a second launch hands its open requests to the running instance
// over a local socket in the user's private runtime folder and exits. Only peers of the same
// user are heard; a message is a bounded JSON object {"open": [absolute paths]}.
#include <QObject>
#include <QStringList>

#include <optional>

class QLocalServer;
class QLocalSocket;

class OrvantaInstanceChannel : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 maximumMessageSize = 256 * 1024;
    static constexpr int maximumPaths = 1024;

    explicit OrvantaInstanceChannel(QString socketPath, QObject* parent = nullptr);
    ~OrvantaInstanceChannel() override;

    // The socket of the running user's instance.
    static QString defaultSocketPath();

    // True when a running instance took the paths (the caller then exits).
    bool handOff(const QStringList& paths, int timeoutMilliseconds = 5000);
    // Becomes the instance that others hand off to. False when the socket cannot be made or
    // another instance already listens (which then takes the hand-off).
    bool listen();

    // The message's paths, or none for anything malformed (not JSON, not an object, a
    // non-text or relative path, too many paths).
    static std::optional<QStringList> decode(const QByteArray& message);
    static QByteArray encode(const QStringList& paths);

signals:
    // A peer asked to open these paths (possibly none: then just raise the window).
    void openRequested(const QStringList& paths);

private:
    void accept();

    QString socketPath_;
    QLocalServer* server_ = nullptr;
};
