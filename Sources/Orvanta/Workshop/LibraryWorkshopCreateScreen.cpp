/*
 * Presents the form for a new library: a name with a live namespace preview, package-kind
 * segments, starter cards for native packages, optional author and description, a project-folder
 * choice, a location note and the Create button. Each control writes into the workspace state
 * through update, and the workspace's changed signal calls refresh, which redraws every control
 * from that state; apart from widget pointers the screen keeps nothing of its own. Create is
 * enabled only with a project root and a non-blank name, and then hands over to the workspace's
 * createLibrary. Folder picking goes through the chooseFolder function object, whose result
 * chooseProjectRoot checks before storing it.
 */
#include "Workshop/LibraryWorkshopCreateScreen.hpp"

#include "Workshop/LibraryBuilderWorkspace.hpp"
#include "Workshop/LibraryWorkshopPageElements.hpp"
#include "Workshop/LibraryWorkshopSurfaces.hpp"

#include "Shell/OrvantaPalette.hpp"
#include "Shell/OrvantaSymbols.hpp"

#include <QButtonGroup>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace Elements = LibraryWorkshopPageElements;
namespace fs = std::filesystem;

namespace {

// Converts with the view's explicit length, so the text need not end in a null character.
QString text(std::string_view value) { return QString::fromUtf8(value.data(), static_cast<int>(value.size())); }

// Sets the object name and returns the same label, so a label can be built and named inside one
// expression.
QLabel* named(QLabel* label, const QString& name)
{
    label->setObjectName(name);
    return label;
}

// Swift native packages get the command wording; every other kind gets the routine wording.
QString previewTextOf(LibraryWorkshopPackageKind kind)
{
    return kind == LibraryWorkshopPackageKind::swiftNative
        ? QStringLiteral("Your BASIC commands will start with")
        : QStringLiteral("Your public BASIC routines will start with");
}

// The separator shown after the preview identifier: a dot for native packages, an underscore for
// any other kind.
QString separatorOf(LibraryWorkshopPackageKind kind)
{
    return kind == LibraryWorkshopPackageKind::swiftNative ? QStringLiteral(".") : QStringLiteral("_");
}

QString explanationOf(LibraryWorkshopPackageKind kind)
{
    return kind == LibraryWorkshopPackageKind::swiftNative
        ? QStringLiteral("Swift native libraries expose reviewed Swift providers through the sandboxed Brisola.")
        : QStringLiteral("Portable BASIC libraries contain .sb routines interpreted directly by ORV. No Swift "
                         "compiler or native permission is required.");
}

// Shared line-edit stylesheet: separator border, rounded corners, white fill and primary text
// colour.
QString fieldStyle()
{
    return QStringLiteral("QLineEdit { border: 1px solid %1; border-radius: 5px; padding: 3px 6px; background: white; "
                          "color: %2; }")
        .arg(OrvantaPalette::css(OrvantaPalette::separator), OrvantaPalette::css(OrvantaPalette::primaryText));
}

// Writes `text` into a field only when it differs, so that the caret stays where the user typed.
void showText(QLineEdit* field, const QString& text)
{
    if (field->text() != text) field->setText(text);
}

} // namespace

// The empty starter, and any value not matched by a case, falls through to the generic
// new-document symbol.
QString LibraryWorkshopCreateScreen::symbolOf(BasicSwiftLibraryStarter starter)
{
    switch (starter) {
    case BasicSwiftLibraryStarter::math: return QStringLiteral("function");
    case BasicSwiftLibraryStarter::text: return QStringLiteral("textformat");
    case BasicSwiftLibraryStarter::greeting: return QStringLiteral("hand.wave");
    case BasicSwiftLibraryStarter::empty: break;
    }
    return QStringLiteral("doc.badge.plus");
}

// Zero members gives the empty-start line; any other count is inserted into the wording, so 3
// gives "Includes 3 example command(s)".
QString LibraryWorkshopCreateScreen::countLine(BasicSwiftLibraryStarter starter)
{
    const int count = BasicSwiftLibraryStarters::memberCount(starter);
    if (count == 0) return QStringLiteral("Start with no commands");
    return QStringLiteral("Includes %1 example command(s)").arg(count);
}

