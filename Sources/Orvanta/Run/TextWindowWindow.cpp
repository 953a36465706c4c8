/*
 * Hosts the TextWindow view in a program window frame and answers the frame's questions about
 * title, visibility and position from the session. The session's output, configuration and
 * visibility signals each schedule a re-apply, so the frame keeps following the program while it
 * runs.
 */
#include "Run/TextWindowWindow.hpp"

#include "Run/TextWindowSession.hpp"
#include "Run/TextWindowView.hpp"

TextWindowWindow::TextWindowWindow(TextWindowSession* session, QWidget* parent)
    : ProgramWindowFrame(QStringLiteral("text-window"), QSize(minimumWidth, minimumHeight),
                         QSize(defaultWidth, defaultHeight), parent),
      session_(session), view_(new TextWindowView(session, this))
{
    setView(view_);
    // Every flush re-applies: a window the user dragged returns when the program writes again.
    connect(session_, &TextWindowSession::outputChanged, this, &TextWindowWindow::scheduleApply);
    connect(session_, &TextWindowSession::configurationChanged, this, &TextWindowWindow::scheduleApply);
    connect(session_, &TextWindowSession::visibilityChanged, this, &TextWindowWindow::scheduleApply);
}

QString TextWindowWindow::programTitle() const { return view_->titleText(); }
bool TextWindowWindow::programWantsVisible() const { return session_->isVisible(); }
// Placement comes from the session's configuration on each apply, not from where the window
// currently is.
double TextWindowWindow::programTop() const { return session_->configuration().top; }
double TextWindowWindow::programLeft() const { return session_->configuration().left; }
// Only the pending line input is cancelled; the session itself is left running.
void TextWindowWindow::closedByUser() { session_->cancelPendingInput(); }
