#pragma once
// The installed native libraries, each switched on (after the user confirms that its compiled
// code may run) or off for later BASIC runs. The store is read anew after every change and keeps
// the only copy of the enabled set.
#include "Packages/BasicSwiftLibraryInstalledStore.hpp"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QDialog;
class QLabel;
class QMessageBox;
class QStackedLayout;
class QVBoxLayout;

class NativeLibraryManagerView : public QWidget {
    Q_OBJECT
public:
    explicit NativeLibraryManagerView(std::function<void()> onCatalogChanged,
                                      BasicSwiftLibraryInstalledStore store = BasicSwiftLibraryInstalledStore(),
                                      QWidget* parent = nullptr);

    // The view in a sheet of at least 620 by 420 that Done closes; the caller opens it.
    static QDialog* makeSheet(QWidget* parent, std::function<void()> onCatalogChanged);

    const std::vector<BasicSwiftLibraryInstalledRecord>& libraries() const { return libraries_; }
    const QString& message() const { return message_; }
    const std::optional<BasicSwiftLibraryInstalledRecord>& pendingEnableLibrary() const
    {
        return pendingEnableLibrary_;
    }
    // The enable confirmation while it is shown.
    QMessageBox* enableConfirmation() const { return enableConfirmation_; }

    // Rereads the store (on show and Refresh).
    void reload();
    // A row's switch: on asks first, off writes at once.
    void switchChanged(const BasicSwiftLibraryInstalledRecord& record, bool on);
    void applyEnabled(bool enabled, const BasicSwiftLibraryInstalledRecord& record);

signals:
    void dismissRequested();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void render();
    void confirmEnable(const BasicSwiftLibraryInstalledRecord& record);

    std::function<void()> onCatalogChanged_;
    BasicSwiftLibraryInstalledStore store_;
    std::vector<BasicSwiftLibraryInstalledRecord> libraries_;
    QString message_;
    std::optional<BasicSwiftLibraryInstalledRecord> pendingEnableLibrary_;
    QMessageBox* enableConfirmation_ = nullptr;

    QStackedLayout* body_;
    QWidget* emptyState_;
    QVBoxLayout* rows_;
    QLabel* footer_;
};
