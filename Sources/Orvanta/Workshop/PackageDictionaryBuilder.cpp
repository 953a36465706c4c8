/*
 * Keeps the package dictionary in the workshop state. The symbols are parsed from the source text
 * when a source library manifest is present, otherwise taken from the state's library entries, and
 * recorded descriptions overlay their summaries. Loading reads the saved descriptions, then
 * refreshes the selection and the draft. Selecting, applying and saving each go through
 * workspace.update. install binds the three workspace callbacks by capturing the workspace by
 * reference.
 */
#include "Workshop/PackageDictionaryBuilder.hpp"

#include "Workshop/LibraryBuilderWorkspace.hpp"

#include "EditorServices/BasicLibraryManifest.hpp"
#include "Foundation/BasicFileOperations.hpp"
#include "Packages/BasicSourceLibraryLoader.hpp"

#include "Packages/BasicJSONCodingError.hpp"

#include <algorithm>

namespace fs = std::filesystem;

namespace {

// The string id is the key of dictionaryDescriptions and the value compared against
// selectedDictionarySymbolID.
QString idOf(const BasicLibraryEntry& entry) { return QString::fromStdString(entry.id()); }

// The summary of the symbol `id` as the list shows it, or empty text.
QString overlaidSummary(const std::vector<BasicLibraryEntry>& symbols, const std::optional<QString>& id)
{
    // No selection gives an empty draft.
    if (!id) return {};
    for (const auto& symbol : symbols)
        if (idOf(symbol) == *id) return QString::fromStdString(symbol.summary);
    return {};
}

void recordDraft(LibraryWorkshopState& state, const QString& id)
{
    // Trimming means an all-whitespace draft records an empty description, which still replaces
    // the symbol's summary.
    state.dictionaryDescriptions[id] = state.dictionaryDraft.trimmed();
}

} // namespace

std::vector<BasicLibraryEntry> PackageDictionaryBuilder::dictionarySymbols(const LibraryWorkshopState& state)
{
    // The source is parsed anew on every call, so the symbols follow unsaved edits; callers such
    // as showState and refreshDictionarySymbols call this repeatedly.
    std::vector<BasicLibraryEntry> symbols = state.sourceLibraryManifest
        ? BasicSourceLibraryLoader::topLevelIntelliSenseEntries(state.sourceText.toStdString(),
                                                                state.sourceLibraryManifest->namespaceName)
        : state.libraryEntries;
    // Descriptions whose id no longer matches a symbol stay in the map but are neither shown nor
    // written, since both use only these symbols.
    for (auto& symbol : symbols)
        if (const auto found = state.dictionaryDescriptions.find(idOf(symbol));
            found != state.dictionaryDescriptions.end())
            symbol.summary = found->second.toStdString();
    return symbols;
}

std::optional<BasicLibraryEntry> PackageDictionaryBuilder::selectedDictionarySymbol(const LibraryWorkshopState& state)
{
    if (!state.selectedDictionarySymbolID) return std::nullopt;
    for (auto& symbol : dictionarySymbols(state))
        if (idOf(symbol) == *state.selectedDictionarySymbolID) return symbol;
    return std::nullopt;
}

std::optional<fs::path> PackageDictionaryBuilder::dictionaryManifestURL(const LibraryWorkshopState& state)
{
    if (!state.packageURL) return std::nullopt;
    return state.isSourceLibrary() ? *state.packageURL / "Dictionary.sblibrary.json"
                                   : *state.packageURL / "Artifacts" / "intellisense.sblibrary.json";
}

void PackageDictionaryBuilder::loadDictionaryDescriptions(LibraryBuilderWorkspace& workspace)
{
    std::map<QString, QString> descriptions;
    if (const auto url = dictionaryManifestURL(workspace.state())) {
        try {
            const BasicLibraryManifest saved =
                BasicLibraryManifest::fromJSON(BasicJSONCoding::parse(BasicFileOperations::readBytes(*url)));
            // A name written twice keeps its last description.
            for (const auto& entry : saved.entries) descriptions[idOf(entry)] = QString::fromStdString(entry.summary);
        } catch (const std::exception&) {
            // Any read, parse or decode failure drops even the entries gathered so far, leaving no
            // descriptions rather than some.
            descriptions.clear(); // a missing or unreadable dictionary holds no descriptions
        }
    }
    // The whole map is replaced, so descriptions applied in memory but never saved are discarded.
    workspace.update([&](LibraryWorkshopState& state) { state.dictionaryDescriptions = std::move(descriptions); });
    refreshDictionarySymbols(workspace);
}

