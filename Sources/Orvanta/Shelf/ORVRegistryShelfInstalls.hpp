#pragma once
// The shelf's download, restore, update and installed-package commands, plugged into its model
// and browser: the blocking steps run on worker threads, every state change on the GUI thread.
#include "Registry/ORVRegistryClient/ORVRegistryWireRecords.hpp"
#include "Registry/ORVRegistryPackageStore/ORVRegistryDependencyRecords.hpp"
#include "Registry/ORVRegistryPackageStore/ORVRegistryInstalledPackageRecord.hpp"

#include <QObject>

class ORVRegistryShelfBrowser;
class ORVRegistryShelfModel;

class ORVRegistryShelfInstalls : public QObject {
    Q_OBJECT
public:
    // Sets the model's download and update-check actions and the browser's installed section and
    // update rows. The object lives as long as the model.
    static ORVRegistryShelfInstalls& attach(ORVRegistryShelfModel& model, ORVRegistryShelfBrowser& browser);

    void downloadSelectedPackage();
    void restoreCachedArchive(const ORVRegistryCachedPackageArchive& archive);
    void checkForPackageUpdates();
    void reviewUpdate(const ORVRegistryPackageUpdateCandidate& candidate);
    void installUpdate(const ORVRegistryPackageUpdateCandidate& candidate);
    // The installed cards' commands.
    void openSource(const ORVRegistryInstalledPackageRecord& record);
    void togglePin(const ORVRegistryInstalledPackageRecord& record);

private:
    explicit ORVRegistryShelfInstalls(ORVRegistryShelfModel& model);
    // The store's records and archives, read again into the state.
    void rereadStore();

    ORVRegistryShelfModel& model_;
};
