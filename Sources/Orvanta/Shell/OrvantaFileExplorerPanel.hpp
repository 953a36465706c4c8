#pragma once
// The Files panel: the active document's folder as a tree that unfolds folder by folder.
// `.sb` files open in a new tab, other files in their default application.
#include <QWidget>

#include <functional>

class OrvantaMainWindowState;
class QLabel;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QStackedWidget;

class OrvantaFileExplorerPanel : public QWidget {
    Q_OBJECT
public:
    struct Desktop {
        std::function<void(const QString& path)> openExternally;
        std::function<void(const QString& path)> reveal;
    };
    OrvantaFileExplorerPanel(OrvantaMainWindowState& state, Desktop desktop, QWidget* parent = nullptr);

    // Reads the project folder again, all folders folded.
    void reload();
    void openProjectFile(const QString& path);
    void revealProjectFolder();

    QTreeWidget* tree() const { return tree_; }
    QString folderLine() const;
    QToolButton* refreshButton() const { return refreshButton_; }
    QToolButton* revealButton() const { return revealButton_; }
    bool showsPlaceholder() const;

private:
    void fill(QTreeWidgetItem* parent, const QString& folder);

    OrvantaMainWindowState& state_;
    Desktop desktop_;
    QLabel* folderLine_;
    QToolButton* refreshButton_;
    QToolButton* revealButton_;
    QStackedWidget* body_;
    QTreeWidget* tree_;
    QString shownFolder_;
};
