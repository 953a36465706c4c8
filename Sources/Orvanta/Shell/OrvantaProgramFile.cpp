#include "Shell/OrvantaProgramFile.hpp"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString sentence(const char* description) {
    QString text = QString::fromLocal8Bit(description);
    if (!text.endsWith(u'.')) text += u'.';
    return text;
}

QString errnoSentence(int code) { return sentence(std::strerror(code)); }
} // namespace

std::variant<QString, OrvantaProgramFile::Failure> OrvantaProgramFile::read(const QString& path) {
    const QByteArray nativePath = QFile::encodeName(path);
    // Non-blocking, so a FIFO named like a program cannot hold the window.
    const int descriptor = ::open(nativePath.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) return Failure{errnoSentence(errno)};
    struct Closer {
        int descriptor;
        ~Closer() { ::close(descriptor); }
    } closer{descriptor};

    struct stat status {};
    if (::fstat(descriptor, &status) != 0) return Failure{errnoSentence(errno)};
    if (S_ISDIR(status.st_mode)) return Failure{errnoSentence(EISDIR)};
    if (!S_ISREG(status.st_mode)) return Failure{QStringLiteral("It is not a regular file.")};
    if (status.st_size > maximumSize) return Failure{QStringLiteral("The file is larger than 16 MB.")};

    QByteArray bytes;
    char buffer[65536];
    while (true) {
        const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR) continue;
            return Failure{errnoSentence(errno)};
        }
        if (count == 0) break;
        bytes.append(buffer, count);
        if (bytes.size() > maximumSize) return Failure{QStringLiteral("The file is larger than 16 MB.")};
    }

    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) return Failure{QStringLiteral("The file is not valid UTF-8 text.")};
    return text;
}

std::optional<OrvantaProgramFile::Failure> OrvantaProgramFile::write(const QString& path, const QString& text) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return Failure{sentence(file.errorString().toLocal8Bit().constData())};
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return Failure{sentence(reason.toLocal8Bit().constData())};
    }
    if (!file.commit()) return Failure{sentence(file.errorString().toLocal8Bit().constData())};
    return std::nullopt;
}
