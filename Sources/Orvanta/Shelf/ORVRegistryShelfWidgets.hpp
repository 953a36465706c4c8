#pragma once
// Small building blocks of the shelf's views.
#include <QColor>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QString>

#include <string>

namespace ORVRegistryShelfWidgets {

inline QString text(const std::string& value) { return QString::fromStdString(value); }

// A label in the system font (or monospaced) of `points`, coloured.
QLabel* label(const QString& text, double points, QFont::Weight weight, const QColor& colour, QWidget* parent,
              bool monospaced = false);
// A label showing a symbol of `points`.
QLabel* symbol(const QString& name, double points, const QColor& colour, QWidget* parent);
// Letter spacing for the small capital headings.
void spaceLetters(QLabel* label, double points);
// A vertical one-point line in the separator colour.
QWidget* verticalSeparator(QWidget* parent);

} // namespace ORVRegistryShelfWidgets

// A row of the browser: a framed, clickable box.
class ORVRegistryShelfRow : public QFrame {
    Q_OBJECT
public:
    explicit ORVRegistryShelfRow(QWidget* parent = nullptr);
signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};
