/*
 * Tests the library manifest format: execution status names, the insertion-text rule of an entry,
 * decoding a manifest file with its defaults, validation errors and their order, file-system
 * failures, and writing a file that reads back equal. Helpers build JSON text for one entry and
 * for a whole manifest, and loadFailure turns the outcome of a load into a string so many inputs
 * fit one table. Validation problems surface as BasicLibraryManifestError, malformed JSON or wrong
 * types as nlohmann::json exceptions, and unreadable files as BasicPlatformError.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "EditorServices/BasicLibraryManifest.hpp"
#include "Foundation/BasicPlatformError.hpp"
#include "ModuleTestFolder.hpp"

#include <sys/stat.h>

namespace {

using Status = BasicLibraryExecutionStatus;

// Builds one entry object whose signature is the name followed by "()"; extra is pasted just
// before the closing brace, so it must begin with a comma. Values are inserted without JSON
// escaping.
std::string entryJSON(const std::string& library, const std::string& name, const std::string& extra = "")
{
    return R"({"library": ")" + library + R"(", "name": ")" + name + R"(", "signature": ")" + name + "()\"" + extra +
        "}";
}

std::string dictionaryJSON(const std::string& entries,
                           const std::string& head = R"("formatVersion": 1, "name": "Lib", "version": "1.0")")
{
    // Wraps the given comma-separated entry objects in a manifest; an empty string yields an empty
    // entries list.
    return "{" + head + R"(, "entries": [)" + entries + "]}";
}

// The message of the BasicLibraryManifestError that loading `text` raises, or a note saying what happened.
std::string loadFailure(const ModuleTestFolder& folder, const std::string& text)
{
    // Every call rewrites the same file name in the shared folder, so each case replaces the
    // previous one. Exceptions other than the two caught propagate and fail the test.
    const auto path = folder.write("Case.sblibrary.json", text);
    try {
        BasicIntelliSense::loadManifest(path);
        return "loaded";
    } catch (const BasicLibraryManifestError& error) {
        return error.errorDescription();
    } catch (const nlohmann::json::exception&) {
        return "decoding error";
    }
}

TEST(CompletionDictionaryTests, ExecutionStatusNamesAndStrictParsing)
{
    struct Case {
        Status status;
        const char* raw;
        const char* badge;
    };
    const Case cases[] = {
        {Status::native, "native", "NATIVE"},
        {Status::compiledButNotLoaded, "compiledButNotLoaded", "BUILT"},
        {Status::documentationOnly, "documentationOnly", "DOCS"},
        {Status::planned, "planned", "PLANNED"},
        {Status::source, "source", "SOURCE"},
    };
    for (const Case& c : cases) {
        // Raw names round-trip through basicLibraryExecutionStatus; the badge names are for
        // display only.
        EXPECT_EQ(rawValue(c.status), c.raw);
        EXPECT_EQ(displayName(c.status), c.badge);
        EXPECT_EQ(basicLibraryExecutionStatus(c.raw), c.status);
    }
    // Parsing is exact: other letter case, an empty string, a leading blank or a badge name yields
    // nullopt.
    for (const char* text : {"Native", "NATIVE", "documentationonly", "", " source", "BUILT"})
        EXPECT_EQ(basicLibraryExecutionStatus(text), std::nullopt) << text;
}

TEST(CompletionDictionaryTests, InsertTextRuleDependsOnExactPropertyKind)
{
    struct Case {
        const char* kind;
        std::optional<std::string> insertText;
        const char* expected;
    };
    // Only the exact kind "property" inserts the bare name; every other kind, including
    // "Property", gets the name plus "(". A given insertText, even an empty one, is kept as is.
    const Case cases[] = {
        {"property", std::nullopt, "Title"}, {"Property", std::nullopt, "Title("},
        {"method", std::nullopt, "Title("},  {"event", std::nullopt, "Title("},
        {"field", std::nullopt, "Title("},   {"property", std::string("Title = "), "Title = "},
        {"method", std::string(""), ""},
    };
    for (const Case& c : cases) {
        const BasicLibraryEntry entry("TextWindow", "Title", "Title", "", c.kind, c.insertText, Status::native);
        EXPECT_EQ(entry.insertText, c.expected) << c.kind;
    }
    // Blanks around library and name are not trimmed: they reach the qualified name, the id and
    // the derived insertText.
    const BasicLibraryEntry spaced(" TextWindow", "Write ", "Write(data)", "", "method", std::nullopt, Status::native);
    EXPECT_EQ(spaced.qualifiedName(), " TextWindow.Write ");
    EXPECT_EQ(spaced.id(), spaced.qualifiedName());
    EXPECT_EQ(spaced.insertText, "Write (");
}

TEST(CompletionDictionaryTests, DecodingAppliesDefaultsAndKeepsWhatTheFileSays)
{
    ModuleTestFolder folder;
    // The file mixes null values, unknown keys at both levels and a differently cased kind to show
    // which get defaults and which are kept.
    const auto path =
        folder.write("Lib.sblibrary.json",
                     R"J({"formatVersion": 1, "name": "Lib", "version": "1.0", "author": null, "extra": [1, 2],
            "entries": [
              {"library": "Math", "name": "Abs", "signature": "Abs(x)"},
              {"library": "TextWindow", "name": "Title", "signature": "Title", "kind": "property", "summary": null},
              {"library": "TextWindow", "name": "Top", "signature": "Top", "kind": "Property", "insertText": null},
              {"library": " Tools ", "name": "Go", "signature": "Go()", "summary": "Goes.", "kind": "event",
               "insertText": "Go = ", "executionStatus": "planned", "unknown": true},
              {"library": "Src", "name": "Run", "signature": "Run()", "executionStatus": null}
            ]})J");
    const BasicLibraryManifest manifest = BasicIntelliSense::loadManifest(path);
    EXPECT_EQ(manifest.formatVersion, 1);
    EXPECT_EQ(manifest.name, "Lib");
    // A null author decodes as absent, the same as the missing summary.
    EXPECT_EQ(manifest.author, std::nullopt);
    EXPECT_EQ(manifest.summary, std::nullopt);
    // The rows trace the defaults: no kind means "method", a missing or null executionStatus means
    // documentationOnly, a null summary becomes empty, and a null insertText is derived, giving
    // "Top(" for kind "Property".
    const std::vector<BasicLibraryEntry> expected{
        {"Math", "Abs", "Abs(x)", "", "method", "Abs(", Status::documentationOnly},
        {"TextWindow", "Title", "Title", "", "property", "Title", Status::documentationOnly},
        {"TextWindow", "Top", "Top", "", "Property", "Top(", Status::documentationOnly},
        {" Tools ", "Go", "Go()", "Goes.", "event", "Go = ", Status::planned},
        {"Src", "Run", "Run()", "", "method", "Run(", Status::documentationOnly},
    };
    EXPECT_EQ(manifest.entries, expected);
    // The library's padding survives decoding into the qualified name.
    EXPECT_EQ(manifest.entries[3].qualifiedName(), " Tools .Go");
}

TEST(CompletionDictionaryTests, ValidationFailuresInOrder)
{
    const std::string identifierMessage = "Each entry needs valid identifier names, a signature and insertion text.";
    const std::string nameMessage = "A library needs a name and at least one entry.";
    struct Case {
        const char* what;
        std::string text;
        std::string expected;
    };
    // The expectations show the order of checks: an unsupported format version is reported even
    // though the name is empty and entries are missing. The duplicate message names the later row,
    // trimmed, and only a row equal to an earlier one ignoring case and blanks counts. Names
    // padded with blanks or a JSON tab escape pass, while wrong letter case in executionStatus or
    // a type mismatch fails in JSON decoding, before validation.
    const Case cases[] = {
        {"format before everything", R"({"formatVersion": 2, "name": "", "version": "1", "entries": []})",
         "Unsupported Didir Odizu library format version 2."},
        {"negative format", R"({"formatVersion": -7, "name": "L", "version": "1", "entries": []})",
         "Unsupported Didir Odizu library format version -7."},
        {"blank name",
         dictionaryJSON(entryJSON("Math", "Abs"), R"("formatVersion": 1, "name": " \n\t ", "version": "1")"),
         nameMessage},
        {"no entries", dictionaryJSON(""), nameMessage},
        {"non-ASCII letter", dictionaryJSON(entryJSON("Mäth", "Abs")), identifierMessage},
        {"hyphen", dictionaryJSON(entryJSON("Math", "Ab-s")), identifierMessage},
        {"leading digit", dictionaryJSON(entryJSON("1Math", "Abs")), identifierMessage},
        {"inner blank", dictionaryJSON(entryJSON("Math", "A bs")), identifierMessage},
        {"blank signature", dictionaryJSON(R"({"library": "Math", "name": "Abs", "signature": "  "})"),
         identifierMessage},
        {"blank insert text", dictionaryJSON(entryJSON("Math", "Abs", R"(, "insertText": " \n")")), identifierMessage},
        {"duplicate ignoring case",
         dictionaryJSON(entryJSON("Math", "Abs") + "," + entryJSON("Text", "Abs") + "," + entryJSON("math", "ABS")),
         "The dictionary contains a duplicate symbol: math.ABS."},
        {"duplicate ignoring blanks", dictionaryJSON(entryJSON("Math", "Abs") + "," + entryJSON(" Math ", "Abs")),
         "The dictionary contains a duplicate symbol: Math.Abs."},
        {"padded names are fine", dictionaryJSON(entryJSON(" Math\\t", "Abs ")), "loaded"},
        {"status letter case", dictionaryJSON(entryJSON("Math", "Abs", R"(, "executionStatus": "Native")")),
         "decoding error"},
        {"wrong type", dictionaryJSON(entryJSON("Math", "Abs", R"(, "kind": 3)")), "decoding error"},
        {"missing signature", dictionaryJSON(R"({"library": "Math", "name": "Abs"})"), "decoding error"},
        {"null required key", dictionaryJSON(R"J({"library": null, "name": "Abs", "signature": "Abs()"})J"),
         "decoding error"},
        {"missing version", R"({"formatVersion": 1, "name": "L", "entries": []})", "decoding error"},
        {"fractional format", R"({"formatVersion": 1.5, "name": "L", "version": "1", "entries": []})",
         "decoding error"},
        {"entries not a list", R"({"formatVersion": 1, "name": "L", "version": "1", "entries": {}})", "decoding error"},
        {"top level not an object", "[1]", "decoding error"},
        {"not JSON", "{\"formatVersion\": 1,", "decoding error"},
        {"invalid UTF-8", dictionaryJSON(entryJSON("Math", "Abs", ", \"summary\": \"\xff\"")), "decoding error"},
    };
    ModuleTestFolder folder;
    // The what text names the failing case.
    for (const Case& c : cases) EXPECT_EQ(loadFailure(folder, c.text), c.expected) << c.what;
}

TEST(CompletionDictionaryTests, UnreadableFileRaisesTheFileSystemError)
{
    ModuleTestFolder folder;
    // A missing file and a directory both surface as BasicPlatformError, not as decoding errors.
    EXPECT_THROW(BasicIntelliSense::loadManifest(folder / "missing.sblibrary.json"), BasicPlatformError);
    EXPECT_THROW(BasicIntelliSense::loadManifest(folder.folder("Dir.sblibrary.json")), BasicPlatformError);
}

TEST(CompletionDictionaryTests, EndlessOrPipedFilesFailInsteadOfHanging)
{
    ModuleTestFolder folder;
    // The symlink to /dev/zero never ends, so the loader must stop at its size limit and say so
    // rather than read forever.
    const auto endless = folder.link("Zero.sblibrary.json", "/dev/zero");
    try {
        BasicIntelliSense::loadManifest(endless);
        FAIL() << "read an endless dictionary";
    } catch (const BasicPlatformError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Could not read the file '" + endless.string() + "': it is larger than 256 MB.");
    }
    // A pipe nobody writes to reads as empty text, which is not a dictionary.
    const auto pipe = folder / "Pipe.sblibrary.json";
    // mkfifo creates a named pipe readable and writable by the owner; 0 means success.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // Empty text is not JSON, so the failure comes from the JSON parser rather than the platform
    // layer.
    EXPECT_THROW(BasicIntelliSense::loadManifest(pipe), nlohmann::json::exception);
}

TEST(CompletionDictionaryTests, WrittenFileIsSortedPrettyJSONThatReadsBackEqual)
{
    ModuleTestFolder folder;
    BasicLibraryManifest manifest;
    manifest.name = "Tools";
    manifest.version = "2.0 beta";
    manifest.entries = {
        {"Tools", "Beep", "Beep()", "Makes a \"beep\" ü.", "method", std::nullopt, Status::source},
        {"Tools", "Level", "Level", "", "property", std::nullopt, Status::compiledButNotLoaded},
    };
    const auto path = folder / "Tools.sblibrary.json";
    // author and summary stay unset, and formatVersion is never assigned here, yet the written
    // file carries it.
    manifest.write(path);

    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // An absent author is left out entirely rather than written as null.
    EXPECT_EQ(text.find("author"), std::string::npos);
    EXPECT_NE(text.find('\n'), std::string::npos);
    const auto position = [&text](const char* key) { return text.find(std::string("\"") + key + "\""); };
    // Top-level keys are the ones indented by two blanks.
    const auto topLevel = [&text](const char* key) { return text.find(std::string("\n  \"") + key + "\""); };
    // Top-level keys come out in alphabetical order.
    EXPECT_LT(topLevel("entries"), topLevel("formatVersion"));
    EXPECT_LT(topLevel("formatVersion"), topLevel("name"));
    EXPECT_LT(topLevel("name"), topLevel("version"));
    EXPECT_NE(topLevel("version"), std::string::npos);
    // Entry keys are alphabetical too; find returns first occurrences, which lie in the first
    // entry because entries is written before the other top-level keys.
    const char* entryKeys[] = {"executionStatus", "insertText", "kind", "library", "name", "signature", "summary"};
    for (std::size_t i = 1; i < std::size(entryKeys); ++i)
        EXPECT_LT(position(entryKeys[i - 1]), position(entryKeys[i])) << entryKeys[i];
    const nlohmann::json written = nlohmann::json::parse(text);
    EXPECT_EQ(written["entries"][0]["executionStatus"], "source");
    // The derived insertText is written out, "Level" for the property, so each entry carries all
    // seven keys.
    EXPECT_EQ(written["entries"][1]["insertText"], "Level");
    EXPECT_EQ(written["entries"][1].size(), 7u);
    // Four top-level keys: entries, formatVersion, name and version.
    EXPECT_EQ(written.size(), 4u);
    EXPECT_EQ(BasicIntelliSense::loadManifest(path), manifest);

    // An empty author is a present value, distinct from none, and must survive the round trip.
    manifest.author = "";
    manifest.summary = "About tools.";
    manifest.write(path);
    const BasicLibraryManifest reread = BasicIntelliSense::loadManifest(path);
    EXPECT_EQ(reread, manifest);
    EXPECT_EQ(reread.author, std::optional<std::string>(""));
    // Nothing but the new file is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.root()), std::filesystem::directory_iterator()),
              1);
}

TEST(CompletionDictionaryTests, EqualityAndHashCoverEveryFieldAndPresence)
{
    const BasicLibraryEntry entry("Math", "Abs", "Abs(x)", "", "method", std::nullopt, Status::native);
    BasicLibraryEntry other = entry;
    // A copy hashes the same; changing only executionStatus must break equality.
    EXPECT_EQ(std::hash<BasicLibraryEntry>()(entry), std::hash<BasicLibraryEntry>()(other));
    other.executionStatus = Status::planned;
    EXPECT_NE(entry, other);

    BasicLibraryManifest a;
    a.name = "Lib";
    a.version = "1";
    a.entries = {entry};
    BasicLibraryManifest b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<BasicLibraryManifest>()(a), std::hash<BasicLibraryManifest>()(b));
    // An empty author differs from an absent one in both equality and hash.
    b.author = "";
    EXPECT_NE(a, b);
    EXPECT_NE(std::hash<BasicLibraryManifest>()(a), std::hash<BasicLibraryManifest>()(b));
    b = a;
    // A repeated entry lengthens the list, so the manifests differ even though the added row
    // equals the first.
    b.entries.push_back(entry);
    EXPECT_NE(a, b);
}

} // namespace
