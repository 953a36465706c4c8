/*
 * Finds a provider type's declarations in Swift source text and turns their public members into
 * completion entries, all by reading text, never by compiling. Source is converted to UTF-16 so
 * that regex match offsets and the hand-written scanners index the same units. SwiftTextWalker is
 * the shared lexer: BraceScanner and balancedParameterList only see the code units it returns, so
 * braces and parentheses inside comments or string literals are ignored. discoverEntries sorts
 * regex hits by offset and moves one BraceScanner and one DocumentationTracker forward through
 * them, so both must only be asked about increasing positions. Members are merged by name across
 * all declarations, then sorted.
 */
#include "Packages/BasicSwiftSourceDiscovery.hpp"

#include "Foundation/BasicUnicode.hpp"
#include "Packages/BasicPackageRegex.hpp"

#include <algorithm>
#include <map>
#include <set>

#include <unicode/unistr.h>

namespace BasicSwiftSourceDiscovery {
namespace {

// Every position in this file counts UTF-16 units of the string this returns.
std::u16string utf16(std::string_view text)
{
    const icu::UnicodeString converted =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    return std::u16string(converted.getBuffer(), static_cast<std::size_t>(converted.length()));
}

std::string utf8(std::u16string_view text)
{
    std::string out;
    // The read-only ICU constructor aliases `text` without copying; the alias only lives for this
    // statement, while `text` is still valid.
    icu::UnicodeString(false, text.data(), static_cast<int32_t>(text.size())).toUTF8String(out);
    return out;
}

bool isBlank(char16_t c) { return c == u' ' || c == u'\t'; }
bool isLineEnd(char16_t c)
{
    // Besides LF and CR, vertical tab, form feed, NEL, LS and PS also end a line, so documentation
    // lines split on any of them.
    return c == u'\n' || c == u'\r' || c == 0x0B || c == 0x0C || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// DocumentationTracker passes false because its lines already stop before a terminator;
// swiftParameterNames passes true because one parameter can span several lines.
std::u16string_view trimmed(std::u16string_view text, bool lineEndsToo)
{
    auto strip = [lineEndsToo](char16_t c) { return isBlank(c) || (lineEndsToo && isLineEnd(c)); };
    while (!text.empty() && strip(text.front())) text.remove_prefix(1);
    while (!text.empty() && strip(text.back())) text.remove_suffix(1);
    return text;
}

// Walks Swift text one unit at a time, telling code from comments (line and nested block) and
// double-quoted literals with backslash escapes.
class SwiftTextWalker {
public:
    // `start` may be anywhere in the text; the walker assumes it begins in code, outside any
    // comment or literal.
    SwiftTextWalker(std::u16string_view text, std::size_t start) : text_(text), position_(start) { }

    std::size_t position() const { return position_; }
    bool atEnd() const { return position_ >= text_.size(); }

    // Moves past the next unit (a comment opener or closer as one step); returns the unit when it
    // is code outside comments and literals, else 0.
    char16_t next()
    {
        // Precondition: not atEnd(), since the current unit is read unchecked.
        const char16_t c = text_[position_];
        const char16_t following = position_ + 1 < text_.size() ? text_[position_ + 1] : 0;
        char16_t code = 0;
        if (lineComment_) {
            // Only LF ends a line comment; with CR-LF the LF that follows still closes it, and the
            // LF itself is returned as 0.
            if (c == u'\n') lineComment_ = false;
        } else if (blockDepth_ > 0) {
            if (c == u'/' && following == u'*') {
                ++blockDepth_;
                ++position_;
            } else if (c == u'*' && following == u'/') {
                --blockDepth_;
                ++position_;
            }
        } else if (inString_) {
            // After a backslash the next unit is taken literally, so "\"" keeps the literal open.
            if (escaped_)
                escaped_ = false;
            else if (c == u'\\')
                escaped_ = true;
            else if (c == u'"')
                inString_ = false;
        } else if (c == u'/' && following == u'/') {
            lineComment_ = true;
            ++position_;
        } else if (c == u'/' && following == u'*') {
            blockDepth_ = 1;
            ++position_;
        } else if (c == u'"') {
            inString_ = true;
        } else {
            code = c;
        }
        ++position_;
        return code;
    }

private:
    std::u16string_view text_;
    std::size_t position_;
    bool lineComment_ = false;
    int blockDepth_ = 0;
    bool inString_ = false;
    bool escaped_ = false;
};

// Counts the braces of code while walking forward; never below 0.
class BraceScanner {
public:
    // The depth never drops below 0, so a stray "}" before any "{" cannot make later counts
    // negative.
    explicit BraceScanner(std::u16string_view text) : walker_(text, 0) { }

    // Scans up to (not including) `end`.
    void advance(std::size_t end)
    {
        // Calls are cumulative: the walker keeps its position, so an `end` at or before the
        // current position does nothing.
        while (walker_.position() < end && !walker_.atEnd()) {
            const char16_t code = walker_.next();
            if (code == u'{')
                ++depth_;
            else if (code == u'}' && depth_ > 0)
                --depth_;
        }
    }

    int depth() const { return depth_; }

private:
    SwiftTextWalker walker_;
    int depth_ = 0;
};

// Follows the "///" block above the current line while the text is read forward once, so each
// member's documentation costs only the text since the previous member.
class DocumentationTracker {
public:
    explicit DocumentationTracker(std::u16string_view text) : text_(text) { }

    // Takes in every complete line that ends before `position`.
    void advance(std::size_t position)
    {
        // lineStart_ survives between calls, so each call only reads text past the previous one.
        while (lineStart_ < position && lineStart_ < text_.size()) {
            std::size_t end = lineStart_;
            while (end < text_.size() && !isLineEnd(text_[end])) ++end;
            // lineStart_ is not moved, so this line is read again by a later call once it is
            // complete.
            if (end >= position) return; // the line is not complete before the position
            take(trimmed(text_.substr(lineStart_, end - lineStart_), false));
            // CR-LF counts as one terminator; read as two, it would add an empty line, which would
            // then make the next "///" line start a new block.
            lineStart_ = end + ((text_[end] == u'\r' && end + 1 < text_.size() && text_[end + 1] == u'\n') ? 2 : 1);
        }
    }

    // Lines are joined by single spaces: "/// Adds" and "/// two numbers" give "Adds two numbers".
    std::string documentation() const
    {
        std::string joined;
        for (const std::u16string_view line : lines_) {
            if (!joined.empty()) joined += ' ';
            joined += utf8(line);
        }
        return joined;
    }

private:
    // A "///" line after a blank line starts a new block; a blank line alone keeps the block; any
    // other line, including an attribute or a "//" comment, drops it.
    void take(std::u16string_view line)
    {
        if (line.substr(0, 3) == u"///") {
            if (blankSinceBlock_) lines_.clear();
            blankSinceBlock_ = false;
            lines_.push_back(trimmed(line.substr(3), false));
        } else if (line.empty()) {
            if (!lines_.empty()) blankSinceBlock_ = true;
        } else {
            lines_.clear();
            blankSinceBlock_ = false;
        }
    }

    std::u16string_view text_;
    std::size_t lineStart_ = 0;
    std::vector<std::u16string_view> lines_;
    bool blankSinceBlock_ = false;
};

// Sets merge overloads: repeated signatures or identical documentation count once and come out in
// byte order.
struct Member {
    std::set<std::string> signatures;
    std::set<std::string> documentation;
    std::string kind = "method";
};

std::string joined(const std::set<std::string>& pieces, const std::string& separator)
{
    std::string out;
    for (const std::string& piece : pieces) {
        if (!out.empty()) out += separator;
        out += piece;
    }
    return out;
}

} // namespace

// Depth is counted only on code units from the walker; the list starts after the first "(" at
// depth 0 and ends at its partner. For "f(a: (Int) -> Int)" the inner pair raises the depth to 2
// and back, and the result is "a: (Int) -> Int".
std::optional<std::u16string> balancedParameterList(std::u16string_view text, std::size_t openingParen)
{
    SwiftTextWalker walker(text, openingParen);
    int depth = 0;
    std::optional<std::size_t> start;
    while (!walker.atEnd()) {
        const std::size_t at = walker.position();
        const char16_t code = walker.next();
        if (code == u'(') {
            if (depth == 0) start = at + 1;
            ++depth;
        } else if (code == u')') {
            if (depth == 1 && start) return std::u16string(text.substr(*start, at - *start));
            --depth;
        }
    }
    return std::nullopt;
}

// Counters are floored at 0, so the ">" of "->" cannot unbalance the angles: "f: (Int) -> Int, g:
// [String: Int]" gives two pieces.
std::vector<std::u16string> splitSwiftParameters(std::u16string_view list)
{
    std::vector<std::u16string> pieces;
    int parentheses = 0, brackets = 0, angles = 0;
    bool inString = false, escaped = false;
    std::size_t start = 0;
    auto fall = [](int& count) { count = std::max(count - 1, 0); };
    for (std::size_t i = 0; i < list.size(); ++i) {
        const char16_t c = list[i];
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == u'\\')
                escaped = true;
            else if (c == u'"')
                inString = false;
            continue;
        }
        switch (c) {
        case u'"': inString = true; break;
        case u'(': ++parentheses; break;
        case u')': fall(parentheses); break;
        case u'[': ++brackets; break;
        case u']': fall(brackets); break;
        case u'<': ++angles; break;
        case u'>': fall(angles); break;
        case u',':
            if (parentheses == 0 && brackets == 0 && angles == 0) {
                pieces.emplace_back(list.substr(start, i - start));
                start = i + 1;
            }
            break;
        default: break;
        }
    }
    // A trailing comma yields no empty last piece, and an empty list yields no pieces.
    if (start < list.size()) pieces.emplace_back(list.substr(start));
    return pieces;
}

