#pragma once
// The Debug side panel: a header and the body of the debugger's state, chosen on every change
// of the window's state: Introduction (no session), Waiting (starting), Unreached (ended before
// a first line) or Live (a snapshot: status, controls, breakpoints and the inspection sections).
#include "Core/BasicDebugBreakpoint.hpp"

#include <QWidget>

#include <vector>

class DebugInspectionSections;
class OrvantaMainWindowState;
class ProgramDebugger;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

class DebuggerPanel : public QWidget {
    Q_OBJECT
public:
    enum class Body { introduction, waiting, unreached, live };

    DebuggerPanel(ProgramDebugger& debugger, QWidget* parent = nullptr);

    Body body() const;
    QPushButton* startButton() const { return start_; }
    QPushButton* viewOutputButton() const { return viewOutput_; }
    QLabel* statusTitle() const { return statusTitle_; }
    QLabel* statusDot() const { return statusDot_; }
    QLabel* statusSource() const { return statusSource_; }
    QLabel* stepCount() const { return stepCount_; }
    QPushButton* debugAgainButton() const { return debugAgain_; }
    QPushButton* continueButton() const { return continue_; }
    QPushButton* stepIntoButton() const { return stepInto_; }
    QPushButton* stepOverButton() const { return stepOver_; }
    QPushButton* stepOutButton() const { return stepOut_; }
    QPushButton* pauseButton() const { return pause_; }
    QPushButton* stopButton() const { return stop_; }
    QPushButton* cursorButton() const { return cursor_; }
    QLabel* noBreakpointsLabel() const { return noBreakpoints_; }
    // The remove buttons of the breakpoint list, one per row in order; and the rows' texts.
    std::vector<QPushButton*> breakpointRemoveButtons() const;
    QStringList breakpointRows() const;
    DebugInspectionSections* sections() const { return sections_; }
    // The colour of the status circle now shown.
    QColor statusColour() const { return statusColour_; }

private:
    QWidget* buildHeader();
    QWidget* buildIntroduction();
    QWidget* buildCentredBody(bool unreached);
    QWidget* buildLive();
    QWidget* buildStatusRow(QWidget* parent);
    QWidget* buildControlRow(QWidget* parent);
    QWidget* buildPauseOnLine(QWidget* parent);
    void refresh();
    void refreshLive();
    void refreshBreakpointList();

    ProgramDebugger& debugger_;
    OrvantaMainWindowState& state_;
    QStackedWidget* bodies_ = nullptr;
    QWidget* bodyWidgets_[4] = {};
    QPushButton* start_ = nullptr;
    QPushButton* viewOutput_ = nullptr;
    QWidget* statusRow_ = nullptr;
    QLabel* statusDot_ = nullptr;
    QLabel* statusTitle_ = nullptr;
    QLabel* statusSource_ = nullptr;
    QLabel* stepCount_ = nullptr;
    QColor statusColour_;
    QPushButton* debugAgain_ = nullptr;
    QPushButton* continue_ = nullptr;
    QPushButton* stepInto_ = nullptr;
    QPushButton* stepOver_ = nullptr;
    QPushButton* stepOut_ = nullptr;
    QPushButton* pause_ = nullptr;
    QPushButton* stop_ = nullptr;
    QPushButton* cursor_ = nullptr;
    QWidget* breakpointList_ = nullptr;
    QVBoxLayout* breakpointLayout_ = nullptr;
    std::vector<BasicDebugBreakpoint> shownBreakpoints_;
    bool breakpointsShownOnce_ = false;
    QLabel* noBreakpoints_ = nullptr;
    DebugInspectionSections* sections_ = nullptr;
};
