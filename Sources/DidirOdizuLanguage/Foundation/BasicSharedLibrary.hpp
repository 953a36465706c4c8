#pragma once
// A system library opened when it is first needed instead of being linked, so that a program
// which never uses it starts without loading it and the libraries it depends on. The library is
// never closed.
#include <stdexcept>
#include <string>

class BasicSharedLibraryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class BasicSharedLibrary {
public:
    // Throws BasicSharedLibraryError "The <description> could not be loaded: <reason>."
    BasicSharedLibrary(const char* file, std::string description);

    // Sets `function` to the library's function of that name; throws like the constructor.
    template <typename Function> void resolve(const char* name, Function& function) const
    {
        function = reinterpret_cast<Function>(address(name));
    }

    // The error for a library that opened but cannot be used.
    BasicSharedLibraryError failure(const char* reason) const;

private:
    void* address(const char* name) const;

    void* handle_ = nullptr;
    std::string description_;
};
