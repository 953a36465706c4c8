/*
 * Builds the tab row from `state_.editorDocuments`. Each document gets a select button with its
 * title, an unsaved dot when dirty, and a close button. Clicks go to `OrvantaDocumentActions`
 * instead of changing the state here. `refresh` encodes what the tabs show into a key and rebuilds
 * every tab widget only when that key differs from `shown_`. The tabs sit in a scroll area with
 * both scroll bars turned off, followed by a "+" button that starts a new document.
 */
#include "Shell/OrvantaDocumentTabBar.hpp"

#include "Shell/OrvantaDocumentActions.hpp"
#include "Shell/OrvantaMainWindowState.hpp"
#include "Shell/OrvantaPalette.hpp"
#include "Shell/OrvantaSymbols.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

namespace {
// A borderless, transparent tool button whose only styling is the given text colour.
QString plainButtonStyle(const QColor& text)
{
    return QStringLiteral("QToolButton { border: none; background: transparent; color: %1; }")
        .arg(OrvantaPalette::css(text));
}
} // namespace

OrvantaDocumentTabBar::OrvantaDocumentTabBar(OrvantaMainWindowState& state, OrvantaDocumentActions& actions,
                                             QWidget* parent)
    : QWidget(parent), state_(state), actions_(actions)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 8, 0);
    row->setSpacing(0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets `tabs_` follow the viewport size. Together with the stretch added in `refresh`, this
    // keeps the tabs packed at the start.
    scroll->setWidgetResizable(true);
    // Makes the scroll area and its viewport transparent so the row background behind them shows
    // through.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    tabs_ = new QWidget(scroll);
    tabsLayout_ = new QHBoxLayout(tabs_);
    tabsLayout_->setContentsMargins(9, 0, 9, 0);
    tabsLayout_->setSpacing(4);
    scroll->setWidget(tabs_);
    row->addWidget(scroll, 1);

    newTabButton_ = new QToolButton(this);
    newTabButton_->setIcon(OrvantaSymbols::icon(QStringLiteral("plus"), 11, OrvantaPalette::secondaryText));
    newTabButton_->setFixedSize(27, 27);
    newTabButton_->setToolTip(QStringLiteral("New BASIC document tab"));
    newTabButton_->setAccessibleName(QStringLiteral("New BASIC document tab"));
    newTabButton_->setStyleSheet(plainButtonStyle(OrvantaPalette::secondaryText));
    connect(newTabButton_, &QToolButton::clicked, this, [this] { actions_.newFile(); });
    row->addWidget(newTabButton_);
    // Builds the tabs once here; afterwards the owner calls `refresh` when documents or the
    // selection change.
    refresh();
}

void OrvantaDocumentTabBar::refresh()
{
    const int active = state_.activeEditorIndex();
    QString key;
    for (size_t index = 0; index < state_.editorDocuments.size(); ++index) {
        const EditorDocument& document = state_.editorDocuments[index];
        // Each document adds its id, its title, '*' when dirty and '>' when active. Example: two
        // documents with the second one active and dirty give "{id1}Untitled.sb  {id2}Demo.sb*>".
        // State outside these four properties never triggers a rebuild.
        key += document.id.toString() + document.title() + (document.isDirty() ? u'*' : u' ') +
            (static_cast<int>(index) == active ? u'>' : u' ');
    }
    if (key == shown_) return;
    shown_ = key;

    // Removes every item, including the trailing stretch, and deletes the tab widgets, which also
    // drops their connections.
    while (QLayoutItem* item = tabsLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (size_t index = 0; index < state_.editorDocuments.size(); ++index) {
        const EditorDocument& document = state_.editorDocuments[index];
        const bool isActive = static_cast<int>(index) == active;
        const QColor colour = isActive ? OrvantaPalette::blue : OrvantaPalette::secondaryText;
        const QUuid id = document.id;
        const QString title = document.title();

        auto* tab = new QWidget(tabs_);
        tab->setObjectName(QStringLiteral("documentTab"));
        // Without this attribute, a plain `QWidget` would not paint the background of its
        // stylesheet. Only the active tab gets one.
        tab->setAttribute(Qt::WA_StyledBackground);
        tab->setStyleSheet(isActive ? QStringLiteral("#documentTab { background: %1; border-radius: 5px; }")
                                          .arg(OrvantaPalette::css(OrvantaPalette::panel))
                                    : QString());
        auto* tabRow = new QHBoxLayout(tab);
        tabRow->setContentsMargins(8, 0, 8, 0);
        tabRow->setSpacing(4);

        auto* select = new QToolButton(tab);
        select->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        select->setIcon(OrvantaSymbols::icon(QStringLiteral("doc.text"), 10, colour));
        select->setIconSize(QSize(10, 10));
        select->setText(title);
        select->setAccessibleName(title);
        select->setAccessibleDescription(document.isDirty() ? QStringLiteral("Unsaved changes") : QString());
        select->setFont(orvantaFont(10, isActive ? QFont::DemiBold : QFont::Medium));
        select->setFixedHeight(28);
        select->setStyleSheet(plainButtonStyle(colour));
        // The id is captured by value, so the lambda does not depend on the document list, which
        // can change before the click.
        connect(select, &QToolButton::clicked, this, [this, id] { actions_.selectEditorDocument(id); });

        auto* close = new QToolButton(tab);
        close->setIcon(OrvantaSymbols::icon(QStringLiteral("xmark"), 8, OrvantaPalette::secondaryText));
        close->setIconSize(QSize(8, 8));
        close->setFixedSize(16, 16);
        close->setToolTip(QStringLiteral("Close ") + title);
        close->setAccessibleName(QStringLiteral("Close ") + title);
        close->setStyleSheet(plainButtonStyle(OrvantaPalette::secondaryText));
        connect(close, &QToolButton::clicked, this, [this, id] { actions_.requestCloseEditorDocument(id); });

        tabRow->addWidget(select);
        // The unsaved dot sits between the title and the close button, and only for dirty
        // documents.
        if (document.isDirty()) {
            auto* dot = new QLabel(tab);
            dot->setObjectName(QStringLiteral("unsavedDot"));
            dot->setPixmap(orvantaDotPixmap(OrvantaPalette::orange, 5));
            dot->setToolTip(QStringLiteral("Unsaved changes"));
            dot->setAccessibleName(QStringLiteral("Unsaved changes"));
            tabRow->addWidget(dot);
        }
        tabRow->addWidget(close);
        tabsLayout_->addWidget(tab);
    }
    // Re-added on each rebuild because the loop above removed it.
    tabsLayout_->addStretch(1);
}

// Reads the state, not the widgets, so the titles match the documents even before `refresh` has
// run.
QStringList OrvantaDocumentTabBar::tabTitles() const
{
    QStringList titles;
    for (const EditorDocument& document : state_.editorDocuments) titles.append(document.title());
    return titles;
}
