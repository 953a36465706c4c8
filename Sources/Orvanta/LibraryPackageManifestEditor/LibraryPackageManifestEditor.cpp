/*
 * Builds a scrolling settings page for one library package manifest and edits a
 * `PackageManifestDraft` made from the inputs. Source libraries get the identity and source-entry
 * sections. Native libraries also get the provider, capabilities, dependencies, discovered-API and
 * host-link sections. Each control writes the user's change into the draft and calls `showDraft`,
 * which pushes the whole draft back into every control with its signals blocked and rebuilds the
 * dependency rows. Saving writes through `PackageManifestSaving` and then checks the result. A
 * source manifest is checked at once; a native one is checked on a worker thread while the editor
 * is disabled. `finishSave` then reports the outcome and calls the inputs' `onSaved`.
 */
#include "LibraryPackageManifestEditor/LibraryPackageManifestEditor.hpp"

#include "LibraryPackageManifestEditor/PackageManifestForm.hpp"

#include "Shell/OrvantaPalette.hpp"
#include "Shell/OrvantaPlatformWording.hpp"
#include "Shell/OrvantaSymbols.hpp"

#include <QCheckBox>
#include <QFrame>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

using PackageManifestForm::note;

namespace {

// The discovered-API section lists at most this many symbols, followed by a count of the rest.
constexpr int maximumDiscoveredRows = 16;
const QColor destructiveRed{215, 58, 58};

QString text(const std::string& value) { return QString::fromStdString(value); }

// Labels wrap by default. The transparent background lets the colour of the surrounding card show
// through.
QLabel* label(const QString& value, const QFont& font, const QColor& colour)
{
    auto* result = new QLabel(value);
    result->setFont(font);
    result->setWordWrap(true);
    result->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(OrvantaPalette::css(colour)));
    return result;
}

// The symbol name doubles as the accessible name, so the icon can be found and announced.
QLabel* symbol(const QString& name, double points, const QColor& tint)
{
    auto* icon = new QLabel;
    icon->setPixmap(OrvantaSymbols::pixmap(name, points, tint));
    icon->setAccessibleName(name);
    icon->setStyleSheet(QStringLiteral("background: transparent;"));
    return icon;
}

// A rounded box in a palette colour with the given inner margin.
QFrame* box(const QString& name, const QColor& colour, int radius, int margin, QBoxLayout* layout)
{
    // The `QFrame#name` selector limits the background and radius to this frame. A bare `QFrame`
    // rule would cascade into child frames such as labels. The frame takes ownership of `layout`,
    // and the margin is applied to that layout.
    auto* frame = new QFrame;
    frame->setObjectName(name);
    frame->setStyleSheet(QStringLiteral("QFrame#%1 { background-color: %2; border-radius: %3px; }")
                             .arg(name, OrvantaPalette::css(colour))
                             .arg(radius));
    layout->setContentsMargins(margin, margin, margin, margin);
    frame->setLayout(layout);
    return frame;
}

// Only the first character is upper-cased, so "debug" becomes "Debug". An empty text is returned
// as it is.
QString capitalised(const QString& value) { return value.isEmpty() ? value : value.left(1).toUpper() + value.mid(1); }

} // namespace

LibraryPackageManifestEditor::LibraryPackageManifestEditor(PackageManifestEditorInputs inputs, QWidget* parent)
    : QWidget(parent), inputs_(std::move(inputs)), draft_(PackageManifestDraft::initial(inputs_))
{
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("manifestPage"));
    page->setStyleSheet(QStringLiteral("QWidget#manifestPage { background-color: %1; }")
                            .arg(OrvantaPalette::css(OrvantaPalette::editor)));
    auto* outer = new QHBoxLayout(page);
    outer->setContentsMargins(22, 22, 22, 22);
    auto* content = new QWidget;
    content->setMaximumWidth(900);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);
    outer->addWidget(content, 1, Qt::AlignTop);
    outer->addStretch(0);
    scroll->setWidget(page);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);

    // Only some sections are built for each kind of library. The widget pointers of sections that
    // were not built stay null, and `showDraft` checks each one before use.
    buildHeading(column);
    buildIdentity(column);
    if (inputs_.isSourceLibrary()) {
        buildSourcePackage(column);
    } else {
        buildNativeProvider(column);
        buildCapabilities(column);
        buildDependencies(column);
        buildDiscoveredAPI(column);
        buildHostLinkTarget(column);
    }
    buildFooter(column);
    column->addStretch(1);
    // This first call fills every control from the initial draft.
    showDraft();
}

