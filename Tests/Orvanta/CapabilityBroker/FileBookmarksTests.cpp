// The "files.bookmarks" operations: a folder or file chosen once, then reached by identifier,
// with files in a temporary folder and the store in the test process's own settings.
#include "CapabilityBroker/FileCapabilityTestSupport.hpp"
#include "CapabilityBroker/ORVFileBookmarks.hpp"

#include "Capabilities/ORVOSFileRecords.hpp"
#include "Foundation/BasicUnicode.hpp"

#include <gtest/gtest.h>

using namespace FileCapabilityTest;
namespace fs = std::filesystem;

namespace {
class FileBookmarksTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    std::string nameSpace = std::string("Lib") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::path path(const std::string& name) const { return fs::path(folder.path().toStdString()) / name; }

    std::string perform(const std::string& operation, const std::string& payload, const std::string& ns = {})
    {
        return text(ORVFileBookmarks::perform(operation, bytes(payload), ns.empty() ? nameSpace : ns));
    }
    ORVOSBookmarkSummary select(const fs::path& item)
    {
        answerPanel(item);
        return ORVOSWire::decode<ORVOSBookmarkSummary>(perform("select", ""));
    }
    static std::string request(const std::string& identifier, const std::string& relativePath = "")
    {
        return R"({"identifier":")" + identifier + "\"" +
            (relativePath.empty() ? "" : R"(,"relativePath":")" + relativePath + "\"") + "}";
    }
};
} // namespace

TEST(BookmarkRulesTest, RelativePathsAndIdentifiers)
{
    const std::vector<std::pair<std::optional<std::string>, bool>> paths = {{std::nullopt, true},
                                                                            {"a/b.txt", true},
                                                                            {"a", true},
                                                                            {"", false},
                                                                            {"/a", false},
                                                                            {"a//b", false},
                                                                            {"a/", false},
                                                                            {"./a", false},
                                                                            {"a/../b", false},
                                                                            {"..", false},
                                                                            {std::string("a\0b", 3), false},
                                                                            {std::string(1024, 'p'), true},
                                                                            {std::string(1025, 'p'), false}};
    for (const auto& [path, valid] : paths) {
        EXPECT_EQ(ORVFileBookmarks::validBookmarkRelativePath(path), valid) << path.value_or("<none>");
    }
    const std::vector<std::pair<std::string, bool>> identifiers = {
        {"0f8e-AB", true}, {"", false}, {std::string(64, 'a'), true}, {std::string(65, 'a'), false}, {"a_b", false},
        {"a b", false},    {"é", false}};
    for (const auto& [identifier, valid] : identifiers) {
        EXPECT_EQ(ORVFileBookmarks::validIdentifier(identifier), valid) << identifier;
    }
}

TEST_F(FileBookmarksTest, AFolderIsRememberedAndReachedByIdentifier)
{
    EXPECT_EQ(perform("list", ""), "[]");
    writeFile(path("docs/a.txt"), "alpha");
    writeFile(path("docs/sub/b.txt"), "beta");
    writeFile(path("outside.txt"), "secret");
    fs::create_symlink(path("outside.txt"), path("docs/escape"));

    PanelSeen seen;
    answerPanel(path("docs"), &seen);
    const auto summary = ORVOSWire::decode<ORVOSBookmarkSummary>(perform("select", ""));
    EXPECT_EQ(seen.title, "Choose a file or folder to remember for " + nameSpace);
    EXPECT_EQ(seen.message, "Orvanta will store a security-scoped bookmark in this app's private container.");
    EXPECT_EQ(seen.prompt, "Remember");
    EXPECT_EQ(summary.name, "docs");
    EXPECT_EQ(summary.kind, "directory");
    EXPECT_EQ(summary.identifier.size(), 36u);
    EXPECT_TRUE(ORVFileBookmarks::validIdentifier(summary.identifier));
    EXPECT_EQ(summary.identifier, BasicUnicode::lowercased(summary.identifier));
    const std::string id = summary.identifier;

    // Namespaces differing only in case share the store; others never see it.
    EXPECT_EQ(perform("list", "", BasicUnicode::lowercased(nameSpace)),
              R"([{"identifier":")" + id + R"(","name":"docs","kind":"directory"}])");
    EXPECT_EQ(perform("list", "", "SomeoneElse"), "[]");
    EXPECT_EQ(failure([&] { perform("read", request(id, "a.txt"), "SomeoneElse"); }), invalidPayload);

    EXPECT_EQ(perform("read", request(id, "a.txt")),
              R"({"identifier":")" + id + R"(","suggestedName":"a.txt","data":"YWxwaGE="})");
    EXPECT_EQ(failure([&] { perform("read", request(id)); }), payloadTooLarge);
    EXPECT_EQ(failure([&] { perform("read", request(id, "escape")); }), invalidPayload);

    const auto listing = ORVOSWire::decode<ORVOSBookmarkDirectoryListing>(
        ORVFileBookmarks::perform("list-directory", bytes(request(id)), nameSpace));
    std::vector<std::string> names;
    for (const auto& item : listing.items) names.push_back(item.name + ":" + item.kind);
    EXPECT_EQ(names, (std::vector<std::string>{"a.txt:file", "sub:directory"}));
    const auto inner = ORVOSWire::decode<ORVOSBookmarkDirectoryListing>(
        ORVFileBookmarks::perform("list-directory", bytes(request(id, "sub")), nameSpace));
    ASSERT_EQ(inner.items.size(), 1u);
    EXPECT_EQ(inner.items[0].name, "b.txt");
    for (const std::string bad : {"sub/", "../x"}) {
        EXPECT_EQ(failure([&] { ORVFileBookmarks::consentDetail("list-directory", bytes(request(id, bad))); }),
                  invalidPayload)
            << bad;
    }

    EXPECT_EQ(perform("revoke", request(id, "ignored/..")),
              R"({"text":"Persistent bookmark revoked.","bytesTransferred":0})");
    EXPECT_EQ(failure([&] { perform("revoke", request(id)); }), invalidPayload);
    EXPECT_EQ(perform("list", ""), "[]");
}

