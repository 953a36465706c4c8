#pragma once
// The OS capability families a native package can request, one checkbox each in the package
// settings form, in the order the form shows them.
#include <QString>

#include <vector>

struct PackageManifestCapabilityOption {
    QString id;
    QString title;
    QString detail;
};

namespace PackageManifestCapabilityOptions {
// The 25 families of the OS SDK's operation catalogue; texts as the user reads them here.
const std::vector<PackageManifestCapabilityOption>& all();
} // namespace PackageManifestCapabilityOptions