void LibraryPackageManifestEditor::buildHeading(QVBoxLayout* column)
{
    auto* heading = new QVBoxLayout;
    heading->setSpacing(6);
    heading->addWidget(
        label(QStringLiteral("Package settings"), orvantaFont(22, QFont::DemiBold), OrvantaPalette::primaryText));
    heading->addWidget(
        label(inputs_.isSourceLibrary()
                  ? QStringLiteral(
                        "Edit the portable BASIC package identity and source entry point. These settings do not add "
                        "native code or permissions.")
                  : QStringLiteral(
                        "Edit package metadata, review requested OS capabilities, inspect dependencies, and preview "
                        "the host-link target."),
              orvantaFont(13), OrvantaPalette::secondaryText));
    QLabel* path = label(QString::fromStdString(inputs_.packageURL.string()), orvantaFont(11, QFont::Normal, true),
                         OrvantaPalette::secondaryText);
    path->setObjectName(QStringLiteral("packagePath"));
    // The package path can be selected and copied but not edited.
    path->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    heading->addWidget(path);
    column->addLayout(heading);
}

QLineEdit* LibraryPackageManifestEditor::bind(QLineEdit* edit, QString PackageManifestDraft::*field)
{
    // The pairing is kept so that `showDraft` can write draft values back into the edit later.
    lineBindings_.emplace_back(edit, field);
    // `textEdited` fires only for user input, not for `setText`, so refreshing the edit from the
    // draft does not write back into it.
    connect(edit, &QLineEdit::textEdited, this, [this, field](const QString& value) {
        draft_.*field = value;
        showDraft();
    });
    return edit;
}

void LibraryPackageManifestEditor::buildIdentity(QVBoxLayout* column)
{
    using PackageManifestForm::field;
    QVBoxLayout* card = PackageManifestForm::section(column, QStringLiteral("Package identity"),
                                                     QStringLiteral("These values are stored in manifest.json."));
    bind(field(card, QStringLiteral("Library name")), &PackageManifestDraft::name);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    bind(field(row, QStringLiteral("Version")), &PackageManifestDraft::version);
    bind(field(row, QStringLiteral("Namespace")), &PackageManifestDraft::namespaceName);
    card->addLayout(row);
    // Source libraries stop after name, version and namespace. `summaryField_` then stays null,
    // and `showDraft` skips it.
    if (inputs_.isSourceLibrary()) return;
    bind(field(card, QStringLiteral("Author")), &PackageManifestDraft::author);
    summaryField_ = PackageManifestForm::growingField(card, QStringLiteral("Description"));
    // `textChanged` also fires for programmatic changes, so an unchanged text is ignored to avoid
    // a needless refresh.
    connect(summaryField_, &QPlainTextEdit::textChanged, this, [this] {
        if (draft_.summary == summaryField_->toPlainText()) return;
        draft_.summary = summaryField_->toPlainText();
        showDraft();
    });
}

