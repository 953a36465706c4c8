/*
 * Colours each block with five ordered regular-expression rules and then overwrites strings and
 * comments found by a per-line scan. The block state carries an unterminated string across an
 * escaped line break, so one block can be re-coloured alone. `referenceRoles` computes the same
 * roles over a whole text with the lexer's regions, so the per-block result can be compared with
 * it. `setCompletionEntries` rebuilds the rules from the library names and re-colours the whole
 * document.
 */
#include "Editor/BasicSyntaxHighlighter.hpp"

#include "Editor/BasicEditorText.hpp"
#include "EditorServices/BasicStandardCompletionCatalogue.hpp"
#include "EditorServices/BasicStringCommentRegions.hpp"
#include "Foundation/BasicIdentifierRule.hpp"

#include <QSet>

#include <algorithm>

namespace {

// Block state for a line that ends inside a string. Qt reports -1 for a block with no previous
// state, so only this value counts as a carried string.
constexpr int continuesStringState = 1;

const QRegularExpression::PatternOptions ruleOptions = QRegularExpression::UseUnicodePropertiesOption;

QStringList keywordWords()
{
    QStringList words;
    for (const std::string& keyword : BasicIntelliSense::keywords()) words << QString::fromStdString(keyword);
    return words;
}

// Scans one line for strings and comments as the lexer does over the whole text. `inString`
// says the line starts inside a string carried over an escaped line break; the answer says
// whether the line ends in one.
template <typename Mark> bool scanRegions(const QString& line, bool inString, Mark mark)
{
    // `i` is shared with `scanString`, which moves it past each string it marks so the outer loop
    // resumes after the closing quote.
    const qsizetype count = line.size();
    qsizetype i = 0;
    const auto scanString = [&](qsizetype start, qsizetype from) {
        qsizetype j = from;
        while (j < count) {
            const QChar unit = line[j];
            // A backslash always consumes the next unit, so an escaped quote such as `\"` does not
            // close the string.
            if (unit == u'\\') {
                if (j + 1 >= count) { // escapes the line break: the string goes on
                    mark(BasicSyntaxHighlighter::Role::string, start, count - start);
                    return true;
                }
                j += 2;
                continue;
            }
            if (unit == u'"') {
                ++j;
                break;
            }
            // A carriage return ends an unterminated string, which is then marked up to it.
            if (unit == u'\r') break;
            ++j;
        }
        mark(BasicSyntaxHighlighter::Role::string, start, j - start);
        i = j;
        return false;
    };
    // A line that starts inside a carried string is scanned as a string from column 0, and the
    // scan may carry it on again.
    if (inString && scanString(0, 0)) return true;
    while (i < count) {
        const QChar unit = line[i];
        if (unit == u'"') {
            if (scanString(i, i + 1)) return true;
        } else if (unit == u'\'') {
            // An apostrophe outside a string starts a comment that runs to the line's end or to a
            // carriage return.
            qsizetype j = i;
            while (j < count && line[j] != u'\r') ++j;
            mark(BasicSyntaxHighlighter::Role::comment, i, j - i);
            i = j;
        } else {
            ++i;
        }
    }
    return false;
}

} // namespace

QColor BasicSyntaxHighlighter::color(Role role)
{
    switch (role) {
    case Role::base: return QColor::fromRgbF(0.13f, 0.18f, 0.24f);
    case Role::identifier: return QColor::fromRgbF(0.46f, 0.33f, 0.68f);
    case Role::keyword: return QColor::fromRgbF(0.43f, 0.65f, 0.84f);
    case Role::library: return QColor::fromRgbF(0.10f, 0.48f, 0.72f);
    case Role::member: return QColor::fromRgbF(0.57f, 0.16f, 0.30f);
    case Role::number: return QColor::fromRgbF(0.75f, 0.43f, 0.12f);
    case Role::string: return QColor::fromRgbF(0.82f, 0.25f, 0.25f);
    case Role::comment: return QColor::fromRgbF(0.12f, 0.67f, 0.33f);
    }
    return {};
}

BasicSyntaxHighlighter::BasicSyntaxHighlighter(QTextDocument* document)
    : QSyntaxHighlighter(document), rules_(makeRules({}))
{
}

void BasicSyntaxHighlighter::setCompletionEntries(const std::vector<BasicLibraryEntry>& entries)
{
    rules_ = makeRules(entries);
    rehighlight();
}

QString BasicSyntaxHighlighter::alternation(QStringList words)
{
    std::stable_sort(words.begin(), words.end(),
                     [](const QString& a, const QString& b) { return a.size() > b.size(); });
    // Escaping lets a word holding regex metacharacters match literally.
    for (QString& word : words) word = QRegularExpression::escape(word);
    return QStringLiteral("(?i)\\b(") + words.join(u'|') + QStringLiteral(")\\b");
}

