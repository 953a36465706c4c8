#pragma once
// The separate "text-window": the TextWindow view in its own window, which follows the program's
// title, position and visibility. Closing it only cancels a pending line input.
#include <QWidget>

class TextWindowSession;
class TextWindowView;

class TextWindowWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int defaultWidth = 620;
    static constexpr int defaultHeight = 420;
    static constexpr int minimumWidth = 500;
    static constexpr int minimumHeight = 340;

    explicit TextWindowWindow(TextWindowSession* session, QWidget* parent = nullptr);

    TextWindowView* view() const { return view_; }
    // Applies the program's configuration to this window now, while it is open.
    void applyConfiguration();
    // Opens the window for a run that uses it (the run flow), also after the user closed it.
    void openForRun();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void scheduleApply();

    TextWindowSession* session_;
    TextWindowView* view_;
    bool applyScheduled_ = false;
    bool isOpen_ = false; // opened for a run, until the user closes it
};
