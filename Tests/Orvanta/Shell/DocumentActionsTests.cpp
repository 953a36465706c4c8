// New, Open, Save and Close on real files in a private folder, with scripted dialogs.
#include "ShellTestSupport.hpp"

#include "Shell/OrvantaDocumentActions.hpp"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Each test gets a fresh temporary folder, a default window state and scripted dialogs. The
// actions object is built from references to state and dialogs, so those members are declared
// before it and are constructed first.
class DocumentActions : public ::testing::Test {
protected:
    DocumentActions() : actions(state, dialogs, nullptr)
    {
        // Selects the state's first document, so every test starts with it active.
        state.selectedEditorDocumentID = state.editorDocuments.front().id;
    }
    QString path(const QString& name) const { return folder.filePath(name); }
    // Collects the tab titles in tab order, the form most assertions compare against.
    QStringList titles() const
    {
        QStringList result;
        for (const EditorDocument& document : state.editorDocuments) result.append(document.title());
        return result;
    }
    QString activeTitle() const { return state.activeDocument().title(); }

    QTemporaryDir folder;
    OrvantaMainWindowState state;
    ScriptedDocumentDialogs dialogs;
    OrvantaDocumentActions actions;
};
} // namespace

TEST_F(DocumentActions, NewNamesUntitledDocumentsByCountAndReplacesTheOutput)
{
    // Starting from the one default tab, New appends a second one, so its title carries the count
    // 2.
    actions.newFile();
    EXPECT_EQ(titles(), (QStringList{"Untitled.sb", "Untitled 2.sb"}));
    EXPECT_EQ(activeTitle(), "Untitled 2.sb");
    EXPECT_EQ(state.activeDocument().source, "' New Didir Odizu program\n\n");
    // 27 characters: 25 for the comment line plus two newlines.
    EXPECT_EQ(state.activeDocument().source.size(), 27);
    EXPECT_EQ(state.statusMessage, "New document tab");
    // The output holds only this line, so New replaces the earlier output instead of appending to
    // it.
    EXPECT_EQ(state.output, QStringList{"Created a new document tab."});

    // Closing the first and pressing New again repeats the name: names are not made unique.
    actions.removeEditorDocument(state.editorDocuments.front().id);
    actions.newFile();
    EXPECT_EQ(titles(), (QStringList{"Untitled 2.sb", "Untitled 2.sb"}));
}

TEST_F(DocumentActions, OpeningAFileTwiceThroughADotDotPathOnlySwitchesToItsTab)
{
    QDir(folder.path()).mkpath("sub");
    writeBytes(path("Maze.sb"), "TextWindow.WriteLine(1)\n");
    // This is the file-manager route into opening; its output line says "from file manager".
    actions.openFilesFromFinder({path("Maze.sb")});
    EXPECT_EQ(titles(), (QStringList{"Untitled.sb", "Maze.sb"}));

    EXPECT_EQ(state.statusMessage, "Opened Maze.sb in a new tab");
    EXPECT_EQ(state.output, QStringList{"Loaded Maze.sb from file manager"});
    EXPECT_EQ(state.activeDocument().fileURL, path("Maze.sb"));

    actions.selectEditorDocument(state.editorDocuments.front().id);
    writeBytes(path("Maze.sb"), "changed on disk\n");
    // This path reaches the same file through sub/.., and it must be recognised as already open.
    // Only a tab switch follows, so the changed content on disk is never loaded.
    actions.openFilesFromFinder({folder.path() + "/sub/../Maze.sb"});
    EXPECT_EQ(titles().size(), 2);
    EXPECT_EQ(activeTitle(), "Maze.sb");
    EXPECT_EQ(state.statusMessage, "Switched to Maze.sb");
    EXPECT_EQ(state.activeDocument().source, "TextWindow.WriteLine(1)\n") << "not read again";
    EXPECT_EQ(state.output, QStringList{"Loaded Maze.sb from file manager"}) << "the switch says only the status";

    writeBytes(path("Finder macOS.sb"), "");
    // The file name holds words that platform wording replaces in other texts, yet it must appear
    // unchanged in the output.
    actions.openBasicFile(path("Finder macOS.sb"));
    EXPECT_EQ(state.output, QStringList{"Loaded Finder macOS.sb from file manager"}) << "names are never reworded";
}

