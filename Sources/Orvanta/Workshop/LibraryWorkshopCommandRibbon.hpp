#pragma once
// The command bar's row while the Library Builder workspace is shown: large icon buttons chosen by
// whether a package is open, the page shown and the package kind (the window state's three
// library-builder fields). It does no work itself: every button posts one workshop command.
#include <QString>
#include <QWidget>

#include <functional>

class OrvantaMainWindowState;
class QHBoxLayout;
class QToolButton;

class LibraryWorkshopCommandRibbon : public QWidget {
    Q_OBJECT
public:
    explicit LibraryWorkshopCommandRibbon(OrvantaMainWindowState& state, QWidget* parent = nullptr);

    // A 72 by 51 tile of a symbol over a title; prominent tiles are filled blue with white marks.
    static QToolButton* commandRibbonButton(const QString& title, const QString& systemImage, bool prominent,
                                            std::function<void()> action, QWidget* parent);

private:
    void rebuild();

    OrvantaMainWindowState& state_;
    QHBoxLayout* row_;
};
