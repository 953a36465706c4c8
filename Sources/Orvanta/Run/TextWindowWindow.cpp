#include "Run/TextWindowWindow.hpp"

#include "Run/ProgramWindowPlacement.hpp"
#include "Run/TextWindowSession.hpp"
#include "Run/TextWindowView.hpp"

#include <QCloseEvent>
#include <QTimer>
#include <QVBoxLayout>

TextWindowWindow::TextWindowWindow(TextWindowSession* session, QWidget* parent)
    : QWidget(parent, Qt::Window), session_(session), view_(new TextWindowView(session, this))
{
    setObjectName(QStringLiteral("text-window"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    setMinimumSize(minimumWidth, minimumHeight);
    resize(defaultWidth, defaultHeight);
    setWindowTitle(view_->titleText());
    // Every flush re-applies: a window the user dragged returns when the program writes again.
    connect(session_, &TextWindowSession::outputChanged, this, &TextWindowWindow::scheduleApply);
    connect(session_, &TextWindowSession::configurationChanged, this, &TextWindowWindow::scheduleApply);
    connect(session_, &TextWindowSession::visibilityChanged, this, &TextWindowWindow::scheduleApply);
}

void TextWindowWindow::scheduleApply()
{
    if (applyScheduled_) return;
    applyScheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        applyScheduled_ = false;
        applyConfiguration();
    });
}

void TextWindowWindow::applyConfiguration()
{
    if (!isOpen_) return;
    setWindowTitle(view_->titleText());
    if (!session_->isVisible()) {
        hide();
        return;
    }
    if (!isVisible()) ProgramWindowPlacement::bringForward(this);
    ProgramWindowPlacement::place(this, session_->configuration().top, session_->configuration().left);
}

void TextWindowWindow::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    isOpen_ = false;
    session_->cancelPendingInput();
}

void TextWindowWindow::openForRun()
{
    isOpen_ = true;
    applyConfiguration();
}
