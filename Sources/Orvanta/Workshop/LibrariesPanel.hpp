#pragma once
// The Libraries side panel: every entry of the library catalog in foldable sections per library,
// a search, the catalog's last message, importing dictionaries and XML documentation, and the
// start of a host link. It keeps no state of its own: the query, the folded sections and the
// link are the main window's (which folds every section when the entries change), the entries
// and message the catalog's.
#include "Workshop/LibrarySection.hpp"

#include <QStringList>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <vector>

class LibraryCatalogStore;
class OrvantaMainWindowState;
class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;
enum class OrvantaStateField;

class LibrariesPanel : public QWidget {
    Q_OBJECT
public:
    LibrariesPanel(OrvantaMainWindowState& state, LibraryCatalogStore& catalog, QWidget* parent = nullptr);

    std::vector<LibrarySection> groupedLibraryEntries() const;

    // The Import action: the file dialog, then importFiles with what was chosen.
    void importLibraryDictionary();
    // Imports each file in order (".xml" in any letter case as XML documentation), then shows
    // the catalog's message in the status line and brings the panel forward when it reports a
    // failure.
    void importFiles(const std::vector<std::filesystem::path>& files);

    // The files the Import action offers to choose (a file dialog unless replaced).
    std::function<std::vector<std::filesystem::path>()> chooseDictionaryFiles;

private:
    void stateChanged(OrvantaStateField field);
    void render();
    QWidget* sectionView(const LibrarySection& section, bool showEntries);
    QWidget* entryRow(const BasicLibraryEntry& entry, QWidget* parent);
    QWidget* banner(const QString& symbolName, const QColor& colour, double opacity, const QString& text);

    OrvantaMainWindowState& state_;
    LibraryCatalogStore& catalog_;
    QLabel* countLine_;
    QToolButton* linkButton_;
    QLineEdit* query_;
    QVBoxLayout* content_;
};
