/*
 * Builds a fresh set of three composites, each wrapping one provider: date, sort and CSV files.
 * Only the CSV provider is given the working directory.
 */
#include "ExtensionProviders/BasicExpandedUtilityProviders.hpp"

#include "Core/BasicCompositeLibraryRuntimeProvider.hpp"
#include "ExtensionProviders/CSVFileCompatibilityProvider.hpp"
#include "ExtensionProviders/DateTimeCompatibilityProvider.hpp"
#include "ExtensionProviders/SortCompatibilityProvider.hpp"

std::vector<std::shared_ptr<BasicLibraryRuntimeProvider>>
BasicExpandedUtilityProviders::make(const std::filesystem::path& workingDirectory)
{
    using Members = std::vector<std::shared_ptr<BasicLibraryRuntimeProvider>>;
    // The order must match `namespaces`. BasicNativeLibraryProviders finds these by name and nests
    // Files and DateTime inside its own composites.
    return {
        std::make_shared<BasicCompositeLibraryRuntimeProvider>(
            "DateTime", Members{std::make_shared<DateTimeCompatibilityProvider>()}),
        std::make_shared<BasicCompositeLibraryRuntimeProvider>("Sort",
                                                               Members{std::make_shared<SortCompatibilityProvider>()}),
        std::make_shared<BasicCompositeLibraryRuntimeProvider>(
            "Files", Members{std::make_shared<CSVFileCompatibilityProvider>(workingDirectory)}),
    };
}
