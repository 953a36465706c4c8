/*
 * Lists a folder for the Files panel and provides display helpers. The listing skips names that
 * begin with a dot, records each entry's type and size, and sorts the entries by name with
 * BasicUnicode's standard comparison. The other functions map a path to a symbol name, a document
 * to its folder and a byte count to text.
 */
#include "Shell/OrvantaProjectFiles.hpp"

#include "Foundation/BasicUnicode.hpp"
#include "Shell/EditorDocument.hpp"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

std::vector<OrvantaProjectEntry> OrvantaProjectFiles::entries(const QString& folder)
{
    std::vector<OrvantaProjectEntry> result;
    std::error_code error;
    // The error-code overloads never throw, so a folder that cannot be opened gives an empty list.
    fs::directory_iterator iterator(fs::path(QFile::encodeName(folder).toStdString()),
                                    fs::directory_options::skip_permission_denied, error);
    if (error) return result;
    for (fs::directory_iterator end; iterator != end; iterator.increment(error)) {
        // An error while advancing ends the listing but keeps the entries gathered so far.
        if (error) break;
        const fs::directory_entry& item = *iterator;
        const std::string name = item.path().filename().string();
        if (name.empty() || name.front() == '.') continue;
        OrvantaProjectEntry entry;
        entry.path = QFile::decodeName(QByteArray::fromStdString(item.path().string()));
        entry.name = QFile::decodeName(QByteArray::fromStdString(name));
        std::error_code statusError;
        // is_directory follows links, so a link to a folder is listed as a folder; a failed check
        // counts as a file.
        entry.isDirectory = item.is_directory(statusError) && !statusError;
        if (!entry.isDirectory) {
            std::error_code sizeError;
            const std::uintmax_t size = item.file_size(sizeError);
            if (!sizeError) entry.size = static_cast<qint64>(size);
        }
        result.push_back(std::move(entry));
    }
    // Names are sorted as UTF-8 keys paired with indices so each entry is moved once rather than
    // copied, and stable_sort keeps names that compare equal in listing order.
    std::vector<std::pair<std::string, size_t>> keys;
    keys.reserve(result.size());
    for (size_t index = 0; index < result.size(); ++index) keys.emplace_back(result[index].name.toStdString(), index);
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return BasicUnicode::standardCompare(a.first, b.first) < 0; });
    std::vector<OrvantaProjectEntry> sorted;
    sorted.reserve(result.size());
    for (const auto& key : keys) sorted.push_back(std::move(result[key.second]));
    return sorted;
}

QString OrvantaProjectFiles::fileIcon(const QString& path)
{
    // The extension is lower-cased, so "Photo.JPG" gets "photo"; a name without an extension gets
    // "doc".
    const QString extension = QFileInfo(path).suffix().toLower();
    if (extension == u"sb") return QStringLiteral("doc.text");
    if (extension == u"png" || extension == u"jpg" || extension == u"jpeg" || extension == u"gif" ||
        extension == u"webp")
        return QStringLiteral("photo");
    if (extension == u"json" || extension == u"xml") return QStringLiteral("curlybraces");
    if (extension == u"txt" || extension == u"md") return QStringLiteral("doc.plaintext");
    return QStringLiteral("doc");
}

std::optional<QString> OrvantaProjectFiles::projectFolder(const EditorDocument& document)
{
    if (!document.fileURL) return std::nullopt;
    return QFileInfo(*document.fileURL).absolutePath();
}

QString OrvantaProjectFiles::sizeText(qint64 bytes)
{
    if (bytes == 1) return QStringLiteral("1 byte");
    // Counts below 1000 are written out, as in "0 bytes" or "999 bytes"; larger counts use SI
    // units with one decimal.
    if (bytes < 1000) return QStringLiteral("%1 bytes").arg(bytes);
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}
