/*
 * Builds the shelf's detail pane from the same shelf model: a stack with an invitation page at
 * index 0 and a scrolling package page at index 1. All widgets are built once in the constructor.
 * render, connected to the model's changed signal, picks the page and fills the labels, version
 * picker and download button from the selected package and its loaded details. Choosing a version
 * and downloading are forwarded to the model, and the model answers through changed.
 */
#include "Shelf/ORVRegistryShelfDetail.hpp"

#include "Shelf/ORVRegistryShelfModel.hpp"
#include "Shelf/ORVRegistryShelfWidgets.hpp"

#include "Shell/OrvantaPalette.hpp"
#include "Shell/OrvantaSymbols.hpp"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace ORVRegistryShelfWidgets;
namespace P = OrvantaPalette;

// render runs once after the connection, so the first page shown already matches the model.
ORVRegistryShelfDetail::ORVRegistryShelfDetail(ORVRegistryShelfModel& model, QWidget* parent)
    : QWidget(parent), model_(model)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    pages_ = new QStackedWidget(this);
    pages_->addWidget(makeEmptyPage());
    pages_->addWidget(makePackagePage());
    column->addWidget(pages_);
    connect(&model_, &ORVRegistryShelfModel::changed, this, &ORVRegistryShelfDetail::render);
    render();
}

QWidget* ORVRegistryShelfDetail::makeEmptyPage()
{
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    column->setSpacing(10);
    column->addStretch(1);
    column->addWidget(symbol(QStringLiteral("shippingbox"), 34, P::blue, page), 0, Qt::AlignHCenter);
    column->addWidget(label(QStringLiteral("Choose a library"), 16, QFont::DemiBold, P::primaryText, page), 0,
                      Qt::AlignHCenter);
    auto* hint = label(QStringLiteral("Select a package on the left to inspect its versions and download it."), 11,
                       QFont::Normal, P::secondaryText, page);
    hint->setWordWrap(true);
    hint->setAlignment(Qt::AlignHCenter);
    // A fixed width and the height its lines need: centred in the column, a wrapping label would
    // otherwise get the height of one line.
    hint->setFixedWidth(300);
    // heightForWidth gives the wrapped hint's height at the fixed 300px width.
    hint->setMinimumHeight(hint->heightForWidth(300));
    column->addWidget(hint, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return page;
}

// Stacks the header, loading row, versions box and safety note in one content widget, then wraps
// it in a scroll area. The content has no parent until setWidget hands it over. The vertical
// scroll bar is always on, so the available width does not change when the content grows past the
// viewport.
QWidget* ORVRegistryShelfDetail::makePackagePage()
{
    auto* content = new QWidget;
    // The limit is the 680px content width plus the 22px margin on each side.
    content->setMaximumWidth(680 + 44);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(22, 22, 22, 22);
    column->setSpacing(16);

    auto* header = new QVBoxLayout;
    header->setSpacing(6);
    name_ = label({}, 23, QFont::DemiBold, P::primaryText, content);
    name_->setObjectName(QStringLiteral("detailName"));
    header->addWidget(name_);
    namespace_ = label({}, 12, QFont::Normal, P::blue, content, true);
    namespace_->setObjectName(QStringLiteral("detailNamespace"));
    header->addWidget(namespace_);
    description_ = label({}, 11, QFont::Normal, P::secondaryText, content);
    description_->setObjectName(QStringLiteral("detailDescription"));
    description_->setWordWrap(true);
    header->addWidget(description_);
    author_ = new QWidget(content);
    auto* authorRow = new QHBoxLayout(author_);
    authorRow->setContentsMargins(0, 0, 0, 0);
    authorRow->setSpacing(4);
    authorRow->addWidget(symbol(QStringLiteral("person"), 10, P::secondaryText, author_));
    authorText_ = label({}, 10, QFont::Normal, P::secondaryText, author_);
    authorText_->setObjectName(QStringLiteral("detailAuthor"));
    authorRow->addWidget(authorText_);
    authorRow->addStretch(1);
    header->addWidget(author_);
    column->addLayout(header);
    column->addWidget(orvantaSeparatorLine(content));

    loading_ = new QWidget(content);
    auto* loadingRow = new QHBoxLayout(loading_);
    loadingRow->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QProgressBar(loading_);
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(16, 6);
    loadingRow->addWidget(bar);
    loadingRow->addWidget(
        label(QStringLiteral("Loading package details…"), 10, QFont::Normal, P::primaryText, loading_));
    loadingRow->addStretch(1);
    column->addWidget(loading_);

    versionsBox_ = new QWidget(content);
    versionsBox_->setObjectName(QStringLiteral("versionsBox"));
    versionsBox_->setAttribute(Qt::WA_StyledBackground);
    versionsBox_->setStyleSheet(
        QStringLiteral("#versionsBox { background: %1; border-radius: 9px; }").arg(P::css(P::panel, 0.65)));
    auto* box = new QVBoxLayout(versionsBox_);
    box->setContentsMargins(13, 13, 13, 13);
    box->setSpacing(8);
    auto* heading = label(QStringLiteral("AVAILABLE VERSIONS"), 9, QFont::Bold, P::secondaryText, versionsBox_);
    spaceLetters(heading, 0.8);
    box->addWidget(heading);
    auto* pickerRow = new QHBoxLayout;
    pickerRow->addWidget(label(QStringLiteral("Version"), 11, QFont::Normal, P::primaryText, versionsBox_));
    versions_ = new QComboBox(versionsBox_);
    versions_->setAccessibleName(QStringLiteral("Version"));
    // activated fires only when the user picks an item, not on render's setCurrentIndex, so render
    // does not feed back into setSelectedVersion. Each item's text is the version string itself.
    connect(versions_, &QComboBox::activated, this,
            [this](int index) { model_.setSelectedVersion(versions_->itemText(index).toStdString()); });
    pickerRow->addWidget(versions_, 1);
    box->addLayout(pickerRow);
    size_ = label({}, 9, QFont::Normal, P::secondaryText, versionsBox_);
    size_->setObjectName(QStringLiteral("versionSize"));
    box->addWidget(size_);
    download_ = new QPushButton(versionsBox_);
    download_->setObjectName(QStringLiteral("downloadButton"));
    download_->setDefault(true);
    download_->setIcon(OrvantaSymbols::icon(QStringLiteral("arrow.down.circle.fill"), 14, Qt::white));
    download_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 6px; padding: "
                                            "5px 10px; } QPushButton:disabled { background: %2; }")
                                 .arg(P::css(P::blue), P::css(P::blue, 0.4)));
    connect(download_, &QPushButton::clicked, this, [this] { model_.downloadSelectedPackage(); });
    box->addWidget(download_);
    column->addWidget(versionsBox_);

    auto* note = new QWidget(content);
    note->setObjectName(QStringLiteral("safetyNote"));
    note->setAttribute(Qt::WA_StyledBackground);
    note->setStyleSheet(QStringLiteral("#safetyNote { background: white; border-radius: 8px; }"));
    auto* noteColumn = new QVBoxLayout(note);
    noteColumn->setContentsMargins(12, 12, 12, 12);
    noteColumn->setSpacing(5);
    auto* noteTitle = new QHBoxLayout;
    noteTitle->setSpacing(4);
    noteTitle->addWidget(symbol(QStringLiteral("checkmark.shield.fill"), 11, P::green, note));
    noteTitle->addWidget(label(QStringLiteral("Safe installation"), 11, QFont::DemiBold, P::green, note));
    noteTitle->addStretch(1);
    noteColumn->addLayout(noteTitle);
    auto* noteText = label(QStringLiteral("ORV downloads the source package and verifies its checksum. You review its "
                                          "source and requested capabilities before compiling. Downloading never "
                                          "enables native code. Enabling it for BASIC is a separate approval."),
                           10, QFont::Normal, P::secondaryText, note);
    noteText->setWordWrap(true);
    noteColumn->addWidget(noteText);
    column->addWidget(note);
    column->addStretch(1);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    scroll->setWidget(content);
    return scroll;
}