TEST_F(DocumentActions, OpenSkipsOtherExtensionsAcceptsCapitalsAndLeavesTheLastActive)
{
    writeBytes(path("a.SB"), "a");
    writeBytes(path("b.txt"), "b");
    writeBytes(path("c.sb"), "c");
    // A single scripted answer with three paths: the .txt is skipped, the capital .SB is accepted,
    // and the last tab opened ends up active.
    dialogs.openAnswers.push_back({path("a.SB"), path("b.txt"), path("c.sb")});
    // Starting in the library builder shows that Open switches the workspace back to the editor.
    state.selectedWorkspace = OrvantaWorkspace::libraryBuilder;
    actions.openFile();
    EXPECT_EQ(state.selectedWorkspace, OrvantaWorkspace::editor);
    EXPECT_EQ(titles(), (QStringList{"Untitled.sb", "a.SB", "c.sb"}));
    EXPECT_EQ(activeTitle(), "c.sb");
    EXPECT_EQ(state.output, QStringList{"Loaded c.sb from file manager"});

    // An empty path list stands for a cancelled panel.
    dialogs.openAnswers.push_back({});
    actions.openFile();
    EXPECT_EQ(titles().size(), 3) << "a cancelled panel opens nothing";
}

TEST_F(DocumentActions, UnreadableFilesReportOpenFailedWithoutAddingATab)
{
    // The trailing 0xff byte makes the content invalid UTF-8.
    writeBytes(path("bad.sb"), QByteArray("ok\xff", 3));
    // A named pipe, a directory, a link to itself and a link to a device each trigger a different
    // refusal; vanished.sb is never created.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("pipe.sb")).constData(), 0600), 0);
    QDir(folder.path()).mkpath("folder.sb");
    ASSERT_TRUE(QFile::link(path("loop.sb"), path("loop.sb")));
    ASSERT_TRUE(QFile::link("/dev/zero", path("device.sb")));
    // Each case pairs a file name with the reason expected after "Could not open <name>:".
    struct Case {
        const char* name;
        const char* description;
    } cases[] = {{"bad.sb", "The file is not valid UTF-8 text."},   {"pipe.sb", "It is not a regular file."},
                 {"device.sb", "It is not a regular file."},        {"folder.sb", "Is a directory."},
                 {"loop.sb", "Too many levels of symbolic links."}, {"vanished.sb", "No such file or directory."}};
    for (const Case& c : cases) {
        // The output is cleared for each case, so each comparison sees only that attempt's
        // message.
        state.output.clear();
        actions.openBasicFile(path(c.name));
        EXPECT_EQ(state.statusMessage, "Open failed") << c.name;
        EXPECT_EQ(state.output, QStringList{QStringLiteral("Could not open %1: %2").arg(c.name, c.description)});
        // A failed open also brings the Output panel forward.
        EXPECT_EQ(state.selectedPanel, OrvantaPanel::output);
        EXPECT_EQ(titles(), QStringList{"Untitled.sb"});
    }
}

