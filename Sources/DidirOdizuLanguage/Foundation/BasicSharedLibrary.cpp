/*
 * Wraps dlopen and dlsym so that every failure becomes a BasicSharedLibraryError naming the
 * library's description and the loader's reason.
 */
#include "Foundation/BasicSharedLibrary.hpp"

#include <dlfcn.h>

namespace {

BasicSharedLibraryError loadFailure(const std::string& description, const char* reason)
{
    // Trailing periods and newlines of the loader's text are dropped, so the message ends in
    // exactly one period.
    std::string detail = reason != nullptr ? reason : "unknown error";
    while (!detail.empty() && (detail.back() == '.' || detail.back() == '\n')) detail.pop_back();
    return BasicSharedLibraryError("The " + description + " could not be loaded: " + detail + ".");
}

} // namespace

// RTLD_NOW resolves every symbol at open, so a missing dependency fails here rather than at a
// later call. RTLD_LOCAL keeps the library's symbols private.
BasicSharedLibrary::BasicSharedLibrary(const char* file, std::string description)
    : handle_(::dlopen(file, RTLD_NOW | RTLD_LOCAL)), description_(std::move(description))
{
    if (handle_ == nullptr) throw loadFailure(description_, ::dlerror());
}

void* BasicSharedLibrary::address(const char* name) const
{
    void* address = ::dlsym(handle_, name);
    if (address == nullptr) throw loadFailure(description_, ::dlerror());
    return address;
}

BasicSharedLibraryError BasicSharedLibrary::failure(const char* reason) const
{
    return loadFailure(description_, reason);
}
