#pragma once
// The edited, unsaved state of a package's manifest.json and the form's last message, with the
// edits that never touch the disk: reverting and the dependency declarations.
#include "LibraryPackageManifestEditor/PackageManifestEditorInputs.hpp"

#include "Packages/BasicSwiftLibraryDependency.hpp"

#include <QString>

#include <set>
#include <string>
#include <vector>

struct PackageManifestDraft {
    QString name;
    QString version;
    QString namespaceName;
    QString author;
    QString summary;
    QString product;
    QString providerType;
    QString minimumOrvantaVersion;
    QString minimumSDKVersion;
    QString entry;
    bool sourceEnabled = true;
    std::set<std::string> capabilities;
    std::vector<BasicSwiftLibraryDependency> dependencies;
    QString dependencyName;
    QString dependencyRequirement = QStringLiteral("from:1.0.0");
    QString dependencySource = QStringLiteral("registry");
    QString message;
    bool isError = false;

    // The draft a freshly built editor starts from.
    static PackageManifestDraft initial(const PackageManifestEditorInputs& inputs);

    // Puts the manifest the editor was built with back (nothing at all for a native form
    // without a manifest); the add form's fields stay.
    void restore(const PackageManifestEditorInputs& inputs);

    // Appends the add form's declaration after checking it; reports in `message`.
    void addDependency();
    // Removes every declaration named like `dependency`, ignoring case.
    void removeDependency(const BasicSwiftLibraryDependency& dependency);
    // Whether the add form's name holds anything but white space.
    bool canAddDependency() const;

    bool hasCapability(const QString& id) const;
    void setCapability(const QString& id, bool requested);
    // The requested identifiers that have no checkbox, ascending, joined with ", "; empty when none.
    QString additionalCapabilities(const std::vector<PackageManifestCapabilityOption>& options) const;

    void report(const QString& text, bool failure);
};
