/*
 * Builds the editor column from four sections with a separator line between each pair, and keeps
 * it in step with the shared workspace state. Edits to the detail fields go straight to state
 * setters. Any edit in the add-member form sends the whole form to the state through writeForm,
 * and Add Member asks the state to add it. On each changed signal, refresh copies the active
 * manifest and the state's form back into the widgets, writing only what differs. refreshMembers
 * then rebuilds the member rows, and each row's trash button removes its member by position.
 */
#include "LibraryDictionaryWorkspace/LibraryDictionaryManifestEditor.hpp"

#include "LibraryDictionaryWorkspace/DiscardedRows.hpp"
#include "LibraryDictionaryWorkspace/LibraryDictionaryWorkspaceState.hpp"

#include "Shelf/ORVRegistryShelfWidgets.hpp"
#include "Shell/OrvantaPalette.hpp"
#include "Shell/OrvantaSymbols.hpp"

#include "Foundation/BasicUnicode.hpp"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ORVRegistryShelfWidgets;

namespace {

// Every section heading gets the same size, weight, colour and letter spacing through this helper.
QLabel* caption(const QString& title, QWidget* parent)
{
    QLabel* made = label(title, 10, QFont::Bold, OrvantaPalette::secondaryText, parent);
    spaceLetters(made, 0.8);
    return made;
}

// setText would move the cursor to the end. Skipping equal text leaves the cursor where the user
// is typing, because the refresh caused by their own keystroke finds the text already equal.
void setTextKeepingCursor(QLineEdit* edit, const QString& value)
{
    if (edit->text() != value) edit->setText(value);
}

} // namespace

LibraryDictionaryManifestEditor::LibraryDictionaryManifestEditor(LibraryDictionaryWorkspaceState& state,
                                                                 QWidget* parent)
    : QWidget(parent), state_(state)
{
    setObjectName(QStringLiteral("manifestEditor"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(16);
    // The sections set every widget pointer that refresh uses, such as name_, members_ and
    // formKind_. They must therefore be built before the connect and the refresh call below.
    const std::array<QWidget*, 4> sections{detailsSection(), membersSection(), formSection(), aboutSection()};
    // A separator goes before every section except the first, so four sections get three lines.
    for (size_t index = 0; index < sections.size(); ++index) {
        if (index > 0) column->addWidget(orvantaSeparatorLine(this));
        column->addWidget(sections[index]);
    }
    column->addStretch(1);
    connect(&state_, &LibraryDictionaryWorkspaceState::changed, this, &LibraryDictionaryManifestEditor::refresh);
    refresh();
}

// edit is an out-parameter: the caller's member pointer is set to the new line edit.
// detailsSection and formSection fill name_, formNamespace_ and the others this way. The title is
// used as caption, placeholder and accessible name.
QWidget* LibraryDictionaryManifestEditor::field(const QString& title, QLineEdit*& edit, const QString& objectName)
{
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(label(title, 11, QFont::Medium, OrvantaPalette::secondaryText, box));
    edit = new QLineEdit(box);
    edit->setObjectName(objectName);
    edit->setPlaceholderText(title);
    edit->setAccessibleName(title);
    column->addWidget(edit);
    return box;
}

QWidget* LibraryDictionaryManifestEditor::detailsSection()
{
    auto* section = new QWidget(this);
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* heading = new QHBoxLayout;
    heading->addWidget(caption(QStringLiteral("LIBRARY DETAILS"), section));
    heading->addStretch(1);
    // Its visibility is set in refresh from the active document's hasUnsavedChanges.
    unsavedBadge_ = label(QStringLiteral("UNSAVED"), 9, QFont::Bold, OrvantaPalette::orange, section);
    unsavedBadge_->setObjectName(QStringLiteral("unsavedBadge"));
    heading->addWidget(unsavedBadge_);
    column->addLayout(heading);

    auto* first = new QHBoxLayout;
    first->addWidget(field(QStringLiteral("Name"), name_, QStringLiteral("dictionaryName")));
    first->addWidget(field(QStringLiteral("Version"), version_, QStringLiteral("dictionaryVersion")));
    column->addLayout(first);
    auto* second = new QHBoxLayout;
    second->addWidget(field(QStringLiteral("Author"), author_, QStringLiteral("dictionaryAuthor")));
    second->addWidget(field(QStringLiteral("Summary"), summary_, QStringLiteral("dictionarySummary")));
    column->addLayout(second);

    // textEdited fires only for user edits, so the setText calls in refresh do not feed back into
    // the state.
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& typed) { state_.setName(typed.toStdString()); });
    connect(version_, &QLineEdit::textEdited, this,
            [this](const QString& typed) { state_.setVersion(typed.toStdString()); });
    connect(author_, &QLineEdit::textEdited, this,
            [this](const QString& typed) { state_.setAuthor(typed.toStdString()); });
    connect(summary_, &QLineEdit::textEdited, this,
            [this](const QString& typed) { state_.setSummary(typed.toStdString()); });
    return section;
}

