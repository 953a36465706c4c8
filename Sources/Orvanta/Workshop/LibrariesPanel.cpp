/*
 * Builds and refreshes the Libraries side panel from two shared sources: the catalog store
 * supplies the entries, library names and last message, and the main window state supplies the
 * query, the folded sections and the linking flag. The constructor lays out the header, search
 * box, scroll list and footer once, then calls render. render rebuilds every list row from scratch
 * whenever the catalog changes or one of three state fields changes. User actions never touch the
 * widgets directly. They write the state, or ask the catalog to import, and the resulting change
 * signal runs render again.
 */
#include "Workshop/LibrariesPanel.hpp"

#include "LibraryCatalog/LibraryCatalogStore.hpp"
#include "LibraryDictionaryWorkspace/DiscardedRows.hpp"
#include "Shelf/ORVRegistryShelfWidgets.hpp"
#include "Shell/OrvantaMainWindowState.hpp"
#include "Shell/OrvantaPalette.hpp"
#include "Shell/OrvantaSymbols.hpp"

#include "ExtensionProviders/BasicNativeLibraryProviders.hpp"
#include "Foundation/BasicUnicode.hpp"

#include <QFileDialog>
#include <QLineEdit>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ORVRegistryShelfWidgets;
namespace fs = std::filesystem;

namespace {

// Opens a modal picker that can select several existing files at once; cancelling returns an empty
// vector, which importLibraryDictionary treats as nothing to import.
std::vector<fs::path> chooseFiles(QWidget* parent)
{
    QFileDialog dialog(parent, QString(), QString(),
                       QStringLiteral("Dictionaries and documentation (*.json *.xml);;All files (*)"));
    dialog.setLabelText(QFileDialog::LookIn,
                        QStringLiteral("Choose .sblibrary.json dictionaries or .NET XML documentation files (.xml)."));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    std::vector<fs::path> chosen;
    if (dialog.exec() != QDialog::Accepted) return chosen;
    // Each selected QString becomes a path through its std::string form, in the order the dialog
    // reports them.
    for (const QString& file : dialog.selectedFiles()) chosen.emplace_back(file.toStdString());
    return chosen;
}

// Shared look for the two header actions: a blue 12-point symbol beside the title, with the caller
// choosing the background tint.
QToolButton* headerButton(const QString& symbolName, const QString& title, const QString& background, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setIcon(OrvantaSymbols::icon(symbolName, 12, OrvantaPalette::blue));
    button->setText(title);
    button->setFont(orvantaFont(11, QFont::Medium));
    // The :disabled rule greys the text, which is what the Link button shows while render keeps it
    // disabled during a build.
    button->setStyleSheet(QStringLiteral("QToolButton { color: %1; background: %2; border: none; border-radius: 6px; "
                                         "padding: 4px 8px; } QToolButton:disabled { color: %3; }")
                              .arg(OrvantaPalette::css(OrvantaPalette::blue), background,
                                   OrvantaPalette::css(OrvantaPalette::secondaryText)));
    return button;
}

} // namespace

