/*
 * Carries out document operations on the shared window state: each action changes `state_` fields
 * directly and then announces them with `touch` or `set`, naming the changed field so that
 * listeners can react. Before it adds, switches to or saves a document, it calls
 * `snapshotActiveEditor` to copy the live editor text into the active document, so the text typed
 * there is kept once another document is selected. Dialogs come from the injected
 * `OrvantaDocumentDialogs`. File contents go through `OrvantaProgramFile`, whose `read` yields
 * either the text or a `Failure`. Closing a dirty tab takes two steps:
 * `requestCloseEditorDocument` records a pending id and raises the confirmation, then
 * `discardPendingClose` or `cancelPendingClose` settles it.
 */
#include "Shell/OrvantaDocumentActions.hpp"

#include "Editor/BasicCodeEditorHandle.hpp"
#include "Shell/OrvantaPlatformWording.hpp"
#include "Shell/OrvantaProgramFile.hpp"

#include <QFileInfo>

using Field = OrvantaStateField;

OrvantaDocumentActions::OrvantaDocumentActions(OrvantaMainWindowState& state, OrvantaDocumentDialogs& dialogs,
                                               QWidget* dialogParent)
    : state_(state), dialogs_(dialogs), dialogParent_(dialogParent)
{
}

// With no active document (the index is out of range) this does nothing. An identical text returns
// early, so the editor handing back unchanged text announces no `editorDocuments` change.
void OrvantaDocumentActions::setActiveEditorSource(const QString& source)
{
    const int index = state_.activeEditorIndex();
    if (index < 0 || index >= static_cast<int>(state_.editorDocuments.size())) return;
    EditorDocument& document = state_.editorDocuments[static_cast<size_t>(index)];
    if (document.source == source) return;
    document.source = source;
    state_.touch(Field::editorDocuments);
}

void OrvantaDocumentActions::snapshotActiveEditor()
{
    // `textView` can be null when no editor is on screen; the stored source is then left as it is.
    if (QPlainTextEdit* view = state_.editorHandle->textView()) setActiveEditorSource(view->toPlainText());
}

// The id is read before the move, because `document` is empty afterwards. The list change is
// announced before the new document is selected, so that selection listeners find the id already
// in the list.
void OrvantaDocumentActions::appendDocument(EditorDocument document)
{
    const QUuid id = document.id;
    state_.editorDocuments.push_back(std::move(document));
    state_.touch(Field::editorDocuments);
    state_.set(state_.selectedEditorDocumentID, std::optional<QUuid>(id), Field::selectedEditorDocumentID);
}

// Switches the panel to Output so that the appended line is in view next to the status message.
void OrvantaDocumentActions::showFailure(const QString& status, const QString& outputLine)
{
    state_.set(state_.statusMessage, status, Field::statusMessage);
    state_.output.append(outputLine);
    state_.touch(Field::output);
    state_.set(state_.selectedPanel, OrvantaPanel::output, Field::selectedPanel);
}

// Snapshots before appending, because selecting the new tab replaces the editor that holds the
// current text.
void OrvantaDocumentActions::newFile()
{
    state_.set(state_.selectedWorkspace, OrvantaWorkspace::editor, Field::selectedWorkspace);
    snapshotActiveEditor();
    // Counts the documents without a file. None gives "Untitled.sb". With two such documents
    // already open, the new one is "Untitled 3.sb".
    const auto untitled = std::count_if(state_.editorDocuments.begin(), state_.editorDocuments.end(),
                                        [](const EditorDocument& document) { return !document.fileURL; });
    EditorDocument document;
    document.name = untitled == 0 ? QStringLiteral("Untitled.sb") : QStringLiteral("Untitled %1.sb").arg(untitled + 1);
    // Source and saved text start equal, the same pairing that `saveFile` sets after a successful
    // write.
    document.source = document.savedSource = QStringLiteral("' New Didir Odizu program\n\n");
    appendDocument(std::move(document));
    state_.set(state_.statusMessage, QStringLiteral("New document tab"), Field::statusMessage);
    // Unlike the failure and save paths, which append, this replaces the whole output with one
    // line.
    state_.set(state_.output, QStringList{QStringLiteral("Created a new document tab.")}, Field::output);
}

