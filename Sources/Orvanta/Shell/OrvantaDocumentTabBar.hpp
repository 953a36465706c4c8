#pragma once
// The row of document tabs above the editor, with its "+" button.
#include <QWidget>

class OrvantaDocumentActions;
class OrvantaMainWindowState;
class QHBoxLayout;
class QToolButton;

class OrvantaDocumentTabBar : public QWidget {
    Q_OBJECT
public:
    OrvantaDocumentTabBar(OrvantaMainWindowState& state, OrvantaDocumentActions& actions, QWidget* parent = nullptr);

    // Rebuilds the tabs from the state (cheap; only when what they show changed).
    void refresh();
    // The titles of the tabs, in order (for tests and accessibility checks).
    QStringList tabTitles() const;
    QToolButton* newTabButton() const { return newTabButton_; }

private:
    OrvantaMainWindowState& state_;
    OrvantaDocumentActions& actions_;
    QWidget* tabs_;
    QHBoxLayout* tabsLayout_;
    QToolButton* newTabButton_;
    QString shown_;
};
