#pragma once
// The elements every workshop page is drawn with: the page heading, numbered explainer steps,
// figure tiles, links to the next step and readiness checks. Each takes plain texts (and a symbol
// name) and reads no workshop state; only a next-step row acts, by calling its action. The parts
// carry object names ("title", "subtitle", "value", "detail", "text", "badge", "symbol").
#include <QColor>
#include <QFont>
#include <QString>

#include <functional>

class LibraryWorkshopCardButton;
class QLabel;
class QWidget;

namespace LibraryWorkshopPageElements {

// A label in the system font (or monospaced) of `points`, coloured, on a clear background.
QLabel* label(const QString& text, double points, QFont::Weight weight, const QColor& colour, QWidget* parent,
              bool monospaced = false);
// A label that wraps onto as many lines as its text needs.
QLabel* wrappingLabel(const QString& text, double points, QFont::Weight weight, const QColor& colour, QWidget* parent);
// A symbol `points` square in one tint; the label's accessible name is the symbol name.
QLabel* symbol(const QString& name, double points, const QColor& tint, QWidget* parent);
// The small bold capitals with widened letter spacing over a group ("YOUR LIBRARY").
QLabel* caption(const QString& text, QWidget* parent);

// A title over a subtitle that wraps and is never cut.
QWidget* pageHeading(const QString& title, const QString& subtitle, QWidget* parent);
// A numbered badge beside a title over a wrapping text.
QWidget* explainerStep(const QString& number, const QString& title, const QString& text, QWidget* parent);
// One figure of a package: symbol, value, title and detail on a tile.
QWidget* infoTile(const QString& title, const QString& value, const QString& detail, const QString& symbolName,
                  QWidget* parent);
// A link to another page or task; clicking it calls `action`.
LibraryWorkshopCardButton* nextStepRow(const QString& title, const QString& detail, const QString& symbolName,
                                       std::function<void()> action, QWidget* parent);
// One readiness check: a coloured symbol beside a title over a detail.
QWidget* buildCheck(const QString& title, const QString& detail, const QString& symbolName, QWidget* parent);
// Orange for a check that only informs ("info.circle" exactly), green for every other symbol.
QColor buildCheckColour(const QString& symbolName);

} // namespace LibraryWorkshopPageElements
