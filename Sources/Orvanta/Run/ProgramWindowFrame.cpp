/*
 * A top-level window frame that ignores configuration until openForRun marks it open. Subclasses
 * supply the program's title, visibility and position, and call scheduleApply on changes. A user
 * close stops further updates until the next run opens it.
 */
#include "Run/ProgramWindowFrame.hpp"

#include "Run/ProgramWindowPlacement.hpp"

#include <QCloseEvent>
#include <QTimer>
#include <QVBoxLayout>

ProgramWindowFrame::ProgramWindowFrame(const QString& objectName, QSize minimum, QSize initial, QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(objectName);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setMinimumSize(minimum);
    resize(initial);
}

void ProgramWindowFrame::setView(QWidget* view)
{
    layout()->addWidget(view);
    setWindowTitle(programTitle());
}

void ProgramWindowFrame::scheduleApply()
{
    // One turn later, so that the view is laid out before the window follows it.
    if (applyScheduled_) return;
    applyScheduled_ = true;
    // Several calls in one turn set the flag once, so they lead to a single apply.
    QTimer::singleShot(0, this, [this] {
        applyScheduled_ = false;
        applyConfiguration();
    });
}

void ProgramWindowFrame::applyConfiguration()
{
    if (!isOpen_) return;
    setWindowTitle(programTitle());
    if (!programWantsVisible()) {
        hide();
        return;
    }
    // Only a hidden window is shown, raised and activated, so repeated applies don't keep taking
    // focus.
    if (!isVisible()) ProgramWindowPlacement::bringForward(this);
    followProgramSize();
    ProgramWindowPlacement::place(this, programTop(), programLeft());
}

void ProgramWindowFrame::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    // Set after the base handling, so later applies are ignored until openForRun.
    isOpen_ = false;
    closedByUser();
}

void ProgramWindowFrame::openForRun()
{
    isOpen_ = true;
    applyConfiguration();
}