TEST_F(FileBookmarksTest, WritesStayInsideTheFolderAndWithinTheirLimit)
{
    writeFile(path("box/plain"), "x");
    const std::string id = select(path("box")).identifier;
    std::string data(524288, 'z');
    const std::string encoded = QByteArray::fromStdString(data).toBase64().toStdString();
    const std::string payload = R"({"identifier":")" + id + R"(","relativePath":"out.bin","data":")" + encoded + "\"}";
    EXPECT_EQ(perform("write", payload),
              R"({"text":"Wrote 524288 bytes through the saved bookmark.","bytesTransferred":524288})");
    EXPECT_EQ(readFile(path("box/out.bin")), data);

    const std::string over = QByteArray(524289, 'z').toBase64().toStdString();
    const std::string tooLarge = R"({"identifier":")" + id + R"(","relativePath":"o","data":")" + over + "\"}";
    EXPECT_EQ(failure([&] { ORVFileBookmarks::consentDetail("write", bytes(tooLarge)); }), invalidPayload);

    const auto write = [&](const std::string& relativePath) {
        return failure([&] {
            perform("write",
                    R"({"identifier":")" + id + R"(","relativePath":")" + relativePath + R"(","data":"YQ=="})");
        });
    };
    EXPECT_EQ(write("new/file.txt"),
              "Could not read the attributes of '" + path("box/new").string() + "': No such file or directory.");
    EXPECT_EQ(write("plain/file.txt"), directoryUnavailable);
    fs::create_directory(path("box/folder"));
    EXPECT_EQ(write("folder"), notRegularFile);
    fs::create_symlink(path("elsewhere.txt"), path("box/link"));
    EXPECT_EQ(write("link"), invalidPayload);
    EXPECT_FALSE(fs::exists(path("elsewhere.txt")));
}

TEST_F(FileBookmarksTest, AFileBookmarkTakesNoPathAndIsRefreshedWhenReplaced)
{
    writeFile(path("one.txt"), "first");
    const std::string id = select(path("one.txt")).identifier;
    EXPECT_EQ(failure([&] { perform("read", request(id, "x")); }), invalidPayload);
    EXPECT_EQ(failure([&] { perform("list-directory", request(id)); }), directoryUnavailable);

    const auto before = ORVFileBookmarks::loadBookmarks(nameSpace).at(id);
    // Another item takes the place of the chosen one.
    writeFile(path("replacement.txt"), "second");
    fs::rename(path("replacement.txt"), path("one.txt"));
    EXPECT_EQ(perform("read", request(id)),
              R"({"identifier":")" + id + R"(","suggestedName":"one.txt","data":"c2Vjb25k"})");
    const auto after = ORVFileBookmarks::loadBookmarks(nameSpace).at(id);
    EXPECT_NE(after.bookmarkData, before.bookmarkData);
    EXPECT_EQ(after.name, "one.txt");
    EXPECT_EQ(after.kind, "file");

    // An item that is gone fails as the system reports it, and the bookmark stays.
    fs::remove(path("one.txt"));
    EXPECT_EQ(failure([&] { perform("read", request(id)); }),
              "Could not resolve the bookmark of '" + path("one.txt").string() + "': No such file or directory.");
    EXPECT_EQ(ORVFileBookmarks::loadBookmarks(nameSpace).size(), 1u);
}

TEST_F(FileBookmarksTest, TheSixtyFifthBookmarkIsRefusedAndNothingIsStored)
{
    writeFile(path("f.txt"), "");
    ORVFileBookmarks::Store store;
    const ORVFileBookmarks::Record record{{'{', '}'}, "f.txt", "file"};
    for (int index = 0; index < 64; ++index) {
        store["id-" + std::to_string(100 + index)] = record;
    }
    ORVFileBookmarks::saveBookmarks(store, nameSpace);
    answerPanel(path("f.txt"));
    EXPECT_EQ(failure([&] { perform("select", ""); }), payloadTooLarge);
    EXPECT_EQ(ORVFileBookmarks::loadBookmarks(nameSpace), store);
    answerPanel(std::nullopt);
    EXPECT_EQ(failure([&] { perform("select", ""); }), cancelled);
}
