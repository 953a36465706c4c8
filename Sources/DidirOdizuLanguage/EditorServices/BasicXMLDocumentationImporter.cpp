/*
 * Imports .NET XML documentation as a documentation-only library manifest. importFile reads the
 * file and streams it through BasicXMLEventReader into DocumentationDelegate, which collects one
 * MemberDoc per member element with cleaned summary, remarks, returns, value and param texts.
 * makeEntries decodes each member id with parsedMember, drops the kinds and names a program cannot
 * use, merges overloads by library and name ignoring case, and sorts the result. The finished
 * manifest must then name only identifiers. importBundledDocumentation finds a bundled file,
 * relabels its entries as one built-in manifest, and returns nothing if any step fails.
 */
#include "EditorServices/BasicXMLDocumentationImporter.hpp"

#include "EditorServices/BasicXMLEventReader.hpp"
#include "Foundation/BasicFileOperations.hpp"
#include "Foundation/BasicIdentifierRule.hpp"
#include "Foundation/BasicOrvantaVersion.hpp"
#include "Foundation/BasicUnicode.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>

#include <unistd.h>

namespace {
namespace fs = std::filesystem;
using BasicIdentifierRule::isIdentifier;

// Documentation gathered for one member element; id is its name attribute, such as
// "M:Ns.Type.Member(System.String)".
struct MemberDoc {
    std::string id;
    std::string summary;
    std::string remarks;
    std::string returns;
    std::string value;
    std::vector<std::pair<std::string, std::string>> parameters;
};

// One member after its id has been decoded, before overloads are merged.
struct Parsed {
    std::string library;
    std::string name;
    std::string kind;
    std::string signature;
    std::string summary;
};

// Every run of white space becomes one blank; blanks at both ends go.
std::string clean(std::string_view text)
{
    std::string result;
    bool inSpace = false;
    for (std::size_t offset = 0; offset < text.size();) {
        const std::size_t start = offset;
        // decodeNext moves offset past one code point, and the original bytes are copied, so text
        // that is not white space passes through unchanged.
        const char32_t codePoint = BasicUnicode::decodeNext(text, offset);
        if (BasicUnicode::isWhitespace(codePoint)) {
            inSpace = true;
            continue;
        }
        // A blank is added only before a following word, so leading and trailing white space
        // vanish. "  a \n b " becomes "a b".
        if (inSpace && !result.empty()) result += ' ';
        inSpace = false;
        result.append(text.substr(start, offset - start));
    }
    return result;
}

std::vector<std::string> splitDropEmpty(std::string_view text, char separator)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        // When no separator is left, a length of npos takes the rest of the text as the last
        // piece.
        const std::string_view piece = text.substr(start, end == std::string_view::npos ? end : end - start);
        if (!piece.empty()) pieces.emplace_back(piece);
        if (end == std::string_view::npos) return pieces;
        start = end + 1;
    }
}

// Keeps what follows the last colon and then its last dot piece, so "T:Ns.Type.Member" gives
// "Member". A tail made only of dots comes back as it is.
std::string shortCref(const std::string& cref)
{
    const std::size_t colon = cref.rfind(':');
    const std::string tail = colon == std::string::npos ? cref : cref.substr(colon + 1);
    const auto pieces = splitDropEmpty(tail, '.');
    return pieces.empty() ? tail : pieces.back();
}

// current_ is open between a member's start and end tags. captureElement_ names the summary,
// remarks, returns, value or param element whose text is being collected, and characters appends
// to captureText_ only while it is set.
class DocumentationDelegate : public BasicXMLEventHandler {
public:
    std::vector<MemberDoc> members;

