/*
 * Exercises the settings store inside the folder given by SettingsFolderOverride, where the file
 * sits at Orvanta/settings.json. Every read goes back to the file, so edits made directly on disk
 * show at once. Typed readers return their fallback when a key is missing or holds another kind of
 * value. A write merges its key into what is on disk. An unreadable file reads as empty and is
 * kept aside as a settings.json.broken- copy by the next write.
 */
#include "Foundation/BasicSettingsStore.hpp"

#include "SettingsFolderOverride.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Missing parent folders are created first, because the store's folder need not exist yet when a
// test writes the file by hand.
void writeFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

std::vector<fs::path> brokenCopies(const fs::path& folder)
{
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().starts_with("settings.json.broken-")) found.push_back(entry.path());
    return found;
}

} // namespace

TEST(SettingsStore, ReadsFallbacksUntilWrittenThenTheStoredValues)
{
    SettingsFolderOverride settings;
    EXPECT_EQ(BasicSettingsStore::filePath(), settings.folder() / "Orvanta" / "settings.json");
    EXPECT_EQ(BasicSettingsStore::readString("Orvanta.FilePlus.LastError", "none"), "none");
    EXPECT_TRUE(BasicSettingsStore::readBool("Orvanta.Input.EnableRawGIPUSB", true));

    BasicSettingsStore::write("Orvanta.FilePlus.LastError", "Could not delete 'x'.");
    BasicSettingsStore::write("Orvanta.Input.EnableRawGIPUSB", false);
    BasicSettingsStore::write("Orvanta.Runtime.StatementBudget", 5000);

    EXPECT_EQ(BasicSettingsStore::readString("Orvanta.FilePlus.LastError", ""), "Could not delete 'x'.");
    EXPECT_FALSE(BasicSettingsStore::readBool("Orvanta.Input.EnableRawGIPUSB", true));
    EXPECT_EQ(BasicSettingsStore::readNumber("Orvanta.Runtime.StatementBudget", 1), 5000);
    // A value of another kind than the reader expects gives the reader's fallback.
    EXPECT_EQ(BasicSettingsStore::readNumber("Orvanta.FilePlus.LastError", 7), 7);
    EXPECT_TRUE(BasicSettingsStore::readBool("Orvanta.Runtime.StatementBudget", true));

    BasicSettingsStore::remove("Orvanta.Runtime.StatementBudget");
    EXPECT_FALSE(BasicSettingsStore::read("Orvanta.Runtime.StatementBudget").has_value());
    EXPECT_EQ(BasicSettingsStore::readString("Orvanta.FilePlus.LastError", ""), "Could not delete 'x'.");
}

TEST(SettingsStore, SeesChangesMadeByOthersOnEveryRead)
{
    SettingsFolderOverride settings;
    BasicSettingsStore::write("A", 1);
    writeFile(BasicSettingsStore::filePath(), R"({"A": 2, "B": "two"})");
    EXPECT_EQ(BasicSettingsStore::readNumber("A", 0), 2);
    // A write keeps what another process stored meanwhile.
    BasicSettingsStore::write("C", true);
    EXPECT_EQ(BasicSettingsStore::readString("B", ""), "two");
    EXPECT_EQ(BasicSettingsStore::readNumber("A", 0), 2);
}

TEST(SettingsStore, BrokenFileReadsEmptyAndIsSetAsideByTheNextWrite)
{
    // The four texts are a truncated object, valid JSON that is not an object, plain text, and
    // bytes that are not valid UTF-8. A fresh override for each case keeps each file separate.
    for (const std::string& broken : std::vector<std::string>{"{\"A\": 1", "[1, 2]", "not json", "\xff\xfe{}"}) {
        SettingsFolderOverride settings;
        const fs::path path = BasicSettingsStore::filePath();
        writeFile(path, broken);
        EXPECT_EQ(BasicSettingsStore::readNumber("A", 9), 9) << broken;
        // A read alone must not set the broken file aside. Only the later write does that, exactly
        // once, and the copy keeps the old bytes unchanged.
        EXPECT_TRUE(brokenCopies(path.parent_path()).empty());

        BasicSettingsStore::write("B", 3);
        EXPECT_EQ(BasicSettingsStore::readNumber("B", 0), 3);
        const auto copies = brokenCopies(path.parent_path());
        ASSERT_EQ(copies.size(), 1u) << broken;
        std::ifstream in(copies[0]);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), broken);
    }
}

TEST(SettingsStore, ConcurrentWritersLoseNoKey)
{
    SettingsFolderOverride settings;
    std::vector<std::thread> writers;
    // Four threads each write 25 distinct keys at the same time. All 100 keys must survive, so
    // each write has to merge with the file as the others left it.
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([t] {
            for (int i = 0; i < 25; ++i)
                BasicSettingsStore::write("K" + std::to_string(t) + "." + std::to_string(i), i);
        });
    for (auto& writer : writers) writer.join();
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < 25; ++i)
            EXPECT_EQ(BasicSettingsStore::readNumber("K" + std::to_string(t) + "." + std::to_string(i), -1), i);
}