void OrvantaDocumentActions::openFile()
{
    state_.set(state_.selectedWorkspace, OrvantaWorkspace::editor, Field::selectedWorkspace);
    // A cancelled dialog yields an empty list, and nothing is opened.
    const QStringList chosen = dialogs_.chooseFilesToOpen(dialogParent_);
    if (!chosen.isEmpty()) openFilesFromFinder(chosen);
}

void OrvantaDocumentActions::openFilesFromFinder(const QStringList& paths)
{
    state_.set(state_.selectedWorkspace, OrvantaWorkspace::editor, Field::selectedWorkspace);
    // Only the suffix "sb" is accepted, in any case, so "Demo.SB" opens and "notes.txt" is skipped
    // without a message. The files open in the given order, each in its own tab.
    for (const QString& path : paths)
        if (QFileInfo(path).suffix().compare(QStringLiteral("sb"), Qt::CaseInsensitive) == 0) openBasicFile(path);
}

void OrvantaDocumentActions::openBasicFile(const QString& path)
{
    // Both this path and the stored ones are standardized before comparing, so two spellings of
    // one file switch to the existing tab instead of opening a second one.
    const QString standardized = standardizedFilePath(path);
    const QString name = QFileInfo(standardized).fileName();
    for (const EditorDocument& document : state_.editorDocuments) {
        if (document.fileURL && standardizedFilePath(*document.fileURL) == standardized) {
            selectEditorDocument(document.id);
            state_.set(state_.statusMessage, QStringLiteral("Switched to ") + name, Field::statusMessage);
            return;
        }
    }
    // The read happens before any snapshot or state change, so a failed open leaves the documents
    // and selection untouched and only reports.
    auto result = OrvantaProgramFile::read(standardized);
    if (auto* failure = std::get_if<OrvantaProgramFile::Failure>(&result)) {
        showFailure(QStringLiteral("Open failed"),
                    QStringLiteral("Could not open %1: %2").arg(name, failure->description));
        return;
    }
    // Snapshots here, after the read succeeded, because appending selects the new tab.
    snapshotActiveEditor();
    EditorDocument document;
    document.name = name;
    document.source = document.savedSource = std::get<QString>(std::move(result));
    document.fileURL = standardized;
    appendDocument(std::move(document));
    // Any pending snippet and signature help belonged to the previous document, so both are
    // cleared.
    state_.set(state_.pendingSnippet, std::optional<QString>(), Field::pendingSnippet);
    state_.set(state_.currentSignatureHelp, std::optional<BasicSignatureHelp>(), Field::currentSignatureHelp);
    state_.set(state_.statusMessage, QStringLiteral("Opened %1 in a new tab").arg(name), Field::statusMessage);
    state_.set(state_.output,
               QStringList{OrvantaPlatformWording::worded(QStringLiteral("Loaded %1 from Finder")).arg(name)},
               Field::output);
}

