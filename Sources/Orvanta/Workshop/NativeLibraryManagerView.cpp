/*
 * Lists the native libraries held by a BasicSwiftLibraryInstalledStore, one row per library with
 * an enable switch, and writes changes to their enabled flag back to the store. reload() copies
 * installedLibraries() into libraries_, and render() rebuilds the rows, the footer text and the
 * empty-or-list page from libraries_ and message_. Turning a switch off writes at once. Turning
 * one on keeps the record in pendingEnableLibrary_ and asks in a window-modal warning, and only
 * the "Enable Native Code" button then writes. After each successful write the catalog callback
 * runs.
 */
#include "Workshop/NativeLibraryManagerView.hpp"

#include "LibraryDictionaryWorkspace/DiscardedRows.hpp"
#include "Workshop/OrvantaLibraryPackageIcon.hpp"

#include "Shelf/ORVRegistryShelfWidgets.hpp"
#include "Shell/OrvantaPalette.hpp"
#include "Shell/OrvantaPlatformWording.hpp"
#include "Shell/OrvantaSymbols.hpp"

#include <QCheckBox>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

using namespace ORVRegistryShelfWidgets;

namespace {
// Shown in the footer whenever message_ is empty.
const QString idleFooter = QStringLiteral("Enabled libraries are loaded when you press Run.");
} // namespace

