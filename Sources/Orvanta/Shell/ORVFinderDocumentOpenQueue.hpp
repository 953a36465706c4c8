#pragma once
// Files that the desktop (command line, file manager, a second launch) asks Orvanta to open,
// kept until a main window takes them. One queue per process, GUI thread only.
#include <QObject>
#include <QStringList>

// The in-process notifications "Orvanta.openBasicFilesFromFinder" and "Orvanta.runProgram".
class OrvantaNotifications : public QObject {
    Q_OBJECT
public:
    static OrvantaNotifications& shared();

signals:
    void openBasicFilesFromFinder();
    void runProgram();
};

class ORVFinderDocumentOpenQueue {
public:
    static ORVFinderDocumentOpenQueue& shared();

    // Appends the standardised paths not pending yet (first occurrence keeps its place), then
    // posts openBasicFilesFromFinder, also when nothing was appended.
    void enqueue(const QStringList& paths);
    QStringList takeAll();
    const QStringList& pending() const { return pending_; }

private:
    QStringList pending_;
};

// The delegate's filter: the paths whose extension is "sb" in any letter case, enqueued.
void deliverOpenRequests(const QStringList& paths);
