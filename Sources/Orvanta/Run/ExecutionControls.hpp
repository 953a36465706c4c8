#pragma once
// The command bar's execution group: Run while idle, Stop while running, Resume Events and Stop
// while a failing event handler holds the program's events; then the Debug button's place,
// disabled while a program runs. A shortcut acts only while its button is shown.
#include <QWidget>

class OrvantaMainWindowState;
class ProgramRunFlow;
class QPushButton;

class ExecutionControls : public QWidget {
    Q_OBJECT
public:
    ExecutionControls(OrvantaMainWindowState& state, ProgramRunFlow& flow, QWidget* parent = nullptr);

    QPushButton* runButton() const { return run_; }
    QPushButton* stopButton() const { return stop_; }
    QPushButton* resumeButton() const { return resume_; }
    // Where the debugger puts its Debug button (Ctrl+Shift+D); disabled while running.
    QWidget* debugButtonSlot() const { return debugSlot_; }

private:
    void refresh();

    OrvantaMainWindowState& state_;
    QPushButton* run_;
    QPushButton* resume_;
    QPushButton* stop_;
    QWidget* debugSlot_;
};