TEST_F(DocumentActions, SaveWritesTheLiveTextKeepsPermissionsAndNeverAsksForAKnownFile)
{
    writeBytes(path("Game.sb"), "old\n");
    // Owner read, write and execute, i.e. mode 0700, which the save must keep.
    ASSERT_TRUE(QFile::setPermissions(path("Game.sb"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    actions.openBasicFile(path("Game.sb"));
    actions.setActiveEditorSource("new text\n");
    // The document already has a path, so saveFile writes it directly and never asks, as the zero
    // question count shows.
    EXPECT_TRUE(actions.saveFile());
    EXPECT_EQ(dialogs.saveQuestions, 0);
    EXPECT_EQ(readBytes(path("Game.sb")), "new text\n");
    struct stat status { };
    ASSERT_EQ(::stat(QFile::encodeName(path("Game.sb")).constData(), &status), 0);
    // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
    // file-type bits.
    EXPECT_EQ(status.st_mode & 07777, 0700u);
    EXPECT_FALSE(state.activeDocument().isDirty());
    EXPECT_EQ(state.statusMessage, "Saved Game.sb");
    EXPECT_EQ(state.output.last(), "Saved Game.sb");

    // Saving through a link writes its target and keeps the link.
    ASSERT_TRUE(QFile::link(path("Game.sb"), path("Link.sb")));
    actions.openBasicFile(path("Link.sb"));
    actions.setActiveEditorSource("through the link\n");
    EXPECT_TRUE(actions.saveFile());
    // The path is still a symbolic link after the save, so the link itself was not replaced by a
    // regular file.
    EXPECT_TRUE(QFileInfo(path("Link.sb")).isSymLink());
    EXPECT_EQ(readBytes(path("Game.sb")), "through the link\n");
}

TEST_F(DocumentActions, SavingAnUntitledDocumentAsksWhereAndACancelChangesNothing)
{
    actions.setActiveEditorSource("draft");
    state.statusMessage = "before";
    // No save answer is queued, so the save dialog yields no location, which acts as a cancel. The
    // result is false, and the status and path stay untouched.
    EXPECT_FALSE(actions.saveFile());
    EXPECT_EQ(dialogs.saveQuestions, 1);
    EXPECT_EQ(state.statusMessage, "before");
    EXPECT_FALSE(state.activeDocument().fileURL.has_value());

    // With a location queued, the same untitled document is written there and takes the file's
    // name.
    dialogs.saveAnswers.push_back(path("Maze.sb"));
    EXPECT_TRUE(actions.saveFile());
    EXPECT_EQ(readBytes(path("Maze.sb")), "draft");
    EXPECT_EQ(titles(), QStringList{"Maze.sb"});
    EXPECT_EQ(state.activeDocument().name, "Maze.sb");
}

TEST_F(DocumentActions, AFailedSaveLeavesTheOldFileByteIdenticalAndTheDocumentDirty)
{
    const QByteArray original = "' the original program\nTextWindow.WriteLine(42)\n";
    writeBytes(path("Keep.sb"), original);
    actions.openBasicFile(path("Keep.sb"));
    // 4096 characters, far beyond the 16-byte limit set below.
    actions.setActiveEditorSource(QString(4096, u'x'));

    // A full disk, as far as this process can tell: files may not grow beyond 16 bytes.
    struct rlimit previous { };
    // The current limit is kept so it can be put back right after the save, whatever the outcome.
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    // Going past RLIMIT_FSIZE raises SIGXFSZ, whose default action ends the process. Ignoring it
    // turns the overflow into a failing write that the save code can report.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit tiny = previous;
    // Only the soft limit is lowered, so the earlier value can be restored without privilege.
    tiny.rlim_cur = 16;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
    const bool saved = actions.saveFile();
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(saved);
    EXPECT_EQ(state.statusMessage, "Save failed");
    EXPECT_TRUE(state.output.last().startsWith("Could not save file: ")) << state.output.last().toStdString();
    EXPECT_EQ(state.selectedPanel, OrvantaPanel::output);
    // The old content must be byte-identical, so the real file was never truncated or partly
    // overwritten.
    EXPECT_EQ(readBytes(path("Keep.sb")), original);
    EXPECT_TRUE(state.activeDocument().isDirty());
    // Hidden files are listed too, so a leftover temporary file would show here even with a dot
    // name.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Keep.sb"}) << "no temporary left";
}

TEST_F(DocumentActions, ClosingATabSelectsItsNeighbourOrKeepsTheSelection)
{
    // Tabs A B C; the case closes one of them with a given selection.
    struct Case {
        const char* selected;
        const char* closed;
        const char* expectedSelection;
        QStringList remaining;
    } cases[] = {
        {"C", "C", "B", {"A", "B"}}, // the last and selected: the one before it
        {"B", "B", "C", {"A", "C"}}, // the selected middle: the one after it
        {"A", "C", "A", {"A", "B"}}, // another tab: the selection stays
        {"A", "A", "B", {"B", "C"}}, // the selected first: the one after it
    };
    for (const Case& c : cases) {
        // Each case builds its own state and actions over three fresh documents A, B and C, so one
        // close cannot affect the next case.
        OrvantaMainWindowState local;
        OrvantaDocumentActions localActions(local, dialogs, nullptr);
        // The default document is dropped first, so exactly the three named tabs exist.
        local.editorDocuments.clear();
        for (const char* name : {"A", "B", "C"}) {
            EditorDocument document;
            document.name = name;
            local.editorDocuments.push_back(document);
        }
        // Looks up a document's id by name; an unknown name gives a null QUuid.
        auto idOf = [&](const char* name) {
            for (const EditorDocument& document : local.editorDocuments)
                if (document.name == name) return document.id;
            return QUuid();
        };
        local.selectedEditorDocumentID = idOf(c.selected);
        localActions.requestCloseEditorDocument(idOf(c.closed));
        QStringList remaining;
        for (const EditorDocument& document : local.editorDocuments) remaining.append(document.name);
        EXPECT_EQ(remaining, c.remaining) << c.selected << " " << c.closed;
        EXPECT_EQ(local.activeDocument().name, c.expectedSelection) << c.selected << " " << c.closed;
        EXPECT_EQ(local.statusMessage, "Closed document tab");
    }
}

TEST_F(DocumentActions, ClosingADirtyTabAsksAndTheOnlyTabIsReplacedByAFreshGreeting)
{
    actions.setActiveEditorSource("typed");
    const QUuid id = state.activeDocument().id;
    // Closing the dirty active tab only raises the confirmation and records which tab is pending;
    // nothing is closed yet.
    actions.requestCloseEditorDocument(id);
    EXPECT_TRUE(state.showingCloseEditorConfirmation);
    EXPECT_EQ(state.pendingCloseEditorID, id);
    // Cancelling keeps the typed text and clears the pending id.
    actions.cancelPendingClose();
    EXPECT_EQ(state.activeDocument().source, "typed");
    EXPECT_FALSE(state.pendingCloseEditorID.has_value());

    actions.requestCloseEditorDocument(id);
    // Discarding closes the only tab. A new untitled greeting document with a new id takes its
    // place, is clean and becomes the selection.
    actions.discardPendingClose();
    ASSERT_EQ(state.editorDocuments.size(), 1u);
    EXPECT_NE(state.activeDocument().id, id);
    EXPECT_EQ(state.activeDocument().name, "Untitled.sb");
    EXPECT_EQ(state.activeDocument().source, EditorDocument::helloWorldSource());
    EXPECT_FALSE(state.activeDocument().isDirty());
    EXPECT_EQ(state.selectedEditorDocumentID, state.activeDocument().id);
}

TEST_F(DocumentActions, ClosingTheWindowWithUnsavedWorkAsksSaveDiscardOrCancel)
{
    using Answer = OrvantaDocumentDialogs::UnsavedAnswer;
    // With no dirty document the method returns true without asking, so no titles are recorded.
    EXPECT_TRUE(actions.resolveUnsavedDocumentsBeforeClosing()) << "nothing unsaved: no question";
    EXPECT_TRUE(dialogs.lastUnsavedTitles.isEmpty());

    writeBytes(path("One.sb"), "1");
    actions.openBasicFile(path("One.sb"));
    actions.setActiveEditorSource("1 and more");

    // unsavedAnswers scripts the single save/discard/cancel question, which receives every dirty
    // title at once.
    dialogs.unsavedAnswers = {Answer::cancel};
    EXPECT_FALSE(actions.resolveUnsavedDocumentsBeforeClosing());
    EXPECT_EQ(dialogs.lastUnsavedTitles, QStringList{"One.sb"});
    EXPECT_EQ(readBytes(path("One.sb")), "1");

    // Save, but the untitled one's location is not chosen: the window stays.
    actions.selectEditorDocument(state.editorDocuments.front().id);
    actions.setActiveEditorSource("draft");
    dialogs.unsavedAnswers = {Answer::save};
    EXPECT_FALSE(actions.resolveUnsavedDocumentsBeforeClosing());
    // The question lists every dirty document in tab order, the untitled one first.
    EXPECT_EQ(dialogs.lastUnsavedTitles, (QStringList{"Untitled.sb", "One.sb"}));
    // The failed save keeps both tabs open.
    EXPECT_EQ(state.editorDocuments.size(), 2u);

    dialogs.unsavedAnswers = {Answer::save};
    dialogs.saveAnswers = {path("Draft.sb")};
    // Once a location is queued for the untitled document, both documents are written and the
    // window may close.
    EXPECT_TRUE(actions.resolveUnsavedDocumentsBeforeClosing());
    EXPECT_EQ(readBytes(path("Draft.sb")), "draft");
    EXPECT_EQ(readBytes(path("One.sb")), "1 and more");

    actions.setActiveEditorSource("later");
    // Discard lets the window close without writing "later" to the file.
    dialogs.unsavedAnswers = {Answer::discard};
    EXPECT_TRUE(actions.resolveUnsavedDocumentsBeforeClosing());
}

TEST_F(DocumentActions, AHydratedProjectOpensInASecondTabAndShowsItsFiles)
{
    writeBytes(path("main.sb"), "shared");
    actions.openBasicFile(path("main.sb"));
    // Unlike opening the same file twice, hydrating a project adds another tab for main.sb even
    // though one is already open.
    actions.openHydratedProject(path("main.sb"), "Maze Runner");
    EXPECT_EQ(titles(), (QStringList{"Untitled.sb", "main.sb", "main.sb"}));
    EXPECT_EQ(state.statusMessage, "Hydrated shared project 'Maze Runner' with linked files.");
    // The output names the project folder, which is the directory holding the file.
    EXPECT_EQ(state.output.last(), "Opened shared project: " + folder.path());
    EXPECT_EQ(state.selectedPanel, OrvantaPanel::files);

    const auto before = state.editorDocuments.size();
    // A file that does not exist adds no tab.
    actions.openHydratedProject(path("missing.sb"), "Gone");
    EXPECT_EQ(state.editorDocuments.size(), before);
}