void LibraryPackageManifestEditor::buildSourcePackage(QVBoxLayout* column)
{
    QVBoxLayout* card = PackageManifestForm::section(
        column, QStringLiteral("Portable BASIC package"),
        QStringLiteral("A .sblib is interpreted BASIC source. It does not run SwiftPM, compile a dylib, or request "
                       "native OS capabilities."));
    bind(PackageManifestForm::field(card, QStringLiteral("Entry source path")), &PackageManifestDraft::entry);
    enabledBox_ = new QCheckBox(QStringLiteral("Enable when installed"));
    enabledBox_->setObjectName(QStringLiteral("Enable when installed"));
    // `toggled` also fires on programmatic `setChecked`, which is why `showDraft` blocks this
    // box's signals while it sets it.
    connect(enabledBox_, &QCheckBox::toggled, this, [this](bool checked) {
        draft_.sourceEnabled = checked;
        showDraft();
    });
    card->addWidget(enabledBox_);
    PackageManifestForm::symbolLine(card, QStringLiteral("checkmark.shield.fill"), OrvantaPalette::green,
                                    QStringLiteral("Source is validated by the BASIC interpreter before installation."),
                                    OrvantaPalette::secondaryText);
}

void LibraryPackageManifestEditor::buildNativeProvider(QVBoxLayout* column)
{
    using PackageManifestForm::field;
    QVBoxLayout* card = PackageManifestForm::section(
        column, QStringLiteral("Swift provider"),
        QStringLiteral("The provider identity must match declarations discovered in your Swift source."));
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    bind(field(row, QStringLiteral("Swift product")), &PackageManifestDraft::product);
    bind(field(row, QStringLiteral("Provider type")), &PackageManifestDraft::providerType);
    card->addLayout(row);
    bind(field(card, QStringLiteral("Minimum ORV version")), &PackageManifestDraft::minimumOrvantaVersion);
    bind(field(card, QStringLiteral("Minimum OS SDK version")), &PackageManifestDraft::minimumSDKVersion);

    auto* preview = new QHBoxLayout;
    preview->setSpacing(6);
    preview->addWidget(symbol(QStringLiteral("curlybraces"), 12, OrvantaPalette::secondaryText));
    preview->addWidget(label(QStringLiteral("Manifest namespace"), orvantaFont(11), OrvantaPalette::secondaryText));
    preview->addStretch(1);
    callPreview_ = new QLabel;
    callPreview_->setObjectName(QStringLiteral("callPreview"));
    callPreview_->setTextFormat(Qt::RichText);
    callPreview_->setFont(orvantaFont(12, QFont::Normal, true));
    callPreview_->setStyleSheet(QStringLiteral("background: transparent;"));
    preview->addWidget(callPreview_);
    card->addLayout(preview);
    card->addWidget(note(QStringLiteral("The source parser checks the provider declaration and namespace before a "
                                        "trusted host-link build can begin.")));
}

void LibraryPackageManifestEditor::buildCapabilities(QVBoxLayout* column)
{
    QVBoxLayout* card = PackageManifestForm::section(
        column, QStringLiteral("Requested OS capabilities"),
        OrvantaPlatformWording::worded(QStringLiteral(
            "Declaring a capability does not grant it. The sandboxed native host checks the manifest and asks the user "
            "for approval at runtime.")));
    for (const auto& option : inputs_.capabilityOptions) {
        auto* row = new QVBoxLayout;
        row->setSpacing(1);
        auto* box = new QCheckBox(option.title);
        box->setObjectName(QStringLiteral("capability:") + option.id);
        box->setFont(orvantaFont(13, QFont::DemiBold));
        box->setAccessibleName(option.title);
        box->setAccessibleDescription(option.detail);
        const QString id = option.id;
        // The id is copied into the lambda, so each box updates its own capability in the draft.
        connect(box, &QCheckBox::toggled, this, [this, id](bool checked) {
            draft_.setCapability(id, checked);
            showDraft();
        });
        // The boxes are keyed by capability id so that `showDraft` can tick each one from the
        // draft.
        capabilityBoxes_[option.id] = box;
        row->addWidget(box);
        // The detail lines up with the title, past the box.
        QLabel* detail = label(option.detail, orvantaFont(11), OrvantaPalette::secondaryText);
        // The indent is the indicator width plus the label spacing, both taken from the box's own
        // style. It therefore follows the platform style instead of a fixed pixel count.
        detail->setContentsMargins(box->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box) +
                                       box->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, box),
                                   0, 0, 0);
        row->addWidget(detail);
        card->addLayout(row);
    }
    // Lists capability identifiers in the draft that match no option. `showDraft` fills it and
    // hides it when there are none.
    additionalCapabilities_ = label(QString(), orvantaFont(12), OrvantaPalette::orange);
    additionalCapabilities_->setObjectName(QStringLiteral("additionalCapabilities"));
    card->addWidget(additionalCapabilities_);
    card->addWidget(note(QStringLiteral("All SDK capability families are selectable here. The host still enforces its "
                                        "exact operation allowlist and user-consent rules; unsupported operations "
                                        "remain denied.")));
}

