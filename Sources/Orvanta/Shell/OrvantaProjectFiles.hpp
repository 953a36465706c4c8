#pragma once
// What the Files panel lists: a folder's direct entries without hidden ones, in the file
// manager's order, and the symbol of each file.
#include <QString>

#include <optional>
#include <vector>

struct EditorDocument;

struct OrvantaProjectEntry {
    QString path;
    QString name;
    bool isDirectory = false;
    std::optional<qint64> size; // none for folders and entries whose attributes cannot be read
};

namespace OrvantaProjectFiles {
// Never fails: an unreadable folder has no entries; an entry whose attributes cannot be read
// (vanished, a link loop) is a file without size.
std::vector<OrvantaProjectEntry> entries(const QString& folder);
// The symbol for a file's lower-cased extension.
QString fileIcon(const QString& path);
// The folder of the document's file; none for an untitled document.
std::optional<QString> projectFolder(const EditorDocument& document);
// The size in the file manager's style ("12 bytes", "1.5 kB").
QString sizeText(qint64 bytes);
} // namespace OrvantaProjectFiles
