#pragma once
// The sections under the Debug panel's controls: NEXT LINE (with the line's text), VARIABLE
// VALUES (with the filter), SUBROUTINES IN PROGRESS and LOOP PROGRESS. They show the window's
// last snapshot and change nothing but the variable filter.
#include "Core/BasicDebugSnapshot.hpp"

#include <QWidget>

#include <optional>

class DebugVariableListModel;
class DebugVariableListView;
class OrvantaMainWindowState;
class QLabel;
class QLineEdit;
class QVBoxLayout;

class DebugInspectionSections : public QWidget {
    Q_OBJECT
public:
    explicit DebugInspectionSections(OrvantaMainWindowState& state, QWidget* parent = nullptr);

    // Re-reads the snapshot, the active document and the filter.
    void refresh();

    QLabel* locationLabel() const { return location_; }
    QLabel* previewLabel() const { return preview_; }
    QLabel* nextLineHint() const { return hint_; }
    QLabel* variableCountLabel() const { return count_; }
    QLineEdit* filterField() const { return filter_; }
    QLabel* emptyVariablesLabel() const { return emptyVariables_; }
    DebugVariableListModel* variableModel() const { return model_; }
    DebugVariableListView* variableView() const { return list_; }
    // The Subroutine rows' texts, "1 Outer", "2 Inner"; empty at the main level.
    QStringList callStackRows() const;
    QLabel* mainLevelLabel() const { return mainLevel_; }
    QWidget* loopSection() const { return loopSection_; }
    QLabel* loopLabel() const { return loop_; }

private:
    QWidget* buildNextLine();
    QWidget* buildVariables();
    QWidget* buildCallStack();
    QWidget* buildLoop();
    void refreshVariableState();

    OrvantaMainWindowState& state_;
    std::optional<BasicDebugSnapshot> shown_;
    QLabel* location_ = nullptr;
    QLabel* preview_ = nullptr;
    QLabel* hint_ = nullptr;
    QLabel* count_ = nullptr;
    QLineEdit* filter_ = nullptr;
    DebugVariableListModel* model_ = nullptr;
    DebugVariableListView* list_ = nullptr;
    QLabel* emptyVariables_ = nullptr;
    QWidget* callStackRows_ = nullptr;
    QVBoxLayout* callStackLayout_ = nullptr;
    std::vector<std::string> shownCallStack_;
    QLabel* mainLevel_ = nullptr;
    QWidget* loopSection_ = nullptr;
    QLabel* loop_ = nullptr;
};
