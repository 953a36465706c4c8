#pragma once
// The editor's key monitor: an application event filter that offers key presses in the editor's
// window (and its child windows, such as the completion list) to the completion list and then to
// the editor shortcuts before anything else sees them, and accepts the shortcut override of those
// keys so that menu actions with the same keys do not fire.
#include <QObject>
#include <QPointer>

class BasicCodeTextView;
class QKeyEvent;
class QWidget;

class BasicEditorKeyMonitor : public QObject {
    Q_OBJECT
public:
    explicit BasicEditorKeyMonitor(BasicCodeTextView* textView);
    ~BasicEditorKeyMonitor() override;

    // The window of `widget` is the editor's window or one of its child windows.
    bool belongsToEditorWindow(const QWidget* widget) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool editorTakesOverride(const QKeyEvent& event, bool inChildWindow) const;
    QPointer<BasicCodeTextView> textView_;
};