QWidget* LibraryDictionaryManifestEditor::membersSection()
{
    auto* section = new QWidget(this);
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* heading = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(3);
    titles->addWidget(caption(QStringLiteral("LIBRARY MEMBERS"), section));
    titles->addWidget(label(QStringLiteral("Methods, properties and events in this dictionary"), 12, QFont::Normal,
                            OrvantaPalette::secondaryText, section));
    heading->addLayout(titles);
    heading->addStretch(1);
    // Left empty here; refresh writes the active manifest's entry count into it.
    memberCount_ = label(QString(), 13, QFont::DemiBold, OrvantaPalette::blue, section, true);
    memberCount_->setObjectName(QStringLiteral("memberCount"));
    heading->addWidget(memberCount_);
    column->addLayout(heading);
    auto* list = new QWidget(section);
    list->setObjectName(QStringLiteral("memberList"));
    // This layout has no trailing stretch, so refreshMembers discards every item in it.
    members_ = new QVBoxLayout(list);
    members_->setContentsMargins(0, 0, 0, 0);
    members_->setSpacing(6);
    column->addWidget(list);
    return section;
}

QWidget* LibraryDictionaryManifestEditor::formSection()
{
    auto* section = new QWidget(this);
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(caption(QStringLiteral("ADD A MEMBER"), section));

    auto* first = new QHBoxLayout;
    first->addWidget(field(QStringLiteral("Namespace"), formNamespace_, QStringLiteral("newMemberNamespace")));
    first->addWidget(field(QStringLiteral("Member name"), formName_, QStringLiteral("newMemberName")));
    formKind_ = new QComboBox(section);
    formKind_->setObjectName(QStringLiteral("newMemberKind"));
    formKind_->setAccessibleName(QStringLiteral("Kind"));
    formKind_->setFixedWidth(115);
    // Item data is the lowercase kind that the form stores; writeForm reads it and refresh finds
    // the item by it.
    for (const auto& [title, value] : {std::pair{"Method", "method"}, {"Property", "property"}, {"Event", "event"}})
        formKind_->addItem(QString::fromUtf8(title), QString::fromUtf8(value));
    first->addWidget(formKind_, 0, Qt::AlignBottom);
    column->addLayout(first);
    column->addWidget(field(QStringLiteral("Signature"), formSignature_, QStringLiteral("newMemberSignature")));

    column->addWidget(label(QStringLiteral("Description"), 11, QFont::Medium, OrvantaPalette::secondaryText, section));
    formSummary_ = new QPlainTextEdit(section);
    formSummary_->setObjectName(QStringLiteral("newMemberSummary"));
    formSummary_->setAccessibleName(QStringLiteral("Description"));
    formSummary_->setFixedHeight(55);
    formSummary_->setStyleSheet(
        QStringLiteral("QPlainTextEdit { background: white; border: 1px solid %1; border-radius: 6px; }")
            .arg(OrvantaPalette::css(OrvantaPalette::separator)));
    column->addWidget(formSummary_);

    auto* footer = new QHBoxLayout;
    footer->addWidget(label(QStringLiteral("Member IDs are namespace-qualified and duplicate-safe."), 11, QFont::Normal,
                            OrvantaPalette::secondaryText, section));
    footer->addStretch(1);
    auto* add = new QPushButton(OrvantaSymbols::icon(QStringLiteral("plus"), 12, Qt::white),
                                QStringLiteral("Add Member"), section);
    add->setObjectName(QStringLiteral("addMember"));
    add->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border-radius: 5px; padding: 4px 10px; }")
            .arg(OrvantaPalette::css(OrvantaPalette::blue)));
    // Nothing from the widgets is passed here; the form reaches the state only through writeForm.
    connect(add, &QPushButton::clicked, this, [this] { state_.addCustomMember(); });
    footer->addWidget(add);
    column->addLayout(footer);

    // Each text edit rewrites the whole form, not just the one field that changed.
    for (QLineEdit* edit : {formNamespace_, formName_, formSignature_})
        connect(edit, &QLineEdit::textEdited, this, &LibraryDictionaryManifestEditor::writeForm);
    // activated is user-only, so setting the index from the state in refresh does not rewrite the
    // form.
    connect(formKind_, &QComboBox::activated, this, &LibraryDictionaryManifestEditor::writeForm);
    // QPlainTextEdit has no user-only edit signal, and textChanged also fires when refresh calls
    // setPlainText. The comparison skips text that came from the state. For example, refresh sets
    // "Adds two", textChanged fires, the text equals the stored summary, and nothing is written
    // back.
    connect(formSummary_, &QPlainTextEdit::textChanged, this, [this] {
        if (formSummary_->toPlainText().toStdString() != state_.memberForm().summary) writeForm();
    });
    return section;
}

