/*
 * Keeps the tabbed dictionary documents, the selected tab, the base-reference filter and picks,
 * the member form and the status text, and applies every workspace command to them. Documents
 * start as one blank document, and removing the last one adds a fresh blank one, so `activeIndex`
 * always names a real document. Closing a tab with unsaved changes is two steps: `requestClose`
 * records it as pending, then `discardPendingClose` or `cancelPendingClose` settles it. Saving
 * writes the active manifest, records it as saved, then hands a copy to `onSaved_`, whose
 * non-empty reply replaces the default status. Most state changes end in `changed`, either
 * directly or through `setStatus`.
 */
#include "LibraryDictionaryWorkspace/LibraryDictionaryWorkspaceState.hpp"

#include "LibraryDictionaryWorkspace/LibraryDictionarySaving.hpp"

#include "EditorServices/BasicIntelliSense.hpp"
#include "Foundation/BasicUnicode.hpp"

#include <algorithm>

namespace fs = std::filesystem;

namespace {

// Made absolute and then lexically normalised so that two spellings of one file compare equal. For
// example, `dir/../a.sblibrary.json` matches the absolute path of `a.sblibrary.json`. Symbolic
// links are not resolved.
fs::path standardized(const fs::path& path) { return fs::absolute(path).lexically_normal(); }

QString fileName(const fs::path& path) { return QString::fromStdString(path.filename().string()); }

// Two entries count as one member when their uniqueness keys match. Adding base entries uses this
// to skip members already present, and the member form uses it to replace an existing member.
bool sameMember(const BasicLibraryEntry& a, const BasicLibraryEntry& b)
{
    return a.uniquenessKey() == b.uniquenessKey();
}

} // namespace

LibraryDictionaryWorkspaceState::LibraryDictionaryWorkspaceState(SaveHandler onSaved, QObject* parent)
    : QObject(parent), onSaved_(std::move(onSaved)),
      selectedBaseLibrary_(BasicIntelliSense::classicBaseLibraries().front())
{
}

int LibraryDictionaryWorkspaceState::activeIndex() const
{
    // With no selection, or a selected id that no longer exists, position 0 is returned. It is
    // always valid because `documents_` is never empty.
    if (!selectedDocumentID_) return 0;
    const auto found = std::find_if(documents_.begin(), documents_.end(), [&](const LibraryBuilderDocument& document) {
        return document.id == *selectedDocumentID_;
    });
    return found == documents_.end() ? 0 : static_cast<int>(found - documents_.begin());
}

void LibraryDictionaryWorkspaceState::setStatus(const QString& text)
{
    status_ = text;
    emit changed();
}

void LibraryDictionaryWorkspaceState::selectFirstDocumentIfNone()
{
    if (selectedDocumentID_) return;
    // `front()` relies on `documents_` never being empty.
    selectedDocumentID_ = documents_.front().id;
    emit changed();
}

void LibraryDictionaryWorkspaceState::selectDocument(const QUuid& id)
{
    selectedDocumentID_ = id;
    // Base-entry picks belong to the tab they were made in, so switching tabs drops them.
    selectedBaseEntries_.clear();
    emit changed();
}

void LibraryDictionaryWorkspaceState::newDocument()
{
    documents_.push_back(LibraryBuilderDocument::newDocument());
    selectedDocumentID_ = documents_.back().id;
    selectedBaseEntries_.clear();
    setStatus(QStringLiteral("Created a new dictionary tab."));
}

void LibraryDictionaryWorkspaceState::openDocument(const fs::path& fileURL)
{
    // Open tabs are matched by standardised path, but a new tab keeps the path exactly as it was
    // given.
    const fs::path chosen = standardized(fileURL);
    for (const LibraryBuilderDocument& document : documents_) {
        if (document.fileURL && standardized(*document.fileURL) == chosen) {
            selectedDocumentID_ = document.id;
            setStatus(QStringLiteral("Switched to ") + fileName(fileURL) + QStringLiteral("."));
            return;
        }
    }
    BasicLibraryManifest manifest;
    try {
        // A manifest that fails to load adds no tab. The error text goes to the status with a hint
        // about the expected file type.
        manifest = BasicIntelliSense::loadManifest(fileURL);
    } catch (const std::exception& error) {
        setStatus(QStringLiteral("Could not open reference dictionary: ") + QString::fromStdString(error.what()) +
                  QStringLiteral(". Choose a .sblibrary.json file."));
        return;
    }
    // The loaded manifest fills both the edited and the saved copy, so a freshly opened tab starts
    // equal to its file.
    documents_.push_back({QUuid::createUuid(), manifest, manifest, fileURL});
    selectedDocumentID_ = documents_.back().id;
    selectedBaseEntries_.clear();
    setStatus(QStringLiteral("Opened ") + fileName(fileURL) + QStringLiteral("."));
}

