#pragma once
// The find and replace bar above the code editor (Ctrl+F): literal, case-insensitive search that
// wraps around; replacing is one undo step per command.
#include <QWidget>

class QLineEdit;
class QLabel;
class QPlainTextEdit;

class BasicEditorFindBar : public QWidget {
    Q_OBJECT
public:
    explicit BasicEditorFindBar(QPlainTextEdit* textView, QWidget* parent = nullptr);

    void open(); // shows the bar with the selected text as the search
    bool findNext(bool backward = false);
    void replaceCurrent();
    int replaceAll();
    QLineEdit* searchField() const { return search_; }
    QLineEdit* replacementField() const { return replacement_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPlainTextEdit* textView_;
    QLineEdit* search_;
    QLineEdit* replacement_;
    QLabel* status_;
};
