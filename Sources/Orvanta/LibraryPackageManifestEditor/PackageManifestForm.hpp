#pragma once
// The building blocks of the package settings form: titled cards, labelled fields and the
// one-line texts of empty lists.
#include <QColor>
#include <QString>

class QBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;
class QWidget;

namespace PackageManifestForm {

// A card: the title over the detail, then the content (added to the returned layout, items 10
// points apart) on a translucent panel with a rounded outline.
QVBoxLayout* section(QBoxLayout* into, const QString& title, const QString& detail);

// A label over a one-line field whose placeholder is the label; the field is named after it.
QLineEdit* field(QBoxLayout* into, const QString& label);
// The same over a wrapping field that grows from 2 to 4 lines.
QPlainTextEdit* growingField(QBoxLayout* into, const QString& label);

// A line of secondary text.
QLabel* note(const QString& text, QWidget* parent = nullptr);
// A row of a symbol and a text; returns the text's label.
QLabel* symbolLine(QBoxLayout* into, const QString& symbolName, const QColor& tint, const QString& text,
                   const QColor& textColour);

} // namespace PackageManifestForm
