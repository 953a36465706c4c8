#pragma once
// Colours program text by five ordered expression rules, then the lexer's strings and comments.
// Qt re-colours only the blocks an edit touches; the block state carries a string whose
// backslash escapes the line break into the next block, so every block's colours equal those
// of a pass over the whole text.
#include "EditorServices/BasicLibraryEntry.hpp"

#include <QColor>
#include <QRegularExpression>
#include <QStringList>
#include <QSyntaxHighlighter>

#include <vector>

class BasicSyntaxHighlighter : public QSyntaxHighlighter {
    Q_OBJECT
public:
    enum class Role { base, identifier, keyword, library, member, number, string, comment };
    static QColor color(Role role);

    explicit BasicSyntaxHighlighter(QTextDocument* document);

    // Rebuilds the library-name rule and re-colours the whole text.
    void setCompletionEntries(const std::vector<BasicLibraryEntry>& entries);

    // "(?i)\b(" + words, longest first (stable), escaped, joined by "|" + ")\b".
    static QString alternation(QStringList words);

    // The colour of every UTF-16 unit of a whole text by the same rules, for comparison.
    static std::vector<Role> referenceRoles(const QString& text, const std::vector<BasicLibraryEntry>& entries);

    // Blocks coloured since the counter was last reset (tests look at how much an edit re-colours).
    int highlightedBlockCount() const { return highlightedBlocks_; }
    void resetHighlightedBlockCount() { highlightedBlocks_ = 0; }

protected:
    void highlightBlock(const QString& text) override;

private:
    struct Rules {
        QRegularExpression identifier, keyword, library, member, number;
    };
    static Rules makeRules(const std::vector<BasicLibraryEntry>& entries);
    // Applies rules 1 to 5 to one line, writing each match's role.
    static void colourLine(const Rules& rules, const QString& line, std::vector<Role>& roles, qsizetype offset);

    Rules rules_;
    int highlightedBlocks_ = 0;
};