void LibraryDictionaryWorkspaceState::saveDocument(const SaveLocationChooser& chooseLocation)
{
    const int index = activeIndex();
    fs::path target;
    // A document that already has a file is written back to it without asking. Only an unsaved
    // document goes through the chooser.
    if (const auto& existing = documents_.at(static_cast<size_t>(index)).fileURL) {
        target = *existing;
    } else {
        // The proposed name is the manifest name plus the extension. For example, "Tools" is
        // proposed as "Tools.sblibrary.json".
        const auto chosen =
            chooseLocation(QString::fromStdString(documents_.at(static_cast<size_t>(index)).manifest.name) +
                           QStringLiteral(".sblibrary.json"));
        // A cancelled or empty choice returns quietly and leaves the status unchanged.
        if (!chosen || chosen->empty()) return;
        target = LibraryDictionarySaving::target(*chosen);
    }
    LibraryBuilderDocument& document = documents_.at(static_cast<size_t>(index));
    // The refusal check runs after the location is chosen and before anything is written. A
    // refused manifest writes nothing and keeps its file path unset.
    if (const auto refusal = LibraryDictionarySaving::refusal(document.manifest)) {
        setStatus(*refusal);
        return;
    }
    try {
        document.manifest.write(target);
    } catch (const std::exception& error) {
        setStatus(QStringLiteral("Save failed: ") + QString::fromStdString(error.what()));
        return;
    }
    // The path and the saved copy are updated only after the write succeeds. A failed write
    // therefore leaves the document unsaved and still without a file.
    document.fileURL = target;
    document.savedManifest = document.manifest;
    const BasicLibraryManifest written = document.manifest;
    const QString reply = onSaved_ ? onSaved_(written) : QString();
    setStatus(reply.isEmpty() ? QStringLiteral("Saved ") + fileName(target) + QStringLiteral(".") : reply);
}

bool LibraryDictionaryWorkspaceState::requestClose(const QUuid& id)
{
    const auto found = std::find_if(documents_.begin(), documents_.end(),
                                    [&](const LibraryBuilderDocument& document) { return document.id == id; });
    if (found == documents_.end()) return false;
    // A clean tab closes at once. A tab with unsaved changes becomes the pending close, and the
    // view reacts to `changed` by asking the user.
    if (!found->hasUnsavedChanges()) {
        removeDocument(id);
        return true;
    }
    pendingCloseID_ = id;
    emit changed();
    return false;
}

void LibraryDictionaryWorkspaceState::removeDocument(const QUuid& id)
{
    const auto found = std::find_if(documents_.begin(), documents_.end(),
                                    [&](const LibraryBuilderDocument& document) { return document.id == id; });
    if (found == documents_.end()) return;
    // The position is taken before erasing, so the selection can move to the neighbour that slides
    // into it.
    const auto position = static_cast<size_t>(found - documents_.begin());
    documents_.erase(found);
    if (documents_.empty()) {
        // Closing the only tab leaves a new blank document in its place.
        documents_.push_back(LibraryBuilderDocument::newDocument());
        selectedDocumentID_ = documents_.front().id;
    } else if (selectedDocumentID_ == id) {
        // For example, closing the selected second of three tabs selects the former third, which
        // is now at position 1. Closing the selected last tab selects the new last one. Closing an
        // unselected tab leaves the selection alone.
        selectedDocumentID_ = documents_.at(std::min(position, documents_.size() - 1)).id;
    }
    setStatus(QStringLiteral("Closed library tab."));
}

void LibraryDictionaryWorkspaceState::discardPendingClose()
{
    // `changed` is emitted even when nothing was pending, after the pending id is cleared.
    if (const auto id = pendingCloseID_) removeDocument(*id);
    pendingCloseID_.reset();
    emit changed();
}

void LibraryDictionaryWorkspaceState::cancelPendingClose()
{
    pendingCloseID_.reset();
    emit changed();
}

bool LibraryDictionaryWorkspaceState::anyUnsavedChanges() const
{
    return std::any_of(documents_.begin(), documents_.end(),
                       [](const LibraryBuilderDocument& document) { return document.hasUnsavedChanges(); });
}

void LibraryDictionaryWorkspaceState::setSelectedBaseLibrary(const std::string& library)
{
    selectedBaseLibrary_ = library;
    emit changed();
}

void LibraryDictionaryWorkspaceState::setBaseQuery(const std::string& query)
{
    baseQuery_ = query;
    emit changed();
}

void LibraryDictionaryWorkspaceState::toggleBaseEntry(const std::string& id)
{
    // `erase` returns 0 when the id was not picked, and the id is then inserted, so each call
    // flips its membership.
    if (!selectedBaseEntries_.erase(id)) selectedBaseEntries_.insert(id);
    emit changed();
}

std::vector<BasicLibraryEntry> LibraryDictionaryWorkspaceState::filteredBaseEntries() const
{
    // The search is built once from the current query and reused for each of the three fields.
    BasicUnicode::CaseInsensitiveSearch search(baseQuery_);
    std::vector<BasicLibraryEntry> result;
    for (const BasicLibraryEntry& entry : BasicIntelliSense::standardEntries()) {
        // Only entries of the chosen base library are considered, whatever the query.
        if (entry.library != selectedBaseLibrary_) continue;
        // The query is used as typed: a query of blanks is not empty.
        if (baseQuery_.empty() || search.isFoundIn(entry.name) || search.isFoundIn(entry.signature) ||
            search.isFoundIn(entry.summary))
            result.push_back(entry);
    }
    // Results are sorted by name ignoring case. The stable sort keeps entries with equal names,
    // such as overloads, in their standard order.
    std::stable_sort(result.begin(), result.end(), [](const BasicLibraryEntry& a, const BasicLibraryEntry& b) {
        return BasicUnicode::caseInsensitiveCompare(a.name, b.name) < 0;
    });
    return result;
}