NativeLibraryManagerView::NativeLibraryManagerView(std::function<void()> onCatalogChanged,
                                                   BasicSwiftLibraryInstalledStore store, QWidget* parent)
    : QWidget(parent), onCatalogChanged_(std::move(onCatalogChanged)), store_(std::move(store))
{
    setObjectName(QStringLiteral("nativeLibraryManager"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(
        QStringLiteral("#nativeLibraryManager { background: %1; }").arg(OrvantaPalette::css(OrvantaPalette::window)));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(20, 16, 20, 14);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(3);
    titles->addWidget(
        label(QStringLiteral("Installed Libraries"), 17, QFont::DemiBold, OrvantaPalette::primaryText, this));
    titles->addWidget(label(QStringLiteral("Choose which native libraries can run in BASIC programs."), 12,
                            QFont::Normal, OrvantaPalette::secondaryText, this));
    header->addLayout(titles);
    header->addStretch(1);
    auto* done = new QPushButton(QStringLiteral("Done"), this);
    done->setObjectName(QStringLiteral("nativeLibrariesDone"));
    done->setDefault(true);
    // Done only emits dismissRequested; makeSheet connects that signal to accept.
    connect(done, &QPushButton::clicked, this, &NativeLibraryManagerView::dismissRequested);
    header->addWidget(done);
    column->addLayout(header);
    column->addWidget(orvantaSeparatorLine(this));

    // Page 0 is the empty state and page 1 the scrolling list; render() picks the page by whether
    // libraries_ is empty.
    body_ = new QStackedLayout;
    emptyState_ = new QWidget(this);
    emptyState_->setObjectName(QStringLiteral("noNativeLibraries"));
    auto* empty = new QVBoxLayout(emptyState_);
    empty->setAlignment(Qt::AlignCenter);
    empty->setSpacing(8);
    empty->addWidget(symbol(QStringLiteral("puzzlepiece.extension"), 34, OrvantaPalette::secondaryText, emptyState_), 0,
                     Qt::AlignHCenter);
    empty->addWidget(label(QStringLiteral("No native libraries installed yet"), 15, QFont::DemiBold,
                           OrvantaPalette::primaryText, emptyState_),
                     0, Qt::AlignHCenter);
    QLabel* hint = label(QStringLiteral("Review a Swift library in the Workshop, then link its source into the signed "
                                        "native host. Relaunch ORV after the rebuild."),
                         12, QFont::Normal, OrvantaPalette::secondaryText, emptyState_);
    hint->setWordWrap(true);
    hint->setAlignment(Qt::AlignCenter);
    hint->setMaximumWidth(360);
    empty->addWidget(hint, 0, Qt::AlignHCenter);
    body_->addWidget(emptyState_);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* list = new QWidget(scroll);
    list->setObjectName(QStringLiteral("nativeLibraryList"));
    rows_ = new QVBoxLayout(list);
    rows_->setContentsMargins(16, 10, 16, 10);
    rows_->setSpacing(6);
    // The trailing stretch stays last; render() inserts rows before it, so the list stays packed
    // at the top.
    rows_->addStretch(1);
    scroll->setWidget(list);
    body_->addWidget(scroll);
    column->addLayout(body_, 1);
    column->addWidget(orvantaSeparatorLine(this));

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(20, 8, 20, 10);
    footer_ = label(QString(), 11, QFont::Normal, OrvantaPalette::secondaryText, this);
    footer_->setObjectName(QStringLiteral("nativeLibrariesMessage"));
    footer_->setWordWrap(true);
    // Caps the message at two lines plus 2 px, so a long error message is cut off instead of
    // growing the footer.
    footer_->setMaximumHeight(footer_->fontMetrics().lineSpacing() * 2 + 2);
    footer->addWidget(footer_, 1);
    auto* refresh = new QPushButton(QStringLiteral("Refresh"), this);
    refresh->setObjectName(QStringLiteral("refreshNativeLibraries"));
    refresh->setFont(orvantaFont(11));
    // Keeps Refresh from becoming the default button when it has focus, so Return still goes to
    // Done.
    refresh->setAutoDefault(false);
    connect(refresh, &QPushButton::clicked, this, &NativeLibraryManagerView::reload);
    footer->addWidget(refresh);
    column->addLayout(footer);
    // At this point libraries_ is still empty, so the empty state shows until reload() runs when
    // the view is shown.
    render();
}

QDialog* NativeLibraryManagerView::makeSheet(QWidget* parent, std::function<void()> onCatalogChanged)
{
    auto* sheet = new QDialog(parent);
    sheet->setObjectName(QStringLiteral("nativeLibraryManagerSheet"));
    sheet->setWindowTitle(QStringLiteral("Installed Libraries"));
    // The dialog deletes itself when closed, taking the view with it.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setMinimumSize(620, 420);
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    // Each sheet gets its own default-constructed store.
    auto* view = new NativeLibraryManagerView(std::move(onCatalogChanged), BasicSwiftLibraryInstalledStore(), sheet);
    layout->addWidget(view);
    connect(view, &NativeLibraryManagerView::dismissRequested, sheet, &QDialog::accept);
    return sheet;
}

void NativeLibraryManagerView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Rereads the store every time the view appears, so a reopened sheet shows the current state.
    reload();
}

void NativeLibraryManagerView::reload()
{
    libraries_ = store_.installedLibraries();
    render();
}

void NativeLibraryManagerView::switchChanged(const BasicSwiftLibraryInstalledRecord& record, bool on)
{
    // Disabling needs no confirmation and writes straight away.
    if (!on) {
        applyEnabled(false, record);
        return;
    }
    // Kept as a copy because the answer arrives only after the dialog closes, and render()
    // rebuilds the rows in the meantime.
    pendingEnableLibrary_ = record;
    // The switch keeps showing the stored value until the user confirms.
    render();
    confirmEnable(record);
}

void NativeLibraryManagerView::confirmEnable(const BasicSwiftLibraryInstalledRecord& record)
{
    const QString title = QStringLiteral("Enable ") + text(record.name) + QStringLiteral(" for BASIC?");
    // open() returns at once and the answer comes through finished; WA_DeleteOnClose then frees
    // the box.
    auto* box = new QMessageBox(QMessageBox::Warning, title, title, QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("enableNativeLibraryConfirmation"));
    box->setInformativeText(OrvantaPlatformWording::worded(QStringLiteral(
        "Enabling a native library runs compiled Swift code inside Orvanta with the same permissions as the app. It is "
        "not sandboxed and can access files, devices, and network resources available to your Mac. Only enable code "
        "you "
        "trust.")));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    QPushButton* enable = box->addButton(QStringLiteral("Enable Native Code"), QMessageBox::DestructiveRole);
    box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    // Tracks the open box; the finished handler clears this field only if it still points at that
    // same box.
    enableConfirmation_ = box;
    connect(box, &QMessageBox::finished, this, [this, box, enable] {
        if (enableConfirmation_ == box) enableConfirmation_ = nullptr;
        // Enables only if the destructive button was clicked and a pending record remains. Cancel
        // or any other close just drops the pending record.
        if (box->clickedButton() == enable && pendingEnableLibrary_) applyEnabled(true, *pendingEnableLibrary_);
        pendingEnableLibrary_.reset();
    });
    box->open();
}

void NativeLibraryManagerView::applyEnabled(bool enabled, const BasicSwiftLibraryInstalledRecord& record)
{
    // If the store write throws, libraries_ and the catalog are left as they were. The footer then
    // shows "Could not update library permission: " followed by the exception text.
    try {
        store_.setEnabled(enabled, record.id);
    } catch (const std::exception& error) {
        message_ = QStringLiteral("Could not update library permission: ") + QString::fromStdString(error.what());
        render();
        return;
    }
    // Rereads the store so the switches show what it now holds, not merely what was clicked.
    libraries_ = store_.installedLibraries();
    if (onCatalogChanged_) onCatalogChanged_();
    message_ = text(record.name) +
        (enabled ? QStringLiteral(" will be available to the next BASIC program you run.")
                 : QStringLiteral(" is disabled for future BASIC runs."));
    render();
}

void NativeLibraryManagerView::render()
{
    footer_->setText(message_.isEmpty() ? idleFooter : message_);
    body_->setCurrentIndex(libraries_.empty() ? 0 : 1);
    discardRows(rows_, 1);
    int position = 0;
    for (const BasicSwiftLibraryInstalledRecord& record : libraries_) {
        // Each row is named "nativeLibrary:" followed by the record id, so a given library's row
        // can be found.
        auto* row = new QFrame(rows_->parentWidget());
        row->setObjectName(QStringLiteral("nativeLibrary:") + text(record.id));
        row->setAccessibleName(text(record.name));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(6, 6, 6, 6);
        line->setSpacing(12);
        auto* icon = new OrvantaLibraryPackageIcon(OrvantaLibraryPackageIcon::Kind::swiftNative, row);
        icon->setFixedSize(34, 34);
        line->addWidget(icon);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(label(text(record.name), 13, QFont::DemiBold, OrvantaPalette::primaryText, row));
        texts->addWidget(label(text(record.namespaceName) + QStringLiteral(" · v") + text(record.version), 11,
                               QFont::Normal, OrvantaPalette::secondaryText, row, true));
        line->addLayout(texts, 1);
        auto* toggle = new QCheckBox(row);
        toggle->setObjectName(QStringLiteral("enabledSwitch"));
        toggle->setAccessibleName(QStringLiteral("Enabled"));
        // The switch starts from the stored value, so an enable that is declined or not yet
        // confirmed shows as off again after the next render.
        toggle->setChecked(record.isEnabled);
        // clicked fires only on user interaction, not on setChecked, so building the rows never
        // starts a change.
        connect(toggle, &QCheckBox::clicked, this, [this, record](bool on) { switchChanged(record, on); });
        line->addWidget(toggle);
        // position counts up from 0, so rows keep the store's order and stay ahead of the trailing
        // stretch.
        rows_->insertWidget(position++, row);
    }
}
