/*
 * Filters key events for the whole application on behalf of one text view. A key counts only when
 * its first receiver lies in the editor's window or a window below it. The ShortcutOverride pass
 * claims keys that the completion list or an editor shortcut wants. The KeyPress pass offers the
 * key to onCompletionKey and then to onEditorShortcut, consuming it when either returns true.
 */
#include "Editor/BasicEditorKeyMonitor.hpp"

#include "Editor/BasicCodeTextView.hpp"
#include "Editor/BasicEditorKeys.hpp"

#include <QApplication>
#include <QKeyEvent>

BasicEditorKeyMonitor::BasicEditorKeyMonitor(BasicCodeTextView* textView) : textView_(textView)
{
    qApp->installEventFilter(this);
}

BasicEditorKeyMonitor::~BasicEditorKeyMonitor()
{
    // The application object may already be gone when the monitor is destroyed.
    if (qApp) qApp->removeEventFilter(this);
}

bool BasicEditorKeyMonitor::belongsToEditorWindow(const QWidget* widget) const
{
    if (!textView_ || !widget) return false;
    const QWidget* editorWindow = textView_->window();
    // Climbs from the widget's window through each parent widget's window, so a child of a child
    // window still counts.
    for (const QWidget* window = widget->window(); window;
         window = window->parentWidget() ? window->parentWidget()->window() : nullptr)
        if (window == editorWindow) return true;
    return false;
}

bool BasicEditorKeyMonitor::editorTakesOverride(const QKeyEvent& event, bool inChildWindow) const
{
    // Keys the completion list takes are claimed whatever has focus.
    if (textView_->wantsCompletionKey && textView_->wantsCompletionKey(event)) return true;
    const bool focused = BasicCodeTextView::focusedEditor() == textView_ || textView_->hasFocus();
    if (!focused && !inChildWindow) return false;
    return BasicEditorKeys::editorShortcut(event) != BasicEditorKeys::Shortcut::none ||
        BasicEditorKeys::isManualCompletion(event);
}

bool BasicEditorKeyMonitor::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride) return false;
    if (!textView_ || !watched->isWidgetType()) return false;
    auto* target = static_cast<QWidget*>(watched);
    // A key travels up the parents when unhandled; only its first receiver counts.
    if (target != QApplication::focusWidget() && target != textView_) return false;
    if (!belongsToEditorWindow(target)) return false;
    const bool inChildWindow = target->window() != textView_->window();
    auto* key = static_cast<QKeyEvent*>(event);

    if (type == QEvent::ShortcutOverride) {
        if (!editorTakesOverride(*key, inChildWindow)) return false;
        // Accepting the override stops Qt from firing a shortcut bound to this key, and the key
        // then arrives as a KeyPress.
        key->accept();
        return true;
    }
    if (textView_->onCompletionKey && textView_->onCompletionKey(*key)) return true;
    // Having no active window at all also counts as focused.
    const bool focused = textView_->window()->isActiveWindow() || QApplication::activeWindow() == nullptr;
    const bool offerShortcut =
        inChildWindow || (focused && (BasicCodeTextView::focusedEditor() == textView_ || textView_->hasFocus()));
    if (offerShortcut && textView_->onEditorShortcut && textView_->onEditorShortcut(*key)) return true;
    return false;
}
