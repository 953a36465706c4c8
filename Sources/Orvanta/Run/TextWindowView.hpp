#pragma once
// The program's TextWindow: a header with the title, the coloured console, and either the input
// row (while the program reads a line) or the status row with Clear. Always dark. Used in the
// separate "text-window" and docked in the main window.
#include <QWidget>

class QGraphicsOpacityEffect;
class QLabel;
class QLineEdit;
class QPushButton;
class TextConsoleView;
class TextWindowSession;

class TextWindowView : public QWidget {
    Q_OBJECT
public:
    explicit TextWindowView(TextWindowSession* session, QWidget* parent = nullptr);

    TextConsoleView* console() const { return console_; }
    QLineEdit* inputField() const { return input_; }
    QPushButton* enterButton() const { return enter_; }
    QPushButton* clearButton() const { return clear_; }
    QString titleText() const;
    // The configured colour; `fallback` where the TextWindow's own reading gives white for a
    // malformed text.
    static QColor color(std::string_view text, const QColor& fallback);

private:
    void configurationChanged();
    void inputStateChanged();

    TextWindowSession* session_;
    QLabel* title_;
    TextConsoleView* console_;
    QWidget* inputRow_;
    QLineEdit* input_;
    QPushButton* enter_;
    QWidget* statusRow_;
    QPushButton* clear_;
    QGraphicsOpacityEffect* opacity_;
};
