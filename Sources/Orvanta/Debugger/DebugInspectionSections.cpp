/*
 * Builds four sections once in the constructor and keeps pointers to the labels that `refresh`
 * rewrites. `refresh` reads the window's current snapshot and variable filter, and compares
 * against `shown_` and `shownCallStack_` so that it resets the variable model and rebuilds the
 * Subroutine rows only when they changed. Typing in the filter writes only to the window state;
 * the model picks the filter up on the next refresh. Without a snapshot, only the filter field is
 * synchronised and the rest keeps its previous content.
 */
#include "Debugger/DebugInspectionSections.hpp"

#include "Debugger/DebugPanelStyle.hpp"
#include "Debugger/DebugPresentation.hpp"
#include "Debugger/DebugVariableList.hpp"
#include "Shell/OrvantaMainWindowState.hpp"
#include "Shell/OrvantaPalette.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace OrvantaPalette;
using DebugPanelStyle::label;

namespace {
// A vertical layout with no margins and items pinned to the top; each section uses it with its own
// spacing.
QVBoxLayout* stack(QWidget* widget, int spacing)
{
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    layout->setAlignment(Qt::AlignTop);
    return layout;
}

// Texts longer than this are cut in the preview (a line of a 1 MB program stays responsive).
constexpr qsizetype previewLength = 2000;
} // namespace

DebugInspectionSections::DebugInspectionSections(OrvantaMainWindowState& state, QWidget* parent)
    : QWidget(parent), state_(state)
{
    setObjectName(QStringLiteral("debugInspectionSections"));
    QVBoxLayout* column = stack(this, 12);
    // Only the outer column gets margins, so the sections' own stacks stay flush with it.
    column->setContentsMargins(12, 12, 12, 12);
    column->addWidget(buildNextLine());
    column->addWidget(buildVariables());
    column->addWidget(buildCallStack());
    column->addWidget(buildLoop());
    column->addStretch(1);
}

QWidget* DebugInspectionSections::buildNextLine()
{
    auto* section = new QWidget(this);
    QVBoxLayout* layout = stack(section, 7);
    layout->addWidget(
        DebugPanelStyle::sectionTitle(QStringLiteral("NEXT LINE"), QStringLiteral("text.alignleft"), section));
    auto* body = new QWidget(section);
    QVBoxLayout* bodyLayout = stack(body, 5);
    // Monospaced, and without text until the first refresh that has a snapshot.
    location_ = label(QString(), 9, QFont::DemiBold, blue, body, true);
    location_->setObjectName(QStringLiteral("debugNextLineLocation"));
    preview_ = label(QString(), 10, QFont::Normal, primaryText, body, true, true);
    preview_->setObjectName(QStringLiteral("debugNextLinePreview"));
    // Selectable so that the line can be copied, but still a label, so it cannot be edited.
    preview_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    preview_->setStyleSheet(
        QStringLiteral("color: %1; background: white; border-radius: 6px; padding: 8px;").arg(css(primaryText)));
    // Shown only while the snapshot is paused; `refresh` toggles it.
    hint_ = label(QStringLiteral("This is the next line to run. Step through it or choose Continue."), 9, QFont::Normal,
                  secondaryText, body, false, true);
    bodyLayout->addWidget(location_);
    bodyLayout->addWidget(preview_);
    bodyLayout->addWidget(hint_);
    layout->addWidget(body);
    return section;
}

QWidget* DebugInspectionSections::buildVariables()
{
    auto* section = new QWidget(this);
    QVBoxLayout* layout = stack(section, 7);
    auto* titleRow = new QWidget(section);
    auto* titleLayout = new QHBoxLayout(titleRow);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    titleLayout->addWidget(
        DebugPanelStyle::sectionTitle(QStringLiteral("VARIABLE VALUES"), QStringLiteral("curlybraces"), titleRow), 1);
    // Reads "0" until the first refresh sets the model's total.
    count_ = label(QStringLiteral("0"), 9, QFont::Normal, secondaryText, titleRow, true);
    count_->setObjectName(QStringLiteral("debugVariableCount"));
    count_->setAccessibleName(QStringLiteral("Variable count"));
    titleLayout->addWidget(count_);
    layout->addWidget(titleRow);
    layout->addWidget(label(QStringLiteral("Values are shown as they were just before the next line runs."), 9,
                            QFont::Normal, secondaryText, section, false, true));
    filter_ = new QLineEdit(section);
    filter_->setObjectName(QStringLiteral("debugVariableFilter"));
    filter_->setAccessibleName(QStringLiteral("Find a variable"));
    filter_->setPlaceholderText(QStringLiteral("Find a variable…"));
    filter_->setFont(orvantaFont(10));
    filter_->setClearButtonEnabled(false);
    // textEdited fires only for user edits, so `refresh` setting the field's text does not feed
    // back into the state.
    connect(filter_, &QLineEdit::textEdited, this,
            [this](const QString& text) { state_.set(state_.debugVariableFilter, text, OrvantaStateField::debug); });
    layout->addWidget(filter_);
    model_ = new DebugVariableListModel(this);
    list_ = new DebugVariableListView(model_, section);
    layout->addWidget(list_);
    // Its text and visibility are set by `refreshVariableState`, depending on whether there are no
    // variables at all or none match the filter.
    emptyVariables_ = label(QString(), 10, QFont::Normal, secondaryText, section, false, true);
    emptyVariables_->setObjectName(QStringLiteral("debugNoVariables"));
    layout->addWidget(emptyVariables_);
    return section;
}