void LibraryPackageManifestEditor::buildDependencies(QVBoxLayout* column)
{
    QVBoxLayout* card = PackageManifestForm::section(
        column, QStringLiteral("Dependency inspection"),
        QStringLiteral("SwiftPM dependencies are resolved against the current ORV checkout. Verified local modules can "
                       "be compiled into Brisola; external and unresolved packages remain blocked."));
    // This container holds the draft's declared dependencies. `refreshDependencyRows` empties and
    // refills it on every `showDraft`.
    dependencyRows_ = new QWidget;
    dependencyRows_->setObjectName(QStringLiteral("dependencyRows"));
    auto* rows = new QVBoxLayout(dependencyRows_);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(6);
    card->addWidget(dependencyRows_);

    auto* form = new QHBoxLayout;
    form->setSpacing(8);
    // Each field is created, named, bound to its draft member and returned, so the caller can
    // narrow the Source field.
    const auto addField = [&](const QString& placeholder, const QString& name, QString PackageManifestDraft::*field) {
        auto* edit = new QLineEdit;
        edit->setObjectName(name);
        edit->setAccessibleName(placeholder);
        edit->setPlaceholderText(placeholder);
        form->addWidget(edit, 1);
        return bind(edit, field);
    };
    addField(QStringLiteral("Package name"), QStringLiteral("dependencyName"), &PackageManifestDraft::dependencyName);
    addField(QStringLiteral("Requirement (e.g. from:1.2.0)"), QStringLiteral("dependencyRequirement"),
             &PackageManifestDraft::dependencyRequirement);
    addField(QStringLiteral("Source"), QStringLiteral("dependencySource"), &PackageManifestDraft::dependencySource)
        ->setMaximumWidth(110);
    addDependencyButton_ = new QPushButton;
    addDependencyButton_->setObjectName(QStringLiteral("addDependency"));
    addDependencyButton_->setAccessibleName(QStringLiteral("Add dependency declaration"));
    addDependencyButton_->setIcon(OrvantaSymbols::icon(QStringLiteral("plus.circle.fill"), 14, OrvantaPalette::blue));
    // Whether the button is enabled is decided in `showDraft` from `canAddDependency`.
    connect(addDependencyButton_, &QPushButton::clicked, this, &LibraryPackageManifestEditor::addDependency);
    form->addWidget(addDependencyButton_);
    card->addLayout(form);

    // The Package.swift inspections are display only and separate from the editable declarations
    // above. With none, a note is shown and nothing else is added.
    if (inputs_.packageDependencyInspections.empty()) {
        card->addWidget(note(QStringLiteral("No SwiftPM package dependencies are declared in Package.swift.")));
        return;
    }
    auto* inspections = new QVBoxLayout;
    inspections->setSpacing(7);
    auto* caption = new QHBoxLayout;
    caption->setSpacing(6);
    caption->addWidget(symbol(QStringLiteral("shippingbox"), 13, OrvantaPalette::primaryText));
    caption->addWidget(label(QStringLiteral("SwiftPM dependencies found in Package.swift"),
                             orvantaFont(13, QFont::DemiBold), OrvantaPalette::primaryText),
                       1);
    inspections->addLayout(caption);
    for (const auto& inspection : inputs_.packageDependencyInspections) {
        auto* row = new QHBoxLayout;
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(label(text(inspection.name), orvantaFont(13, QFont::DemiBold), OrvantaPalette::primaryText));
        texts->addWidget(label(text(inspection.sourceLocation) + QStringLiteral(" · ") + text(inspection.detail),
                               orvantaFont(11, QFont::Normal, true), OrvantaPalette::secondaryText));
        row->addLayout(texts, 1);
        using Classification = BasicSwiftPackageDependencyClassification;
        // `bundledORV` shows a green BUNDLED badge and `external` an orange EXTERNAL one. Any
        // other classification shows as orange UNRESOLVED.
        const bool bundled = inspection.classification == Classification::bundledORV;
        const QString badge = bundled                               ? QStringLiteral("BUNDLED")
            : inspection.classification == Classification::external ? QStringLiteral("EXTERNAL")
                                                                    : QStringLiteral("UNRESOLVED");
        QLabel* badgeLabel =
            label(badge, orvantaFont(11, QFont::Bold), bundled ? OrvantaPalette::green : OrvantaPalette::orange);
        badgeLabel->setObjectName(QStringLiteral("inspectionBadge"));
        // The badge does not wrap, so it keeps to one line beside the wrapping texts.
        badgeLabel->setWordWrap(false);
        row->addWidget(badgeLabel, 0, Qt::AlignVCenter);
        inspections->addWidget(box(QStringLiteral("inspectionRow"), OrvantaPalette::panel, 6, 8, row));
    }
    inspections->addWidget(
        note(QStringLiteral("Bundled modules are source-verified here. Host linking still requires the corresponding "
                            "product to be declared "
                            "by the Brisola target; the build pipeline checks this before compiling.")));
    card->addWidget(box(QStringLiteral("inspectionBox"), OrvantaPalette::badge, 7, 9, inspections));
}

