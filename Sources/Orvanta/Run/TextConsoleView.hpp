#pragma once
// The TextWindow's console area: paints the session's coloured rows, only those in view, in a
// monospaced font, scrolling both ways. Text is selected by dragging (or Ctrl+A) and copied with
// Ctrl+C.
#include <QAbstractScrollArea>

#include <compare>
#include <optional>

class TextWindowSession;

class TextConsoleView : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int padding = 16;

    explicit TextConsoleView(TextWindowSession* session, QWidget* parent = nullptr);

    // A position between cells: row and the number of cells before it.
    struct Position {
        std::size_t row = 0;
        std::size_t cell = 0;
        auto operator<=>(const Position&) const = default;
    };

    void setConsoleBackground(const QColor& colour);
    int rowsPainted() const { return rowsPainted_; }
    double cellWidth() const { return cellWidth_; }
    int lineHeight() const { return lineHeight_; }
    QString selectedText() const;
    void selectAll();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void outputChanged();
    void updateScrollRanges();
    void copySelection();
    Position positionAt(QPoint viewportPoint) const;
    bool isSelected(std::size_t row, std::size_t cell) const;

    TextWindowSession* session_;
    QFont font_;
    double cellWidth_ = 8;
    int lineHeight_ = 16;
    std::size_t widestRow_ = 0;
    int lastLineCount_ = 1;
    int rowsPainted_ = 0;
    std::optional<Position> anchor_;
    Position caret_;
};
