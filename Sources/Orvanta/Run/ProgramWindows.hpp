#pragma once
// The application's two program window sessions, made once and kept for the life of the
// process (every run reuses them), and the single windows that show them: "text-window",
// "graphics-window" and the runtime "settings" window.
#include <QObject>
#include <QString>

class GraphicsWindowSession;
class TextWindowSession;

class ProgramWindows : public QObject {
    Q_OBJECT
public:
    // Made on first use, owned by the application object.
    static ProgramWindows& shared();

    TextWindowSession& textWindow() const { return *textWindow_; }
    GraphicsWindowSession& graphicsWindow() const { return *graphicsWindow_; }

    // Registers the three windows with the window registry.
    void registerWindows();
    // Opens (or raises) a separate program window for the run that starts now.
    static void open(const QString& identifier);

    // Gives a runtime thread still running at exit a last second, then ends the process
    // before the sessions it uses go away.
    ~ProgramWindows() override;

private:
    explicit ProgramWindows(QObject* parent);

    TextWindowSession* textWindow_;
    GraphicsWindowSession* graphicsWindow_;
};
