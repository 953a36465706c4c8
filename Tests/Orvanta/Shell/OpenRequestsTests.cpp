// Open requests from the command line, the file manager and a second launch.
#include "ShellTestSupport.hpp"

#include "Shell/ORVFinderDocumentOpenQueue.hpp"
#include "Shell/OrvantaCommandLine.hpp"
#include "Shell/OrvantaDocumentTabBar.hpp"
#include "Shell/OrvantaEditorWorkspace.hpp"
#include "Shell/OrvantaInstanceChannel.hpp"
#include "Shell/OrvantaMainWindow.hpp"

#include <gtest/gtest.h>

#include <QDir>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

TEST(OpenRequests, TheQueueKeepsStandardisedPathsOnceAndAlwaysNotifies)
{
    ORVFinderDocumentOpenQueue& queue = ORVFinderDocumentOpenQueue::shared();
    // The queue is a process-wide singleton, so it is drained first to drop paths left by earlier
    // tests.
    queue.takeAll();
    // Counts openBasicFilesFromFinder emissions; the test expects one for each enqueue call, even
    // when nothing new is added.
    QSignalSpy notified(&OrvantaNotifications::shared(), &OrvantaNotifications::openBasicFilesFromFinder);
    // Paths are standardised before comparison: "/p/x/../a.sb" becomes "/p/a.sb", which is already
    // in this call, so two paths remain.
    queue.enqueue({"/p/a.sb", "/p/x/../a.sb", "/p/b.sb"});
    // "/p/./b.sb" standardises to the queued "/p/b.sb" and is dropped, yet this call still
    // notifies.
    queue.enqueue({"/p/./b.sb"});
    queue.enqueue({});
    EXPECT_EQ(queue.pending(), (QStringList{"/p/a.sb", "/p/b.sb"}));
    EXPECT_EQ(notified.count(), 3);
    EXPECT_EQ(queue.takeAll(), (QStringList{"/p/a.sb", "/p/b.sb"}));
    EXPECT_TRUE(queue.pending().isEmpty());

    // Only paths ending in .sb in any letter case are kept, and their case is not changed; "b.txt"
    // and the extensionless "/p/sb" are dropped.
    deliverOpenRequests({"/p/a.SB", "/p/b.txt", "/p/c.Sb", "/p/sb"});
    EXPECT_EQ(queue.takeAll(), (QStringList{"/p/a.SB", "/p/c.Sb"}));
}

TEST(OpenRequests, TheCommandLineSplitsFilesFromProgramArguments)
{
    // Arguments before the first "--" are files: "a.sb" is made absolute against the current
    // folder and "/x/../b.sb" becomes "/b.sb". Everything after that first "--" goes to the
    // program unchanged, including the later "--".
    const OrvantaCommandLine line = OrvantaCommandLine::parse({"a.sb", "/x/../b.sb", "--", "one", "--", "a.sb"});
    EXPECT_EQ(line.openPaths, (QStringList{QDir::current().absoluteFilePath("a.sb"), "/b.sb"}));
    EXPECT_EQ(line.programArguments, (QStringList{"one", "--", "a.sb"}));
    EXPECT_TRUE(OrvantaCommandLine::parse({"--"}).openPaths.isEmpty());
}

TEST(OpenRequests, FilesDeliveredBeforeTheWindowOpenAsTabsWhenItAppears)
{
    QTemporaryDir folder;
    writeBytes(folder.filePath("a.SB"), "TextWindow.WriteLine(\"a\")");
    writeBytes(folder.filePath("b.txt"), "not a program");
    ORVFinderDocumentOpenQueue::shared().takeAll();
    // Delivered before any window exists, so these paths have to wait until the window takes them.
    deliverOpenRequests({folder.filePath("a.SB"), folder.filePath("b.txt")});

    OrvantaMainWindow window(std::make_unique<ScriptedDocumentDialogs>());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The untitled document stays, and a.SB gets a tab because it has the extension; b.txt gets
    // none.
    EXPECT_EQ(window.editorWorkspace()->tabBar()->tabTitles(), (QStringList{"Untitled.sb", "a.SB"}));
    EXPECT_EQ(window.state().activeDocument().name, "a.SB");

    // Only another extension: nothing opens, but the editor workspace comes forward.
    window.state().set(window.state().selectedWorkspace, OrvantaWorkspace::libraryBuilder,
                       OrvantaStateField::selectedWorkspace);
    // With only b.txt delivered, the document count stays at two, yet the selected workspace moves
    // back to the editor.
    deliverOpenRequests({folder.filePath("b.txt")});
    EXPECT_EQ(window.state().selectedWorkspace, OrvantaWorkspace::editor);
    EXPECT_EQ(window.state().editorDocuments.size(), 2u);
}

