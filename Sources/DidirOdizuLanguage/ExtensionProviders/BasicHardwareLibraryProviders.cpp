/*
 * Builds the Keyboard and Serial composites of one run, each wrapping one provider. Only the
 * serial provider receives the cancellation flag, which ends its waiting reads.
 */
#include "ExtensionProviders/BasicHardwareLibraryProviders.hpp"

#include "Core/BasicCompositeLibraryRuntimeProvider.hpp"
#include "ExtensionProviders/KeyboardCompatibilityProvider.hpp"
#include "ExtensionProviders/SerialCompatibilityProvider.hpp"

std::vector<std::shared_ptr<BasicLibraryRuntimeProvider>>
BasicHardwareLibraryProviders::make(std::shared_ptr<const BasicExecutionCancellation> cancellation)
{
    using Members = std::vector<std::shared_ptr<BasicLibraryRuntimeProvider>>;
    return {
        std::make_shared<BasicCompositeLibraryRuntimeProvider>(
            "Keyboard", Members{std::make_shared<KeyboardCompatibilityProvider>()}),
        std::make_shared<BasicCompositeLibraryRuntimeProvider>(
            "Serial", Members{std::make_shared<SerialCompatibilityProvider>(std::move(cancellation))}),
    };
}
