#pragma once
// The TextWindow's console area: paints the session's coloured rows, only those in view, in a
// monospaced font, scrolling both ways. Ctrl+A and Ctrl+C copy the whole console.
#include <QAbstractScrollArea>

class TextWindowSession;

class TextConsoleView : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int padding = 16;

    explicit TextConsoleView(TextWindowSession* session, QWidget* parent = nullptr);

    void setConsoleBackground(const QColor& colour);
    int rowsPainted() const { return rowsPainted_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void outputChanged();
    void updateScrollRanges();
    void copyAll();

    TextWindowSession* session_;
    QFont font_;
    double cellWidth_ = 8;
    int lineHeight_ = 16;
    std::size_t widestRow_ = 0;
    int lastLineCount_ = 1;
    int rowsPainted_ = 0;
};
