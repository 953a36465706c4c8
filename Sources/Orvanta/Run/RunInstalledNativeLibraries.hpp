#pragma once
// The run's native-library step over the installed store: the System package from the
// application's resources, the enabled libraries the program references, each loaded in its
// own Brisola. Install it once at start-up:
//     RunNativeLibraryLoader::setShared(std::make_shared<RunInstalledNativeLibraries>());
// Until the capability broker's router is installed (setCapabilityHandler), every capability
// request of a library is refused with the broker object's "no active handler" text.
#include "Run/RunNativeLibraries.hpp"

#include <mutex>

#include "ExtensionProviders/BasicNativeLibraryRunLoader.hpp"

class RunInstalledNativeLibraries : public RunNativeLibraryLoader {
public:
    // Absent fields take the defaults: the store under the data folder, the resources beside bin/.
    explicit RunInstalledNativeLibraries(BasicNativeLibraryRunLoader::Options options = {});

    RunNativeLibraries load(std::string_view programText) override;

    // Any thread; applies to later runs.
    void setCapabilityHandler(BasicNativeLibraryCapabilityHandler handler);

private:
    std::mutex lock_;
    BasicNativeLibraryRunLoader::Options options_;
};
