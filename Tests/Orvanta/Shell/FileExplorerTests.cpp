// The Files panel over a real folder, and the reveal request on a private session bus.
#include "FakeFileManager.hpp"
#include "ShellTestSupport.hpp"

#include "Shell/OrvantaDesktopServices.hpp"
#include "Shell/OrvantaFileExplorerPanel.hpp"
#include "Shell/OrvantaMainWindowState.hpp"
#include "Shell/OrvantaProjectFiles.hpp"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

namespace {
// Returns the first-column texts of an item's direct children, in display order.
QStringList rowNames(QTreeWidgetItem* parent)
{
    QStringList names;
    for (int index = 0; index < parent->childCount(); ++index) names.append(parent->child(index)->text(0));
    return names;
}

// Builds a folder whose names test numeric ordering and hidden entries both at the top and one
// level down. It then points the state's first document at main.sb, so the panel shows that
// folder.
struct ProjectFolder {
    ProjectFolder()
    {
        QDir root(folder.path());
        root.mkpath("Lib/.cache");
        // Every file holds one byte, which the size column later shows as "1 byte".
        for (const char* name : {"img10.png", "img2.png", "main.sb", ".hidden", "Lib/util.sb", "Lib/.secret"})
            writeBytes(folder.filePath(name), "x");
        state.editorDocuments.front().fileURL = folder.filePath("main.sb");
    }
    QTemporaryDir folder;
    OrvantaMainWindowState state;
};
} // namespace

TEST(FileExplorer, ListsTheFolderInTheFileManagersOrderWithoutHiddenEntriesAtAnyDepth)
{
    ProjectFolder project;
    QStringList opened;
    // Paths the panel hands to its first callback are recorded in opened; the .png open below
    // lands there.
    OrvantaFileExplorerPanel panel(project.state, {[&](const QString& path) { opened.append(path); }, {}});
    EXPECT_EQ(panel.folderLine(), QDir(project.folder.path()).dirName());
    EXPECT_FALSE(panel.showsPlaceholder());
    QTreeWidgetItem* root = panel.tree()->invisibleRootItem();
    // img2 comes before img10 because the numbers compare by value, the folder Lib is sorted among
    // the files by name, and .hidden is left out.
    EXPECT_EQ(rowNames(root), (QStringList{"img2.png", "img10.png", "Lib", "main.sb"}));
    EXPECT_EQ(root->child(0)->text(1), "1 byte");

    QTreeWidgetItem* lib = root->child(2);
    // The children of Lib are only created when it is expanded.
    lib->setExpanded(true);
    EXPECT_EQ(rowNames(lib), QStringList{"util.sb"}) << "filled when unfolded, hidden entries skipped";

    // A .sb file opens as a new tab each time; other files go to their application.
    panel.openProjectFile(project.folder.filePath("Lib/util.sb"));
    panel.openProjectFile(project.folder.filePath("Lib/util.sb"));
    // Each open of the same .sb file adds a new tab: 1 + 2 = 3.
    EXPECT_EQ(project.state.editorDocuments.size(), 3u);
    EXPECT_EQ(project.state.activeDocument().name, "util.sb");
    panel.openProjectFile(project.folder.filePath("img2.png"));
    EXPECT_EQ(opened, QStringList{project.folder.filePath("img2.png")});

    // The panel follows the active document; refresh reads the folder again, all folded.
    EXPECT_EQ(rowNames(panel.tree()->invisibleRootItem()), QStringList{"util.sb"});
    // Setting the selection through set with its field tag makes the panel follow, back to the
    // first document's folder.
    project.state.set(project.state.selectedEditorDocumentID, std::optional(project.state.editorDocuments.front().id),
                      OrvantaStateField::selectedEditorDocumentID);
    writeBytes(project.folder.filePath("added.txt"), "new");
    // The refresh rereads the folder, so added.txt now sorts first, and Lib comes back folded.
    panel.refreshButton()->click();
    EXPECT_EQ(rowNames(panel.tree()->invisibleRootItem()),
              (QStringList{"added.txt", "img2.png", "img10.png", "Lib", "main.sb"}));
}

