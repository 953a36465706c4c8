#pragma once
// The separate "text-window": the TextWindow view in its own window, which follows the program's
// title, position and visibility. Closing it only cancels a pending line input.
#include "Run/ProgramWindowFrame.hpp"

class TextWindowSession;
class TextWindowView;

class TextWindowWindow : public ProgramWindowFrame {
    Q_OBJECT
public:
    static constexpr int defaultWidth = 620;
    static constexpr int defaultHeight = 420;
    static constexpr int minimumWidth = 500;
    static constexpr int minimumHeight = 340;

    explicit TextWindowWindow(TextWindowSession* session, QWidget* parent = nullptr);

    TextWindowView* view() const { return view_; }

protected:
    QString programTitle() const override;
    bool programWantsVisible() const override;
    double programTop() const override;
    double programLeft() const override;
    void closedByUser() override;

private:
    TextWindowSession* session_;
    TextWindowView* view_;
};