TEST(OpenRequests, HostileInstanceMessagesAreDropped)
{
    const QByteArray tooLong(OrvantaInstanceChannel::maximumMessageSize + 1, ' ');
    QStringList tooMany;
    // The loop runs maximumPaths + 1 times because index runs from 0 to maximumPaths inclusive,
    // giving one path too many.
    for (int index = 0; index <= OrvantaInstanceChannel::maximumPaths; ++index) tooMany.append("/a.sb");
    // Each message breaks one rule: empty, not JSON, a top-level array, a non-array open field, a
    // non-string path, a relative path, an embedded NUL, too many bytes, too many paths.
    const QByteArray rejected[] = {"",
                                   "not json",
                                   "[\"/a.sb\"]",
                                   "{\"open\": \"/a.sb\"}",
                                   "{\"open\": [1]}",
                                   "{\"open\": [\"relative.sb\"]}",
                                   "{\"open\": [\"/a\\u0000b.sb\"]}",
                                   tooLong,
                                   OrvantaInstanceChannel::encode(tooMany)};
    for (const QByteArray& message : rejected)
        EXPECT_FALSE(OrvantaInstanceChannel::decode(message).has_value()) << message.left(40).toStdString();
    EXPECT_EQ(OrvantaInstanceChannel::decode(OrvantaInstanceChannel::encode({"/a.sb", "/b c.sb"})),
              (QStringList{"/a.sb", "/b c.sb"}));
    // An empty open list is valid and decodes to an empty list, not to nullopt.
    EXPECT_EQ(OrvantaInstanceChannel::decode("{\"open\": []}"), QStringList{});
}

TEST(OpenRequests, ASecondLaunchHandsItsFileToTheRunningInstanceAndExits)
{
    QTemporaryDir folder;
    writeBytes(folder.filePath("a.SB"), "TextWindow.WriteLine(\"a\")");
    ORVFinderDocumentOpenQueue::shared().takeAll();

    OrvantaInstanceChannel channel(OrvantaInstanceChannel::defaultSocketPath());
    ASSERT_TRUE(channel.listen());
    // Paths decoded from peers take the same route as paths from the file manager.
    QObject::connect(&channel, &OrvantaInstanceChannel::openRequested, &channel, &deliverOpenRequests);
    OrvantaMainWindow window(std::make_unique<ScriptedDocumentDialogs>());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.actions().openBasicFile(folder.filePath("a.SB"));
    // a.SB is open but the untitled document is selected, so the handoff must switch back to a.SB
    // rather than open it twice.
    window.actions().selectEditorDocument(window.state().editorDocuments.front().id);

    // A peer that sends garbage or never finishes changes nothing and does not block the next.
    QLocalSocket hostile;
    hostile.connectToServer(OrvantaInstanceChannel::defaultSocketPath());
    ASSERT_TRUE(hostile.waitForConnected(5000));
    // This is incomplete JSON, and the connection is left open; the second launch below must still
    // be served.
    hostile.write("{\"open\": [\"/etc/passwd\"");

    QProcess second;
    second.setWorkingDirectory(folder.path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    second.setProcessEnvironment(environment);
    second.start(ORV_ORVANTA_PATH, {"a.SB"});
    ASSERT_TRUE(second.waitForStarted(30000));
    ASSERT_TRUE(second.waitForFinished(60000)) << "the second launch must exit";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();

    // Waits up to 20 s for the running window to react; the status names a switch, not an open,
    // because a.SB was already open.
    QTRY_COMPARE_WITH_TIMEOUT(window.state().statusMessage, QString("Switched to a.SB"), 20000);
    EXPECT_EQ(window.state().editorDocuments.size(), 2u);
    EXPECT_EQ(window.state().activeDocument().name, "a.SB");
    hostile.abort();
    QTest::qWait(50);
    EXPECT_EQ(window.state().editorDocuments.size(), 2u);
}