std::vector<std::string> swiftParameterNames(std::u16string_view list)
{
    std::vector<std::string> names;
    for (const std::u16string& whole : splitSwiftParameters(list)) {
        const std::u16string_view piece = trimmed(whole, true);
        if (piece.empty()) continue;
        // Only the text before the first ":" names the parameter, so a default value containing
        // ":" does not matter; a piece with no ":" is read whole.
        const std::u16string_view head = piece.substr(0, piece.find(u':'));
        std::vector<std::u16string_view> words;
        std::size_t i = 0;
        while (i < head.size()) {
            while (i < head.size() && (isBlank(head[i]) || isLineEnd(head[i]))) ++i;
            const std::size_t begin = i;
            while (i < head.size() && !isBlank(head[i]) && !isLineEnd(head[i])) ++i;
            if (i > begin) words.push_back(head.substr(begin, i - begin));
        }
        if (words.empty()) continue;
        std::u16string name(words.back());
        // The last word is the internal name: "label value: Int" gives "value"; "_ text: String"
        // gives "text"; a lone "_" gives "value".
        if (name == u"_") name = words.size() > 1 ? std::u16string(words[words.size() - 2]) : u"value";
        // Backticks are dropped, so "`default`" becomes "default".
        std::erase(name, u'`');
        names.push_back(utf8(name));
    }
    return names;
}

