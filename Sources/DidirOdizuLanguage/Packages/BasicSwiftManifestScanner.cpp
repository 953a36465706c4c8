/*
 * Scans Package.swift text by hand, without evaluating it. One cursor walks the text and steps
 * over comments with skipComment and over string literals with skipString, so tokens inside them
 * are not taken as code. invocationArgumentLists uses that walk to cut out argument texts, and
 * closingParenthesis reuses it to balance parentheses. The regex helpers then pull `key: "…"` and
 * `key: [ … ]` values out of a single argument text. readManifest bounds and validates the file
 * before packageProductNames and nativeHostTargetArguments scan it.
 */
#include "Packages/BasicSwiftManifestScanner.hpp"

#include "Foundation/BasicBoundedFileReader.hpp"
#include "Foundation/BasicUnicode.hpp"
#include "Packages/BasicPackageRegex.hpp"

namespace BasicSwiftManifestScanner {
namespace {

// The largest Package.swift read; a manifest is a short program.
constexpr std::uintmax_t maximumManifestBytes = 4 * 1024 * 1024;

bool startsAt(std::string_view text, std::size_t position, std::string_view token)
{
    // A position equal to the size is allowed, and substr then yields an empty view. The guard
    // keeps substr from throwing for a position past the end.
    return position <= text.size() && text.substr(position, token.size()) == token;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Index behind the comment that starts at `position`, or `position` when none starts there.
std::size_t skipComment(std::string_view text, std::size_t position)
{
    // A line comment ends after its newline; when no newline follows, the whole rest of the text
    // is consumed.
    if (startsAt(text, position, "//")) {
        const std::size_t end = text.find('\n', position);
        return end == std::string_view::npos ? text.size() : end + 1;
    }
    if (startsAt(text, position, "/*")) {
        int depth = 1;
        std::size_t i = position + 2;
        while (i < text.size() && depth > 0) {
            if (startsAt(text, i, "/*")) {
                ++depth;
                i += 2;
            } else if (startsAt(text, i, "*/")) {
                --depth;
                i += 2;
            } else
                ++i;
        }
        return i;
    }
    return position;
}

// Index of the ")" matching the "(" at `open`, outside comments and literals.
std::optional<std::size_t> closingParenthesis(std::string_view text, std::size_t open)
{
    // Depth starts at zero because `open` is itself the first '(' counted, so depth becomes 1 at
    // once and the matching ')' brings it back to 0.
    int depth = 0;
    std::size_t i = open;
    while (i < text.size()) {
        if (const std::size_t behind = skipComment(text, i); behind != i) {
            i = behind;
            continue;
        }
        const char c = text[i];
        if (c == '"') {
            i = skipString(text, i);
            continue;
        }
        if (c == '(')
            ++depth;
        else if (c == ')' && --depth == 0)
            return i;
        ++i;
    }
    return std::nullopt;
}

} // namespace

std::size_t skipString(std::string_view text, std::size_t position)
{
    const bool multiline = startsAt(text, position, "\"\"\"");
    bool escaped = false;
    for (std::size_t i = position + (multiline ? 3 : 1); i < text.size(); ++i) {
        if (!escaped) {
            if (multiline && startsAt(text, i, "\"\"\"")) return i + 3;
            if (!multiline && text[i] == '"') return i + 1;
        }
        // A backslash toggles escaping, so `\\` leaves the next quote live while `\"` does not;
        // any other character clears it.
        escaped = text[i] == '\\' ? !escaped : false;
    }
    return text.size();
}

std::vector<std::string> invocationArgumentLists(std::string_view name, std::string_view manifest)
{
    const std::string token = "." + std::string(name);
    std::vector<std::string> lists;
    std::size_t i = 0;
    while (i < manifest.size()) {
        if (const std::size_t behind = skipComment(manifest, i); behind != i) {
            i = behind;
            continue;
        }
        if (manifest[i] == '"') {
            i = skipString(manifest, i);
            continue;
        }
        // The token is '.' plus the name, so `.package (` with spaces also counts. After a match
        // the scan resumes past ')', so invocations nested in the arguments are not listed
        // separately.
        if (startsAt(manifest, i, token)) {
            std::size_t open = i + token.size();
            while (open < manifest.size() && isSpace(manifest[open])) ++open;
            if (open < manifest.size() && manifest[open] == '(') {
                if (const auto close = closingParenthesis(manifest, open)) {
                    lists.emplace_back(manifest.substr(open + 1, *close - open - 1));
                    i = *close + 1;
                    continue;
                }
            }
        }
        ++i;
    }
    return lists;
}

std::optional<std::string> stringArgument(std::string_view key, std::string_view arguments)
{
    // The leading \b keeps a key from matching the tail of a longer word, so key `path` does not
    // match `subpath:`. Only the first match counts, and the quoted text may be empty.
    const BasicPackageRegex pattern("\\b" + BasicPackageRegex::escaped(key) + R"re(\s*:\s*"([^"]*)")re");
    const auto match = pattern.firstMatch(arguments);
    if (!match) return std::nullopt;
    return match->groups[0].value_or("");
}

std::vector<std::string> stringArrayArgument(std::string_view key, std::string_view arguments)
{
    // The lazy body stops at the first ']'. The quoted pattern then collects every non-empty
    // quoted string inside, including those in nested calls: `.product(name: "A", package: "B")`
    // yields A and B.
    const BasicPackageRegex pattern("\\b" + BasicPackageRegex::escaped(key) + R"re(\s*:\s*\[([\s\S]*?)\])re");
    static const BasicPackageRegex quoted(R"re("([^"]+)")re");
    std::vector<std::string> values;
    const auto match = pattern.firstMatch(arguments);
    if (!match || !match->groups[0]) return values;
    for (const auto& item : quoted.matches(std::string_view(*match->groups[0]))) values.push_back(*item.groups[0]);
    return values;
}

std::optional<std::string> readManifest(const std::filesystem::path& manifestFile)
{
    try {
        std::string text = BasicBoundedFileReader::read(manifestFile, maximumManifestBytes);
        // Oversize text, invalid UTF-8 and any exception from reading all become nothing, so
        // callers treat them alike as an unreadable manifest.
        if (text.size() > maximumManifestBytes || !BasicUnicode::isValidUTF8(text)) return std::nullopt;
        return text;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::set<std::string> packageProductNames(const std::filesystem::path& manifestFile)
{
    // This regex runs over the raw text, so unlike invocationArgumentLists it does not skip
    // comments or string literals.
    static const BasicPackageRegex products(R"re(\.(?:library|executable|plugin|macro)\s*\(\s*name\s*:\s*"([^"]+)")re");
    std::set<std::string> names;
    const auto text = readManifest(manifestFile);
    if (!text) return names;
    for (const auto& match : products.matches(std::string_view(*text))) names.insert(*match.groups[0]);
    return names;
}

std::optional<std::string> nativeHostTargetArguments(const std::filesystem::path& manifestFile)
{
    const auto text = readManifest(manifestFile);
    if (!text) return std::nullopt;
    // Each executableTarget argument text is checked in order. A target with no name argument
    // compares as nothing and never equals "Brisola".
    for (std::string& arguments : invocationArgumentLists("executableTarget", *text))
        if (stringArgument("name", arguments) == "Brisola") return std::move(arguments);
    return std::nullopt;
}

} // namespace BasicSwiftManifestScanner