LibrariesPanel::LibrariesPanel(OrvantaMainWindowState& state, LibraryCatalogStore& catalog, QWidget* parent)
    : QWidget(parent), state_(state), catalog_(catalog)
{
    setObjectName(QStringLiteral("librariesPanel"));
    // Default picker. It is a public member, so it can be replaced with a function that returns
    // paths without a dialog, and importLibraryDictionary checks it for emptiness before calling.
    chooseDictionaryFiles = [this] { return chooseFiles(this); };
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Titles above, buttons below: the side panel is too narrow for both in one row.
    auto* titles = new QVBoxLayout;
    titles->setContentsMargins(14, 12, 14, 10);
    titles->setSpacing(2);
    titles->addWidget(
        label(QStringLiteral("Library Dictionary"), 13, QFont::DemiBold, OrvantaPalette::primaryText, this));
    countLine_ = label(QString(), 11, QFont::Normal, OrvantaPalette::secondaryText, this);
    countLine_->setObjectName(QStringLiteral("libraryCounts"));
    // The panel may be narrower than the line: it wraps.
    countLine_->setWordWrap(true);
    titles->addWidget(countLine_);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 6, 0, 0);
    header->setSpacing(6);
    linkButton_ = headerButton(QStringLiteral("hammer"), QStringLiteral("Link to Host"),
                               OrvantaPalette::css(OrvantaPalette::blue, 0.10), this);
    linkButton_->setObjectName(QStringLiteral("linkToHost"));
    linkButton_->setToolTip(QStringLiteral("Parse and compile a trusted native Swift library package"));
    connect(linkButton_, &QToolButton::clicked, this, [this] {
        // The state may have no handler installed, in which case the click does nothing.
        if (state_.chooseSwiftLibraryPackage) state_.chooseSwiftLibraryPackage();
    });
    header->addWidget(linkButton_);
    auto* import = headerButton(QStringLiteral("square.and.arrow.down"), QStringLiteral("Import"),
                                OrvantaPalette::css(OrvantaPalette::badge), this);
    import->setObjectName(QStringLiteral("importLibraryDictionary"));
    import->setToolTip(QStringLiteral("Import a .sblibrary.json dictionary or .NET XML documentation"));
    connect(import, &QToolButton::clicked, this, &LibrariesPanel::importLibraryDictionary);
    header->addWidget(import);
    header->addStretch(1);
    titles->addLayout(header);
    column->addLayout(titles);

    auto* searchBox = new QFrame(this);
    searchBox->setObjectName(QStringLiteral("librarySearchBox"));
    searchBox->setStyleSheet(
        QStringLiteral("#librarySearchBox { background: white; border: 1px solid %1; border-radius: 7px; }")
            .arg(OrvantaPalette::css(OrvantaPalette::separator)));
    auto* searchRow = new QHBoxLayout(searchBox);
    searchRow->setContentsMargins(8, 4, 8, 4);
    searchRow->addWidget(symbol(QStringLiteral("magnifyingglass"), 12, OrvantaPalette::secondaryText, searchBox));
    query_ = new QLineEdit(searchBox);
    query_->setObjectName(QStringLiteral("libraryQuery"));
    query_->setPlaceholderText(QStringLiteral("Search libraries, methods and descriptions"));
    query_->setAccessibleName(QStringLiteral("Search libraries, methods and descriptions"));
    query_->setFrame(false);
    // textEdited fires only for user typing, not for setText, so render writing the state's query
    // back into the box cannot loop back into another state write.
    connect(query_, &QLineEdit::textEdited, this,
            [this](const QString& typed) { state_.set(state_.libraryQuery, typed, OrvantaStateField::libraryQuery); });
    searchRow->addWidget(query_, 1);
    auto* searchMargin = new QHBoxLayout;
    searchMargin->setContentsMargins(14, 0, 14, 10);
    searchMargin->addWidget(searchBox);
    column->addLayout(searchMargin);
    column->addWidget(orvantaSeparatorLine(this));

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto* list = new QWidget(scroll);
    list->setObjectName(QStringLiteral("libraryList"));
    content_ = new QVBoxLayout(list);
    content_->setContentsMargins(12, 10, 12, 10);
    content_->setSpacing(8);
    // This stretch stays the last item of the list layout: render inserts its rows before it, so
    // rows pack at the top.
    content_->addStretch(1);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);
    column->addWidget(orvantaSeparatorLine(this));

    auto* footer =
        label(QStringLiteral("Type to search members. IntelliSense appears as you type; Control-Space remains "
                             "available on demand. Press Return inside a recognized path argument to browse for a "
                             "file or folder."),
              10, QFont::Normal, OrvantaPalette::secondaryText, this);
    footer->setObjectName(QStringLiteral("librariesFooter"));
    footer->setWordWrap(true);
    footer->setAutoFillBackground(true);
    footer->setStyleSheet(
        QStringLiteral("color: %1; background: %2; padding: 8px 14px;")
            .arg(OrvantaPalette::css(OrvantaPalette::secondaryText), OrvantaPalette::css(OrvantaPalette::panel)));
    column->addWidget(footer);

    // Only the query, folded-section and link fields trigger a redraw, as filtered in
    // stateChanged; catalog changes always redraw.
    connect(&state_, &OrvantaMainWindowState::changed, this, &LibrariesPanel::stateChanged);
    connect(&catalog_, &LibraryCatalogStore::changed, this, &LibrariesPanel::render);
    // Fills the count line, button state and list once before any signal arrives.
    render();
}

std::vector<LibrarySection> LibrariesPanel::groupedLibraryEntries() const
{
    // The leading :: selects the free grouping function rather than this member of the same name,
    // which would otherwise call itself.
    return ::groupedLibraryEntries(catalog_.entries(), state_.libraryQuery);
}

void LibrariesPanel::importLibraryDictionary()
{
    // With no picker installed the vector is empty and nothing is imported.
    const std::vector<fs::path> files = chooseDictionaryFiles ? chooseDictionaryFiles() : std::vector<fs::path>();
    if (!files.empty()) importFiles(files);
}

