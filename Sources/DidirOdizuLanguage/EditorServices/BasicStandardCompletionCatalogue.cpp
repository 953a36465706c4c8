/*
 * Turns the constant catalogue rows into library entries and keeps only the method rows that the
 * runtime can answer. makeEntry derives name, kind and insert text from each row's signature.
 * AnsweredMethods checks a method against the built-in table and then against the member names
 * reported by a provider callback, caching each library's list. installProviderMemberNames
 * publishes that callback through an atomic pointer, which standardEntries and
 * BasicStandardLibraryCatalog::entries read once when they are first built.
 */
#include "EditorServices/BasicStandardCompletionCatalogue.hpp"

#include "Core/BasicBuiltinDispatcher.hpp"
#include "EditorServices/BasicStandardCompletionCatalogueRows.hpp"
#include "Foundation/BasicPlatformWording.hpp"
#include "Foundation/BasicUnicode.hpp"

#include <algorithm>
#include <atomic>
#include <map>
#include <optional>

namespace {

// Separates an event's name from the rest of its signature, as in "MouseDown = handler".
constexpr std::string_view eventMarker = " = ";

// Summaries name the platform the runtime runs on; the rows keep the original system name.
std::string platformSummary(std::string_view summary)
{
    // Each occurrence of this word is replaced by the platform wording. The next search starts
    // after the inserted text, so a replacement that contains the word is not replaced again.
    constexpr std::string_view originalSystem = "macOS";
    std::string text(summary);
    for (std::size_t at = text.find(originalSystem); at != std::string::npos;
         at = text.find(originalSystem, at + BasicPlatformWording::operatingSystem.size()))
        text.replace(at, originalSystem.size(), BasicPlatformWording::operatingSystem);
    return text;
}

// Name, kind and insert text follow from the signature: "Name(...)" is a method, "Name = ..."
// an event, a bare name a property. Controller events insert "Name = ", other events the name.
BasicLibraryEntry makeEntry(const BasicStandardCompletionRow& row)
{
    const std::string_view signature = row.signature;
    const std::size_t parenthesis = signature.find('(');
    const std::size_t marker = signature.find(eventMarker);
    std::string name;
    std::string kind;
    std::optional<std::string> insertText;
    // "(" is tested before " = ", so a signature containing both is treated as a method.
    if (parenthesis != std::string_view::npos) {
        name = signature.substr(0, parenthesis);
        kind = "method";
    } else if (marker != std::string_view::npos) {
        name = signature.substr(0, marker);
        kind = "event";
        // For a GameController event "ButtonDown = …" the insert text is "ButtonDown = "; for any
        // other library it is just "ButtonDown".
        insertText = row.library == "GameController" ? name + std::string(eventMarker) : name;
    } else {
        name = signature;
        kind = "property";
    }
    // Every catalogue entry is marked native, whatever its kind.
    return BasicLibraryEntry(std::string(row.library), std::move(name), std::string(signature),
                             platformSummary(row.summary), std::move(kind), std::move(insertText),
                             BasicLibraryExecutionStatus::native);
}

// Constant-initialised, so an installer running during static initialisation finds it set up.
std::atomic<BasicIntelliSense::ProviderMemberNames> installedNames{nullptr};

// Whether the runtime answers a method row: a built-in member, or a row of the namespace's
// providers. A namespace whose providers list nothing keeps its rows.
class AnsweredMethods {
public:
    // A null callback keeps every row.
    explicit AnsweredMethods(BasicIntelliSense::ProviderMemberNames names) : names_(names) { }

    // Entries that are not methods always pass. Library and member are lower-cased first, because
    // the provider lists are lower-case, and the built-in table is looked up under
    // "library.member".
    bool answers(const BasicLibraryEntry& entry)
    {
        if (!names_ || entry.kind != "method") return true;
        const std::string library = BasicUnicode::lowercased(entry.library);
        const std::string member = BasicUnicode::lowercased(entry.name);
        if (BasicBuiltinTable::shared().member(library + "." + member)) return true;
        auto listed = providerMembers_.find(library);
        // The callback runs at most once per library for each AnsweredMethods. Its result is
        // cached even when empty.
        if (listed == providerMembers_.end()) listed = providerMembers_.emplace(library, names_(library)).first;
        // An empty list keeps every method of that library; otherwise the lower-cased member must
        // appear in it exactly.
        return listed->second.empty() ||
            std::find(listed->second.begin(), listed->second.end(), member) != listed->second.end();
    }

private:
    BasicIntelliSense::ProviderMemberNames names_;
    std::map<std::string, std::vector<std::string>> providerMembers_;
};

// Keeps the row order and drops the rows that answers rejects.
void append(std::vector<BasicLibraryEntry>& entries, std::span<const BasicStandardCompletionRow> rows,
            AnsweredMethods& answered)
{
    for (const BasicStandardCompletionRow& row : rows) {
        BasicLibraryEntry entry = makeEntry(row);
        if (answered.answers(entry)) entries.push_back(std::move(entry));
    }
}

} // namespace

namespace BasicIntelliSense {

const std::vector<std::string>& classicBaseLibraries()
{
    static const std::vector<std::string> names{
        "Array",          "Clock",     "Controls", "Desktop",    "Dictionary", "File",    "Flickr",
        "GraphicsWindow", "ImageList", "Math",     "Mouse",      "Network",    "Program", "Shapes",
        "Sound",          "Stack",     "Text",     "TextWindow", "Timer",      "Turtle",
    };
    return names;
}

const std::vector<std::string>& keywords()
{
    static const std::vector<std::string> words{
        "If",     "Then",   "ElseIf", "Else",   "EndIf", "For", "To",  "Step", "EndFor", "While", "EndWhile", "Sub",
        "EndSub", "Return", "Import", "Export", "And",   "Or",  "Not", "True", "False",  "Goto",  "Mod",
    };
    return words;
}

// The release store pairs with the acquire loads in the catalogue builders, so a callback stored
// before the first build is seen there fully set up.
void installProviderMemberNames(ProviderMemberNames names) noexcept
{
    installedNames.store(names, std::memory_order_release);
}

std::vector<BasicLibraryEntry> answeredEntries(ProviderMemberNames names)
{
    AnsweredMethods answered(names);
    std::vector<BasicLibraryEntry> all;
    // Reserves for every row, since filtering can only shrink the list.
    all.reserve(BasicStandardCompletionRows::builtIn().size() + BasicStandardCompletionRows::supplementary().size());
    append(all, BasicStandardCompletionRows::builtIn(), answered);
    append(all, BasicStandardCompletionRows::supplementary(), answered);
    return all;
}

const std::vector<BasicLibraryEntry>& standardEntries()
{
    // Evaluated on the first call only; a callback installed after that does not rebuild the list.
    static const std::vector<BasicLibraryEntry> entries =
        answeredEntries(installedNames.load(std::memory_order_acquire));
    return entries;
}

} // namespace BasicIntelliSense

namespace BasicStandardLibraryCatalog {

const std::vector<BasicLibraryEntry>& entries()
{
    // Uses its own AnsweredMethods and cache, so the callback may be asked again about libraries
    // that standardEntries already asked about.
    static const std::vector<BasicLibraryEntry> supplementary = [] {
        std::vector<BasicLibraryEntry> rows;
        AnsweredMethods answered(installedNames.load(std::memory_order_acquire));
        append(rows, BasicStandardCompletionRows::supplementary(), answered);
        return rows;
    }();
    return supplementary;
}

} // namespace BasicStandardLibraryCatalog