    void startElement(const std::string& element, const Attributes& attributes) override
    {
        using BasicXMLEventReader::attribute;
        if (element == "member") {
            const std::string* name = attribute(attributes, "name");
            // A member without a name gets an empty id, which parsedMember later rejects because
            // it has no colon.
            current_ = MemberDoc{name ? *name : std::string(), {}, {}, {}, {}, {}};
            return;
        }
        // Elements outside any member are ignored.
        if (!current_) return;
        // Starting one of these elements replaces any capture in progress and clears its text.
        if (element == "summary" || element == "remarks" || element == "returns" || element == "value") {
            captureElement_ = element;
            captureText_.clear();
        } else if (element == "param") {
            const std::string* name = attribute(attributes, "name");
            captureElement_ = "param";
            // A param without a name attribute is stored under "parameter".
            captureParameterName_ = name ? *name : "parameter";
            captureText_.clear();
        } else if (captureElement_) {
            const std::string* name = attribute(attributes, "name");
            const std::string* langword = attribute(attributes, "langword");
            const std::string* cref = attribute(attributes, "cref");
            if (element == "paramref" && name)
                captureText_ += " " + *name + " ";
            else if (element == "see" && langword)
                captureText_ += " " + *langword + " ";
            else if (element == "see" && cref)
                captureText_ += " " + shortCref(*cref) + " ";
            else
                captureText_ += " ";
        }
    }

    void endElement(const std::string& element) override
    {
        // A capture ends only at the end tag of the element that started it.
        if (captureElement_ && element == *captureElement_ && current_) {
            std::string text = clean(captureText_);
            if (element == "summary")
                current_->summary = std::move(text);
            else if (element == "remarks")
                current_->remarks = std::move(text);
            else if (element == "returns")
                current_->returns = std::move(text);
            else if (element == "value")
                current_->value = std::move(text);
            else
                current_->parameters.emplace_back(captureParameterName_, std::move(text));
            captureElement_.reset();
            captureText_.clear();
        }
        // The member is kept even if nothing was captured; an end tag with no open member adds
        // nothing.
        if (element == "member") {
            if (current_) members.push_back(std::move(*current_));
            current_.reset();
            captureElement_.reset();
            captureText_.clear();
        }
    }

    void characters(std::string_view text) override
    {
        if (captureElement_) captureText_.append(text);
    }

private:
    std::optional<MemberDoc> current_;
    std::optional<std::string> captureElement_;
    std::string captureParameterName_;
    std::string captureText_;
};

// Uses the documented param names when there are any; otherwise one "argN" per comma piece of the
// id's list. "M:T.F(System.Int32,System.String)" gives "arg1" and "arg2", while "()" gives none.
std::vector<std::string> resolvedParameterNames(const MemberDoc& member)
{
    std::vector<std::string> names;
    for (const auto& parameter : member.parameters) names.push_back(parameter.first);
    if (!names.empty()) return names;
    const std::size_t open = member.id.find('(');
    const std::size_t close = member.id.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close <= open + 1) return names;
    const auto pieces = splitDropEmpty(std::string_view(member.id).substr(open + 1, close - open - 1), ',');
    for (std::size_t i = 0; i < pieces.size(); ++i) names.push_back("arg" + std::to_string(i + 1));
    return names;
}

// Puts the separator only between parts; an empty list gives "".
std::string joined(const std::vector<std::string>& parts, std::string_view separator)
{
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) text += separator;
        text += parts[i];
    }
    return text;
}

