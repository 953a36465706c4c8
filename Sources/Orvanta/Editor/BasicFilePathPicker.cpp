/*
 * Finds the string argument that a path should go into, escapes a path for a BASIC string literal,
 * and asks the user for a file or folder. argumentRange looks only at the caret's line: the text
 * before the caret must end inside the opening quote of a listed call. The range then runs to the
 * closing quote on that line, or to the caret. The dialog accepts existing files and folders alike
 * and records the absolute path chosen.
 */
#include "Editor/BasicFilePathPicker.hpp"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>

namespace BasicFilePathPicker {

namespace {
const QRegularExpression& callPattern()
{
    // Ignores case; after "(" there must be one quote and no other up to the caret, so only a
    // first argument that is still open counts.
    static const QRegularExpression pattern(
        QStringLiteral("(?i)\\b[A-Za-z_][A-Za-z0-9_]*\\s*\\.\\s*(?:LoadImage|AddImage|PlaySound|ReadContents|"
                       "WriteContents|ReadFile|WriteFile|DownloadFile|OpenWebsite|ReadToArray|ReadCSV|"
                       "ReadCSVTransposed|WriteCSV|Length|CreationTime|AccessTime|ModifiedTime)\\s*\\(\\s*\"[^\"]*$"));
    return pattern;
}
} // namespace

std::optional<BasicUTF16Range> argumentRange(const QString& text, BasicUTF16Offset caret)
{
    caret = std::clamp<BasicUTF16Offset>(caret, 0, text.size());
    // With no line feed before the caret, lastIndexOf gives -1 and the line starts at 0.
    const qsizetype lineStart = caret == 0 ? 0 : text.lastIndexOf(u'\n', caret - 1) + 1;
    const QString head = text.mid(lineStart, caret - lineStart);
    const qsizetype quote = head.lastIndexOf(u'"');
    if (quote < 0 || !callPattern().match(head).hasMatch()) return std::nullopt;
    // For File.ReadFile("ab") with the caret at 16, between a and b, the quote is at 14, so start
    // is 15; the closing quote at 17 sets end, giving the range {15, 2}.
    const BasicUTF16Offset start = lineStart + quote + 1;
    qsizetype lineEnd = text.indexOf(u'\n', caret);
    if (lineEnd < 0) lineEnd = text.size();
    const qsizetype closing = text.indexOf(u'"', caret);
    const BasicUTF16Offset end = closing >= 0 && closing < lineEnd ? closing : caret;
    return BasicUTF16Range{start, end - start};
}

QString escapedForStringLiteral(const QString& path)
{
    QString escaped;
    escaped.reserve(path.size());
    // For example, C:\a"b becomes C:\\a\"b.
    for (const QChar c : path) {
        if (c == u'\\')
            escaped += QStringLiteral("\\\\");
        else if (c == u'"')
            escaped += QStringLiteral("\\\"");
        else if (c == u'\n')
            escaped += QStringLiteral("\\n");
        else if (c == u'\r')
            escaped += QStringLiteral("\\r");
        else
            escaped += c;
    }
    return escaped;
}

std::optional<QString> chooseWithDialog(QWidget* parent)
{
    BasicPathPickerDialog dialog(parent);
    // An accepted dialog with an empty path counts as cancelled.
    if (dialog.exec() != QDialog::Accepted || dialog.chosenPath().isEmpty()) return std::nullopt;
    return dialog.chosenPath();
}

} // namespace BasicFilePathPicker

BasicPathPickerDialog::BasicPathPickerDialog(QWidget* parent) : QFileDialog(parent)
{
    setObjectName(QStringLiteral("BasicPathPickerDialog"));
    // The non-native dialog is needed for the fileNameLabel and fileNameEdit children looked up by
    // name.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setFileMode(QFileDialog::ExistingFile);
    setAcceptMode(QFileDialog::AcceptOpen);
    setLabelText(QFileDialog::Accept, QString::fromUtf8(BasicFilePathPicker::prompt));
    setWindowTitle(QString::fromUtf8(BasicFilePathPicker::message));
    if (auto* label = findChild<QLabel*>(QStringLiteral("fileNameLabel")))
        label->setToolTip(QString::fromUtf8(BasicFilePathPicker::message));
}

void BasicPathPickerDialog::accept()
{
    // The name field taken as it stands: the dialog's own parsing splits names at double quotes.
    QStringList candidates;
    if (const auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); name && !name->text().isEmpty())
        candidates << directory().absoluteFilePath(name->text());
    candidates << selectedFiles();
    for (const QString& candidate : candidates) {
        // A selected folder is an answer too, not only a place to open.
        const QFileInfo info(candidate);
        if (!candidate.isEmpty() && info.exists()) {
            chosenPath_ = info.absoluteFilePath();
            // QDialog::accept ends the dialog with this path and skips QFileDialog's own handling.
            QDialog::accept();
            return;
        }
    }
    QFileDialog::accept();
    // value(0) gives an empty path when nothing is selected.
    if (result() == QDialog::Accepted) chosenPath_ = selectedFiles().value(0);
}