QWidget* LibraryDictionaryManifestEditor::aboutSection()
{
    auto* section = new QWidget(this);
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(6);
    heading->addWidget(symbol(QStringLiteral("info.circle"), 13, OrvantaPalette::primaryText, section));
    heading->addWidget(label(QStringLiteral("About reference dictionaries"), 13, QFont::DemiBold,
                             OrvantaPalette::primaryText, section));
    heading->addStretch(1);
    column->addLayout(heading);
    QLabel* about =
        label(QStringLiteral("A reference dictionary contains autocomplete names, signatures and help text. It "
                             "does not contain executable code. To create a native library, return to Library "
                             "Workshop and choose Create a Library."),
              12, QFont::Normal, OrvantaPalette::secondaryText, section);
    about->setWordWrap(true);
    column->addWidget(about);
    return section;
}

// All five widgets are read every time, so one edit sends the current value of every field. The
// kind comes from item data, not from the visible title.
void LibraryDictionaryManifestEditor::writeForm()
{
    LibraryDictionaryWorkspaceState::MemberForm form;
    form.namespaceName = formNamespace_->text().toStdString();
    form.name = formName_->text().toStdString();
    form.kind = formKind_->currentData().toString().toStdString();
    form.signature = formSignature_->text().toStdString();
    form.summary = formSummary_->toPlainText().toStdString();
    state_.setMemberForm(form);
}

void LibraryDictionaryManifestEditor::refresh()
{
    const LibraryBuilderDocument& document = state_.activeDocument();
    const BasicLibraryManifest& manifest = document.manifest;
    // Shown while manifest and savedManifest differ.
    unsavedBadge_->setVisible(document.hasUnsavedChanges());
    setTextKeepingCursor(name_, text(manifest.name));
    setTextKeepingCursor(version_, text(manifest.version));
    // An absent author or summary is shown as an empty field.
    setTextKeepingCursor(author_, text(manifest.author.value_or(std::string())));
    setTextKeepingCursor(summary_, text(manifest.summary.value_or(std::string())));
    memberCount_->setText(QString::number(manifest.entries.size()));

    const auto& form = state_.memberForm();
    setTextKeepingCursor(formNamespace_, text(form.namespaceName));
    setTextKeepingCursor(formName_, text(form.name));
    setTextKeepingCursor(formSignature_, text(form.signature));
    // A kind not among the items gives findData -1, which clears the combo box selection.
    if (formKind_->currentData().toString() != text(form.kind))
        formKind_->setCurrentIndex(formKind_->findData(text(form.kind)));
    // Compared first because setPlainText would reset the cursor and emit textChanged again.
    if (formSummary_->toPlainText() != text(form.summary)) formSummary_->setPlainText(text(form.summary));
    // The member list is rebuilt on every refresh, including refreshes caused by keystrokes in any
    // field.
    refreshMembers();
}

