/*
 * Builds the side column as a strip of checkable tabs above a stacked widget, with one tab and one
 * page for each value in allOrvantaPanels. Quick Help and the file explorer are real pages. The
 * other three are empty named placeholders with zero-margin layouts that callers reach through the
 * slot accessors. The selected panel lives only in the shared state: a tab click writes it and
 * refresh() then restyles every tab and switches the stack. A changed signal for selectedPanel
 * from anywhere else triggers the same refresh.
 */
#include "Shell/OrvantaSidePanelHost.hpp"

#include "Shell/OrvantaMainWindowState.hpp"
#include "Shell/OrvantaPalette.hpp"
#include "Shell/OrvantaQuickHelpPanel.hpp"
#include "Shell/OrvantaSymbols.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using Field = OrvantaStateField;

namespace {
QString symbolName(OrvantaPanel panel)
{
    switch (panel) {
    case OrvantaPanel::output: return QStringLiteral("terminal");
    case OrvantaPanel::libraries: return QStringLiteral("books.vertical");
    case OrvantaPanel::help: return QStringLiteral("questionmark.circle");
    case OrvantaPanel::files: return QStringLiteral("folder");
    case OrvantaPanel::debug: return QStringLiteral("ladybug");
    }
    return {};
}

// A tab of the strip: symbol over title, blue with an underline when selected.
class PanelTabButton : public QToolButton {
public:
    using QToolButton::QToolButton;

protected:
    // The base paint runs first so the underline lands on top. The line is 2 px tall at the bottom
    // edge and inset 13 px on each side, so a 60 px tab gets a 34 px line.
    void paintEvent(QPaintEvent* event) override
    {
        QToolButton::paintEvent(event);
        if (!isChecked()) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(OrvantaPalette::blue);
        painter.drawRoundedRect(QRectF(13, height() - 2, width() - 26, 2), 1, 1);
    }
};

// The object name lets owners find the slot, and the zero margins let a widget they add fill the
// page.
QWidget* emptyPage(QWidget* parent, const QString& name)
{
    auto* page = new QWidget(parent);
    page->setObjectName(name);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    return page;
}
} // namespace

OrvantaSidePanelHost::OrvantaSidePanelHost(OrvantaMainWindowState& state, OrvantaFileExplorerPanel::Desktop desktop,
                                           QWidget* parent)
    : QWidget(parent), state_(state)
{
    setObjectName(QStringLiteral("sidePanelHost"));
    // Without this attribute a plain QWidget does not paint its stylesheet background.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(
        QStringLiteral("#sidePanelHost { background: %1; }").arg(OrvantaPalette::css(OrvantaPalette::inspector)));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("panelStrip"));
    strip->setAttribute(Qt::WA_StyledBackground);
    strip->setStyleSheet(
        QStringLiteral("#panelStrip { background: %1; }").arg(OrvantaPalette::css(OrvantaPalette::inspectorHeader)));
    auto* stripRow = new QHBoxLayout(strip);
    stripRow->setContentsMargins(0, 0, 0, 0);
    stripRow->setSpacing(2);
    for (OrvantaPanel panel : allOrvantaPanels) {
        auto* tab = new PanelTabButton(strip);
        tab->setText(rawValue(panel));
        tab->setAccessibleName(rawValue(panel));
        tab->setCheckable(true);
        tab->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        tab->setFont(orvantaFont(11, QFont::Medium));
        tab->setIconSize(QSize(13, 13));
        tab->setFixedHeight(53);
        tab->setMinimumWidth(20);
        // An ignored horizontal size with stretch 1 splits the strip equally among the tabs,
        // whatever their titles.
        tab->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        // Clicking a checkable button toggles it, even when the tab is already selected. refresh()
        // then sets every check state back from the shared state, so the selected tab cannot stay
        // unchecked.
        connect(tab, &QToolButton::clicked, this, [this, panel] {
            state_.set(state_.selectedPanel, panel, Field::selectedPanel);
            refresh();
        });
        stripRow->addWidget(tab, 1);
        tabs_[panel] = tab;
    }
    column->addWidget(strip);
    column->addWidget(orvantaSeparatorLine(this));

    stack_ = new QStackedWidget(this);
    quickHelp_ = new OrvantaQuickHelpPanel(state_, stack_);
    // The desktop value is moved into the file explorer; this host keeps no copy.
    fileExplorer_ = new OrvantaFileExplorerPanel(state_, std::move(desktop), stack_);
    pages_[OrvantaPanel::output] = emptyPage(stack_, QStringLiteral("outputPanelSlot"));
    pages_[OrvantaPanel::libraries] = emptyPage(stack_, QStringLiteral("librariesPanelSlot"));
    pages_[OrvantaPanel::help] = quickHelp_;
    pages_[OrvantaPanel::files] = fileExplorer_;
    pages_[OrvantaPanel::debug] = emptyPage(stack_, QStringLiteral("debugPanelSlot"));
    // Pages go into the stack in panel order, but switching uses the page pointer, not the index.
    for (OrvantaPanel panel : allOrvantaPanels) stack_->addWidget(pages_[panel]);
    column->addWidget(stack_, 1);

    connect(&state_, &OrvantaMainWindowState::changed, this, [this](Field field) {
        if (field == Field::selectedPanel) refresh();
    });
    // Brings the tabs and the stack in line with the panel that is selected when the host is
    // built. This first call needs every tab and page to exist already.
    refresh();
}

void OrvantaSidePanelHost::refresh()
{
    for (OrvantaPanel panel : allOrvantaPanels) {
        const bool selected = state_.selectedPanel == panel;
        const QColor colour = selected ? OrvantaPalette::blue : OrvantaPalette::secondaryText;
        QToolButton* tab = tabs_[panel];
        tab->setChecked(selected);
        // The tint is baked into the icon's pixmap, so the icon is rendered again on each refresh.
        tab->setIcon(OrvantaSymbols::icon(symbolName(panel), 13, colour));
        tab->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; color: %1; }")
                               .arg(OrvantaPalette::css(colour)));
    }
    stack_->setCurrentWidget(pages_[state_.selectedPanel]);
}

QWidget* OrvantaSidePanelHost::currentPanel() const { return stack_->currentWidget(); }