// Returns a caption over a new line edit, which is also handed back through the field reference.
// The title serves as object name, accessible name and placeholder. write is connected to
// textEdited, which Qt emits only for user edits, so the showText calls in refresh never write
// back into the state.
QWidget* LibraryWorkshopCreateScreen::formField(const QString& title, QLineEdit*& field,
                                                std::function<void(const QString&)> write)
{
    auto* made = new QWidget(this);
    auto* column = new QVBoxLayout(made);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(Elements::label(title, 10, QFont::Medium, OrvantaPalette::secondaryText, made));
    field = new QLineEdit(made);
    field->setObjectName(title);
    field->setAccessibleName(title);
    field->setPlaceholderText(title);
    field->setFont(orvantaFont(11));
    field->setStyleSheet(fieldStyle());
    connect(field, &QLineEdit::textEdited, this, std::move(write));
    column->addWidget(field);
    return made;
}

// Builds one clickable card for a starter. Its object name, "starter." plus the starter's raw
// value, is how refresh finds it again, so raw values must differ. A click only stores the starter
// in the state; the checked look, fill, border and mark are applied by refresh.
LibraryWorkshopCardButton* LibraryWorkshopCreateScreen::starterCard(BasicSwiftLibraryStarter starter)
{
    auto* card = new LibraryWorkshopCardButton(starterSection_);
    const QString title = text(BasicSwiftLibraryStarters::title(starter));
    card->setObjectName(QStringLiteral("starter.") + text(BasicSwiftLibraryStarters::rawValue(starter)));
    card->setText(title);
    card->setAccessibleName(title);
    card->setRadius(9);
    card->setMinimumHeight(94);
    // Expanding lets the two cards in a grid row share its width.
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(12, 11, 12, 11);
    row->setSpacing(10);
    QLabel* icon = Elements::symbol(symbolOf(starter), 19, OrvantaPalette::blue, card);
    icon->setFixedWidth(30);
    icon->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(
        named(Elements::label(title, 12, QFont::DemiBold, OrvantaPalette::primaryText, card), QStringLiteral("title")),
        1);
    // Named so that refresh can show the mark on the selected card only.
    QLabel* check = Elements::symbol(QStringLiteral("checkmark.circle.fill"), 13, OrvantaPalette::blue, card);
    check->setObjectName(QStringLiteral("selectedMark"));
    titleRow->addWidget(check);
    column->addLayout(titleRow);
    column->addWidget(named(Elements::wrappingLabel(text(BasicSwiftLibraryStarters::summary(starter)), 10,
                                                    QFont::Normal, OrvantaPalette::secondaryText, card),
                            QStringLiteral("summary")));
    column->addWidget(named(Elements::label(countLine(starter), 9, QFont::Medium, OrvantaPalette::blue, card),
                            QStringLiteral("count")));
    column->addStretch(1);
    row->addLayout(column, 1);
    connect(card, &QAbstractButton::clicked, this, [this, starter] {
        workspace_.update([starter](LibraryWorkshopState& state) { state.starter = starter; });
    });
    return card;
}

