#pragma once
// The registry shelf's state and the operations its views call. Everything runs on the GUI
// thread; registry requests run on a worker thread each and hand their answer back to it.
#include "Shelf/ORVRegistryShelfBackground.hpp"
#include "Shelf/ORVRegistryShelfState.hpp"

#include <QObject>

#include <functional>
#include <string>

class ORVRegistryShelfModel : public QObject {
    Q_OBJECT
public:
    // Flows that other parts of the shelf plug in (downloads, updates); absent ones do nothing.
    struct Actions {
        std::function<void()> downloadSelectedPackage;
        std::function<void()> checkForUpdates;
    };

    explicit ORVRegistryShelfModel(ORVRegistryShelfInputs inputs, QObject* parent = nullptr);

    const ORVRegistryShelfInputs& inputs() const { return inputs_; }
    const ORVRegistryShelfState& state() const { return state_; }
    // Changes go through here so that the views follow: `change` edits the state, then changed().
    void update(const std::function<void(ORVRegistryShelfState&)>& change);
    Actions actions;

    // Runs `work` on a worker thread; `done` or `failed` (with the error's description) runs on
    // the GUI thread afterwards, unless the model is gone by then.
    template <typename Result>
    void runInBackground(std::function<Result()> work, std::function<void(Result)> done,
                         std::function<void(const std::string&)> failed);

    // When the sheet opens: the store's records and archives, then the first page.
    void open();
    // The first page for searchText; `then` runs after a successful refresh.
    void refreshPackages(std::function<void()> then = {});
    void loadMorePackages();
    void setSearchText(const std::string& text);
    void setInstalledMode(bool installed);
    void setSelectedVersion(const std::string& version);
    // A browser row was chosen: select it and load its details.
    void choosePackage(const ORVRegistryPackageSummary& summary);
    void loadDetails(const ORVRegistryPackageSummary& summary, std::function<void()> then = {});
    void downloadSelectedPackage();
    void checkForUpdates();

    // The removal confirmation.
    void requestRemoval(const ORVRegistryInstalledPackageRecord& record);
    void confirmRemoval();
    void cancelRemoval();

    // Gives an installed package folder to the workshop and closes the sheet, or, when the
    // workshop's source has unsaved changes, asks first with the replace confirmation.
    void handOverDownloadedPackage(const std::filesystem::path& folder);
    // The replace confirmation's buttons.
    void saveAndOpenPendingPackage();
    void discardAndOpenPendingPackage();
    void keepCurrentLibrary();

    // Publishing.
    void importPublisherToken(const std::filesystem::path& tokenFile);
    void publishCurrentPackage();
    void cancelPublish();
    void performConfirmedPublish();
    // The source-only archive of a package folder, at most 50 MiB. Throws ORVRegistryShelfError
    // or the platform's errors; its work folder never outlives it.
    static std::string makeSourceArchive(const std::filesystem::path& packageURL);

signals:
    void changed();
    // The sheet should close.
    void dismissRequested();

private:
    void openPackage(const std::filesystem::path& folder);
    bool tokenIsStored() const;

    ORVRegistryShelfInputs inputs_;
    ORVRegistryShelfState state_;
};

template <typename Result>
void ORVRegistryShelfModel::runInBackground(std::function<Result()> work, std::function<void(Result)> done,
                                            std::function<void(const std::string&)> failed)
{
    orvRunInBackground<Result>(this, std::move(work), std::move(done), std::move(failed));
}
