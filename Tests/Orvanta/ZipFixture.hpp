#pragma once
// Builds ZIP files for tests entry by entry with libzip, so that a test can make exactly the
// archive it needs: odd names, link entries, entries of a chosen size.
#include <zip.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

struct ZipFixtureEntry {
    std::string name; // a name ending in "/" is a folder
    std::string content; // a link's target for a link
    mode_t mode = S_IFREG | 0644;
};

inline ZipFixtureEntry zipFixtureFolder(std::string name) { return {std::move(name), {}, S_IFDIR | 0755}; }
inline ZipFixtureEntry zipFixtureLink(std::string name, std::string target)
{
    return {std::move(name), std::move(target), S_IFLNK | 0777};
}

inline void writeZipFixture(const std::filesystem::path& path, const std::vector<ZipFixtureEntry>& entries)
{
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(archive, nullptr) << code;
    for (const auto& entry : entries) {
        zip_int64_t index = -1;
        if (S_ISDIR(entry.mode)) {
            index = zip_dir_add(archive, entry.name.c_str(), ZIP_FL_ENC_RAW);
        } else {
            void* data = std::malloc(entry.content.size() + 1);
            std::memcpy(data, entry.content.data(), entry.content.size());
            zip_source_t* source = zip_source_buffer(archive, data, entry.content.size(), 1);
            index = zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_RAW);
        }
        ASSERT_GE(index, 0) << entry.name << ": " << zip_strerror(archive);
        zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                         static_cast<zip_uint32_t>(entry.mode) << 16);
    }
    ASSERT_EQ(zip_close(archive), 0) << zip_strerror(archive);
}
