/*
 * Holds the process-wide open queue and the notification hub. deliverOpenRequests keeps only .sb
 * paths, enqueue standardises and deduplicates them and then signals openBasicFilesFromFinder, and
 * a window later drains them with takeAll.
 */
#include "Shell/ORVFinderDocumentOpenQueue.hpp"

#include "Shell/EditorDocument.hpp"

#include <QFileInfo>
#include <QSet>

OrvantaNotifications& OrvantaNotifications::shared()
{
    static OrvantaNotifications notifications;
    return notifications;
}

ORVFinderDocumentOpenQueue& ORVFinderDocumentOpenQueue::shared()
{
    static ORVFinderDocumentOpenQueue queue;
    return queue;
}

void ORVFinderDocumentOpenQueue::enqueue(const QStringList& paths)
{
    // Seeded with what is already pending, so a path repeated within one call or across calls is
    // appended only once: pending [a] plus [b, a, b] gives [a, b].
    QSet<QString> seen(pending_.begin(), pending_.end());
    for (const QString& path : paths) {
        const QString standardized = standardizedFilePath(path);
        if (seen.contains(standardized)) continue;
        seen.insert(standardized);
        pending_.append(standardized);
    }
    emit OrvantaNotifications::shared().openBasicFilesFromFinder();
}

// Returns the list and leaves the queue empty in one step, so each path is handed out once.
QStringList ORVFinderDocumentOpenQueue::takeAll() { return std::exchange(pending_, {}); }

void deliverOpenRequests(const QStringList& paths)
{
    QStringList kept;
    for (const QString& path : paths)
        if (QFileInfo(path).suffix().compare(QStringLiteral("sb"), Qt::CaseInsensitive) == 0) kept.append(path);
    ORVFinderDocumentOpenQueue::shared().enqueue(kept);
}
