#pragma once
// The document operations of a main window: New, Open, Save, select, close and remove tabs,
// open requests, and the unsaved-work question before the window closes.
#include "Shell/OrvantaDocumentDialogs.hpp"
#include "Shell/OrvantaMainWindowState.hpp"

class QWidget;

class OrvantaDocumentActions {
public:
    OrvantaDocumentActions(OrvantaMainWindowState& state, OrvantaDocumentDialogs& dialogs, QWidget* dialogParent);

    void setActiveEditorSource(const QString& source);
    // The live editor text, when an editor is on screen, becomes the active document's source.
    void snapshotActiveEditor();

    void newFile();
    void openFile();
    void openFilesFromFinder(const QStringList& paths);
    void openBasicFile(const QString& path);
    // True when the active document was written.
    bool saveFile();
    void selectEditorDocument(const QUuid& id);
    void requestCloseEditorDocument(const QUuid& id);
    // The answers of the "Close this document without saving?" alert.
    void discardPendingClose();
    void cancelPendingClose();
    void removeEditorDocument(const QUuid& id);

    // A project the sharing sheet unpacked: its entry file in a new tab.
    void openHydratedProject(const QString& entryPath, const QString& title);

    // Before the window closes: with unsaved documents, asks Save / Discard / Cancel. Save writes
    // each of them (asking for a location when untitled). False keeps the window open: Cancel,
    // a cancelled save dialog or a failed save.
    bool resolveUnsavedDocumentsBeforeClosing();

private:
    void appendDocument(EditorDocument document);
    void showFailure(const QString& status, const QString& outputLine);

    OrvantaMainWindowState& state_;
    OrvantaDocumentDialogs& dialogs_;
    QWidget* dialogParent_;
};