LibraryWorkshopCreateScreen::LibraryWorkshopCreateScreen(LibraryBuilderWorkspace& workspace, QWidget* parent)
    : QWidget(parent), workspace_(workspace)
{
    setObjectName(QStringLiteral("createLibraryScreen"));
    setMaximumWidth(800);
    // Default folder picker, a modal directory-only dialog; chooseProjectRoot calls whatever
    // function this member holds when the button is pressed. Cancelling or a dialog with no
    // selection yields nullopt, otherwise the first selected path.
    chooseFolder = [this]() -> std::optional<fs::path> {
        QFileDialog dialog(this, QStringLiteral("Choose the Orvanta project folder"));
        dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Use This Folder"));
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        dialog.setToolTip(QStringLiteral("Choose the folder containing Package.swift and Sources/DidirOdizuLanguage."));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
        return fs::path(dialog.selectedFiles().constFirst().toStdString());
    };

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(28, 22, 28, 26);
    column->setSpacing(16);

    auto* back = new QPushButton(OrvantaSymbols::icon(QStringLiteral("chevron.left"), 12, OrvantaPalette::blue),
                                 QStringLiteral("Back"), this);
    back->setObjectName(QStringLiteral("back"));
    back->setFlat(true);
    back->setCursor(Qt::PointingHandCursor);
    back->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; background: transparent; }")
                            .arg(OrvantaPalette::css(OrvantaPalette::blue)));
    // Back only clears showingCreate in the state; nothing on this screen is reset.
    connect(back, &QPushButton::clicked, this,
            [this] { workspace_.update([](LibraryWorkshopState& state) { state.showingCreate = false; }); });
    column->addWidget(back, 0, Qt::AlignLeft);

    auto* heading = new QVBoxLayout;
    heading->setSpacing(5);
    heading->addWidget(
        Elements::label(QStringLiteral("Create a library"), 23, QFont::DemiBold, OrvantaPalette::primaryText, this));
    heading->addWidget(Elements::wrappingLabel(QStringLiteral("Give it a name and choose what you'd like to start "
                                                              "with. You can change the code later."),
                                               12, QFont::Normal, OrvantaPalette::secondaryText, this));
    column->addLayout(heading);

    // Name and the namespace preview.
    auto* nameGroup = new QVBoxLayout;
    nameGroup->setSpacing(6);
    nameGroup->addWidget(
        Elements::label(QStringLiteral("Library name"), 11, QFont::DemiBold, OrvantaPalette::primaryText, this));
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("libraryName"));
    name_->setAccessibleName(QStringLiteral("Library name"));
    name_->setPlaceholderText(QStringLiteral("My First Library"));
    name_->setFont(orvantaFont(13));
    name_->setStyleSheet(fieldStyle());
    // The typed name goes straight into the state; refresh then rebuilds the preview identifier
    // from it.
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& typed) {
        workspace_.update([typed](LibraryWorkshopState& state) { state.libraryName = typed; });
    });
    nameGroup->addWidget(name_);
    auto* preview = new QHBoxLayout;
    preview->setSpacing(4);
    // Both preview labels start empty and are filled by refresh from the name and package kind.
    previewText_ = named(Elements::label({}, 11, QFont::Normal, OrvantaPalette::secondaryText, this),
                         QStringLiteral("previewText"));
    previewIdentifier_ = named(Elements::label({}, 11, QFont::DemiBold, OrvantaPalette::blue, this),
                               QStringLiteral("previewIdentifier"));
    preview->addWidget(previewText_);
    preview->addWidget(previewIdentifier_);
    preview->addStretch(1);
    nameGroup->addLayout(preview);
    column->addLayout(nameGroup);

    // Package format.
    auto* formatGroup = new QVBoxLayout;
    formatGroup->setSpacing(6);
    formatGroup->addWidget(
        Elements::label(QStringLiteral("Package format"), 11, QFont::DemiBold, OrvantaPalette::primaryText, this));
    auto* segments = new QWidget(this);
    segments->setObjectName(QStringLiteral("packageFormat"));
    segments->setAccessibleName(QStringLiteral("Package format"));
    auto* segmentRow = new QHBoxLayout(segments);
    segmentRow->setContentsMargins(0, 0, 0, 0);
    segmentRow->setSpacing(0);
    // Exclusive group whose ids are the package kinds cast to int, so refresh can look up a
    // segment by kind and idClicked can cast the id back.
    kinds_ = new QButtonGroup(this);
    kinds_->setExclusive(true);
    // One checkable segment per kind, labelled with its picker label and named by its raw value.
    for (LibraryWorkshopPackageKind kind : LibraryWorkshopPackageKinds::all) {
        auto* segment = new QPushButton(LibraryWorkshopPackageKinds::pickerLabel(kind), segments);
        segment->setObjectName(LibraryWorkshopPackageKinds::rawValue(kind));
        segment->setCheckable(true);
        segment->setStyleSheet(
            QStringLiteral("QPushButton { border: 1px solid %1; padding: 4px 14px; background: white; color: %2; }"
                           "QPushButton:checked { background: %3; color: white; border-color: %3; }")
                .arg(OrvantaPalette::css(OrvantaPalette::separator), OrvantaPalette::css(OrvantaPalette::primaryText),
                     OrvantaPalette::css(OrvantaPalette::blue)));
        kinds_->addButton(segment, static_cast<int>(kind));
        segmentRow->addWidget(segment);
    }
    segmentRow->addStretch(1);
    connect(kinds_, &QButtonGroup::idClicked, this, [this](int id) {
        const auto kind = static_cast<LibraryWorkshopPackageKind>(id);
        workspace_.update([kind](LibraryWorkshopState& state) { state.packageKind = kind; });
    });
    formatGroup->addWidget(segments);
    kindExplanation_ = named(Elements::wrappingLabel({}, 11, QFont::Normal, OrvantaPalette::secondaryText, this),
                             QStringLiteral("kindExplanation"));
    formatGroup->addWidget(kindExplanation_);
    column->addLayout(formatGroup);

    // Starting point (native packages only).
    starterSection_ = new QWidget(this);
    starterSection_->setObjectName(QStringLiteral("startingPoint"));
    auto* starterColumn = new QVBoxLayout(starterSection_);
    starterColumn->setContentsMargins(0, 0, 0, 0);
    starterColumn->setSpacing(8);
    starterColumn->addWidget(Elements::label(QStringLiteral("Choose a starting point"), 11, QFont::DemiBold,
                                             OrvantaPalette::primaryText, starterSection_));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    // Lays the starters out two per row: index 3 goes to row 1, column 1.
    int index = 0;
    for (BasicSwiftLibraryStarter starter : BasicSwiftLibraryStarters::allCases) {
        grid->addWidget(starterCard(starter), index / 2, index % 2);
        ++index;
    }
    // Equal stretch with a tiny minimum width makes the two columns share the space by stretch
    // instead of sizing to their content.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnMinimumWidth(0, 10);
    grid->setColumnMinimumWidth(1, 10);
    starterColumn->addLayout(grid);
    column->addWidget(starterSection_);

    // More options.
    moreOptions_ = new QToolButton(this);
    moreOptions_->setObjectName(QStringLiteral("moreOptions"));
    moreOptions_->setText(QStringLiteral("More options"));
    moreOptions_->setCheckable(true);
    moreOptions_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    moreOptions_->setAutoRaise(true);
    moreOptions_->setFont(orvantaFont(11, QFont::Medium));
    moreOptions_->setStyleSheet(
        QStringLiteral("QToolButton { color: %1; border: none; }").arg(OrvantaPalette::css(OrvantaPalette::blue)));
    // clicked carries the new checked state, which is stored as showingMoreOptions; refresh then
    // sets the arrow and shows or hides the content.
    connect(moreOptions_, &QToolButton::clicked, this, [this](bool expanded) {
        workspace_.update([expanded](LibraryWorkshopState& state) { state.showingMoreOptions = expanded; });
    });
    column->addWidget(moreOptions_, 0, Qt::AlignLeft);
    moreOptionsContent_ = new QWidget(this);
    moreOptionsContent_->setObjectName(QStringLiteral("moreOptionsContent"));
    auto* options = new QVBoxLayout(moreOptionsContent_);
    options->setContentsMargins(14, 0, 0, 0);
    options->setSpacing(10);
    // Author and description sit in their own container so refresh can hide them for non-native
    // kinds while the save location stays visible.
    nativeFields_ = new QWidget(moreOptionsContent_);
    auto* nativeColumn = new QVBoxLayout(nativeFields_);
    nativeColumn->setContentsMargins(0, 0, 0, 0);
    nativeColumn->setSpacing(10);
    nativeColumn->addWidget(formField(QStringLiteral("Author (optional)"), author_, [this](const QString& typed) {
        workspace_.update([typed](LibraryWorkshopState& state) { state.author = typed; });
    }));
    nativeColumn->addWidget(formField(QStringLiteral("Description"), summary_, [this](const QString& typed) {
        workspace_.update([typed](LibraryWorkshopState& state) { state.summary = typed; });
    }));
    options->addWidget(nativeFields_);
    auto* locationRow = new QHBoxLayout;
    auto* locationColumn = new QVBoxLayout;
    locationColumn->setSpacing(3);
    locationColumn->addWidget(Elements::label(QStringLiteral("Save location"), 10, QFont::Medium,
                                              OrvantaPalette::secondaryText, moreOptionsContent_));
    location_ = named(Elements::label({}, 9, QFont::Normal, OrvantaPalette::secondaryText, moreOptionsContent_, true),
                      QStringLiteral("saveLocation"));
    location_->setWordWrap(true);
    // Caps the label at two lines of its font plus 2 px, so a long wrapped path cannot grow the
    // form beyond two lines.
    location_->setMaximumHeight(2 * location_->fontMetrics().lineSpacing() + 2);
    // Selectable so the user can copy the path.
    location_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    locationColumn->addWidget(location_);
    locationRow->addLayout(locationColumn, 1);
    auto* choose = new QPushButton(QStringLiteral("Choose…"), moreOptionsContent_);
    choose->setObjectName(QStringLiteral("chooseProjectRoot"));
    connect(choose, &QPushButton::clicked, this, &LibraryWorkshopCreateScreen::chooseProjectRoot);
    locationRow->addWidget(choose, 0, Qt::AlignVCenter);
    options->addLayout(locationRow);
    column->addWidget(moreOptionsContent_);

    // The location note.
    auto* note = new QHBoxLayout;
    note->setSpacing(6);
    // The note's symbol and text are filled by refresh according to whether a project root is
    // known.
    noteSymbol_ = new QLabel(this);
    noteSymbol_->setObjectName(QStringLiteral("locationNoteSymbol"));
    note->addWidget(noteSymbol_, 0, Qt::AlignTop);
    noteText_ = named(Elements::wrappingLabel({}, 10, QFont::Normal, OrvantaPalette::secondaryText, this),
                      QStringLiteral("locationNote"));
    note->addWidget(noteText_, 1);
    column->addLayout(note);

    auto* createRow = new QHBoxLayout;
    createRow->addStretch(1);
    create_ = new QPushButton(OrvantaSymbols::icon(QStringLiteral("sparkles"), 15, Qt::white),
                              QStringLiteral("Create My Library"), this);
    create_->setObjectName(QStringLiteral("createMyLibrary"));
    create_->setMinimumWidth(170);
    create_->setMinimumHeight(34);
    create_->setDefault(true);
    create_->setFont(orvantaFont(13, QFont::DemiBold));
    create_->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border-radius: 7px; padding: 6px "
                       "16px; } QPushButton:disabled { background: %2; color: %3; }")
            .arg(OrvantaPalette::css(OrvantaPalette::blue), OrvantaPalette::css(OrvantaPalette::separator),
                 OrvantaPalette::css(OrvantaPalette::secondaryText)));
    // The button is enabled only when the conditions in refresh hold; creation itself is done by
    // the workspace.
    connect(create_, &QPushButton::clicked, this, [this] { workspace_.createLibrary(); });
    createRow->addWidget(create_);
    column->addLayout(createRow);
    column->addStretch(1);

    // Every state change redraws the screen; the call below fills it once before any change
    // arrives.
    connect(&workspace_, &LibraryBuilderWorkspace::changed, this, &LibraryWorkshopCreateScreen::refresh);
    refresh();
}

