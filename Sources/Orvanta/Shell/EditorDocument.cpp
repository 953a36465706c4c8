/*
 * Supplies a document's display title, the clean start document, and the standardised path form
 * used for file locations.
 */
#include "Shell/EditorDocument.hpp"

#include <QDir>
#include <QFileInfo>

// With a file, the last path component: "/home/u/Game.sb" gives "Game.sb"; an unsaved document
// shows its name.
QString EditorDocument::title() const { return fileURL ? QFileInfo(*fileURL).fileName() : name; }

const QString& EditorDocument::helloWorldSource()
{
    // Built once on first use and shared, so the start document's source and savedSource are equal
    // and it starts clean.
    static const QString source =
        QStringLiteral("' Hello, world! - Didir Odizu style\nTextWindow.WriteLine(\"Hello, world!\")");
    return source;
}

EditorDocument EditorDocument::startDocument()
{
    EditorDocument document;
    document.name = QStringLiteral("Untitled.sb");
    document.source = helloWorldSource();
    document.savedSource = helloWorldSource();
    return document;
}

QString standardizedFilePath(const QString& path)
{
    // Relative paths resolve against the current working folder before cleaning: "a/../b.sb" in
    // /home/u gives "/home/u/b.sb".
    return QDir::cleanPath(QDir(QDir::currentPath()).absoluteFilePath(path));
}