void LibraryDictionaryManifestEditor::refreshMembers()
{
    // Removes every item, the empty placeholder too. A trash button may be the sender of the
    // change, so discardRows hides rows and deletes them later.
    discardRows(members_);
    QWidget* list = members_->parentWidget();
    const auto& entries = state_.activeDocument().manifest.entries;
    // An empty manifest gets one centred placeholder instead of rows, and the method stops there.
    if (entries.empty()) {
        auto* empty = new QWidget(list);
        empty->setObjectName(QStringLiteral("noMembers"));
        empty->setFixedHeight(120);
        auto* column = new QVBoxLayout(empty);
        column->setAlignment(Qt::AlignCenter);
        for (QLabel* made :
             {symbol(QStringLiteral("function"), 28, OrvantaPalette::secondaryText, empty),
              label(QStringLiteral("No members yet"), 13, QFont::DemiBold, OrvantaPalette::primaryText, empty),
              label(QStringLiteral("Add a member below or select entries from the base-library reference."), 12,
                    QFont::Normal, OrvantaPalette::secondaryText, empty)})
            column->addWidget(made, 0, Qt::AlignHCenter);
        members_->addWidget(empty);
        return;
    }
    // Each row keeps its int position, for its object name and for removeMember. The list is
    // rebuilt after each change, so a captured index refers to the entries as they were when the
    // button was built.
    for (int position = 0; position < static_cast<int>(entries.size()); ++position) {
        const BasicLibraryEntry& entry = entries[static_cast<size_t>(position)];
        const QString qualifiedName = text(entry.qualifiedName());
        auto* row = new QFrame(list);
        // The object name is "member:" plus the position, so each row's style sheet can select
        // only itself. The colon is escaped in the selector because ":" would otherwise start a
        // pseudo-state. For row 2, the name is "member:2" and the selector is "#member\:2".
        row->setObjectName(QStringLiteral("member:%1").arg(position));
        row->setStyleSheet(QStringLiteral("#member\\:%1 { background: %2; border-radius: 7px; }")
                               .arg(position)
                               .arg(OrvantaPalette::css(OrvantaPalette::panel)));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(10, 8, 10, 8);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(3);
        auto* nameLine = new QHBoxLayout;
        nameLine->setSpacing(6);
        nameLine->addWidget(label(qualifiedName, 12, QFont::DemiBold, OrvantaPalette::primaryText, row, true));
        QLabel* kind = label(text(BasicUnicode::uppercased(entry.kind)), 9, QFont::Bold, OrvantaPalette::blue, row);
        kind->setStyleSheet(
            QStringLiteral("color: %1; background: %2; border-radius: 6px; padding: 1px 6px;")
                .arg(OrvantaPalette::css(OrvantaPalette::blue), OrvantaPalette::css(OrvantaPalette::blue, 0.08)));
        nameLine->addWidget(kind);
        nameLine->addStretch(1);
        texts->addLayout(nameLine);
        texts->addWidget(label(text(entry.signature), 12, QFont::Normal, OrvantaPalette::blue, row, true));
        // The summary label is added only for a non-empty summary, so a member without one leaves
        // no blank line.
        if (!entry.summary.empty()) {
            QLabel* summary = label(text(entry.summary), 12, QFont::Normal, OrvantaPalette::secondaryText, row);
            summary->setWordWrap(true);
            texts->addWidget(summary);
        }
        line->addLayout(texts, 1);
        auto* remove = new QToolButton(row);
        remove->setObjectName(QStringLiteral("removeMember"));
        remove->setIcon(OrvantaSymbols::icon(QStringLiteral("trash"), 14, Qt::red));
        remove->setAutoRaise(true);
        remove->setToolTip(QStringLiteral("Remove ") + qualifiedName);
        remove->setAccessibleName(QStringLiteral("Remove ") + qualifiedName);
        // position is captured by value, so each button removes the entry at the index its row was
        // built for.
        connect(remove, &QToolButton::clicked, this, [this, position] { state_.removeMember(position); });
        line->addWidget(remove, 0, Qt::AlignTop);
        members_->addWidget(row);
    }
}
