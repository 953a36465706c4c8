#pragma once
// The documents of the reference dictionary workspace and everything its two panes edit, with
// the operations of its header, tabs, base reference and member form. GUI thread only; every
// change emits `changed`. The file dialogs are the view's; these operations take their answers.
#include "LibraryDictionaryWorkspace/LibraryBuilderDocument.hpp"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

class LibraryDictionaryWorkspaceState : public QObject {
    Q_OBJECT
public:
    using SaveHandler = std::function<QString(const BasicLibraryManifest&)>;
    // Asked for a location when the document has no file yet, with the proposed file name;
    // none when the user cancelled.
    using SaveLocationChooser = std::function<std::optional<std::filesystem::path>(const QString& proposedName)>;

    explicit LibraryDictionaryWorkspaceState(SaveHandler onSaved, QObject* parent = nullptr);

    // Never empty.
    const std::vector<LibraryBuilderDocument>& documents() const { return documents_; }
    const std::optional<QUuid>& selectedDocumentID() const { return selectedDocumentID_; }
    // The position of the selected document, 0 when none is selected or it is gone.
    int activeIndex() const;
    const LibraryBuilderDocument& activeDocument() const { return documents_.at(static_cast<size_t>(activeIndex())); }
    const QString& status() const { return status_; }

    // Selects the first document when none is selected (each time the workspace is shown).
    void selectFirstDocumentIfNone();
    void selectDocument(const QUuid& id);

    void newDocument();
    // Switches to the tab of that file when one holds it, else opens it in a new tab.
    void openDocument(const std::filesystem::path& fileURL);
    void saveDocument(const SaveLocationChooser& chooseLocation);
    // True when the tab was removed at once; false when it has unsaved changes (then it is the
    // pending close) or does not exist.
    bool requestClose(const QUuid& id);
    void removeDocument(const QUuid& id);
    const std::optional<QUuid>& pendingCloseID() const { return pendingCloseID_; }
    // The answers of the close alert.
    void discardPendingClose();
    void cancelPendingClose();
    bool anyUnsavedChanges() const;

    // Base reference.
    const std::string& selectedBaseLibrary() const { return selectedBaseLibrary_; }
    void setSelectedBaseLibrary(const std::string& library);
    const std::string& baseQuery() const { return baseQuery_; }
    void setBaseQuery(const std::string& query);
    const std::set<std::string>& selectedBaseEntries() const { return selectedBaseEntries_; }
    void toggleBaseEntry(const std::string& id);
    std::vector<BasicLibraryEntry> filteredBaseEntries() const;
    void addSelectedBaseEntries();

    // The active document's fields. Author and summary: an empty text makes them absent.
    void setName(const std::string& name);
    void setVersion(const std::string& version);
    void setAuthor(const std::string& author);
    void setSummary(const std::string& summary);
    void removeMember(int position);

    // The member form.
    struct MemberForm {
        std::string namespaceName = "MyLibrary";
        std::string name;
        std::string kind = "method";
        std::string signature;
        std::string summary;
    };
    const MemberForm& memberForm() const { return form_; }
    // Changes the form without any other effect (the view's fields write here).
    void setMemberForm(const MemberForm& form);
    void addCustomMember();

signals:
    void changed();

private:
    BasicLibraryManifest& activeManifest() { return documents_.at(static_cast<size_t>(activeIndex())).manifest; }
    void setStatus(const QString& text);
    void editActiveManifest(const std::function<void(BasicLibraryManifest&)>& edit);

    SaveHandler onSaved_;
    std::vector<LibraryBuilderDocument> documents_{LibraryBuilderDocument::newDocument()};
    std::optional<QUuid> selectedDocumentID_;
    std::string selectedBaseLibrary_;
    std::string baseQuery_;
    std::set<std::string> selectedBaseEntries_;
    MemberForm form_;
    QString status_ = QStringLiteral("Create or open a library dictionary.");
    std::optional<QUuid> pendingCloseID_;
};