void LibrariesPanel::importFiles(const std::vector<fs::path>& files)
{
    for (const fs::path& file : files) {
        // The extension is lowercased first, so "a.XML" and "a.xml" both go to the XML importer;
        // every other extension, including none, goes to the dictionary importer.
        if (BasicUnicode::lowercased(file.extension().string()) == ".xml")
            catalog_.importXMLDocumentation(file);
        else
            catalog_.importLibrary(file);
    }
    // Runs once after all files, so the status line shows only the catalog's message as it stands
    // after the last import.
    state_.set(state_.statusMessage, catalog_.message(), OrvantaStateField::statusMessage);
    // A case-insensitive "failed" anywhere in that message selects the libraries panel, so the
    // user sees the message that render places at the top of the list.
    if (catalog_.message().contains(QStringLiteral("failed"), Qt::CaseInsensitive))
        state_.set(state_.selectedPanel, OrvantaPanel::libraries, OrvantaStateField::selectedPanel);
}

void LibrariesPanel::stateChanged(OrvantaStateField field)
{
    // Other fields, such as the status message written by importFiles, do not rebuild the list.
    if (field == OrvantaStateField::libraryQuery || field == OrvantaStateField::collapsedLibrarySections ||
        field == OrvantaStateField::swiftLibraryLink)
        render();
}

QWidget* LibrariesPanel::banner(const QString& symbolName, const QColor& colour, double opacity, const QString& text)
{
    // Parented to the scrolled list widget, the same parent the other rows use.
    auto* box = new QFrame(content_->parentWidget());
    box->setStyleSheet(
        QStringLiteral("QFrame { background: %1; border-radius: 7px; }").arg(OrvantaPalette::css(colour, opacity)));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(10, 7, 10, 7);
    row->setSpacing(8);
    row->addWidget(symbol(symbolName, 13, colour, box), 0, Qt::AlignTop);
    QLabel* words = label(text, 11, QFont::Medium, OrvantaPalette::primaryText, box);
    words->setObjectName(QStringLiteral("bannerText"));
    words->setWordWrap(true);
    // Caps the text at two lines plus 2 px; with a 14 px line spacing that is 30 px, so a long
    // list of library names is clipped rather than growing the banner.
    words->setMaximumHeight(words->fontMetrics().lineSpacing() * 2 + 2);
    row->addWidget(words, 1);
    return box;
}

void LibrariesPanel::render()
{
    // Counts are totals, not affected by the search: all catalog entries and all native
    // namespaces.
    countLine_->setText(QStringLiteral("%1 documented symbols · %2 native extension namespaces")
                            .arg(catalog_.entries().size())
                            .arg(BasicNativeLibraryProviders::namespaces.size()));
    linkButton_->setText(state_.isBuildingSwiftLibrary ? QStringLiteral("Linking…") : QStringLiteral("Link to Host"));
    // The disabled state and the "Linking…" text both follow the same flag, so a second link
    // cannot be started while one is building.
    linkButton_->setEnabled(!state_.isBuildingSwiftLibrary);
    // Writes the box only when it differs, because setText would move the cursor to the end and
    // clear undo history while the user is typing.
    if (query_->text() != state_.libraryQuery) query_->setText(state_.libraryQuery);

    // Removes the previous render's rows. The 1 keeps the one trailing stretch added in the
    // constructor.
    discardRows(content_, 1);
    QWidget* list = content_->parentWidget();
    std::vector<QWidget*> views;
    // Views are collected in display order: catalog message, archive banner, user-library banner,
    // sections, then the empty notice.
    if (!catalog_.message().isEmpty()) {
        QLabel* message = label(catalog_.message(), 11, QFont::Normal, OrvantaPalette::blue, list);
        message->setObjectName(QStringLiteral("catalogMessage"));
        message->setWordWrap(true);
        views.push_back(message);
    }
    const auto joined = [](const std::vector<std::string>& names) {
        QStringList texts;
        for (const std::string& name : names) texts << QString::fromStdString(name);
        return texts.join(QStringLiteral(", "));
    };
    if (!catalog_.bundledLibraryNames().empty()) {
        views.push_back(banner(QStringLiteral("books.vertical.fill"), OrvantaPalette::blue, 0.06,
                               QStringLiteral("ARCHIVE DOCUMENTATION: ") + joined(catalog_.bundledLibraryNames())));
        views.back()->setObjectName(QStringLiteral("archiveDocumentationBanner"));
    }
    if (!catalog_.importedLibraryNames().empty()) {
        views.push_back(banner(QStringLiteral("books.vertical.fill"), OrvantaPalette::green, 0.07,
                               QStringLiteral("USER LIBRARIES: ") + joined(catalog_.importedLibraryNames())));
        views.back()->setObjectName(QStringLiteral("userLibrariesBanner"));
    }
    // A query of only spaces counts as not searching, so folding applies as usual.
    const bool searching = !BasicUnicode::trimmed(state_.libraryQuery.toStdString()).empty();
    const std::vector<LibrarySection> sections = groupedLibraryEntries();
    for (const LibrarySection& section : sections)
        views.push_back(sectionView(section, searching || !state_.collapsedLibrarySections.contains(section.name)));
    // Only an empty section list triggers the notice; banners and the catalog message may still
    // appear above it.
    if (sections.empty()) {
        QLabel* none = label(QStringLiteral("No matching library entries."), 12, QFont::Normal,
                             OrvantaPalette::secondaryText, list);
        none->setObjectName(QStringLiteral("noLibraryEntries"));
        views.push_back(none);
    }
    int position = 0;
    // Inserting at 0, 1, 2… keeps the collected order and leaves the stretch after the last row.
    for (QWidget* view : views) content_->insertWidget(position++, view);
}