// Copies the workspace state into every control, so the state alone decides what the screen shows.
void LibraryWorkshopCreateScreen::refresh()
{
    const LibraryWorkshopState& state = workspace_.state();
    const LibraryWorkshopPackageKind kind = state.packageKind;
    const bool native = kind == LibraryWorkshopPackageKind::swiftNative;

    showText(name_, state.libraryName);
    previewText_->setText(previewTextOf(kind));
    // The preview is the identifier the workspace derives from the name, followed by the kind's
    // separator.
    previewIdentifier_->setText(LibraryBuilderWorkspace::makeIdentifier(state.libraryName) + separatorOf(kind));
    // Checking a button in the exclusive group unchecks the other segments, so the segments always
    // follow the stored kind.
    kinds_->button(static_cast<int>(kind))->setChecked(true);
    kindExplanation_->setText(explanationOf(kind));

    starterSection_->setVisible(native);
    for (BasicSwiftLibraryStarter starter : BasicSwiftLibraryStarters::allCases) {
        // Finds each card by the object name starterCard gave it; only the card matching
        // state.starter gets the blue tint, the 1.5 px border and the visible check mark.
        auto* card = starterSection_->findChild<LibraryWorkshopCardButton*>(
            QStringLiteral("starter.") + text(BasicSwiftLibraryStarters::rawValue(starter)));
        const bool selected = state.starter == starter;
        card->setChecked(selected);
        card->setFill(selected ? orvantaWithOpacity(OrvantaPalette::blue, 0.07)
                               : orvantaWithOpacity(OrvantaPalette::panel, 0.55));
        card->setBorder(selected ? orvantaWithOpacity(OrvantaPalette::blue, 0.55) : OrvantaPalette::separator,
                        selected ? 1.5 : 1);
        card->findChild<QLabel*>(QStringLiteral("selectedMark"))->setVisible(selected);
    }

    moreOptions_->setChecked(state.showingMoreOptions);
    moreOptions_->setArrowType(state.showingMoreOptions ? Qt::DownArrow : Qt::RightArrow);
    moreOptionsContent_->setVisible(state.showingMoreOptions);
    // nativeFields_ lies inside moreOptionsContent_, so author and description appear only when
    // the options are expanded and the kind is native.
    nativeFields_->setVisible(native);
    showText(author_, state.author);
    showText(summary_, state.summary);

    // With a known root the location reads root/Extensions, e.g. "/work/orv" shows
    // "/work/orv/Extensions", and the note is neutral; without one the note turns orange and
    // points to More options.
    if (state.projectRoot) {
        location_->setText(QString::fromStdString((*state.projectRoot / "Extensions").string()));
        noteSymbol_->setPixmap(
            OrvantaSymbols::pixmap(QStringLiteral("folder.fill"), 11, OrvantaPalette::secondaryText));
        noteSymbol_->setAccessibleName(QStringLiteral("folder.fill"));
        noteText_->setText(QStringLiteral("ORV will create the library in its Extensions folder. You don't need to "
                                          "choose a save location."));
        noteText_->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                                     .arg(OrvantaPalette::css(OrvantaPalette::secondaryText)));
    } else {
        location_->setText(QStringLiteral("Choose your ORV source project folder"));
        noteSymbol_->setPixmap(OrvantaSymbols::pixmap(QStringLiteral("info.circle.fill"), 11, OrvantaPalette::orange));
        noteSymbol_->setAccessibleName(QStringLiteral("info.circle.fill"));
        noteText_->setText(QStringLiteral("ORV couldn't find its project folder automatically. Open More options and "
                                          "choose the folder containing Package.swift."));
        noteText_->setStyleSheet(
            QStringLiteral("color: %1; background: transparent;").arg(OrvantaPalette::css(OrvantaPalette::orange)));
    }
    // Needs a project root and a name that is not blank after trimming; a name of only spaces
    // keeps the button disabled.
    create_->setEnabled(state.projectRoot.has_value() && !state.libraryName.trimmed().isEmpty());
}

// Lets the user pick a project folder and stores it only if it contains both Package.swift and the
// Sources/DidirOdizuLanguage folder; otherwise the state gets an error message and showingError,
// and the stored root is left unchanged. With no picker set, or when the picker returns nothing,
// nothing changes.
void LibraryWorkshopCreateScreen::chooseProjectRoot()
{
    const std::optional<fs::path> chosen = chooseFolder ? chooseFolder() : std::nullopt;
    if (!chosen) return;
    // The non-throwing overloads report any filesystem error as false, so an unreadable folder is
    // treated like a wrong one; the && skips the second check when the first fails.
    std::error_code error;
    const bool looksRight =
        fs::exists(*chosen / "Package.swift", error) && fs::exists(*chosen / "Sources" / "DidirOdizuLanguage", error);
    if (looksRight) {
        workspace_.update([&chosen](LibraryWorkshopState& state) { state.projectRoot = *chosen; });
        return;
    }
    workspace_.update([](LibraryWorkshopState& state) {
        state.errorMessage = QStringLiteral("That folder doesn't look like an ORV source project. It needs "
                                            "Package.swift and Sources/DidirOdizuLanguage.");
        state.showingError = true;
    });
}
