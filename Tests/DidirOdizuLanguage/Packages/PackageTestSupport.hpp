#pragma once
// Small helpers of the package tests.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace PackageTestSupport {

inline std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The description of what `call` throws, or "(no error)".
template <class Call> std::string errorOf(Call call)
{
    try {
        call();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "(no error)";
}

} // namespace PackageTestSupport
