#pragma once
// Return inside the first string argument of a call that takes a file, folder or address opens a
// file dialog and writes the chosen path into the argument, escaped so that the literal's value
// is exactly the path.
#include "EditorServices/BasicUTF16Range.hpp"

#include <QFileDialog>
#include <QString>

#include <functional>
#include <optional>

namespace BasicFilePathPicker {

inline const char* prompt = "Insert Path";
inline const char* message = "Choose a file or folder for this BASIC argument.";

// The argument to replace for a caret at `caret` in `text`, when the text before the caret on
// its line ends inside the first string argument of such a call.
std::optional<BasicUTF16Range> argumentRange(const QString& text, BasicUTF16Offset caret);

// A string literal's inside for `path`: backslash before '"' and '\', line breaks as \n and \r.
QString escapedForStringLiteral(const QString& path);

// Asks the user for a file or folder; nothing on cancel.
using Chooser = std::function<std::optional<QString>(QWidget* parent)>;
std::optional<QString> chooseWithDialog(QWidget* parent);

} // namespace BasicFilePathPicker

// A non-native file dialog that accepts a file or a folder.
class BasicPathPickerDialog : public QFileDialog {
    Q_OBJECT
public:
    explicit BasicPathPickerDialog(QWidget* parent);
    QString chosenPath() const { return chosenPath_; }

public slots:
    void accept() override;

private:
    QString chosenPath_;
};