std::string documentationImmediatelyBefore(std::size_t position, std::u16string_view text)
{
    // Position 0 has nothing before it; larger positions are clamped to the text size.
    if (position < 1) return {};
    DocumentationTracker tracker(text);
    tracker.advance(std::min(position, text.size()));
    return tracker.documentation();
}

std::vector<std::string> providerTypeDeclarations(std::string_view source, std::string_view typeName)
{
    const std::string name = BasicPackageRegex::escaped(typeName);
    // "\b" keeps a type named "Foo" from matching "FooBar", and "[^\{]*" takes generics and
    // conformances up to the first "{".
    const BasicPackageRegex types(
        "(?m)^[ \\t]*(?:(?:public|open|final|indirect|nonisolated)\\s+)*(?:struct|class|actor|enum)\\s+" + name +
        "\\b[^\\{]*\\{");
    const BasicPackageRegex extensions("(?m)^[ \\t]*(?:(?:public|open|final|indirect|nonisolated)\\s+)*extension\\s+" +
                                       name + "\\b[^\\{]*\\{");
    const std::u16string text = utf16(source);
    std::vector<BasicPackageRegex::Match> found = types.matches(std::u16string_view(text));
    for (BasicPackageRegex::Match& match : extensions.matches(std::u16string_view(text)))
        found.push_back(std::move(match));
    // Types and extensions are merged back into source order; stable sorting keeps equal starts in
    // their found order.
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.start < b.start; });

    std::vector<std::string> declarations;
    for (const BasicPackageRegex::Match& match : found) {
        // The match ends with the body's "{", so searching back from its last unit finds that
        // brace.
        const std::size_t open = text.rfind(u'{', match.end - 1);
        // Scan from the opening brace on; the declaration closes when the count returns to 0.
        std::u16string_view rest = std::u16string_view(text).substr(open);
        BraceScanner body(rest);
        std::size_t close = std::u16string::npos;
        // advance(i + 1) includes rest[i], so after the closing "}" the depth is already back to
        // 0; the "{" at rest[0] keeps it at least 1 until then.
        for (std::size_t i = 0; i < rest.size(); ++i) {
            body.advance(i + 1);
            if (rest[i] == u'}' && body.depth() == 0) {
                close = open + i;
                break;
            }
        }
        // A declaration whose body never closes is dropped.
        if (close == std::u16string::npos) continue;
        declarations.push_back(utf8(std::u16string_view(text).substr(match.start, close + 1 - match.start)));
    }
    return declarations;
}

