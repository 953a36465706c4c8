#pragma once
// The completion list: a frameless child of the editor's top-level window under (or, without room,
// above) the caret. Its rows never take focus, so typing stays in the editor.
#include <QFrame>
#include <QStringList>

#include <functional>

class QPushButton;
class QVBoxLayout;

class BasicCompletionListView : public QFrame {
    Q_OBJECT
public:
    static constexpr int maximumRows = 8;
    static constexpr int listWidth = 310;
    static constexpr int rowHeight = 27;
    static constexpr int verticalPadding = 14;
    static constexpr int minimumRowWidth = 275;

    explicit BasicCompletionListView(QWidget* window);

    std::function<void(int row)> onSelect;

    // Shows `rows` (at most 8) with one highlighted, next to `caretRect` (window coordinates).
    void present(const QStringList& rows, int selectedIndex, const QRect& caretRect);
    QStringList rows() const { return rows_; }
    int selectedIndex() const { return selectedIndex_; }
    QPushButton* rowButton(int row) const;

    static int heightFor(int rowCount) { return std::max(rowCount, 1) * rowHeight + verticalPadding; }

private:
    void rebuildRows();
    QVBoxLayout* stack_;
    QStringList rows_;
    int selectedIndex_ = 0;
    QList<QPushButton*> buttons_;
};
