// Return in a file argument opens the real file dialog and writes the chosen path as a literal
// whose value is exactly the path; everywhere else Return breaks the line.
#include "Core/BasicLexer.hpp"
#include "Editor/BasicFilePathPicker.hpp"
#include "EditorTestHarness.hpp"

#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Answers the next path picker dialog from the event loop: chooses `path`, or cancels.
void answerNextDialog(const std::optional<QString>& path, bool* seen)
{
    // The callback re-arms itself through the recursive call at the end until a visible picker
    // dialog exists, because the dialog only opens once the Return key below reaches the editor.
    // Each check runs 50 ms after the previous one.
    QTimer::singleShot(50, [path, seen] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<BasicPathPickerDialog*>(widget);
            // Hidden instances are skipped, so a picker that was created but already closed is not
            // mistaken for the one just opened.
            if (!dialog || !dialog->isVisible()) continue;
            *seen = true;
            EXPECT_EQ(dialog->labelText(QFileDialog::Accept), "Insert Path");
            EXPECT_EQ(dialog->windowTitle(), "Choose a file or folder for this BASIC argument.");
            EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
            // The name is typed into the dialog's own "fileNameEdit" line edit, which exists
            // because the dialog is checked above to be Qt's non-native one. The folder is set
            // first so that the bare file name resolves inside it.
            if (path) {
                dialog->setDirectory(QFileInfo(*path).absolutePath());
                auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                EXPECT_NE(name, nullptr);
                if (name) name->setText(QFileInfo(*path).fileName());
                dialog->accept();
            }
            // A dialog still open after accept() has refused the file, which is only allowed when
            // cancelling. Rejecting it in either case ends the editor's wait for an answer, so the
            // test cannot hang on an open dialog.
            if (dialog->isVisible()) {
                EXPECT_FALSE(path.has_value()) << "the dialog refused the chosen file";
                dialog->reject();
            }
            return;
        }
        answerNextDialog(path, seen);
    });
}

// Compares values rather than spellings: the line is normalized and lexed, and the decoded text of
// its first string token is returned. "<no string>" makes a line without a literal fail the
// comparison with a readable message.
std::string stringTokenValue(const QString& line)
{
    const std::string text = BasicLexer::normalizedText(line.toStdString());
    for (const BasicToken& token : BasicLexer(text, "Test.sb").lex())
        if (token.kind == BasicToken::Kind::string) return token.text;
    return "<no string>";
}

} // namespace

TEST(FilePathPicker, ReturnInTheFirstArgumentOpensTheDialogAndThePathLexesBackToItself)
{
    QTemporaryDir folder;
    // The name holds a double quote and a backslash, the characters a BASIC literal must escape.
    // It only lexes back to itself if the inserted text was escaped.
    const QString path = folder.filePath(QStringLiteral("odd \"name\" \\ part.png"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    EditorTestHarness harness(QStringLiteral("ImageList.LoadImage(\"old/path.png\", 2)\nnext\n"));
    // "ImageList.LoadImage(" is 20 UTF-16 units and the quote sits at 20, so 21 puts the caret
    // inside the first argument "old/path.png".
    harness.setCaret(21);
    bool seen = false;
    answerNextDialog(path, &seen);
    harness.key(Qt::Key_Return);
    EXPECT_TRUE(seen);
    const QString line = harness.view()->document()->firstBlock().text();
    // The old argument is replaced up to its closing quote, and the second argument ", 2)" is left
    // as it was.
    EXPECT_TRUE(line.endsWith("\", 2)")) << line.toStdString();
    EXPECT_EQ(stringTokenValue(line), path.toStdString());
    // Only the first block changes; the following "next" line and the final newline survive.
    EXPECT_TRUE(harness.text.endsWith("\nnext\n"));
}

TEST(FilePathPicker, CancellingAddsNoLineBreak)
{
    // Lower-case names, spaces around the dot and parenthesis, and an unterminated literal must
    // still be recognised as the first argument of a file member.
    EditorTestHarness harness(QStringLiteral("imagelist . loadimage ( \"x"));
    harness.setCaret(int(harness.text.size()));
    bool seen = false;
    answerNextDialog(std::nullopt, &seen);
    harness.key(Qt::Key_Return);
    EXPECT_TRUE(seen);
    // After a cancel the text is exactly the same, so the Return was taken by the picker and not
    // turned into a line break.
    EXPECT_EQ(harness.text, "imagelist . loadimage ( \"x");
}

TEST(FilePathPicker, FindsOnlyTheFirstStringArgumentOfAFileMember)
{
    struct Case {
        const char* text;
        int caret;
        std::optional<BasicUTF16Range> range;
    };
    // Each range starts just after the opening quote. The nullopt rows cover a caret in the second
    // argument, a caret past the closing parenthesis, a member that takes no path, and a first
    // argument that is a number.
    const Case cases[] = {
        {"ImageList.LoadImage(\"", 21, BasicUTF16Range{21, 0}},
        {"ImageList.LoadImage(\"abc\") + 1", 22, BasicUTF16Range{21, 3}},
        {"x = File.ReadContents(\"ab\ny\")", 24, BasicUTF16Range{23, 1}},
        {"File.WriteContents(\"a\", \"b", 26, std::nullopt},
        {"File.ReadContents(\"a\") + 1", 25, std::nullopt},
        {"TextWindow.WriteLine(\"abc", 24, std::nullopt},
        {"ImageList.LoadImage(1, \"", 24, std::nullopt},
    };
    for (const Case& entry : cases)
        EXPECT_EQ(BasicFilePathPicker::argumentRange(QString::fromUtf8(entry.text), entry.caret), entry.range)
            << entry.text;
}

TEST(FilePathPicker, EscapesQuotesBackslashesAndLineBreaks)
{
    // Traced: the quote becomes \", the backslash \\, the line feed \n and the carriage return \r.
    // All other characters, including '/', pass through unchanged.
    EXPECT_EQ(BasicFilePathPicker::escapedForStringLiteral("/a\"b\\c\nd\re"), "/a\\\"b\\\\c\\nd\\re");
    // Left unescaped, this path would close the literal and the call and start new statements.
    // Escaped, the line must stay a single line whose only string decodes to the whole path.
    const QString path = QStringLiteral("/tmp/x\")\nProgram.End()\n'");
    const QString line = "ImageList.LoadImage(\"" + BasicFilePathPicker::escapedForStringLiteral(path) + "\")";
    EXPECT_EQ(stringTokenValue(line), path.toStdString());
    EXPECT_FALSE(line.contains(u'\n'));
}

TEST(FilePathPicker, ReturnElsewhereBreaksTheLineAndAChooserAnswersForEveryCaret)
{
    EditorTestHarness harness(QStringLiteral("x = 1"));
    int asked = 0;
    // The injected chooser stands in for the dialog and counts how often Return consults it.
    harness.editor->setPathChooser([&](QWidget*) {
        ++asked;
        return std::optional<QString>("/p");
    });
    harness.setCaret(5);
    harness.key(Qt::Key_Return);
    // At offset 5, after "x = 1", there is no string argument, so Return inserts a plain line
    // break without asking the chooser.
    EXPECT_EQ(harness.text, "x = 1\n");
    EXPECT_EQ(asked, 0);
    harness.type("Sound.PlaySound(\"");
    harness.key(Qt::Key_Return);
    EXPECT_EQ(asked, 1);
    // The typed "(" was paired with ")" while the quote was not, so "/p" lands between the quote
    // and that parenthesis.
    EXPECT_EQ(harness.text, "x = 1\nSound.PlaySound(\"/p)"); // "(" paired, so no closing quote
}