// The prefix before the first colon selects the kind, so any other prefix is rejected. The path
// before "(" must hold at least a type and a member, and the member must be an identifier without
// an accessor or operator prefix. "M:Ns.LDMath.Sin(System.Double)" without param elements gives
// library "Math", name "Sin" and signature "Sin(arg1)".
std::optional<Parsed> parsedMember(const MemberDoc& member, const std::optional<std::string>& libraryOverride)
{
    static const std::map<std::string, std::string> kinds{
        {"M", "method"}, {"P", "property"}, {"F", "field"}, {"E", "event"}};
    const std::size_t colon = member.id.find(':');
    if (colon == std::string::npos) return std::nullopt;
    const auto kind = kinds.find(member.id.substr(0, colon));
    if (kind == kinds.end()) return std::nullopt;

    const std::string rest = member.id.substr(colon + 1);
    const std::string path = rest.substr(0, rest.find('('));
    const auto pieces = splitDropEmpty(path, '.');
    if (pieces.size() < 2) return std::nullopt;
    const std::string& name = pieces.back();
    const std::string& typeName = pieces[pieces.size() - 2];
    if (!isIdentifier(name)) return std::nullopt;
    for (std::string_view special : {"get_", "set_", "add_", "remove_", "op_"})
        if (name.starts_with(special)) return std::nullopt;
    if (path.find(".My.Resources.") != std::string::npos) return std::nullopt;

    Parsed parsed;
    // A library override names the library for every member instead of the type.
    parsed.library = libraryOverride ? *libraryOverride : BasicXMLDocumentationImporter::canonicalNamespace(typeName);
    parsed.name = name;
    parsed.kind = kind->second;
    // Only methods get a parenthesised signature; every other kind uses the bare name.
    parsed.signature = kind->first == "M" ? name + "(" + joined(resolvedParameterNames(member), ", ") + ")" : name;

    // The parts keep this fixed order, separated by blank lines. Parameter lines take the "name:
    // text" form that signature help searches for, and parameters with empty text are left out.
    std::vector<std::string> parts;
    if (!member.summary.empty()) parts.push_back(member.summary);
    if (!member.remarks.empty()) parts.push_back(member.remarks);
    if (!member.value.empty()) parts.push_back("Value: " + member.value);
    if (!member.returns.empty()) parts.push_back("Returns: " + member.returns);
    std::vector<std::string> parameterLines;
    for (const auto& [parameterName, text] : member.parameters)
        if (!text.empty()) parameterLines.push_back(parameterName + ": " + text);
    if (!parameterLines.empty()) parts.push_back("Parameters:\n" + joined(parameterLines, "\n"));
    parsed.summary = joined(parts, "\n\n");
    return parsed;
}

std::vector<BasicLibraryEntry> makeEntries(const std::vector<MemberDoc>& members,
                                           const std::optional<std::string>& libraryOverride)
{
    // The first member seen for a key supplies library, name and kind. The sets keep each distinct
    // signature and summary once, in std::set order.
    struct Group {
        Parsed first;
        std::set<std::string> signatures;
        std::set<std::string> summaries;
    };
    std::vector<Group> groups;
    std::unordered_map<std::string, std::size_t> groupOfKey;
    for (const MemberDoc& member : members) {
        std::optional<Parsed> parsed = parsedMember(member, libraryOverride);
        if (!parsed) continue;
        // The key ignores case, so "Math.Sin" and "math.SIN" merge, keeping the first member's
        // spelling.
        const std::string key = BasicUnicode::lowercased(parsed->library + "." + parsed->name);
        // A new key records the index its group is about to take.
        auto [found, inserted] = groupOfKey.try_emplace(key, groups.size());
        if (inserted) groups.push_back({*parsed, {}, {}});
        Group& group = groups[found->second];
        group.signatures.insert(parsed->signature);
        if (!parsed->summary.empty()) group.summaries.insert(parsed->summary);
    }

    std::vector<BasicLibraryEntry> entries;
    for (const Group& group : groups) {
        const std::vector<std::string> signatures(group.signatures.begin(), group.signatures.end());
        const std::vector<std::string> summaries(group.summaries.begin(), group.summaries.end());
        // Overloads are joined by "  |  ", which signature help cuts at " | ". Imported entries
        // carry no insert text.
        entries.emplace_back(group.first.library, group.first.name, joined(signatures, "  |  "),
                             joined(summaries, "\n\n"), group.first.kind, std::nullopt,
                             BasicLibraryExecutionStatus::documentationOnly);
    }
    // stable_sort keeps the first-seen order among entries whose library and name are equal
    // ignoring case.
    std::stable_sort(entries.begin(), entries.end(), [](const BasicLibraryEntry& a, const BasicLibraryEntry& b) {
        const int byLibrary = BasicUnicode::caseInsensitiveCompare(a.library, b.library);
        return byLibrary != 0 ? byLibrary < 0 : BasicUnicode::caseInsensitiveCompare(a.name, b.name) < 0;
    });
    return entries;
}