QWidget* DebugInspectionSections::buildCallStack()
{
    auto* section = new QWidget(this);
    QVBoxLayout* layout = stack(section, 6);
    layout->addWidget(DebugPanelStyle::sectionTitle(QStringLiteral("SUBROUTINES IN PROGRESS"),
                                                    QStringLiteral("list.number"), section));
    callStackRows_ = new QWidget(section);
    callStackLayout_ = stack(callStackRows_, 6);
    layout->addWidget(callStackRows_);
    // Shown instead of the rows whenever the call stack is empty.
    mainLevel_ = label(QStringLiteral("Your code is running at the main level, not inside a Subroutine."), 10,
                       QFont::Normal, secondaryText, section, false, true);
    layout->addWidget(mainLevel_);
    return section;
}

QWidget* DebugInspectionSections::buildLoop()
{
    loopSection_ = new QWidget(this);
    QVBoxLayout* layout = stack(loopSection_, 5);
    layout->addWidget(
        DebugPanelStyle::sectionTitle(QStringLiteral("LOOP PROGRESS"), QStringLiteral("repeat"), loopSection_));
    loop_ = label(QString(), 10, QFont::Normal, primaryText, loopSection_, true, true);
    loop_->setObjectName(QStringLiteral("debugLoopProgress"));
    layout->addWidget(loop_);
    return loopSection_;
}

void DebugInspectionSections::refresh()
{
    // Compared first so that matching text is left alone and the field's caret is not reset while
    // the user types.
    if (filter_->text() != state_.debugVariableFilter) filter_->setText(state_.debugVariableFilter);
    if (!state_.debugSnapshot) return;
    const BasicDebugSnapshot& snapshot = *state_.debugSnapshot;

    location_->setText(DebugPresentation::locationText(snapshot));
    const std::optional<QString> line = DebugPresentation::sourcePreview(state_, snapshot);
    // Long lines are cut to `previewLength` characters; when no line text is available, a fixed
    // sentence is shown instead.
    preview_->setText(line ? line->left(previewLength)
                           : QStringLiteral("This line belongs to an imported library or module."));
    hint_->setVisible(snapshot.isPaused);

    // The model is reset only on the first refresh or when the variables differ; the filter is
    // reapplied every time.
    if (!shown_ || shown_->variables != snapshot.variables) model_->setVariables(snapshot.variables);
    model_->setFilter(state_.debugVariableFilter);
    refreshVariableState();

    // The rows are rebuilt on the first refresh or when the Subroutine names change, and left
    // untouched otherwise.
    if (shownCallStack_ != snapshot.callStack || !shown_) {
        shownCallStack_ = snapshot.callStack;
        // takeAt returns null once the layout is empty, which ends the loop; each row widget is
        // deleted along with its item.
        while (QLayoutItem* item = callStackLayout_->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        // Rows are numbered from 1 in the snapshot's order, with the number in a smaller
        // monospaced label.
        for (size_t index = 0; index < snapshot.callStack.size(); ++index) {
            auto* row = new QWidget(callStackRows_);
            row->setObjectName(QStringLiteral("debugCallStackRow"));
            auto* rowLayout = new QHBoxLayout(row);
            rowLayout->setContentsMargins(0, 0, 0, 0);
            rowLayout->setSpacing(7);
            rowLayout->addWidget(label(QString::number(index + 1), 9, QFont::Normal, secondaryText, row, true));
            rowLayout->addWidget(
                label(QString::fromStdString(snapshot.callStack[index]), 10, QFont::Medium, primaryText, row, true));
            rowLayout->addStretch(1);
            callStackLayout_->addWidget(row);
        }
    }
    callStackRows_->setVisible(!snapshot.callStack.empty());
    mainLevel_->setVisible(snapshot.callStack.empty());

    // The loop section is hidden when the snapshot has no loop description.
    loopSection_->setVisible(snapshot.loopDescription.has_value());
    loop_->setText(snapshot.loopDescription ? QString::fromStdString(*snapshot.loopDescription) : QString());
    // Stored last, so the next refresh compares against exactly what is on screen now.
    shown_ = snapshot;
}

void DebugInspectionSections::refreshVariableState()
{
    // Shows the total number of variables, not the number that passes the filter.
    count_->setText(QString::number(model_->totalCount()));
    const bool empty = model_->rowCount() == 0;
    list_->setVisible(!empty);
    emptyVariables_->setVisible(empty);
    // With 5 variables and a filter that matches none, the list hides and the label reads "No
    // variables match that search."
    emptyVariables_->setText(model_->totalCount() == 0 ? QStringLiteral("No variables have been created yet.")
                                                       : QStringLiteral("No variables match that search."));
}

QStringList DebugInspectionSections::callStackRows() const
{
    QStringList rows;
    for (int index = 0; index < callStackLayout_->count(); ++index) {
        QWidget* row = callStackLayout_->itemAt(index)->widget();
        QStringList parts;
        // Only the row's direct child labels are read, number first, and joined with a space,
        // giving "1 Outer".
        for (QLabel* part : row->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
            parts.append(part->text());
        rows.append(parts.join(u' '));
    }
    return rows;
}