void LibraryPackageManifestEditor::buildDiscoveredAPI(QVBoxLayout* column)
{
    QVBoxLayout* card = PackageManifestForm::section(
        column, QStringLiteral("Discovered BASIC API"),
        QStringLiteral(
            "Symbols are discovered from the provider source for IntelliSense. This is a preview; it does not "
            "execute the provider."));
    const auto& entries = inputs_.discoveredEntries;
    if (entries.empty()) {
        card->addWidget(note(QStringLiteral("No public commands discovered yet. Add documented public methods to the "
                                            "provider and reopen the package.")));
        return;
    }
    // For example, 20 discovered entries show 16 rows and then "And 4 more symbol(s)".
    const std::size_t shown = std::min<std::size_t>(entries.size(), maximumDiscoveredRows);
    for (std::size_t index = 0; index < shown; ++index) {
        const BasicLibraryEntry& entry = entries[index];
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("discoveredRow"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 4, 0, 4);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(
            label(text(entry.qualifiedName()), orvantaFont(12, QFont::DemiBold, true), OrvantaPalette::primaryText));
        texts->addWidget(label(text(entry.signature), orvantaFont(12, QFont::Normal, true), OrvantaPalette::blue));
        // The summary line is added only when the entry has one, so rows without a summary stay
        // compact.
        if (!entry.summary.empty()) texts->addWidget(note(text(entry.summary)));
        line->addLayout(texts, 1);
        line->addWidget(label(text(entry.kind).toUpper(), orvantaFont(10, QFont::Bold), OrvantaPalette::secondaryText),
                        0, Qt::AlignTop);
        card->addWidget(row);
    }
    if (entries.size() > maximumDiscoveredRows) {
        QLabel* more =
            note(QStringLiteral("And %1 more symbol(s). Open Dictionary Builder to document the complete API.")
                     .arg(entries.size() - maximumDiscoveredRows));
        more->setObjectName(QStringLiteral("discoveredOverflow"));
        card->addWidget(more);
    }
}

