#pragma once
// The state of one main window: the single source of truth that the command bar, editor, side
// panels, documents, run flow, output and dock read and write (GUI thread only). Fields are read
// directly and written through `set` (or changed in place followed by `touch`), which emits
// `changed` with the field that moved.
#include "Core/BasicDebugBreakpoint.hpp"
#include "Core/BasicDebugSnapshot.hpp"
#include "EditorServices/BasicSignatureHelp.hpp"
#include "Shell/EditorDocument.hpp"
#include "Shell/OrvantaPanel.hpp"

#include <QObject>
#include <QStringList>
#include <QUuid>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <unordered_set>
#include <vector>

class BasicCodeEditorHandle;
class BasicDebugSession;
class BasicExecutionCancellation;
class BasicRuntimeEventSession;
class LibraryCatalogStore;

enum class BasicCodeSharingMode { upload, download };

enum class OrvantaStateField {
    editorDocuments,
    selectedEditorDocumentID,
    selectedWorkspace,
    libraryBuilderContext,
    pendingClose,
    output,
    showingAbout,
    selectedPanel,
    statusMessage,
    cursor,
    run,
    debug,
    collapsedLibrarySections,
    libraryQuery,
    fileExplorerRefresh,
    pendingSnippet,
    currentSignatureHelp,
    dock,
    sharing,
    showingStandaloneExport,
    sidebarWidth,
    dockPanelWidth,
    swiftLibraryLink,
};

class OrvantaMainWindowState : public QObject {
    Q_OBJECT
public:
    explicit OrvantaMainWindowState(QObject* parent = nullptr);
    ~OrvantaMainWindowState() override;

    template <typename Value> void set(Value& field, Value value, OrvantaStateField which)
    {
        if (field == value) return;
        field = std::move(value);
        emit changed(which);
    }
    void touch(OrvantaStateField which) { emit changed(which); }

    // The index of the selected document, 0 when none matches.
    int activeEditorIndex() const;
    const EditorDocument& activeDocument() const
    {
        return editorDocuments.at(static_cast<size_t>(activeEditorIndex()));
    }

    BasicCodeEditorHandle* editorHandle;

    // Persisted run limits (read with their fallbacks; the settings window owns the keys).
    std::int64_t statementBudget = 2500000;
    double dispatchTimeoutSeconds = 30;
    std::int64_t subroutineDepthLimit = 32;

    std::vector<EditorDocument> editorDocuments{EditorDocument::startDocument()};
    std::optional<QUuid> selectedEditorDocumentID;
    OrvantaWorkspace selectedWorkspace = OrvantaWorkspace::editor;
    QString libraryBuilderPage = QStringLiteral("overview");
    bool libraryBuilderHasPackage = false;
    bool libraryBuilderIsSource = false;
    std::optional<QUuid> pendingCloseEditorID;
    bool showingCloseEditorConfirmation = false;
    QStringList output{QStringLiteral("Your program output will appear here."),
                       QStringLiteral("Choose Run when you are ready to try your code.")};
    bool showingAbout = false;
    OrvantaPanel selectedPanel = OrvantaPanel::help;
    QString statusMessage = QStringLiteral("Ready");
    int cursorLine = 1;
    int cursorColumn = 1;
    bool isRunning = false;
    std::shared_ptr<BasicDebugSession> debugSession;
    std::optional<BasicDebugSnapshot> debugSnapshot;
    std::unordered_set<BasicDebugBreakpoint> debugBreakpoints;
    QString debugVariableFilter;
    std::shared_ptr<BasicExecutionCancellation> executionCancellation;
    std::shared_ptr<BasicRuntimeEventSession> runtimeEventSession;
    bool eventDispatchPaused = false;
    std::set<QString> collapsedLibrarySections;
    QString libraryQuery;
    QUuid fileExplorerRefresh = QUuid::createUuid();
    std::optional<QString> pendingSnippet;
    std::optional<BasicSignatureHelp> currentSignatureHelp;
    bool dockProgramWindows = false;
    bool activeDockMode = false;
    bool programUsesTextWindow = false;
    bool programUsesGraphicsWindow = false;
    std::optional<BasicCodeSharingMode> codeShareMode;
    QString pendingShareSource;
    QString pendingShareTitle = QStringLiteral("Untitled");
    bool showingStandaloneExport = false;
    double sidebarWidth = 350;
    double dockPanelWidth = 340;

    // The window's library catalog (made with the library workshop) and the host-link flow of
    // native libraries; the link fields move together under `swiftLibraryLink`.
    LibraryCatalogStore* libraryCatalog = nullptr;
    std::optional<std::filesystem::path> pendingSwiftLibraryPackageURL;
    QString pendingSwiftLibraryBuildConfiguration = QStringLiteral("release");
    QString pendingSwiftLibraryDetails;
    bool showingSwiftLibraryTrustConfirmation = false;
    bool isBuildingSwiftLibrary = false;
    // Lets the user pick a native package and inspects it for linking (the libraries panel's
    // "Link to Host"); installed with the host-link flow.
    std::function<void()> chooseSwiftLibraryPackage;

signals:
    void changed(OrvantaStateField field);
};
