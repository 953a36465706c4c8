/*
 * Reads and writes program files with POSIX calls. Reading checks the file type, then checks the
 * size both before and during the read, and decodes the bytes strictly. Writing stages the text in
 * a hidden file in the target's folder, syncs it and renames it over the target. Every failure is
 * reported as one sentence.
 */
#include "Shell/OrvantaProgramFile.hpp"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Ends the system's error text with a period, so "No such file or directory" becomes "No such file
// or directory.".
QString sentence(const char* description)
{
    QString text = QString::fromLocal8Bit(description);
    if (!text.endsWith(u'.')) text += u'.';
    return text;
}

QString errnoSentence(int code) { return sentence(std::strerror(code)); }
} // namespace

std::variant<QString, OrvantaProgramFile::Failure> OrvantaProgramFile::read(const QString& path)
{
    const QByteArray nativePath = QFile::encodeName(path);
    // Non-blocking, so a FIFO named like a program cannot hold the window.
    const int descriptor = ::open(nativePath.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) return Failure{errnoSentence(errno)};
    // Closes the descriptor on every return below.
    struct Closer {
        int descriptor;
        ~Closer() { ::close(descriptor); }
    } closer{descriptor};

    struct stat status { };
    if (::fstat(descriptor, &status) != 0) return Failure{errnoSentence(errno)};
    // A folder is reported with the system's EISDIR text; FIFOs, sockets and devices get the fixed
    // message.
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
        // Checked again while reading because the file can grow after fstat; exactly 16 MB is
        // accepted and one byte more is refused.
        if (bytes.size() > maximumSize) return Failure{QStringLiteral("The file is larger than 16 MB.")};
    }

    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    // Any malformed sequence fails the whole read; an empty file yields an empty string.
    if (decoder.hasError()) return Failure{QStringLiteral("The file is not valid UTF-8 text.")};
    return text;
}

std::optional<OrvantaProgramFile::Failure> OrvantaProgramFile::write(const QString& path, const QString& text)
{
    // A link is written through to its target, so the link stays a link.
    QString target = path;
    const QFileInfo info(path);
    if (info.isSymLink()) {
        // canonicalFilePath is empty when the link's target cannot be resolved, and the given path
        // is then used.
        const QString resolved = info.canonicalFilePath();
        if (!resolved.isEmpty()) target = resolved;
    }
    const QByteArray nativeTarget = QFile::encodeName(target);
    const QFileInfo targetInfo(target);
    const QByteArray folder = QFile::encodeName(targetInfo.absolutePath());

    struct stat existing { };
    const bool exists = ::stat(nativeTarget.constData(), &existing) == 0;
    // stat follows links, so an existing folder or device at the target is refused before anything
    // is created.
    if (exists && !S_ISREG(existing.st_mode)) return Failure{QStringLiteral("It is not a regular file.")};

    // The new text goes to a fresh hidden file beside the old one, which is replaced only once
    // every byte is on disk: a failure at any step leaves the old file as it was.
    QByteArray staging = folder + "/." + QFile::encodeName(targetInfo.fileName()) + ".XXXXXX";
    // mkstemp replaces the XXXXXX in place; staging beside the target keeps the rename within one
    // file system.
    const int descriptor = ::mkstemp(staging.data());
    if (descriptor < 0) return Failure{errnoSentence(errno)};
    auto fail = [&](int code) {
        ::close(descriptor);
        ::unlink(staging.constData());
        return Failure{errnoSentence(code)};
    };
    const QByteArray bytes = text.toUtf8();
    qsizetype written = 0;
    // Short writes continue from the byte reached, and interrupted writes are retried.
    while (written < bytes.size()) {
        const ssize_t count =
            ::write(descriptor, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
        if (count < 0) {
            if (errno == EINTR) continue;
            return fail(errno);
        }
        written += count;
    }
    // An existing file keeps its permission bits; a new file gets 0666 less the umask, which is
    // read by setting and then restoring it, so umask 022 gives 0644.
    const mode_t mode = exists ? (existing.st_mode & 07777) : [] {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return static_cast<mode_t>(0666 & ~mask);
    }();
    if (::fchmod(descriptor, mode) != 0) return fail(errno);
    // Best effort: an administrator saving someone's program leaves it theirs.
    if (exists && (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid()))
        (void)::fchown(descriptor, existing.st_uid, existing.st_gid);
    if (::fsync(descriptor) != 0) return fail(errno);
    // A failed close is handled apart from fail, which would close the descriptor a second time.
    if (::close(descriptor) != 0) {
        const int code = errno;
        ::unlink(staging.constData());
        return Failure{errnoSentence(code)};
    }
    if (::rename(staging.constData(), nativeTarget.constData()) != 0) {
        const int code = errno;
        ::unlink(staging.constData());
        return Failure{errnoSentence(code)};
    }
    // Syncing the folder makes the rename itself durable; errors here are ignored and the write
    // still succeeds.
    const int folderDescriptor = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderDescriptor >= 0) {
        ::fsync(folderDescriptor);
        ::close(folderDescriptor);
    }
    return std::nullopt;
}