void LibraryPackageManifestEditor::buildHostLinkTarget(QVBoxLayout* column)
{
    QVBoxLayout* card = PackageManifestForm::section(
        column, QStringLiteral("Host-link target"),
        QStringLiteral(
            "The current native extension workflow links reviewed provider source into ORV's signed XPC host."));
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    row->addWidget(symbol(QStringLiteral("cpu"), 13, OrvantaPalette::primaryText));
    row->addWidget(label(QStringLiteral("Brisola"), orvantaFont(13, QFont::DemiBold), OrvantaPalette::primaryText));
    row->addStretch(1);
    // The configuration name is capitalised before wording. For example, "release" shows as
    // "Release · Current Mac architecture".
    QLabel* target = label(OrvantaPlatformWording::worded(capitalised(inputs_.buildConfiguration) +
                                                          QStringLiteral(" · Current Mac architecture")),
                           orvantaFont(11, QFont::Normal, true), OrvantaPalette::secondaryText);
    target->setObjectName(QStringLiteral("hostTarget"));
    target->setWordWrap(false);
    row->addWidget(target);
    card->addLayout(row);
    card->addWidget(note(OrvantaPlatformWording::worded(
        QStringLiteral("This is not a standalone library build. Architecture follows the Mac building ORV; the host is "
                       "rebuilt and the app must be relaunched to activate changed providers."))));
}

void LibraryPackageManifestEditor::buildFooter(QVBoxLayout* column)
{
    // The message row is shown only when the draft has a message. Its icon tells an error from a
    // success.
    messageRow_ = new QWidget;
    messageRow_->setObjectName(QStringLiteral("messageRow"));
    auto* message = new QHBoxLayout(messageRow_);
    message->setContentsMargins(0, 0, 0, 0);
    message->setSpacing(6);
    messageIcon_ = new QLabel;
    messageText_ = label(QString(), orvantaFont(11, QFont::Medium), OrvantaPalette::primaryText);
    messageText_->setObjectName(QStringLiteral("message"));
    messageText_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    message->addWidget(messageIcon_, 0, Qt::AlignTop);
    message->addWidget(messageText_, 1);
    column->addWidget(messageRow_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* revert = new QPushButton(QStringLiteral("Revert Draft"));
    revert->setObjectName(QStringLiteral("Revert Draft"));
    connect(revert, &QPushButton::clicked, this, &LibraryPackageManifestEditor::restoreDraft);
    buttons->addWidget(revert);
    auto* save = new QPushButton(QStringLiteral("Save Manifest"));
    save->setObjectName(QStringLiteral("Save Manifest"));
    save->setIcon(OrvantaSymbols::icon(QStringLiteral("square.and.arrow.down"), 14, Qt::white));
    save->setMinimumWidth(145);
    save->setDefault(true);
    save->setToolTip(QStringLiteral("Save Manifest (Ctrl+S)"));
    save->setStyleSheet(
        QStringLiteral("QPushButton { background-color: %1; color: white; border-radius: 6px; "
                       "padding: 5px 12px; } QPushButton:disabled { background-color: %2; }")
            .arg(OrvantaPalette::css(OrvantaPalette::blue), OrvantaPalette::css(OrvantaPalette::secondaryText)));
    connect(save, &QPushButton::clicked, this, &LibraryPackageManifestEditor::saveManifest);
    buttons->addWidget(save);
    column->addLayout(buttons);

    // `WidgetWithChildrenShortcut` limits Ctrl+S to when focus is inside this editor. It reaches
    // the same `saveManifest` as the button, and the same in-progress guard.
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, &LibraryPackageManifestEditor::saveManifest);
}

