#pragma once
// Shared pieces of the sharing tests: a private folder tree, ZIP files built and read with libzip,
// and the error an operation fails with.
#include <gtest/gtest.h>

#include "ZipFixture.hpp"
#include <zip.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace SharingTesting {

class TemporaryTree {
public:
    explicit TemporaryTree(const std::filesystem::path& parent = std::filesystem::temp_directory_path())
    {
        std::string pattern = (parent / "orv-sharing-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
        root_ = std::filesystem::canonical(pattern);
    }
    ~TemporaryTree()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    TemporaryTree(const TemporaryTree&) = delete;
    TemporaryTree& operator=(const TemporaryTree&) = delete;

    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path operator/(const std::string& relative) const { return root_ / relative; }

    // Writes a file, creating its folders; its path.
    std::filesystem::path write(const std::string& relative, const std::string& bytes) const
    {
        const std::filesystem::path path = root_ / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

private:
    std::filesystem::path root_;
};

inline std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct ZipEntry {
    std::string name;
    std::string bytes;
    bool symlink = false;
};

// A ZIP file's bytes with the given entries, in order (names ending in "/" are folders).
inline std::string makeZip(const std::vector<ZipEntry>& entries)
{
    TemporaryTree tree;
    const std::filesystem::path file = tree / "fixture.zip";
    if (entries.empty()) {
        // libzip writes nothing for an archive without entries: the end record alone.
        return std::string("PK\x05\x06", 4) + std::string(18, '\0');
    }
    std::vector<ZipFixtureEntry> fixture;
    for (const ZipEntry& entry : entries) {
        if (entry.symlink)
            fixture.push_back(zipFixtureLink(entry.name, entry.bytes));
        else if (!entry.name.empty() && entry.name.back() == '/')
            fixture.push_back(zipFixtureFolder(entry.name));
        else
            fixture.push_back({entry.name, entry.bytes});
    }
    writeZipFixture(file, fixture);
    return readFile(file);
}

// Every entry of ZIP bytes: name → contents (empty for folders).
inline std::map<std::string, std::string> readZip(const std::string& bytes)
{
    TemporaryTree tree;
    const std::filesystem::path file = tree.write("read.zip", bytes);
    std::map<std::string, std::string> entries;
    int error = 0;
    zip_t* archive = zip_open(file.c_str(), ZIP_RDONLY, &error);
    if (!archive) {
        ADD_FAILURE() << "not a ZIP file";
        return entries;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat);
        std::string contents(stat.size, '\0');
        zip_file_t* entry = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        if (entry && stat.size) zip_fread(entry, contents.data(), stat.size);
        if (entry) zip_fclose(entry);
        entries[stat.name] = contents;
    }
    zip_discard(archive);
    return entries;
}

// The text of what an operation throws (the test fails when it throws nothing).
inline std::string failure(const std::function<void()>& operation)
{
    try {
        operation();
    } catch (const std::exception& error) {
        return error.what();
    }
    ADD_FAILURE() << "the operation succeeded";
    return {};
}

} // namespace SharingTesting
