/*
 * Sets up the window state's starting values and maps the selected document ID to its position in
 * the document list.
 */
#include "Shell/OrvantaMainWindowState.hpp"

#include "Core/BasicDebugSession.hpp"
#include "Core/BasicExecutionCancellation.hpp"
#include "Core/BasicRuntimeEventSession.hpp"
#include "Editor/BasicCodeEditorHandle.hpp"
#include "EditorServices/BasicIntelliSense.hpp"

OrvantaMainWindowState::OrvantaMainWindowState(QObject* parent)
    : QObject(parent), editorHandle(new BasicCodeEditorHandle(this))
{
    // Every standard library section starts collapsed; entries that share a library add only one
    // name to the set.
    for (const BasicLibraryEntry& entry : BasicIntelliSense::standardEntries())
        collapsedLibrarySections.insert(QString::fromStdString(entry.library));
}

OrvantaMainWindowState::~OrvantaMainWindowState() = default;

int OrvantaMainWindowState::activeEditorIndex() const
{
    if (!selectedEditorDocumentID) return 0;
    for (size_t index = 0; index < editorDocuments.size(); ++index)
        if (editorDocuments[index].id == *selectedEditorDocumentID) return static_cast<int>(index);
    // Reached for a stale ID as well; with an empty list, activeDocument's at() then throws.
    return 0;
}
