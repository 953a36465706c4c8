#pragma once
// Decoded pictures and sprite-sheet cells for one canvas's renders. Used by its render thread and
// the bands it draws at once; a file is decoded once per version (modification time and size)
// and cell.
#include <QCache>
#include <QImage>
#include <QString>

#include <mutex>
#include <optional>
#include <string>

class GraphicsBitmapImageCache {
public:
    // Pictures larger than this are not decoded (they would only exhaust memory).
    static constexpr qint64 maximumPixels = 64LL * 1024 * 1024;
    static constexpr qint64 maximumFileBytes = 256LL * 1024 * 1024;

    GraphicsBitmapImageCache();

    // The picture at `path` ("~" expands to the home folder), or the cell `frame` (from 1, row
    // by row) of a `columns` × `rows` sheet. Nothing for a missing, unreadable or oversized file.
    std::optional<QImage> image(const std::string& path, int columns, int rows, int frame);
    int decodeCount() const { return decodes_; }

private:
    std::mutex lock_;
    QCache<QString, QImage> images_; // cost: kilobytes
    int decodes_ = 0;
};