// Gathers every offending qualified name, so the error lists them all at once.
void validateImportedManifest(const BasicLibraryManifest& manifest)
{
    std::vector<std::string> invalid;
    for (const BasicLibraryEntry& entry : manifest.entries)
        if (!isIdentifier(entry.library) || !isIdentifier(entry.name)) invalid.push_back(entry.qualifiedName());
    if (!invalid.empty()) throw BasicXMLDocumentationError::invalidIdentifiers(invalid);
}

// Candidates are tried in order: the resource folder's DidirOdizuLanguage subfolder, the resource
// folder itself, then a Resources folder beside this source file's compile-time path. The first
// readable regular file wins. A filesystem error goes into the error code and counts as not found.
std::optional<fs::path> bundledDocumentationURL(const std::string& name, const std::optional<fs::path>& resourceFolder)
{
    const std::string fileName = name + ".xml";
    std::vector<fs::path> candidates;
    if (resourceFolder) {
        candidates.push_back(*resourceFolder / "DidirOdizuLanguage" / fileName);
        candidates.push_back(*resourceFolder / fileName);
    }
    candidates.push_back(fs::path(__FILE__).parent_path() / "Resources" / fileName);
    for (const fs::path& candidate : candidates) {
        std::error_code error;
        if (fs::is_regular_file(candidate, error) && ::access(candidate.c_str(), R_OK) == 0) return candidate;
    }
    return std::nullopt;
}

} // namespace

BasicXMLDocumentationError::BasicXMLDocumentationError(Kind kind, const std::string& description)
    : std::runtime_error(description), kind_(kind)
{
}

BasicXMLDocumentationError BasicXMLDocumentationError::unreadableFile(const std::string& fileName)
{
    return {Kind::unreadableFile, "Could not read XML documentation file '" + fileName + "'."};
}

BasicXMLDocumentationError BasicXMLDocumentationError::parseFailed(const std::string& message)
{
    return {Kind::parseFailed, "Could not parse XML documentation: " + message};
}

BasicXMLDocumentationError BasicXMLDocumentationError::invalidIdentifiers(const std::vector<std::string>& names)
{
    return {Kind::invalidIdentifiers,
            "The XML documentation contains invalid BASIC identifiers: " + joined(names, ", ") + "."};
}

BasicXMLDocumentationError BasicXMLDocumentationError::noUsableMembers()
{
    return {Kind::noUsableMembers, "The XML file contained no usable public methods, properties, fields, or events."};
}

