// The audit log: one compact line per request, the newest 500 kept, failures only logged.
#include "Capabilities/ORVOSCapabilityAuditStore.hpp"
#include "Foundation/BasicUUID.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Each test gets its own home folder.
class CapabilityAuditStoreTest : public ::testing::Test {
protected:
    // Temporary folder that SetUp installs as HOME, so the store's log path resolves inside it and
    // never touches the real home.
    fs::path home;
    fs::path file;
    // Holds HOME as it was before the test. An empty optional means HOME was unset, so TearDown
    // unsets it again instead of setting it to an empty string.
    std::optional<std::string> previousHome;

    void SetUp() override
    {
        // A random suffix gives each test its own folder, so runs in parallel never share a log.
        home = fs::temp_directory_path() / ("orv-audit-" + BasicUUID::randomText());
        fs::create_directories(home);
        if (const char* saved = std::getenv("HOME")) previousHome = saved;
        ::setenv("HOME", home.c_str(), 1);
        // The path the store is expected to derive from HOME; the first test checks it against
        // fileURL().
        file = home / ".local/share/Orvanta/Logs/CapabilityAudit.jsonl";
    }
    void TearDown() override
    {
        if (previousHome)
            ::setenv("HOME", previousHome->c_str(), 1);
        else
            ::unsetenv("HOME");
        // Runs after HOME is restored, so nothing outside the test folder is affected.
        fs::remove_all(home);
    }

    static void put(const fs::path& path, const std::string& bytes)
    {
        fs::create_directories(path.parent_path());
        // Binary mode writes CR, NEL and invalid UTF-8 bytes exactly as given, which the break and
        // damage tests depend on.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string contents(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    static std::vector<std::string> lines(const std::string& text)
    {
        std::vector<std::string> result;
        std::size_t start = 0;
        // Splits on LF only, leaving terminators out of each line. For "a\nb\n" it yields "a" and
        // "b", and start ends at 4, which equals the size. For "a\nb" the trailing "b" is dropped
        // and start stays at 2, so the check below fails.
        for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            result.push_back(text.substr(start, end - start));
        EXPECT_EQ(start, text.size()) << "the last line does not end in LF";
        return result;
    }
    static unsigned mode(const fs::path& path)
    {
        // Zero-initialised, so a failed stat returns mode 0 and a missing path fails the mode
        // checks instead of reading garbage.
        struct stat info { };
        ::stat(path.c_str(), &info);
        // The mask drops the file-type bits and keeps the permission, setuid, setgid and sticky
        // bits.
        return info.st_mode & 07777;
    }
    static void appendOne(const std::string& requestID = "req-1")
    {
        ORVOSCapabilityAuditStore::append(requestID, "MyLib", "clipboard.text", "read", "allowed-once:success");
    }
};

TEST_F(CapabilityAuditStoreTest, TheFirstAppendCreatesThePrivateFoldersAndOneCompactLine)
{
    // Only .local is made here, so share, Orvanta and Logs must be created by append, and their
    // 0700 modes come from the store.
    fs::create_directories(home / ".local");
    EXPECT_EQ(ORVOSCapabilityAuditStore::fileURL(), file);
    const ORVOSTimePoint before = ORVOSTimePoint::now();
    // Spaces, capitals and a slash go in unchanged. The audit store records the fields verbatim,
    // unlike the grant store, which normalises them.
    ORVOSCapabilityAuditStore::append("r-1", " My Lib ", " Clipboard.Text ", "Read/All", "denied:denied");
    const ORVOSTimePoint after = ORVOSTimePoint::now();

    const std::vector<std::string> written = lines(contents(file));
    ASSERT_EQ(written.size(), 1u);
    const nlohmann::ordered_json line = nlohmann::ordered_json::parse(written[0]);
    const std::string id = line["id"];
    const double timestamp = line["timestamp"];
    // 36 characters of uppercase hex and hyphens, the text form of a UUID.
    EXPECT_EQ(id.size(), 36u);
    EXPECT_EQ(id.find_first_not_of("0123456789ABCDEF-"), std::string::npos);
    EXPECT_GE(timestamp, before.secondsSinceReferenceDate);
    EXPECT_LE(timestamp, after.secondsSinceReferenceDate);
    // Checks the exact compact form: these keys in this order, with no spaces. The timestamp's own
    // dump is reused because its digits cannot be predicted.
    EXPECT_EQ(written[0],
              "{\"id\":\"" + id + "\",\"timestamp\":" + line["timestamp"].dump() +
                  ",\"requestID\":\"r-1\",\"namespace\":\" My Lib \",\"capability\":\" Clipboard.Text "
                  "\",\"operation\":\"Read/All\",\"outcome\":\"denied:denied\"}");

    EXPECT_EQ(mode(home / ".local/share"), 0700u);
    EXPECT_EQ(mode(home / ".local/share/Orvanta"), 0700u);
    EXPECT_EQ(mode(home / ".local/share/Orvanta/Logs"), 0700u);
    EXPECT_EQ(mode(file), 0600u);
}

TEST_F(CapabilityAuditStoreTest, TheNewest499EarlierLinesAreKeptAsText)
{
    std::string text;
    for (int i = 1; i <= 500; ++i) text += "line " + std::to_string(i) + "\n";
    put(file, text);
    appendOne("req-501");

    const std::vector<std::string> written = lines(contents(file));
    ASSERT_EQ(written.size(), 500u);
    EXPECT_EQ(written.front(), "line 2");
    // Index 498 is the last of the kept old lines; 499 is the new entry.
    EXPECT_EQ(written[498], "line 500");
    EXPECT_EQ(nlohmann::json::parse(written.back())["requestID"], "req-501");
}

TEST_F(CapabilityAuditStoreTest, EveryKindOfLineBreakIsRewrittenAsLFWithoutEmptyLines)
{
    const struct {
        const char* name;
        std::string separator;
    } cases[] = {
        {"CR LF with blank lines", "\r\n\r\n"},
        {"CR", "\r"},
        {"VT and FF", "\v\f"},
        {"NEL", "\xC2\x85"},
        {"LINE SEPARATOR", "\xE2\x80\xA8"},
        {"PARAGRAPH SEPARATOR then LF", "\xE2\x80\xA9\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The text also starts with a separator, so leading blank lines must vanish too.
        std::string text = c.separator;
        for (int i = 1; i <= 10; ++i) text += "{\"n\":" + std::to_string(i) + "}" + c.separator;
        put(file, text);
        appendOne();

        const std::vector<std::string> written = lines(contents(file));
        // 11 lines: the ten old objects plus the appended entry.
        ASSERT_EQ(written.size(), 11u);
        for (int i = 1; i <= 10; ++i) EXPECT_EQ(written[i - 1], "{\"n\":" + std::to_string(i) + "}");
        EXPECT_EQ(nlohmann::json::parse(written[10])["outcome"], "allowed-once:success");
    }
}

TEST_F(CapabilityAuditStoreTest, AFileThatCannotBeTrustedIsReplacedByTheNewLine)
{
    // One line of invalid UTF-8 makes the whole old file be discarded, not just that line.
    put(file, "old line\n\xFF\xFE not UTF-8\n");
    appendOne();
    EXPECT_EQ(lines(contents(file)).size(), 1u);

    // One byte over maximumFileBytes is enough for the old text to be discarded.
    put(file, std::string(ORVOSCapabilityAuditStore::maximumFileBytes + 1, 'x'));
    appendOne();
    EXPECT_EQ(lines(contents(file)).size(), 1u);

    // A link in the file's place is replaced itself; what it pointed at stays as it was.
    const fs::path elsewhere = home / "elsewhere.txt";
    put(elsewhere, "keep me\n");
    fs::remove(file);
    // The log path is made a link to another file before appending.
    fs::create_symlink(elsewhere, file);
    appendOne();
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(file)));
    EXPECT_EQ(lines(contents(file)).size(), 1u);
    EXPECT_EQ(contents(elsewhere), "keep me\n");
}