TEST(FileExplorer, AnUntitledDocumentShowsThePlaceholderAndNoReveal)
{
    OrvantaMainWindowState state;
    OrvantaFileExplorerPanel panel(state, {});
    EXPECT_TRUE(panel.showsPlaceholder());
    EXPECT_EQ(panel.folderLine(), "Save a project to browse its folder");
    EXPECT_FALSE(panel.revealButton()->isEnabled());
}

TEST(FileExplorer, IconsByExtensionAndBadFoldersGiveNoEntries)
{
    const std::pair<const char*, const char*> icons[] = {
        {"a.sb", "doc.text"},          {"Picture.JPG", "photo"}, {"x.webp", "photo"}, {"data.json", "curlybraces"},
        {"notes.MD", "doc.plaintext"}, {"archive.zip", "doc"},   {"README", "doc"}};
    // Extensions match regardless of case; an unknown or missing extension falls back to "doc".
    for (const auto& [name, icon] : icons) EXPECT_EQ(OrvantaProjectFiles::fileIcon(name), icon) << name;

    QTemporaryDir folder;
    // A folder that does not exist yields an empty list rather than an error.
    EXPECT_TRUE(OrvantaProjectFiles::entries(folder.filePath("vanished")).empty());
    // A link that points at itself cannot be resolved, so it is listed as a non-directory with no
    // size.
    ASSERT_TRUE(QFile::link(folder.filePath("loop"), folder.filePath("loop")));
    const auto entries = OrvantaProjectFiles::entries(folder.path());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_FALSE(entries.front().isDirectory);
    EXPECT_FALSE(entries.front().size.has_value()) << "a link loop is a file without size";
}

TEST(FileExplorer, AFolderOfTenThousandEntriesIsListedInOrder)
{
    QTemporaryDir folder;
    // Files are created from the highest number down, so the expected order cannot come from
    // creation order.
    for (int index = 10000; index >= 1; --index) {
        QFile file(folder.filePath(QStringLiteral("f%1.sb").arg(index)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const auto entries = OrvantaProjectFiles::entries(folder.path());
    ASSERT_EQ(entries.size(), 10000u);
    EXPECT_EQ(entries.front().name, "f1.sb");
    EXPECT_EQ(entries[1].name, "f2.sb");
    // f10000 comes last, which a plain text sort would put right after f1.
    EXPECT_EQ(entries.back().name, "f10000.sb");
}

TEST(FileExplorer, RevealAsksTheFileManagerOnTheSessionBus)
{
    QTemporaryDir folder;
    QProcess daemon;
    // Starts a private session bus; --print-address=1 writes its address to stdout, where the
    // first line is read below.
    daemon.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
    ASSERT_TRUE(daemon.waitForStarted(10000));
    ASSERT_TRUE(daemon.waitForReadyRead(10000));
    const QString address = QString::fromUtf8(daemon.readLine()).trimmed();
    ASSERT_FALSE(address.isEmpty());
    {
        QDBusConnection service = QDBusConnection::connectToBus(address, "fake-file-manager");
        QDBusConnection client = QDBusConnection::connectToBus(address, "orvanta-client");
        ASSERT_TRUE(service.isConnected());
        FakeFileManager manager;
        ASSERT_TRUE(
            service.registerObject("/org/freedesktop/FileManager1", &manager, QDBusConnection::ExportScriptableSlots));
        ASSERT_TRUE(service.registerService("org.freedesktop.FileManager1"));

        const QString target = folder.filePath("My Project");
        // The request goes out on the client connection to this private bus, so it reaches the
        // fake service and not a real desktop.
        OrvantaDesktopServices::revealInFileManager(target, client);
        // Waits up to 10 s while processing events, because the call reaches the manager only
        // while events are handled.
        QTRY_COMPARE_WITH_TIMEOUT(manager.shown.size(), 1, 10000);
        // The URI is the fully encoded file URL, so the space in the name becomes %20.
        EXPECT_EQ(manager.shown.front(), QUrl::fromLocalFile(target).toString(QUrl::FullyEncoded));
        EXPECT_TRUE(manager.shown.front().endsWith("My%20Project"));
    }
    QDBusConnection::disconnectFromBus("fake-file-manager");
    QDBusConnection::disconnectFromBus("orvanta-client");
    daemon.terminate();
    daemon.waitForFinished(10000);
}