QWidget* LibrariesPanel::sectionView(const LibrarySection& section, bool showEntries)
{
    auto* view = new QWidget(content_->parentWidget());
    view->setObjectName(QStringLiteral("librarySection"));
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    // The chevron and accessible description follow the folded set, independently of showEntries,
    // which render may force on while searching.
    const bool folded = state_.collapsedLibrarySections.contains(section.name);
    auto* header = new QToolButton(view);
    header->setObjectName(QStringLiteral("librarySectionHeader"));
    header->setAutoRaise(true);
    header->setCursor(Qt::PointingHandCursor);
    // Reads, for example, "Math, 12 entries", using the unfiltered-by-fold entry count of the
    // section.
    header->setAccessibleName(QStringLiteral("%1, %2 entries").arg(section.name).arg(section.entries.size()));
    header->setAccessibleDescription(folded ? QStringLiteral("Expand library section")
                                            : QStringLiteral("Collapse library section"));
    header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(6);
    row->addWidget(symbol(folded ? QStringLiteral("chevron.right") : QStringLiteral("chevron.down"), 11,
                          OrvantaPalette::secondaryText, header));
    QLabel* name = label(section.name.toUpper(), 11, QFont::Bold, OrvantaPalette::blue, header);
    name->setObjectName(QStringLiteral("librarySectionName"));
    row->addWidget(name);
    row->addStretch(1);
    QLabel* count =
        label(QString::number(section.entries.size()), 11, QFont::Normal, OrvantaPalette::secondaryText, header, true);
    count->setObjectName(QStringLiteral("librarySectionCount"));
    row->addWidget(count);
    // The header is a button hosting a layout, so its minimum height is taken from the row's size
    // hint to keep the labels from being squeezed.
    header->setMinimumHeight(row->sizeHint().height());
    // The name is copied so the lambda does not refer to the section, which lives only for the
    // duration of render.
    const QString sectionName = section.name;
    connect(header, &QToolButton::clicked, this, [this, sectionName] {
        // Toggles membership: erase returns 0 when the name was not folded, and then it is
        // inserted. touch then announces the field, and stateChanged redraws the list.
        if (!state_.collapsedLibrarySections.erase(sectionName)) state_.collapsedLibrarySections.insert(sectionName);
        state_.touch(OrvantaStateField::collapsedLibrarySections);
    });
    column->addWidget(header);
    if (showEntries)
        for (const BasicLibraryEntry& entry : section.entries) column->addWidget(entryRow(entry, view));
    return view;
}

QWidget* LibrariesPanel::entryRow(const BasicLibraryEntry& entry, QWidget* parent)
{
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("libraryEntry"));
    card->setStyleSheet(
        QStringLiteral("#libraryEntry { background: %1; border: 1px solid %2; border-radius: 7px; }")
            .arg(OrvantaPalette::css(Qt::white, 0.78), OrvantaPalette::css(OrvantaPalette::separator, 0.75)));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(10, 7, 10, 7);
    column->setSpacing(3);
    auto* first = new QHBoxLayout;
    QLabel* signature = label(text(entry.signature), 11, QFont::DemiBold, OrvantaPalette::primaryText, card, true);
    signature->setObjectName(QStringLiteral("libraryEntrySignature"));
    // The signature can be selected and copied with the mouse; the kind and summary labels cannot.
    signature->setTextInteractionFlags(Qt::TextSelectableByMouse);
    signature->setWordWrap(true);
    first->addWidget(signature, 1, Qt::AlignBaseline);
    QLabel* kind =
        label(text(BasicUnicode::uppercased(entry.kind)), 9, QFont::Bold, OrvantaPalette::secondaryText, card);
    first->addWidget(kind, 0, Qt::AlignBaseline);
    column->addLayout(first);
    QLabel* summary = label(text(entry.summary), 10, QFont::Normal, OrvantaPalette::secondaryText, card);
    summary->setObjectName(QStringLiteral("libraryEntrySummary"));
    summary->setWordWrap(true);
    column->addWidget(summary);
    return card;
}
