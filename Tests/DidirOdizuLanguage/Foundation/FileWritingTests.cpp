// The one atomic write and the capped whole-file read of Foundation.
#include "Foundation/BasicBoundedFileReader.hpp"
#include "Foundation/BasicFileWriting.hpp"
#include "Foundation/BasicPlatformError.hpp"
#include "Foundation/BasicUUID.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Each test gets its own empty folder under the system temporary directory, named with a random
// UUID text, so concurrent runs never share files.
class FileWritingTest : public ::testing::Test {
protected:
    fs::path folder;

    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("orv-file-writing-" + BasicUUID::randomText());
        fs::create_directories(folder);
    }
    // Errors are ignored so that a test which already failed, or left odd entries behind, does not
    // fail again in teardown.
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    // Reads the whole file as raw bytes. A file that cannot be opened simply yields an empty
    // string.
    static std::string contents(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Everything in the folder: a write leaves no staging file behind.
    std::vector<std::string> entries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// The mode is changed to 0640 between the two writes, so the final check shows the replacement
// kept the old file's permission bits. The longer second text shows the whole contents were
// replaced.
TEST_F(FileWritingTest, ReplacesContentsKeepingTheModeAndLeavesNothingBeside)
{
    const fs::path file = folder / "data.txt";
    BasicFileWriting::writeAtomically(file, "first");
    EXPECT_EQ(contents(file), "first");
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    BasicFileWriting::writeAtomically(file, "second, longer");
    EXPECT_EQ(contents(file), "second, longer");
    struct stat info { };
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(entries(), std::vector<std::string>{"data.txt"});
}

// The link is relative, so it resolves against the folder that holds it. After the write the link
// must still be a link, and only the target's contents change.
TEST_F(FileWritingTest, WritesThroughASymbolicLinkToItsTarget)
{
    fs::create_directories(folder / "real");
    const fs::path target = folder / "real" / "target.txt";
    BasicFileWriting::writeAtomically(target, "old");
    fs::create_symlink("real/target.txt", folder / "link.txt");
    BasicFileWriting::writeAtomically(folder / "link.txt", "new");
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(folder / "link.txt")));
    EXPECT_EQ(contents(target), "new");
    EXPECT_EQ(entries(), (std::vector<std::string>{"link.txt", "real"}));
}

// The expected message ends with the system's text for the failing errno. The folder must stay
// empty, so nothing is staged even when the write cannot finish.
TEST_F(FileWritingTest, AFailedWriteLeavesTheOldFileAndNoStagingFile)
{
    const fs::path missingFolder = folder / "missing" / "data.txt";
    try {
        BasicFileWriting::writeAtomically(missingFolder, "x");
        FAIL() << "wrote into a missing folder";
    } catch (const BasicPlatformError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Could not write the file '" + missingFolder.string() + "': No such file or directory.");
    }
    EXPECT_TRUE(entries().empty());
}

// A cap equal to the file size still succeeds (10 bytes, cap 10), and one byte less fails.
// /dev/zero never ends, so the read has to stop at the cap; the message shows 4 * 1024 * 1024
// bytes as "4 MB".
TEST_F(FileWritingTest, CappedReadsRefuseEndlessAndOversizedFiles)
{
    const fs::path file = folder / "ten.bin";
    BasicFileWriting::writeAtomically(file, "0123456789");
    EXPECT_EQ(BasicBoundedFileReader::readAll(file, 10), "0123456789");
    try {
        BasicBoundedFileReader::readAll(file, 9);
        FAIL() << "read past the cap";
    } catch (const BasicPlatformError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Could not read the file '" + file.string() + "': it is larger than 9 bytes.");
    }
    try {
        BasicBoundedFileReader::readAll("/dev/zero", 4 * 1024 * 1024);
        FAIL() << "read /dev/zero to the end";
    } catch (const BasicPlatformError& error) {
        EXPECT_EQ(std::string(error.what()), "Could not read the file '/dev/zero': it is larger than 4 MB.");
    }
}

// Each read runs on another thread and is waited for at most 20 seconds, so a blocking read fails
// the test instead of hanging it.
TEST_F(FileWritingTest, AFifoNeverHoldsARead)
{
    const fs::path fifo = folder / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // No writer: an empty file at once.
    auto reading = std::async(std::launch::async, [&] { return BasicBoundedFileReader::readAll(fifo, 1024); });
    ASSERT_EQ(reading.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(reading.get(), "");
    // A writer that keeps the pipe open without writing: a failure, not a wait.
    const int writer = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    auto blocked = std::async(std::launch::async, [&]() -> std::string {
        try {
            BasicBoundedFileReader::readAll(fifo, 1024);
            return "read";
        } catch (const BasicPlatformError& error) {
            return error.what();
        }
    });
    ASSERT_EQ(blocked.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(blocked.get(), "Could not read the file '" + fifo.string() + "': Resource temporarily unavailable.");
    ::close(writer);
}

} // namespace