// Returns false when there is no active document, when the save dialog is cancelled or returns an
// empty path, and when the write fails. On each of these paths the document list keeps its old
// entry.
bool OrvantaDocumentActions::saveFile()
{
    state_.set(state_.selectedWorkspace, OrvantaWorkspace::editor, Field::selectedWorkspace);
    const int index = state_.activeEditorIndex();
    if (index < 0 || index >= static_cast<int>(state_.editorDocuments.size())) return false;
    snapshotActiveEditor();
    // Works on a copy, which is written back below only once the write has succeeded.
    EditorDocument document = state_.editorDocuments[static_cast<size_t>(index)];

    QString target;
    if (document.fileURL) {
        target = *document.fileURL;
    } else {
        const std::optional<QString> chosen = dialogs_.chooseSaveLocation(dialogParent_, document.name);
        if (!chosen || chosen->isEmpty()) return false;
        // Only a newly chosen location is standardized. A stored `fileURL` is used as it is, since
        // the open paths store it standardized.
        target = standardizedFilePath(*chosen);
    }

    // `write` yields a failure only when it could not write. The document then keeps no file and
    // its old saved text.
    if (const auto failure = OrvantaProgramFile::write(target, document.source)) {
        showFailure(QStringLiteral("Save failed"), QStringLiteral("Could not save file: ") + failure->description);
        return false;
    }
    document.fileURL = target;
    document.name = QFileInfo(target).fileName();
    document.savedSource = document.source;
    // The list may have been changed by the dialog's event loop: write back by identity.
    const int current = state_.activeEditorIndex();
    if (current < static_cast<int>(state_.editorDocuments.size()) && state_.editorDocuments[current].id == document.id)
        state_.editorDocuments[static_cast<size_t>(current)] = document;
    state_.touch(Field::editorDocuments);
    state_.set(state_.statusMessage, QStringLiteral("Saved ") + document.name, Field::statusMessage);
    state_.output.append(QStringLiteral("Saved ") + document.name);
    state_.touch(Field::output);
    return true;
}

// Snapshots first so the outgoing document keeps its latest text. The id is stored even if no
// document has it; the status then reads "Editing document".
void OrvantaDocumentActions::selectEditorDocument(const QUuid& id)
{
    snapshotActiveEditor();
    state_.set(state_.selectedEditorDocumentID, std::optional<QUuid>(id), Field::selectedEditorDocumentID);
    state_.set(state_.pendingSnippet, std::optional<QString>(), Field::pendingSnippet);
    state_.set(state_.currentSignatureHelp, std::optional<BasicSignatureHelp>(), Field::currentSignatureHelp);
    QString title = QStringLiteral("document");
    for (const EditorDocument& document : state_.editorDocuments)
        if (document.id == id) title = document.title();
    state_.set(state_.statusMessage, QStringLiteral("Editing ") + title, Field::statusMessage);
}

void OrvantaDocumentActions::requestCloseEditorDocument(const QUuid& id)
{
    // Snapshots only when the selected document is the one closing, so that its dirty check below
    // sees the latest editor text.
    if (state_.selectedEditorDocumentID == id) snapshotActiveEditor();
    const auto found = std::find_if(state_.editorDocuments.begin(), state_.editorDocuments.end(),
                                    [&](const EditorDocument& document) { return document.id == id; });
    if (found == state_.editorDocuments.end()) return;
    if (!found->isDirty()) {
        removeEditorDocument(id);
        return;
    }
    // Both the pending id and the alert flag are announced under `pendingClose`.
    state_.set(state_.pendingCloseEditorID, std::optional<QUuid>(id), Field::pendingClose);
    state_.set(state_.showingCloseEditorConfirmation, true, Field::pendingClose);
}

void OrvantaDocumentActions::discardPendingClose()
{
    state_.set(state_.showingCloseEditorConfirmation, false, Field::pendingClose);
    // Removes the document named by the pending id when there is one. The id is cleared afterwards
    // either way.
    if (const std::optional<QUuid> id = state_.pendingCloseEditorID) removeEditorDocument(*id);
    state_.set(state_.pendingCloseEditorID, std::optional<QUuid>(), Field::pendingClose);
}

void OrvantaDocumentActions::cancelPendingClose()
{
    // Leaves the document open, only dropping the pending close.
    state_.set(state_.showingCloseEditorConfirmation, false, Field::pendingClose);
    state_.set(state_.pendingCloseEditorID, std::optional<QUuid>(), Field::pendingClose);
}

