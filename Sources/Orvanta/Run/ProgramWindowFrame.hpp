#pragma once
// A program window of its own ("text-window", "graphics-window"): it holds the program's view and,
// while it is open for a run, follows the program's title, visibility, position and, where the
// window kind says so, its size. Changes are applied one event-loop turn later, coalesced.
#include <QWidget>

class ProgramWindowFrame : public QWidget {
    Q_OBJECT
public:
    // Applies the program's configuration to this window now, while it is open.
    void applyConfiguration();
    // Opens the window for a run that uses it (the run flow), also after the user closed it.
    void openForRun();

protected:
    ProgramWindowFrame(const QString& objectName, QSize minimum, QSize initial, QWidget* parent);
    // Puts the view in the window; called once by the window kind's constructor.
    void setView(QWidget* view);
    void scheduleApply();

    virtual QString programTitle() const = 0;
    virtual bool programWantsVisible() const = 0;
    virtual double programTop() const = 0;
    virtual double programLeft() const = 0;
    // Resizes the window after the program's configuration; most kinds keep the user's size.
    virtual void followProgramSize() { }
    // The user closed the window.
    virtual void closedByUser() = 0;

    void closeEvent(QCloseEvent* event) override;

private:
    bool applyScheduled_ = false;
    bool isOpen_ = false; // opened for a run, until the user closes it
};
