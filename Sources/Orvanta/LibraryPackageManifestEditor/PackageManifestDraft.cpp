/*
 * Builds and edits the unsaved manifest draft that the package settings form binds to. `initial`
 * fills it from the native manifest first and the source manifest second, with defaults where
 * neither gives a value. `restore` reverts it in the opposite order of preference. Dependency
 * declarations are added and removed by name, ignoring case, and capabilities live in a set.
 * `report` stores the text and error flag that the form shows after each edit.
 */
#include "LibraryPackageManifestEditor/PackageManifestDraft.hpp"

#include "Foundation/BasicOrvantaVersion.hpp"

#include <QStringList>

namespace {
// Converts from the manifests' std::string fields; the reverse conversion is done inline with
// toStdString.
QString text(const std::string& value) { return QString::fromStdString(value); }

std::string lowered(const QString& value) { return value.toLower().toStdString(); }
} // namespace

PackageManifestDraft PackageManifestDraft::initial(const PackageManifestEditorInputs& inputs)
{
    const auto& native = inputs.nativeManifest;
    const auto& source = inputs.sourceManifest;
    PackageManifestDraft draft;
    // The shared fields prefer the native manifest, then the source one; with neither, the name is
    // empty.
    draft.name = native ? text(native->name) : source ? text(source->name) : QString();
    // Without any manifest, the version starts at "1.0.0".
    draft.version = native ? text(native->version) : source ? text(source->version) : QStringLiteral("1.0.0");
    draft.namespaceName = native ? text(native->namespaceName) : source ? text(source->namespaceName) : QString();
    draft.author = native && native->author ? text(*native->author) : QString();
    draft.summary = native ? text(native->summary) : QString();
    draft.product = native ? text(native->product) : QString();
    draft.providerType = native ? text(native->providerType) : QString();
    // A new native form requires at least the running app's marketing version.
    draft.minimumOrvantaVersion =
        native ? text(native->minimumOrvantaVersion) : text(BasicOrvantaVersion::marketingVersion());
    draft.minimumSDKVersion = native ? text(native->minimumSDKVersion) : QStringLiteral("1.0.0");
    // Entry and enabled only ever come from a source manifest; without one, a new package points
    // at Sources/Library.sb and starts enabled.
    draft.entry = source ? text(source->entry) : QStringLiteral("Sources/Library.sb");
    draft.sourceEnabled = source ? source->enabled : true;
    if (native) {
        // Copying into a set collapses duplicate identifiers and orders them ascending.
        draft.capabilities = {native->capabilities.begin(), native->capabilities.end()};
        draft.dependencies = native->dependencies;
    }
    return draft;
}

void PackageManifestDraft::restore(const PackageManifestEditorInputs& inputs)
{
    // Unlike `initial`, this checks the source manifest first, so when both are given the
    // native-only fields stay as edited. With neither, it returns before `report`, leaving the
    // draft and the message unchanged.
    if (const auto& source = inputs.sourceManifest) {
        name = text(source->name);
        version = text(source->version);
        namespaceName = text(source->namespaceName);
        entry = text(source->entry);
        sourceEnabled = source->enabled;
    } else if (const auto& native = inputs.nativeManifest) {
        name = text(native->name);
        version = text(native->version);
        namespaceName = text(native->namespaceName);
        summary = text(native->summary);
        product = text(native->product);
        providerType = text(native->providerType);
        minimumOrvantaVersion = text(native->minimumOrvantaVersion);
        minimumSDKVersion = text(native->minimumSDKVersion);
        // An absent author clears the field rather than keeping the edited one.
        author = native->author ? text(*native->author) : QString();
        capabilities = {native->capabilities.begin(), native->capabilities.end()};
        dependencies = native->dependencies;
    } else {
        return;
    }
    // Clears any earlier error state along with the new text.
    report(QStringLiteral("Draft restored from the saved manifest."), false);
}

void PackageManifestDraft::addDependency()
{
    const QString trimmedName = dependencyName.trimmed();
    // The name and the requirement are trimmed, but the source is not. An empty source keeps
    // whatever the declaration was constructed with.
    BasicSwiftLibraryDependency declaration(trimmedName.toStdString(), dependencyRequirement.trimmed().toStdString());
    if (!dependencySource.isEmpty()) declaration.source = dependencySource.toStdString();
    try {
        // A validation failure is reported with its own text; the list and all add-form fields
        // stay, so the user can correct them.
        declaration.validate();
    } catch (const std::exception& failure) {
        report(QString::fromStdString(failure.what()), true);
        return;
    }
    // Names are compared in lower case, so adding "Alamofire" when "alamofire" is listed is
    // refused.
    const std::string key = lowered(trimmedName);
    for (const auto& listed : dependencies)
        if (lowered(text(listed.name)) == key) {
            report(QStringLiteral("Dependency '%1' is already listed.").arg(trimmedName), true);
            return;
        }
    dependencies.push_back(std::move(declaration));
    // Only the name is cleared on success; the requirement and source stay for the next entry.
    dependencyName.clear();
    report(QStringLiteral(
               "Added dependency declaration. Remember that host-linking does not resolve external dependencies."),
           false);
}

void PackageManifestDraft::removeDependency(const BasicSwiftLibraryDependency& dependency)
{
    // Matches case-insensitively and removes every match, without reporting anything.
    const std::string key = lowered(text(dependency.name));
    std::erase_if(dependencies,
                  [&](const BasicSwiftLibraryDependency& listed) { return lowered(text(listed.name)) == key; });
}

bool PackageManifestDraft::canAddDependency() const { return !dependencyName.trimmed().isEmpty(); }

bool PackageManifestDraft::hasCapability(const QString& id) const { return capabilities.contains(id.toStdString()); }

void PackageManifestDraft::setCapability(const QString& id, bool requested)
{
    // Set insert and erase are idempotent, so toggling a checkbox twice the same way changes
    // nothing.
    if (requested)
        capabilities.insert(id.toStdString());
    else
        capabilities.erase(id.toStdString());
}

QString PackageManifestDraft::additionalCapabilities(const std::vector<PackageManifestCapabilityOption>& options) const
{
    // Subtracts every checkbox id from a copy. For example, capabilities {"a", "zz"} with only "a"
    // offered gives "zz".
    std::set<std::string> extra = capabilities;
    for (const auto& option : options) extra.erase(option.id.toStdString());
    QStringList names;
    for (const auto& id : extra) names.append(text(id));
    return names.join(QStringLiteral(", "));
}

// The trailing underscore keeps the parameter from hiding the file's `text` helper.
void PackageManifestDraft::report(const QString& text_, bool failure)
{
    message = text_;
    isError = failure;
}
