// Compiled into every program that links the language library, so that records built by hand
// (tests, tools) know the classic library before any run starts.
#include "EditorServices/BasicStandardCompletionCatalogue.hpp"
#include "ExtensionProviders/BasicNativeLibraryProviders.hpp"
#include "Interpreter/BasicInterpreter.hpp"

namespace {

void installLanguageLibrary() noexcept
{
    BasicInterpreter::installLibrary();
    // Completion lists the extension members that the providers' rows answer.
    BasicIntelliSense::installProviderMemberNames(BasicNativeLibraryProviders::memberNames);
}

[[maybe_unused]] const bool libraryInstalled = (installLanguageLibrary(), true);

} // namespace
