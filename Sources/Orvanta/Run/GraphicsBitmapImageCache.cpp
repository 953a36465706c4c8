/*
 * Decodes picture files and sprite-sheet cells behind one mutex and a cost-limited cache. The path
 * is made absolute and clean and is stat'ed once. The key joins that path with the modification
 * second, the size and the clamped cell, so an edited file gets a new key.
 */
#include "Run/GraphicsBitmapImageCache.hpp"

#include <QDir>
#include <QFile>
#include <QImageReader>

#include <algorithm>

#include <sys/stat.h>

// Costs are kilobytes, so this total is the pixel budget; least recently used entries go first
// when an insert exceeds it.
GraphicsBitmapImageCache::GraphicsBitmapImageCache() : images_(512 * 1024) { } // 512 MiB of pixels

std::optional<QImage> GraphicsBitmapImageCache::image(const std::string& path, int columns, int rows, int frame)
{
    QString expanded = QString::fromStdString(path);
    if (expanded.startsWith(QLatin1Char('~'))) expanded = QDir::homePath() + expanded.mid(1);
    const QString standardized =
        QDir::cleanPath(QDir::isAbsolutePath(expanded) ? expanded : QDir::current().absoluteFilePath(expanded));
    // One metadata read per call; seconds since 1970 without any time-zone work.
    struct stat info { };
    // Anything but a regular file, such as a folder or a missing path, yields nothing before the
    // lock is taken.
    if (::stat(QFile::encodeName(standardized).constData(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    const qint64 fileSize = info.st_size;
    const int c = std::max(columns, 1);
    const int r = std::max(rows, 1);
    // The frame is forced into the sheet: 0 becomes 1, and 9 on a 4 × 2 sheet becomes 8.
    const int f = static_cast<int>(std::clamp<qint64>(frame, 1, static_cast<qint64>(c) * r));
    const QString key = standardized + QLatin1Char('|') + QString::number(static_cast<qint64>(info.st_mtim.tv_sec)) +
        QLatin1Char('-') + QString::number(fileSize) + QLatin1Char('|') + QString::number(c) + QLatin1Char('x') +
        QString::number(r) + QLatin1Char('|') + QString::number(f);
    std::lock_guard guard(lock_);
    // A hit skips the limits below, which only guard decoding.
    if (const QImage* cached = images_.object(key)) return *cached;
    if (fileSize > maximumFileBytes) return std::nullopt;
    QImageReader reader(standardized);
    const QSize size = reader.size();
    // The header's size is checked before any pixels are decoded; an unknown size lets decoding go
    // ahead.
    if (size.isValid() && static_cast<qint64>(size.width()) * size.height() > maximumPixels) return std::nullopt;
    QImage decoded;
    if (!reader.read(&decoded) || decoded.isNull()) return std::nullopt;
    ++decodes_;
    decoded = decoded.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const auto store = [&](const QImage& picture) {
        // QCache takes ownership of the copy; a picture under one kilobyte still costs 1.
        images_.insert(key, new QImage(picture), std::max<qsizetype>(1, picture.sizeInBytes() / 1024));
        return picture;
    };
    if (columns > 1 || rows > 1) {
        const int cellWidth = decoded.width() / c;
        const int cellHeight = decoded.height() / r;
        // A picture smaller than its grid cannot be cut, so it is returned whole and not cached.
        if (cellWidth < 1 || cellHeight < 1) return decoded;
        const int index = f - 1;
        // Cells run row by row: frame 6 of a 4 × 2 sheet is index 5, column 1, row 1.
        const QImage cell = decoded.copy(cellWidth * (index % c), cellHeight * (index / c), cellWidth, cellHeight);
        if (cell.isNull()) return decoded;
        return store(cell);
    }
    return store(decoded);
}