TEST_F(CapabilityAuditStoreTest, AWriteFailureIsLoggedAndTheCallerGoesOn)
{
    // A plain file at .local blocks creating .local/share. The exact message, including the
    // system's "Not a directory" text, is checked.
    put(home / ".local", "a file where a folder belongs");
    ::testing::internal::CaptureStderr();
    appendOne();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "ORV OS capability audit log could not be written: Could not create the folder '" + home.string() +
                  "/.local/share': Not a directory.\n");
    EXPECT_EQ(contents(home / ".local"), "a file where a folder belongs");

    fs::remove(home / ".local");
    // A folder sits where the log file belongs. The failure text depends on the step that fails,
    // so only the prefix and a single line are checked.
    fs::create_directories(file / "inside");
    ::testing::internal::CaptureStderr();
    appendOne();
    const std::string logged = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(logged.rfind("ORV OS capability audit log could not be written: ", 0), 0u) << logged;
    EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), 1) << logged;
    EXPECT_TRUE(fs::is_directory(file / "inside"));
}

TEST_F(CapabilityAuditStoreTest, AnEntryThatCannotBeEncodedIsDroppedSilently)
{
    ::testing::internal::CaptureStderr();
    // Invalid UTF-8 in the namespace: nothing goes to stderr and no folder is created, so the
    // entry is encoded before any filesystem work.
    ORVOSCapabilityAuditStore::append("r", "My\xFFLib", "clipboard.text", "read", "denied:denied");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(fs::exists(home / ".local"));
}

TEST_F(CapabilityAuditStoreTest, ConcurrentAppendsLoseNoLineAndEachHasItsOwnID)
{
    std::vector<std::thread> threads;
    // 6 threads × 15 appends = 90 entries. Interleaved writes would break a line and make parse
    // throw.
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 15; ++i) appendOne(std::to_string(t) + "-" + std::to_string(i));
        });
    for (std::thread& thread : threads) thread.join();

    std::set<std::string> ids, requests;
    for (const std::string& line : lines(contents(file))) {
        const nlohmann::json object = nlohmann::json::parse(line);
        ids.insert(object["id"].get<std::string>());
        requests.insert(object["requestID"].get<std::string>());
    }
    // 90 distinct IDs and 90 distinct request IDs show that no append was lost or overwritten.
    EXPECT_EQ(ids.size(), 90u);
    EXPECT_EQ(requests.size(), 90u);
}

} // namespace
