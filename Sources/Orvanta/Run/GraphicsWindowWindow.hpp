#pragma once
// The separate "graphics-window": the GraphicsWindow view in its own window, which follows the
// program's title, size, position, resizability and visibility. Closing it ends the run.
#include <QWidget>

class GraphicsWindowSession;
class GraphicsWindowView;

class GraphicsWindowWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int defaultWidth = 740;
    static constexpr int defaultHeight = 560;
    static constexpr int minimumWidth = 420;
    static constexpr int minimumHeight = 320;

    explicit GraphicsWindowWindow(GraphicsWindowSession* session, QWidget* parent = nullptr);

    GraphicsWindowView* view() const { return view_; }
    // Applies the program's configuration to this window now, while it is open.
    void applyConfiguration();
    // Opens the window for a run that uses it (the run flow), also after the user closed it.
    void openForRun();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void scheduleApply();

    GraphicsWindowSession* session_;
    GraphicsWindowView* view_;
    bool applyScheduled_ = false;
    bool isOpen_ = false; // opened for a run, until the user closes it
};
