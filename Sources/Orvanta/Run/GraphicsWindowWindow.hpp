#pragma once
// The separate "graphics-window": the GraphicsWindow view in its own window, which follows the
// program's title, size, position, resizability and visibility. Closing it ends the run.
#include "Run/ProgramWindowFrame.hpp"

class GraphicsWindowSession;
class GraphicsWindowView;

class GraphicsWindowWindow : public ProgramWindowFrame {
    Q_OBJECT
public:
    static constexpr int defaultWidth = 740;
    static constexpr int defaultHeight = 560;
    static constexpr int minimumWidth = 420;
    static constexpr int minimumHeight = 320;

    explicit GraphicsWindowWindow(GraphicsWindowSession* session, QWidget* parent = nullptr);

    GraphicsWindowView* view() const { return view_; }

protected:
    QString programTitle() const override;
    bool programWantsVisible() const override;
    double programTop() const override;
    double programLeft() const override;
    void followProgramSize() override;
    void closedByUser() override;

private:
    GraphicsWindowSession* session_;
    GraphicsWindowView* view_;
};
