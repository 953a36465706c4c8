// Leftover music and downloaded images of earlier runs are removed; fresh and foreign files stay.
#include "Library/BasicTemporaryFileSweep.hpp"

#include "Foundation/BasicTemporaryFolder.hpp"
#include "Foundation/BasicUUID.hpp"
#include "RuntimeFolderOverride.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Writes one byte, then backdates the file's modification time by age, which is what the sweep
// judges a file's age by.
void touch(const fs::path& path, std::chrono::minutes age)
{
    std::ofstream(path) << "x";
    fs::last_write_time(path, fs::file_time_type::clock::now() - age);
}

TEST(TemporaryFileSweep, RemovesOldMusicAndImagesOnly)
{
    // The random UUID text gives each run a folder of its own.
    const fs::path base = fs::temp_directory_path() / ("orv-sweep-" + BasicUUID::randomText());
    fs::create_directories(base);
    {
        // The override points the private folder at base only until the end of the block, so it is
        // undone before base is removed.
        RuntimeFolderOverride runtimeFolder(base.string());
        const fs::path music = BasicTemporaryFolder::subfolder("Orvanta-Music");
        const fs::path images = BasicTemporaryFolder::subfolder("Orvanta-ImageCache");
        touch(music / "music-old.wav", std::chrono::minutes(30));
        touch(music / "music-new.wav", std::chrono::minutes(1));
        touch(music / "notes.txt", std::chrono::minutes(30));
        touch(images / "0123456789abcdef-cat.png", std::chrono::minutes(30));
        touch(images / "fedcba9876543210-dog.png", std::chrono::minutes(0));
        const fs::path other = BasicTemporaryFolder::privateFolder() / "ORV-keep.tmp";
        touch(other, std::chrono::minutes(30));

        // Exactly two files go: the 30-minute-old music and image files. The 1-minute music file,
        // the fresh image, the .txt file in the music folder and the file directly in the private
        // folder all stay, so both age and file name decide.
        EXPECT_EQ(BasicTemporaryFileSweep::sweep(), 2);
        EXPECT_FALSE(fs::exists(music / "music-old.wav"));
        EXPECT_TRUE(fs::exists(music / "music-new.wav"));
        EXPECT_TRUE(fs::exists(music / "notes.txt"));
        EXPECT_FALSE(fs::exists(images / "0123456789abcdef-cat.png"));
        EXPECT_TRUE(fs::exists(images / "fedcba9876543210-dog.png"));
        EXPECT_TRUE(fs::exists(other));
        // A second sweep finds nothing left to remove.
        EXPECT_EQ(BasicTemporaryFileSweep::sweep(), 0);
    }
    fs::remove_all(base);
}

TEST(TemporaryFileSweep, AMissingFolderIsNotCreated)
{
    const fs::path base = fs::temp_directory_path() / ("orv-sweep-" + BasicUUID::randomText());
    fs::create_directories(base);
    {
        RuntimeFolderOverride runtimeFolder(base.string());
        EXPECT_EQ(BasicTemporaryFileSweep::sweep(), 0);
        // Sweeping with no music or image folder present creates neither, leaving base empty.
        EXPECT_TRUE(fs::is_empty(base));
    }
    fs::remove_all(base);
}

} // namespace
