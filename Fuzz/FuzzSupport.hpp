#pragma once
// Helpers shared by the fuzz targets: a private temporary folder per process and input slicing.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>

namespace FuzzSupport {

// A folder of this process, made on first use under the system temporary folder and removed at exit.
inline const std::filesystem::path& temporaryFolder()
{
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvanta-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(temporaryFolder(), ignored);
        });
        return std::filesystem::path(pattern);
    }();
    return folder;
}

// Replaces the file `name` of the temporary folder with `bytes` and returns its path.
inline std::filesystem::path writeFile(const std::filesystem::path& name, std::string_view bytes)
{
    const std::filesystem::path file = temporaryFolder() / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) std::abort();
    return file;
}

inline std::string_view text(const std::uint8_t* data, std::size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

} // namespace FuzzSupport