std::optional<std::string> literalNamespace(std::string_view text)
{
    // Only a body that begins with a string literal matches, and only the first such property in
    // the text is used.
    static const BasicPackageRegex pattern(R"re(var\s+namespace\s*:\s*String\s*\{\s*"([^"]+)")re");
    const auto match = pattern.firstMatch(text);
    if (!match) return std::nullopt;
    return match->groups[0];
}

std::vector<BasicLibraryEntry> discoverEntries(const std::vector<std::string>& declarations,
                                               std::string_view namespaceName)
{
    // A method must start its line with "public"; match.end - 1 is the "(" that opens its
    // parameters, after any generic clause.
    static const BasicPackageRegex methods(
        R"re((?m)^[ \t]*public\s+(?:(?:static|class|nonisolated|mutating|override)\s+)*func\s+([A-Za-z_][A-Za-z0-9_]*)\s*(?:<[^>{]+>)?\s*\()re");
    // Only properties with a written type match, so "public var x = 1" and "let" constants are not
    // listed.
    static const BasicPackageRegex properties(
        R"re((?m)^[ \t]*public\s+(?:static\s+)?var\s+([A-Za-z_][A-Za-z0-9_]*)\s*:\s*[^=\n{]+)re");
    // These names are never listed as methods, and "namespace" is never listed as a property.
    static const std::set<std::string> reserved{"invoke", "value", "setValue", "init"};

    std::map<std::string, Member> table;
    for (const std::string& declaration : declarations) {
        const std::u16string text = utf16(declaration);
        struct Found {
            std::size_t start;
            std::size_t end;
            std::string name;
            bool isMethod;
        };
        std::vector<Found> found;
        for (const auto& match : methods.matches(std::u16string_view(text)))
            if (!reserved.count(*match.groups[0])) found.push_back({match.start, match.end, *match.groups[0], true});
        for (const auto& match : properties.matches(std::u16string_view(text)))
            if (*match.groups[0] != "namespace") found.push_back({match.start, match.end, *match.groups[0], false});
        std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.start < b.start; });

        // One forward pass over the declaration gives every member its depth and documentation.
        BraceScanner depth(text);
        DocumentationTracker documentation(text);
        for (const Found& member : found) {
            depth.advance(member.start);
            documentation.advance(member.start);
            // Each declaration text starts with its header, so its opening "{" gives depth 1;
            // members of nested types or inside function bodies sit at depth 2 or more and are
            // skipped.
            if (depth.depth() != 1) continue;
            std::string signature = member.name;
            if (member.isMethod) {
                // A method whose parameter list never closes is skipped.
                const auto list = balancedParameterList(text, member.end - 1);
                if (!list) continue;
                signature += "(";
                const std::vector<std::string> names = swiftParameterNames(*list);
                // "public func add(_ a: Int, to b: Int)" gives the signature "add(a, b)".
                for (std::size_t i = 0; i < names.size(); ++i) signature += (i ? ", " : "") + names[i];
                signature += ")";
            }
            // Same-named members from all declarations share one entry, so overloads and extension
            // members merge.
            auto [entry, added] = table.try_emplace(member.name);
            entry->second.signatures.insert(signature);
            const std::string documented = documentation.documentation();
            if (!documented.empty()) entry->second.documentation.insert(documented);
            // A property wins: once any same-named property is seen the kind stays "property";
            // "method" is only written when the entry is created.
            if (!member.isMethod)
                entry->second.kind = "property";
            else if (added)
                entry->second.kind = "method";
        }
    }

    // The map yields names in byte order; the stable sort below keeps that order among names equal
    // ignoring case.
    std::vector<BasicLibraryEntry> entries;
    for (const auto& [name, member] : table) {
        const std::string summary =
            member.documentation.empty() ? "Native Swift extension member." : joined(member.documentation, " ");
        // Methods insert "name(" and properties insert their bare name; signatures are joined by "
        // | ".
        entries.emplace_back(std::string(namespaceName), name, joined(member.signatures, " | "), summary, member.kind,
                             member.kind == "property" ? name : name + "(",
                             BasicLibraryExecutionStatus::compiledButNotLoaded);
    }
    std::stable_sort(entries.begin(), entries.end(), [](const BasicLibraryEntry& a, const BasicLibraryEntry& b) {
        return BasicUnicode::caseInsensitiveCompare(a.name, b.name) < 0;
    });
    return entries;
}

} // namespace BasicSwiftSourceDiscovery