BasicSyntaxHighlighter::Rules BasicSyntaxHighlighter::makeRules(const std::vector<BasicLibraryEntry>& entries)
{
    // `seen` keeps the first spelling of each library name, so each name appears once in the
    // alternation while keeping its first-seen order.
    QSet<QString> seen;
    QStringList libraries;
    const auto add = [&](const QString& name) {
        if (!seen.contains(name)) {
            seen.insert(name);
            libraries << name;
        }
    };
    for (const BasicLibraryEntry& entry : entries) add(QString::fromStdString(entry.library));
    for (const std::string& name : BasicIntelliSense::classicBaseLibraries()) add(QString::fromStdString(name));
    add(QStringLiteral("LDShapes"));

    Rules rules;
    const QString identifier = QString::fromUtf8(BasicIdentifierRule::pattern.data(),
                                                 static_cast<qsizetype>(BasicIdentifierRule::pattern.size()));
    rules.identifier = QRegularExpression(QStringLiteral("(?i)\\b") + identifier + QStringLiteral("\\b"), ruleOptions);
    rules.keyword = QRegularExpression(alternation(keywordWords()), ruleOptions);
    rules.library = QRegularExpression(alternation(libraries), ruleOptions);
    // The lookbehind colours only the name after a dot. In `TextWindow.WriteLine`, `WriteLine`
    // gets the member role.
    rules.member = QRegularExpression(QStringLiteral("(?<=\\.)") + identifier, ruleOptions);
    // The `\b` on both sides keeps the digits inside `x2` from matching, while `3.14` matches as
    // one number.
    rules.number = QRegularExpression(QStringLiteral("\\b[0-9]+(?:\\.[0-9]+)?\\b"), ruleOptions);
    for (QRegularExpression* rule : {&rules.identifier, &rules.keyword, &rules.library, &rules.member, &rules.number})
        rule->optimize();
    return rules;
}

void BasicSyntaxHighlighter::colourLine(const Rules& rules, const QString& line, std::vector<Role>& roles,
                                        qsizetype offset)
{
    // Later rules overwrite earlier ones: identifier, then keyword, library, member and number. A
    // keyword therefore beats the identifier rule that also matches it, and a name after a dot
    // ends up a member.
    const std::pair<const QRegularExpression*, Role> ordered[] = {{&rules.identifier, Role::identifier},
                                                                  {&rules.keyword, Role::keyword},
                                                                  {&rules.library, Role::library},
                                                                  {&rules.member, Role::member},
                                                                  {&rules.number, Role::number}};
    for (const auto& [rule, role] : ordered) {
        if (!rule->isValid()) continue; // a rule that does not compile is skipped
        auto matches = rule->globalMatch(line);
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            // `offset` shifts each match into `roles`. Both callers pass 0 because `roles` covers
            // exactly `line`.
            std::fill_n(roles.begin() + offset + match.capturedStart(), match.capturedLength(), role);
        }
    }
}

void BasicSyntaxHighlighter::highlightBlock(const QString& text)
{
    ++highlightedBlocks_;
    std::vector<Role> roles(std::size_t(text.size()), Role::base);
    colourLine(rules_, text, roles, 0);
    const bool continues = scanRegions(
        text, previousBlockState() == continuesStringState,
        [&](Role role, qsizetype start, qsizetype length) { std::fill_n(roles.begin() + start, length, role); });
    setCurrentBlockState(continues ? continuesStringState : 0);

    // One format per run of equal roles; the base colour is the document's own.
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start + 1;
        while (end < text.size() && roles[std::size_t(end)] == roles[std::size_t(start)]) ++end;
        const Role role = roles[std::size_t(start)];
        if (role != Role::base) setFormat(int(start), int(end - start), color(role));
        start = end;
    }
}

std::vector<BasicSyntaxHighlighter::Role>
BasicSyntaxHighlighter::referenceRoles(const QString& text, const std::vector<BasicLibraryEntry>& entries)
{
    const Rules rules = makeRules(entries);
    std::vector<Role> roles(std::size_t(text.size()), Role::base);
    colourLine(rules, text, roles, 0);
    // The lexer runs over the whole text here, unlike the line-by-line scan in `highlightBlock`.
    // That makes the result a reference for the incremental colouring.
    for (const BasicSourceLexing::Region& region : BasicSourceLexing::regions(BasicEditorText::view(text)))
        std::fill_n(roles.begin() + region.range.location, region.range.length,
                    region.kind == BasicSourceLexing::RegionKind::string ? Role::string : Role::comment);
    return roles;
}