void PackageDictionaryBuilder::refreshDictionarySymbols(LibraryBuilderWorkspace& workspace)
{
    workspace.update([](LibraryWorkshopState& state) {
        const std::vector<BasicLibraryEntry> symbols = dictionarySymbols(state);
        if (symbols.empty()) {
            state.selectedDictionarySymbolID.reset();
        } else {
            // With symbols [a, b], a selection of "b" is kept, while a selection of "c" or none
            // becomes "a".
            const bool kept = state.selectedDictionarySymbolID &&
                std::any_of(symbols.begin(), symbols.end(), [&](const BasicLibraryEntry& symbol) {
                                  return idOf(symbol) == *state.selectedDictionarySymbolID;
                              });
            if (!kept) state.selectedDictionarySymbolID = idOf(symbols.front());
        }
        // The draft is reset even when the selection is kept, so an edit that was not applied is
        // lost.
        state.dictionaryDraft = overlaidSummary(symbols, state.selectedDictionarySymbolID);
        // The count covers all discovered symbols, described or not.
        state.status = QStringLiteral("Discovered %1 public symbol(s).").arg(symbols.size());
    });
}

void PackageDictionaryBuilder::selectSymbol(LibraryBuilderWorkspace& workspace, const std::optional<QString>& id)
{
    workspace.update([&](LibraryWorkshopState& state) {
        state.selectedDictionarySymbolID = id;
        // The draft shows the overlaid summary, so an applied but unsaved description reappears
        // when its symbol is chosen again.
        state.dictionaryDraft = overlaidSummary(dictionarySymbols(state), id);
    });
}

void PackageDictionaryBuilder::applyDescription(LibraryBuilderWorkspace& workspace, const QString& id)
{
    workspace.update([&](LibraryWorkshopState& state) {
        recordDraft(state, id);
        state.status = QStringLiteral("Updated description for %1.").arg(id);
    });
}

void PackageDictionaryBuilder::saveDictionaryDescriptions(LibraryBuilderWorkspace& workspace)
{
    if (!workspace.state().packageURL) return;
    // With packageURL set, dictionaryManifestURL always returns a path, so this dereference holds.
    const fs::path url = *dictionaryManifestURL(workspace.state());
    // Records the current draft for the selected symbol first, so an edit that was not applied is
    // still saved.
    if (const auto selected = selectedDictionarySymbol(workspace.state()))
        workspace.update([&](LibraryWorkshopState& state) { recordDraft(state, idOf(*selected)); });

    // Read after that update so the recorded draft is part of dictionarySymbols below.
    const LibraryWorkshopState& state = workspace.state();
    BasicLibraryManifest dictionary;
    dictionary.name = workspace.currentLibraryName().toStdString();
    // Version taken from the package manifest, else the source library manifest, else 1.0.0.
    dictionary.version = state.packageManifest ? state.packageManifest->version
        : state.sourceLibraryManifest          ? state.sourceLibraryManifest->version
                                               : "1.0.0";
    dictionary.entries = dictionarySymbols(state);
    try {
        // Only a native package's Artifacts folder is created; a source library's file goes
        // straight into the package folder.
        if (!state.isSourceLibrary()) fs::create_directories(url.parent_path());
        dictionary.write(url);
    } catch (const std::exception& failure) {
        workspace.showError(QStringLiteral("Couldn't save the library dictionary. ") +
                            QString::fromStdString(failure.what()));
        return;
    }
    // Reached only after a successful write; on failure the status and the catalog stay as they
    // were.
    workspace.update([&](LibraryWorkshopState& written) {
        written.status = QStringLiteral("Saved descriptions for %1 symbol(s).").arg(dictionary.entries.size());
    });
    // The callback is optional, so a save with no catalog listener still succeeds.
    if (workspace.inputs().onCatalogChanged) workspace.inputs().onCatalogChanged();
}

void PackageDictionaryBuilder::install(LibraryBuilderWorkspace& workspace)
{
    // Each closure captures the workspace by reference, so it must not outlive the workspace.
    workspace.loadDictionaryDescriptions = [&workspace] { loadDictionaryDescriptions(workspace); };
    workspace.refreshDictionarySymbols = [&workspace] { refreshDictionarySymbols(workspace); };
    workspace.saveDictionaryDescriptions = [&workspace] { saveDictionaryDescriptions(workspace); };
}