void LibraryDictionaryWorkspaceState::addSelectedBaseEntries()
{
    int added = 0;
    BasicLibraryManifest& manifest = activeManifest();
    // Picked entries are added in the order of the standard list, not the order of the set.
    for (const BasicLibraryEntry& candidate : BasicIntelliSense::standardEntries()) {
        if (!selectedBaseEntries_.contains(candidate.id())) continue;
        if (std::any_of(manifest.entries.begin(), manifest.entries.end(),
                        [&](const BasicLibraryEntry& entry) { return sameMember(entry, candidate); }))
            continue;
        BasicLibraryEntry copy = candidate;
        // Base entries are copied in as documentation-only, whatever status they had in the
        // standard list.
        copy.executionStatus = BasicLibraryExecutionStatus::documentationOnly;
        manifest.entries.push_back(std::move(copy));
        ++added;
    }
    // The picks are cleared even when nothing was added, because every picked member was already
    // present.
    selectedBaseEntries_.clear();
    setStatus(added > 0 ? QStringLiteral("Added %1 reference member(s).").arg(added)
                        : QStringLiteral("Selected members were already present."));
}

void LibraryDictionaryWorkspaceState::editActiveManifest(const std::function<void(BasicLibraryManifest&)>& edit)
{
    // Every field setter goes through here, so edits always land in the active document and emit
    // `changed`.
    edit(activeManifest());
    emit changed();
}

void LibraryDictionaryWorkspaceState::setName(const std::string& name)
{
    editActiveManifest([&](BasicLibraryManifest& manifest) { manifest.name = name; });
}

void LibraryDictionaryWorkspaceState::setVersion(const std::string& version)
{
    editActiveManifest([&](BasicLibraryManifest& manifest) { manifest.version = version; });
}

void LibraryDictionaryWorkspaceState::setAuthor(const std::string& author)
{
    editActiveManifest([&](BasicLibraryManifest& manifest) {
        // Only an exactly empty text makes the author absent. Blanks are kept as typed.
        manifest.author = author.empty() ? std::nullopt : std::optional<std::string>(author);
    });
}

void LibraryDictionaryWorkspaceState::setSummary(const std::string& summary)
{
    editActiveManifest([&](BasicLibraryManifest& manifest) {
        manifest.summary = summary.empty() ? std::nullopt : std::optional<std::string>(summary);
    });
}

void LibraryDictionaryWorkspaceState::removeMember(int position)
{
    editActiveManifest([&](BasicLibraryManifest& manifest) {
        // An out-of-range position changes nothing, but `changed` is still emitted.
        if (position >= 0 && position < static_cast<int>(manifest.entries.size()))
            manifest.entries.erase(manifest.entries.begin() + position);
    });
}

void LibraryDictionaryWorkspaceState::setMemberForm(const MemberForm& form)
{
    form_ = form;
    emit changed();
}

void LibraryDictionaryWorkspaceState::addCustomMember()
{
    // The namespace, name and signature are trimmed and required. The summary and the kind are
    // used untrimmed.
    const std::string namespaceName(BasicUnicode::trimmed(form_.namespaceName));
    const std::string name(BasicUnicode::trimmed(form_.name));
    const std::string signature(BasicUnicode::trimmed(form_.signature));
    if (namespaceName.empty() || name.empty() || signature.empty()) {
        setStatus(QStringLiteral("Namespace, member name and signature are required."));
        return;
    }
    BasicLibraryEntry member(namespaceName, name, signature, form_.summary, form_.kind, std::nullopt,
                             BasicLibraryExecutionStatus::documentationOnly);
    BasicLibraryManifest& manifest = activeManifest();
    const auto existing = std::find_if(manifest.entries.begin(), manifest.entries.end(),
                                       [&](const BasicLibraryEntry& entry) { return sameMember(entry, member); });
    // The qualified name is read before `member` is moved into the manifest.
    const QString qualifiedName = QString::fromStdString(member.qualifiedName());
    const bool updated = existing != manifest.entries.end();
    // A member with the same uniqueness key is replaced where it stands, keeping its position.
    // Otherwise the member is appended.
    if (updated)
        *existing = std::move(member);
    else
        manifest.entries.push_back(std::move(member));
    // The namespace and the kind stay filled, so several members of one namespace can be entered
    // in a row.
    form_.name.clear();
    form_.signature.clear();
    form_.summary.clear();
    setStatus((updated ? QStringLiteral("Updated ") : QStringLiteral("Added ")) + qualifiedName + QStringLiteral("."));
}