// With no selected package, page 0 shows and nothing else is updated; page 1 keeps its old texts
// while hidden. Otherwise the header is filled, the loading row shows until details arrive, and
// the versions box shows only once they exist.
void ORVRegistryShelfDetail::render()
{
    const auto& state = model_.state();
    pages_->setCurrentIndex(state.selectedPackage ? 1 : 0);
    if (!state.selectedPackage) return;
    const auto& summary = *state.selectedPackage;
    name_->setText(text(summary.displayName));
    namespace_->setText(text(summary.namespaceName));
    description_->setText(summary.summary ? text(*summary.summary) : QStringLiteral("No description was provided."));
    const bool hasAuthor = summary.author && !summary.author->empty();
    author_->setVisible(hasAuthor);
    authorText_->setText(hasAuthor ? QStringLiteral("Published by ") + text(*summary.author) : QString());

    loading_->setVisible(!state.packageDetails);
    versionsBox_->setVisible(state.packageDetails.has_value());
    if (!state.packageDetails) return;
    const auto& versions = state.packageDetails->versions;
    QStringList items;
    for (const auto& version : versions) items << text(version.version);
    QStringList shown;
    for (int i = 0; i < versions_->count(); ++i) shown << versions_->itemText(i);
    // The combo is refilled only when the version list differs, so renders that change nothing
    // else leave its items alone.
    if (shown != items) {
        versions_->clear();
        versions_->addItems(items);
    }
    // Looks up selectedVersion among the loaded versions. If there is no match, for example when
    // nothing is chosen yet, index -1 clears the combo's display, and the size line and download
    // button are hidden.
    const auto selected = std::find_if(versions.begin(), versions.end(),
                                       [&](const auto& version) { return version.version == state.selectedVersion; });
    versions_->setCurrentIndex(selected == versions.end() ? -1 : static_cast<int>(selected - versions.begin()));
    size_->setVisible(selected != versions.end());
    download_->setVisible(selected != versions.end());
    if (selected != versions.end()) {
        // The size uses the locale's digit grouping; in an English locale 12345 becomes "12,345
        // bytes".
        size_->setText(QLocale().toString(static_cast<qlonglong>(selected->sizeBytes)) +
                       QStringLiteral(" bytes · SHA-256 verified after download"));
    }
    download_->setText(state.isDownloading ? QStringLiteral("Downloading and checking…")
                                           : QStringLiteral("Download and Inspect"));
    // Download needs a chosen version and no download already running.
    download_->setEnabled(!state.isDownloading && !state.selectedVersion.empty());
}
