#pragma once
// The command bar's Output button: selects the Output panel; blue while it is shown.
#include <QToolButton>

class OrvantaMainWindowState;

class OutputCommandButton : public QToolButton {
    Q_OBJECT
public:
    explicit OutputCommandButton(OrvantaMainWindowState& state, QWidget* parent = nullptr);

private:
    void refresh();

    OrvantaMainWindowState& state_;
};