void LibraryPackageManifestEditor::showDraft()
{
    for (const auto& [edit, field] : lineBindings_)
        if (edit->text() != draft_.*field) {
            const QSignalBlocker blocker(edit);
            edit->setText(draft_.*field);
        }
    if (summaryField_ && summaryField_->toPlainText() != draft_.summary) {
        const QSignalBlocker blocker(summaryField_);
        summaryField_->setPlainText(draft_.summary);
    }
    if (enabledBox_) {
        const QSignalBlocker blocker(enabledBox_);
        enabledBox_->setChecked(draft_.sourceEnabled);
    }
    for (const auto& [id, box] : capabilityBoxes_) {
        const QSignalBlocker blocker(box);
        box->setChecked(draft_.hasCapability(id));
    }
    // The namespace is HTML-escaped before going into the rich-text preview, so characters such as
    // `<` show as typed.
    if (callPreview_)
        callPreview_->setText(
            QStringLiteral(
                "<span style=\"color:%1; font-weight:600\">%2</span><span style=\"color:%3\">.Member(...)</span>")
                .arg(OrvantaPalette::css(OrvantaPalette::blue), draft_.namespaceName.toHtmlEscaped(),
                     OrvantaPalette::css(OrvantaPalette::secondaryText)));
    if (additionalCapabilities_) {
        const QString extra = draft_.additionalCapabilities(inputs_.capabilityOptions);
        additionalCapabilities_->setText(
            extra.isEmpty() ? QString()
                            : QStringLiteral("Additional manifest identifiers are preserved but are not editable as OS "
                                             "permissions here: ") +
                    extra);
        additionalCapabilities_->setVisible(!extra.isEmpty());
    }
    // A null pointer here means the section was not built for this kind of library.
    if (addDependencyButton_) addDependencyButton_->setEnabled(draft_.canAddDependency());
    // The dependency rows are rebuilt on every refresh, including each keystroke in any bound
    // field.
    if (dependencyRows_) refreshDependencyRows();
    messageRow_->setVisible(!draft_.message.isEmpty());
    messageText_->setText(draft_.message);
    // An error shows an orange triangle and anything else a green check. The icon name is also
    // used as its accessible name.
    messageIcon_->setPixmap(OrvantaSymbols::pixmap(
        draft_.isError ? QStringLiteral("exclamationmark.triangle.fill") : QStringLiteral("checkmark.circle.fill"), 13,
        draft_.isError ? OrvantaPalette::orange : OrvantaPalette::green));
    messageIcon_->setAccessibleName(draft_.isError ? QStringLiteral("exclamationmark.triangle.fill")
                                                   : QStringLiteral("checkmark.circle.fill"));
}

void LibraryPackageManifestEditor::refreshDependencyRows()
{
    // `takeAt(0)` empties the layout item by item. Widgets go through `deleteLater`, so removal
    // takes effect once control returns to the event loop. Each row's inner layout belongs to its
    // frame and goes with it.
    auto* rows = static_cast<QVBoxLayout*>(dependencyRows_->layout());
    while (QLayoutItem* item = rows->takeAt(0)) {
        if (QWidget* widget = item->widget()) widget->deleteLater();
        delete item;
    }
    if (draft_.dependencies.empty()) {
        // With no declarations, a single note replaces the rows.
        rows->addWidget(note(QStringLiteral("No .swlib manifest dependencies declared.")));
        return;
    }
    for (const auto& dependency : draft_.dependencies) {
        auto* row = new QHBoxLayout;
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(label(text(dependency.name), orvantaFont(13, QFont::DemiBold), OrvantaPalette::primaryText));
        texts->addWidget(
            label(text(dependency.requirement) + QStringLiteral(" · ") +
                      (dependency.source ? text(*dependency.source) : QStringLiteral("unspecified source")),
                  orvantaFont(11, QFont::Normal, true), OrvantaPalette::secondaryText));
        row->addLayout(texts, 1);
        auto* remove = new QToolButton;
        remove->setObjectName(QStringLiteral("removeDependency:") + text(dependency.id()));
        remove->setAutoRaise(true);
        remove->setIcon(OrvantaSymbols::icon(QStringLiteral("minus.circle"), 15, destructiveRed));
        remove->setToolTip(QStringLiteral("Remove dependency declaration"));
        remove->setAccessibleName(QStringLiteral("Remove dependency declaration"));
        // Queued: the row that holds the button goes away with the removal.
        connect(remove, &QToolButton::clicked, this, [this, dependency] {
            QMetaObject::invokeMethod(
                this, [this, dependency] { removeDependency(dependency); }, Qt::QueuedConnection);
        });
        row->addWidget(remove, 0, Qt::AlignVCenter);
        QFrame* frame = box(QStringLiteral("dependencyRow"), OrvantaPalette::panel, 6, 8, row);
        frame->setAccessibleName(text(dependency.name));
        rows->addWidget(frame);
    }
}