// Keeps the list non-empty: removing the last document puts `startDocument` in its place and
// selects it. Removing the selected document selects its neighbour at the same index, or the new
// last one. Example: with A, B, C and C selected, removing C gives `min(2, 1) = 1`, so B is
// selected; removing B from the same list selects C. Removing an unselected document keeps the
// selection.
void OrvantaDocumentActions::removeEditorDocument(const QUuid& id)
{
    auto& documents = state_.editorDocuments;
    const auto found = std::find_if(documents.begin(), documents.end(),
                                    [&](const EditorDocument& document) { return document.id == id; });
    if (found == documents.end()) return;
    const auto index = static_cast<size_t>(found - documents.begin());
    const bool wasSelected = state_.selectedEditorDocumentID == id;
    documents.erase(found);
    std::optional<QUuid> selection = state_.selectedEditorDocumentID;
    if (documents.empty()) {
        documents.push_back(EditorDocument::startDocument());
        selection = documents.front().id;
    } else if (wasSelected) {
        selection = documents[std::min(index, documents.size() - 1)].id;
    }
    // The selection first, so that the editor is rebuilt once, for the document that stays.
    state_.set(state_.selectedEditorDocumentID, selection, Field::selectedEditorDocumentID);
    state_.touch(Field::editorDocuments);
    state_.set(state_.currentSignatureHelp, std::optional<BasicSignatureHelp>(), Field::currentSignatureHelp);
    state_.set(state_.statusMessage, QStringLiteral("Closed document tab"), Field::statusMessage);
}

// An unreadable entry file returns at once with no state change and no message. Unlike
// `openBasicFile`, this does not look for a tab already showing the path.
void OrvantaDocumentActions::openHydratedProject(const QString& entryPath, const QString& title)
{
    auto result = OrvantaProgramFile::read(entryPath);
    if (!std::holds_alternative<QString>(result)) return;
    state_.set(state_.selectedWorkspace, OrvantaWorkspace::editor, Field::selectedWorkspace);
    snapshotActiveEditor();
    EditorDocument document;
    document.fileURL = standardizedFilePath(entryPath);
    document.name = QFileInfo(*document.fileURL).fileName();
    document.source = document.savedSource = std::get<QString>(std::move(result));
    appendDocument(std::move(document));
    state_.set(state_.pendingSnippet, std::optional<QString>(), Field::pendingSnippet);
    state_.set(state_.currentSignatureHelp, std::optional<BasicSignatureHelp>(), Field::currentSignatureHelp);
    state_.set(state_.statusMessage, QStringLiteral("Hydrated shared project '%1' with linked files.").arg(title),
               Field::statusMessage);
    state_.output.append(QStringLiteral("Opened shared project: ") + QFileInfo(entryPath).absolutePath());
    state_.touch(Field::output);
    // Ends with the Files panel rather than Output selected.
    state_.set(state_.selectedPanel, OrvantaPanel::files, Field::selectedPanel);
}

// Snapshots first so that edits in the live editor count as unsaved. Titles and ids are gathered
// before the dialog, because the dialog runs its own event loop and the saves below change the
// selection.
bool OrvantaDocumentActions::resolveUnsavedDocumentsBeforeClosing()
{
    snapshotActiveEditor();
    QStringList titles;
    std::vector<QUuid> dirty;
    for (const EditorDocument& document : state_.editorDocuments) {
        if (!document.isDirty()) continue;
        titles.append(document.title());
        dirty.push_back(document.id);
    }
    if (dirty.empty()) return true;
    switch (dialogs_.askAboutUnsavedDocuments(dialogParent_, titles)) {
    case OrvantaDocumentDialogs::UnsavedAnswer::cancel: return false;
    case OrvantaDocumentDialogs::UnsavedAnswer::discard: return true;
    case OrvantaDocumentDialogs::UnsavedAnswer::save: break;
    }
    // Each dirty document is selected so that `saveFile` acts on it. The first save that is
    // cancelled or fails stops the loop and keeps the window open, while earlier saves stay
    // written.
    for (const QUuid& id : dirty) {
        selectEditorDocument(id);
        if (!saveFile()) return false;
    }
    return true;
}