namespace BasicXMLDocumentationImporter {

// Looks the type up in the table first; otherwise it strips an "LD" or "Power" prefix when
// something remains, and else returns the name unchanged. "LDFoo" gives "Foo", while "Power" alone
// stays "Power". Several types share a namespace, as "LDFile", "PowerFiles" and "FilePlus" all
// give "Files".
std::string canonicalNamespace(const std::string& typeName)
{
    static const std::unordered_map<std::string, std::string> table{
        {"LDArray", "Arrays"},
        {"LDColours", "Colors"},
        {"LDMath", "Math"},
        {"LDDateTime", "DateTime"},
        {"LDFile", "Files"},
        {"LDSort", "Sort"},
        {"LDShapes", "Shapes"},
        {"LDCommPort", "Serial"},
        {"LDNetwork", "Network"},
        {"LD3DView", "ThreeDView"},
        {"LDControls", "Controls"},
        {"LDDialogs", "Dialogs"},
        {"LDEmail", "Email"},
        {"LDImage", "Image"},
        {"LDMatrix", "Matrix"},
        {"LDPhysics", "Physics"},
        {"LDGraph", "Graph"},
        {"LDWebCam", "Camera"},
        {"LDWindows", "Windows"},
        {"LDWeather", "Weather"},
        {"PowerMouse", "Mouse"},
        {"PowerPorts", "Serial"},
        {"DataExtension", "Data"},
        {"TextPlus", "Text"},
        {"LDProcess", "Process"},
        {"LDStatistics", "Statistics"},
        {"LDMusic", "Music"},
        {"LDSpeech", "Speech"},
        {"LDEvents", "Events"},
        {"LDDebug", "Debug"},
        {"LDFocus", "Focus"},
        {"LDCursors", "Cursors"},
        {"LDScrollBars", "ScrollBars"},
        {"LDUtilities", "Utilities"},
        {"LDCall", "Call"},
        {"PowerAudio", "Audio"},
        {"PowerCD", "Disc"},
        {"PowerClipboard", "Clipboard"},
        {"PowerDate", "DateTime"},
        {"PowerDialog", "Dialogs"},
        {"PowerFiles", "Files"},
        {"PowerInformation", "System"},
        {"PowerKeyboard", "Keyboard"},
        {"PowerMail", "Mail"},
        {"PowerNetwork", "Network"},
        {"PowerUtility", "System"},
        {"MathPlus", "Math"},
        {"FilePlus", "Files"},
    };
    if (auto found = table.find(typeName); found != table.end()) return found->second;
    if (typeName.starts_with("LD") && typeName.size() > 2) return typeName.substr(2);
    if (typeName.starts_with("Power") && typeName.size() > 5) return typeName.substr(5);
    return typeName;
}

BasicLibraryManifest importFile(const fs::path& file, const std::optional<std::string>& libraryName)
{
    std::string document;
    try {
        // Any read failure becomes unreadableFile, which reports only the file name.
        document = BasicFileOperations::readBytes(file);
    } catch (const std::exception&) {
        throw BasicXMLDocumentationError::unreadableFile(file.filename().string());
    }
    DocumentationDelegate delegate;
    try {
        BasicXMLEventReader::parse(document, delegate);
    } catch (const BasicXMLParseError& error) {
        const std::string message = error.what();
        // A parse error with an empty message gets a fixed text instead.
        throw BasicXMLDocumentationError::parseFailed(message.empty() ? "Unknown XML error." : message);
    }

    std::optional<std::string> library;
    if (libraryName) {
        // A blank or white-space-only library name counts as none, so the manifest then takes the
        // file's stem as its name.
        std::string name(BasicUnicode::trimmed(*libraryName));
        if (!name.empty()) library = std::move(name);
    }
    std::vector<BasicLibraryEntry> entries = makeEntries(delegate.members, library);
    // With no usable member the import throws before a manifest is built.
    if (entries.empty()) throw BasicXMLDocumentationError::noUsableMembers();

    BasicLibraryManifest manifest;
    manifest.formatVersion = 1;
    manifest.name = library ? *library : file.stem().string();
    manifest.version = "imported";
    manifest.summary = "Imported from .NET XML documentation. Documentation and IntelliSense only; the associated "
                       "Windows DLL was not loaded.";
    manifest.entries = std::move(entries);
    // parsedMember already requires the member name to be an identifier, but a library name from
    // an override or the namespace table is checked only here.
    validateImportedManifest(manifest);
    return manifest;
}

std::vector<BasicLibraryManifest> importBundledDocumentation(const std::optional<fs::path>& resourceFolder)
{
    const std::optional<fs::path> file = bundledDocumentationURL("StandardLibraries", resourceFolder);
    if (!file) return {};
    // Any std::exception from the import, including BasicXMLDocumentationError, gives an empty
    // list, the same result as a missing file.
    try {
        BasicLibraryManifest imported = importFile(*file, std::nullopt);
        BasicLibraryManifest manifest;
        manifest.formatVersion = 1;
        manifest.name = "Built-in Libraries";
        // Only the entries are kept from the imported manifest; name, version and summary are
        // replaced.
        manifest.version = BasicOrvantaVersion::marketingVersion();
        manifest.summary = "Consolidated Orvanta reference library. Entries are grouped under generic ORV namespaces; "
                           "runtime support is identified separately from documentation-only members.";
        manifest.entries = std::move(imported.entries);
        return {std::move(manifest)};
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace BasicXMLDocumentationImporter
