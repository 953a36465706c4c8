#pragma once
// The Output side panel: the main window's output lines, error lines in orange, Copy All and Clear.
#include <QWidget>

class OrvantaMainWindowState;
class QLabel;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;

class OutputPanel : public QWidget {
    Q_OBJECT
public:
    explicit OutputPanel(OrvantaMainWindowState& state, QWidget* parent = nullptr);

    // True for a line shown in the warning colour: it mentions "error" in any letter case or
    // begins with "⚠".
    static bool isErrorLine(const QString& line);

    QPushButton* copyAllButton() const { return copyAll_; }
    QPushButton* clearButton() const { return clear_; }
    // The row labels currently shown, in order.
    QList<QLabel*> rows() const;

private:
    void rebuild();

    OrvantaMainWindowState& state_;
    QPushButton* copyAll_ = nullptr;
    QPushButton* clear_ = nullptr;
    QStackedLayout* content_ = nullptr;
    QWidget* rowsHost_ = nullptr;
    QVBoxLayout* rowsLayout_ = nullptr;
};

// Puts every output line on the clipboard, joined by "\n", and says in the status line whether
// the clipboard took it.
void copyAllOutput(OrvantaMainWindowState& state);
