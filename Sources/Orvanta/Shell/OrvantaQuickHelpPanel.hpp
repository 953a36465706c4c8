#pragma once
// Quick Help: a greeting, two samples that one click inserts into the editor, and the keyboard
// shortcuts. Static apart from the two insert buttons.
#include <QScrollArea>

class OrvantaMainWindowState;
class QPushButton;

class OrvantaQuickHelpPanel : public QScrollArea {
    Q_OBJECT
public:
    explicit OrvantaQuickHelpPanel(OrvantaMainWindowState& state, QWidget* parent = nullptr);

    QPushButton* insertFirstProgramButton() const { return insertFirstProgram_; }
    QPushButton* insertGraphicsExampleButton() const { return insertGraphicsExample_; }

    static const QString firstProgramSample;
    static const QString graphicsSample;

private:
    QPushButton* insertFirstProgram_;
    QPushButton* insertGraphicsExample_;
};
