#pragma once
// The gutter left of the editor's text: numbers the visible lines (a wrapped line once, on its
// first fragment), draws the caret's line in a stronger style, marks breakpoint lines with a dot,
// and turns a click on a line into a request to toggle its breakpoint.
#include <QFont>
#include <QWidget>

#include <optional>
#include <vector>

class BasicCodeTextView;

class LineNumberRulerView : public QWidget {
    Q_OBJECT
public:
    static constexpr double labelPixelSize = 11;
    static constexpr double smallestLabelPixelSize = 8;
    static constexpr double dotColumn = 12; // room left of the numbers
    static constexpr double rightInset = 3;

    explicit LineNumberRulerView(BasicCodeTextView* textView);

    struct Label {
        int line = 0;
        double top = 0; // of the line's first fragment, in ruler coordinates
        double height = 0; // of that fragment
        bool isCaretLine = false;
        bool hasBreakpoint = false;
    };
    // What a repaint draws: one label per visible line.
    std::vector<Label> visibleLabels() const;
    // The font of a number's label, shrunk to fit the room, never below 8 pixels.
    QFont labelFont(int line, bool isCaretLine) const;
    // The line of the fragment at a vertical position, none below the last line.
    std::optional<int> lineNumber(double rulerY) const;

    void followUpdateRequest(const QRect& rect, int dy);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    struct Fragment {
        int line;
        double top, height;
    };
    std::vector<Fragment> visibleFragments() const;
    BasicCodeTextView* textView_;
};