void LibraryPackageManifestEditor::restoreDraft()
{
    // The draft goes back to the state derived from the inputs, and every control is refreshed.
    draft_.restore(inputs_);
    showDraft();
}

void LibraryPackageManifestEditor::addDependency()
{
    draft_.addDependency();
    showDraft();
}

void LibraryPackageManifestEditor::removeDependency(const BasicSwiftLibraryDependency& dependency)
{
    draft_.removeDependency(dependency);
    showDraft();
}

void LibraryPackageManifestEditor::saveManifest()
{
    // A save requested while a native check is running, from the button or the shortcut, is
    // dropped.
    if (isSaving_) return;
    PackageManifestSaving::Write written = PackageManifestSaving::write(draft_, inputs_);
    // A write failure is reported at once, and no check runs.
    if (written.failure) {
        finishSave(written, written.failure);
        return;
    }
    if (written.sourceManifest) {
        // Source manifests are checked on the GUI thread, and the result is reported at once.
        finishSave(written, PackageManifestSaving::check(written));
        return;
    }
    // The native check runs the Swift front end: keep the GUI responsive but the form still.
    isSaving_ = true;
    // Disabling the whole editor stops edits from changing the draft while the check runs.
    // `isSaving_` still guards the shortcut.
    setEnabled(false);
    // The watcher is a child of the editor, so it is deleted with it. The finished handler also
    // frees it, restores the editor and reports the result.
    auto* watcher = new QFutureWatcher<std::optional<QString>>(this);
    connect(watcher, &QFutureWatcher<std::optional<QString>>::finished, this, [this, watcher, written] {
        watcher->deleteLater();
        isSaving_ = false;
        setEnabled(true);
        finishSave(written, watcher->result());
    });
    // The worker gets its own copy of `written` and touches no member of the editor.
    watcher->setFuture(QtConcurrent::run([written] { return PackageManifestSaving::check(written); }));
}

void LibraryPackageManifestEditor::finishSave(const PackageManifestSaving::Write& written,
                                              const std::optional<QString>& failure)
{
    // A failure is shown as an error message, and `onSaved` is not called.
    if (failure) {
        draft_.report(*failure, true);
    } else {
        // The workspace may rebuild the page, and with it this editor, when it takes the manifest.
        const QPointer<LibraryPackageManifestEditor> self(this);
        // Both manifests from the write are handed over. At most one of them is expected to be
        // set, matching the kind of library.
        if (inputs_.onSaved) inputs_.onSaved(written.nativeManifest, written.sourceManifest);
        // If calling the handler destroyed this editor, nothing more is touched and `saveFinished`
        // is not emitted.
        if (!self) return;
        draft_.report(QStringLiteral("Manifest saved and validated."), false);
    }
    showDraft();
    // Emitted after both a failure and a success once the message is shown.
    emit saveFinished();
}
