// The "files.user-selected" operations driven through their real panels, with files in a
// temporary folder.
#include "CapabilityBroker/FileCapabilityTestSupport.hpp"
#include "CapabilityBroker/ORVCapabilityFilePicker.hpp"
#include "CapabilityBroker/ORVUserSelectedFiles.hpp"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <sys/stat.h>
#include <thread>

using namespace FileCapabilityTest;
namespace fs = std::filesystem;

namespace {
// Runs an operation for the namespace "MyLib", converting the payload to bytes and the reply to
// text.
std::string perform(const std::string& operation, const std::string& payload)
{
    return text(ORVUserSelectedFiles::perform(operation, bytes(payload), "MyLib"));
}

// Options with an empty type list and one string member of the given byte length, made of 'x'
// characters.
std::string optionsWith(const std::string& member, std::size_t bytesLong)
{
    return R"({"allowedContentTypes":[],")" + member + R"(":")" + std::string(bytesLong, 'x') + R"("})";
}

std::string euros(int count)
{
    std::string text;
    for (int index = 0; index < count; ++index) text += "\u20ac";
    return text;
}

// For example, `types(2, 3)` gives `{"allowedContentTypes":["ttt","ttt"]}`.
std::string types(std::size_t count, std::size_t bytesLong = 10)
{
    std::string list;
    for (std::size_t index = 0; index < count; ++index) {
        list += (index ? "," : "") + ("\"" + std::string(bytesLong, 't') + "\"");
    }
    return R"({"allowedContentTypes":[)" + list + "]}";
}

class UserSelectedFilesTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    // Each test gets a fresh temporary folder, and `path` joins a name onto it.
    fs::path path(const std::string& name) const { return fs::path(folder.path().toStdString()) / name; }
};
} // namespace

// From the cases: an empty payload uses the defaults. The title may be up to 160 bytes, the
// message 1024 and the prompt 64. Up to 16 types are allowed, each 1 to 128 bytes.
TEST(PickerOptionsTest, LimitsAreCheckedInUTF8Bytes)
{
    struct Case {
        std::string payload;
        std::string expected;
    };
    const std::string accepted = "no error";
    const std::vector<Case> cases = {
        {"", accepted},
        {R"({"allowedContentTypes":[]})", accepted},
        {optionsWith("title", 160), accepted},
        {optionsWith("title", 161), invalidPayload},
        {optionsWith("message", 1024), accepted},
        {optionsWith("message", 1025), invalidPayload},
        {optionsWith("prompt", 64), accepted},
        {optionsWith("prompt", 65), invalidPayload},
        // Euro signs are three bytes each: 53 make 159 bytes, 54 make 162.
        {R"({"allowedContentTypes":[],"title":")" + euros(53) + R"("})", accepted},
        {R"({"allowedContentTypes":[],"title":")" + euros(54) + R"("})", invalidPayload},
        {types(16), accepted},
        {types(17), invalidPayload},
        {types(1, 128), accepted},
        {types(1, 129), invalidPayload},
        {types(1, 0), invalidPayload},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(failure([&] { ORVCapabilityFilePicker::decodePickerOptions(bytes(test.payload)); }), test.expected)
            << test.payload.substr(0, 80);
    }
    // A missing type list is a decoding failure, not a broker error.
    const std::string missing =
        failure([] { ORVCapabilityFilePicker::decodePickerOptions(bytes(R"({"title":"a"})")); });
    EXPECT_EQ(missing.find("[ORVOS:"), std::string::npos) << missing;
    EXPECT_NE(missing, "no error");
    // The validated list keeps the given types in order, including a value such as "b" that is not
    // a MIME type.
    EXPECT_EQ(ORVCapabilityFilePicker::validatedContentTypes(
                  ORVCapabilityFilePicker::decodePickerOptions(bytes(R"({"allowedContentTypes":["text/plain","b"]})"))),
              QStringList({"text/plain", "b"}));
}

TEST(PickerOptionsTest, SafeSuggestedFilenameKeepsOnlyATrustworthyLastComponent)
{
    // Only the last path component is kept, and a trailing slash is ignored. ".", "..", an empty
    // name, the root and no name give nothing. A name of 181 bytes gives nothing rather than being
    // shortened.
    const std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>> cases = {
        {"../../a.txt", "a.txt"},
        {"reports/2024/summary.csv", "summary.csv"},
        {"reports/2024/", "2024"},
        {"plain.pdf", "plain.pdf"},
        {"..", std::nullopt},
        {".", std::nullopt},
        {"a/..", std::nullopt},
        {"/", std::nullopt},
        {"", std::nullopt},
        {std::nullopt, std::nullopt},
        {std::string(180, 'n'), std::string(180, 'n')},
        {std::string(181, 'n'), std::nullopt},
    };
    for (const auto& [name, expected] : cases) {
        EXPECT_EQ(ORVCapabilityFilePicker::safeSuggestedFilename(name), expected) << name.value_or("<none>");
    }
}

TEST_F(UserSelectedFilesTest, ReadTextShowsTheDefaultPanelAndAnswersTextAndName)
{
    writeFile(path("note.txt"), "Grüße\n");
    // An empty payload and an empty type list both lead to the same default panel with no MIME
    // filter. `answerPanel` is called again for each request.
    for (const std::string& payload : {std::string(), std::string(R"({"allowedContentTypes":[]})")}) {
        PanelSeen seen;
        answerPanel(path("note.txt"), &seen);
        // The text comes back as stored, non-ASCII letters and newline included, next to the
        // chosen file's name.
        EXPECT_EQ(perform("read-text", payload), R"({"text":"Grüße\n","suggestedName":"note.txt"})");
        EXPECT_EQ(seen.title, "Choose a text file for MyLib");
        EXPECT_EQ(seen.message, "Orvanta will give this library access only to the file you select.");
        EXPECT_EQ(seen.prompt, "Open");
        EXPECT_EQ(seen.fileMode, QFileDialog::ExistingFile);
        EXPECT_TRUE(seen.mimeTypeFilters.isEmpty()) << seen.mimeTypeFilters.join(",").toStdString();
    }
}

// A given text replaces the default even when it is empty. A later request without those options
// gets the defaults again, so options do not carry over.
TEST_F(UserSelectedFilesTest, OptionsReplaceTheDefaultTextsEvenWhenEmpty)
{
    writeFile(path("a.txt"), "a");
    PanelSeen seen;
    answerPanel(path("a.txt"), &seen);
    perform("read-data",
            R"({"title":"","message":"Pick the log","prompt":"Use","allowedContentTypes":["text/plain"]})");
    EXPECT_EQ(seen.title, "");
    EXPECT_EQ(seen.message, "Pick the log");
    EXPECT_EQ(seen.prompt, "Use");
    EXPECT_EQ(seen.mimeTypeFilters, QStringList({"text/plain"}));

    answerPanel(path("a.txt"), &seen);
    perform("read-data", R"({"allowedContentTypes":[]})");
    EXPECT_EQ(seen.title, "Choose a file for MyLib");
    EXPECT_EQ(seen.message, "Only the file you select will be read. Binary reads are limited to 512 KiB.");
    EXPECT_EQ(seen.prompt, "Open");
}

TEST_F(UserSelectedFilesTest, ReadsAreBoundedAtTheirLimits)
{
    struct Case {
        std::string operation;
        std::size_t size;
        bool fits;
    };
    // The read-text limit is 1048576 bytes (1 MiB) and the read-data limit 524288 bytes (512 KiB).
    // One byte more fails as payload-too-large.
    const std::vector<Case> cases = {{"read-text", 1048576, true},
                                     {"read-text", 1048577, false},
                                     {"read-data", 524288, true},
                                     {"read-data", 524289, false}};
    for (const Case& test : cases) {
        writeFile(path("big"), std::string(test.size, 'a'));
        answerPanel(path("big"));
        std::string reply;
        const std::string outcome = failure([&] { reply = perform(test.operation, ""); });
        if (test.fits) {
            EXPECT_EQ(outcome, "no error") << test.operation << " " << test.size;
            // The reply is longer than the file because it wraps the content in JSON; data is also
            // base64-encoded.
            EXPECT_GT(reply.size(), test.size) << test.operation;
        } else {
            EXPECT_EQ(outcome, payloadTooLarge) << test.operation << " " << test.size;
        }
    }
}

TEST_F(UserSelectedFilesTest, InvalidUTF8FailsAsTextButIsReadAsData)
{
    // 0xFF 0xFE cannot begin valid UTF-8, so these three bytes fail as text. As data they encode
    // to base64 "//5B".
    writeFile(path("bytes.bin"), std::string("\xff\xfe\x41", 3));
    answerPanel(path("bytes.bin"));
    EXPECT_EQ(failure([&] { perform("read-text", ""); }), notUTF8);
    answerPanel(path("bytes.bin"));
    EXPECT_EQ(perform("read-data", ""), R"({"data":"//5B","suggestedName":"bytes.bin"})");
}

TEST_F(UserSelectedFilesTest, ASpecialFileIsNotRegularAndACancelledPanelIsCancelled)
{
    // A FIFO is picked. Reading it as text fails as not a regular file.
    ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
    answerPanel(path("pipe"));
    EXPECT_EQ(failure([&] { perform("read-text", ""); }), notRegularFile);
    // `std::nullopt` makes the panel be cancelled, which every operation reports as a user
    // cancellation.
    answerPanel(std::nullopt);
    EXPECT_EQ(failure([&] { perform("read-data", ""); }), cancelled);
    answerPanel(std::nullopt);
    EXPECT_EQ(failure([&] { perform("list-directory", ""); }), cancelled);
}

TEST_F(UserSelectedFilesTest, WritesProposeTheirNamesAndAnswerPathOrName)
{
    PanelSeen seen;
    answerPanel(path("out.txt"), &seen);
    // With an empty suggested name, the panel proposes "Export.txt". write-text answers with the
    // full path, while write-data answers with the bare name.
    EXPECT_EQ(perform("write-text", R"({"text":"hello","suggestedName":""})"),
              R"({"text":")" + path("out.txt").string() + R"(","suggestedName":"out.txt"})");
    EXPECT_EQ(readFile(path("out.txt")), "hello");
    EXPECT_EQ(seen.fileName, "Export.txt");
    EXPECT_EQ(seen.title, "Choose where MyLib may save a file");
    EXPECT_EQ(seen.message, "Choose the destination for this file.");
    EXPECT_EQ(seen.prompt, "Save");
    EXPECT_EQ(seen.acceptMode, QFileDialog::AcceptSave);

    answerPanel(path("out.bin"), &seen);
    // "AAEC" decodes to the three bytes 0, 1, 2.
    EXPECT_EQ(perform("write-data", R"({"data":"AAEC"})"), R"({"text":"out.bin","suggestedName":"out.bin"})");
    EXPECT_EQ(readFile(path("out.bin")), std::string("\0\1\2", 3));
    EXPECT_EQ(seen.fileName, "Export.bin");
    EXPECT_EQ(seen.title, "Choose where MyLib may save binary data");
    EXPECT_EQ(seen.message, "Choose the destination for this data.");

    // The suggested name is proposed as it stands.
    answerPanel(path("other.txt"), &seen);
    perform("write-text", R"({"text":"x","suggestedName":"report.md"})");
    EXPECT_EQ(seen.fileName, "report.md");
}

TEST_F(UserSelectedFilesTest, WriteLimitsAndOptionsAreCheckedBeforeAnyPanel)
{
    // No panel is answered here: a request that showed one would wait and then be cancelled.
    const std::string text(1048577, 'a');
    EXPECT_EQ(failure([&] { perform("write-text", R"({"text":")" + text + R"("})"); }), payloadTooLarge);
    // 524289 / 3 = 174763 in integer division; times 4 plus 4 gives 699056 characters. These
    // decode to 524292 bytes, over the 512 KiB limit.
    const std::string data(524289 / 3 * 4 + 4, 'A');
    EXPECT_EQ(failure([&] { perform("write-data", R"({"data":")" + data + R"("})"); }), payloadTooLarge);
    // An invalid picker option, here 17 types, is rejected before any panel too.
    EXPECT_EQ(failure([&] { perform("write-text", R"({"text":"a","pickerOptions":)" + types(17) + "}"); }),
              invalidPayload);
    // A 2 MiB text still passes the consent step; its size is checked after consent.
    EXPECT_EQ(
        ORVUserSelectedFiles::consentDetail("write-text", bytes(R"({"text":")" + std::string(2097152, 'a') + R"("})")),
        "A native file panel will ask you to select a location. Allowed types: any supported file type. ");
}

// Only immediate, non-hidden children are listed, so ".hidden" and "Sub/inner.txt" are absent. The
// symlink is reported as "other" without a size. The order sorts "file2" before "file10" and
// "link" before "Sub", which plain byte order would not do.
TEST_F(UserSelectedFilesTest, ListingNamesImmediateVisibleChildrenInNumericOrder)
{
    writeFile(path("top/file10.txt"), "0123456789");
    writeFile(path("top/file2.txt"), "");
    writeFile(path("top/.hidden"), "");
    writeFile(path("top/Sub/inner.txt"), "");
    fs::create_symlink("/etc", path("top/link"));
    PanelSeen seen;
    answerPanel(path("top"), &seen);
    const auto reply = ORVOSWire::decode<ORVOSCapabilityDirectoryListing>(
        ORVUserSelectedFiles::perform("list-directory", {}, "MyLib"));
    EXPECT_EQ(seen.title, "Choose a folder for MyLib");
    EXPECT_EQ(seen.message, "Only immediate, non-hidden child names and basic metadata will be listed.");
    EXPECT_EQ(seen.prompt, "Choose Folder");
    EXPECT_EQ(seen.fileMode, QFileDialog::Directory);
    EXPECT_FALSE(reply.wasTruncated);
    std::vector<std::string> seenItems;
    for (const auto& item : reply.items) {
        // Each item is summarised as name:kind:size (or "-"):"t" when a modification time is
        // present.
        seenItems.push_back(item.name + ":" + item.kind + ":" +
                            (item.size ? std::to_string(*item.size) : std::string("-")) + ":" +
                            (item.modifiedAt ? "t" : "-"));
    }
    EXPECT_EQ(seenItems,
              (std::vector<std::string>{"file2.txt:file:0:t", "file10.txt:file:10:t", "link:other:-:t",
                                        "Sub:directory:-:t"}));
    const auto modified = fs::last_write_time(path("top/file10.txt"));
    // The expected value is the file's modification time in Unix seconds minus
    // `ORVOSTimePoint::referenceDateOffset`. It is compared to within 1 ms.
    const double expected =
        std::chrono::duration<double>(std::chrono::file_clock::to_sys(modified).time_since_epoch()).count() -
        ORVOSTimePoint::referenceDateOffset;
    EXPECT_NEAR(reply.items[1].modifiedAt->secondsSinceReferenceDate, expected, 0.001);
}

TEST_F(UserSelectedFilesTest, AListingStopsAtTwoHundredEntries)
{
    // 200 items come back in every case, and `wasTruncated` is set only when the folder holds more
    // than 200.
    for (const std::size_t count : {std::size_t(200), std::size_t(201), std::size_t(250)}) {
        const fs::path top = path("many" + std::to_string(count));
        for (std::size_t index = 0; index < count; ++index) {
            writeFile(top / ("f" + std::to_string(index)), "");
        }
        answerPanel(top);
        const auto reply = ORVOSWire::decode<ORVOSCapabilityDirectoryListing>(
            ORVUserSelectedFiles::perform("list-directory", {}, "MyLib"));
        EXPECT_EQ(reply.items.size(), 200u) << count;
        EXPECT_EQ(reply.wasTruncated, count > 200) << count;
    }
}

TEST_F(UserSelectedFilesTest, APanelAskedForFromAnotherThreadRunsOnTheGUIThread)
{
    writeFile(path("worker.txt"), "from the queue");
    answerPanel(path("worker.txt"));
    // `done` is atomic because the worker writes it while this thread polls it. `reply` and
    // `outcome` are read only after `join`.
    std::atomic<bool> done = false;
    std::string reply;
    std::string outcome;
    std::thread queue([&] {
        outcome = failure([&] { reply = perform("read-text", ""); });
        done = true;
    });
    QElapsedTimer clock;
    clock.start();
    // The panel runs on this thread, so events are processed in 50 ms slices, for at most 20 s,
    // until the worker reports it is done.
    while (!done && clock.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    queue.join();
    EXPECT_EQ(outcome, "no error");
    EXPECT_EQ(reply, R"({"text":"from the queue","suggestedName":"worker.txt"})");
}

TEST(UserSelectedFilesConsentTest, TheSentenceNamesTheTypesAndTheTitle)
{
    // The sentence lists the types joined by ", ", or "any supported file type" when the list is
    // empty, and then appends the title. A 120-character title is cut to its first 100.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "A native file panel will ask you to select a location. Allowed types: any supported file type. "},
        {R"({"allowedContentTypes":["public.plain-text","text/csv"],"title":"Import"})",
         "A native file panel will ask you to select a location. Allowed types: public.plain-text, text/csv. "
         "Import"},
        {R"({"allowedContentTypes":[],"title":")" + std::string(120, 'T') + R"("})",
         "A native file panel will ask you to select a location. Allowed types: any supported file type. " +
             std::string(100, 'T')},
    };
    for (const auto& [payload, expected] : cases) {
        EXPECT_EQ(ORVUserSelectedFiles::consentDetail("read-text", bytes(payload)), expected) << payload;
    }
    // Invalid options fail in the consent step as well, and an unknown operation is named as
    // unsupported under files.user-selected.
    EXPECT_EQ(failure([] { ORVUserSelectedFiles::consentDetail("list-directory", bytes(types(17))); }), invalidPayload);
    EXPECT_EQ(failure([] { ORVUserSelectedFiles::perform("delete", {}, "MyLib"); }),
              "[ORVOS:unsupported-operation] Unsupported capability operation: files.user-selected/delete.");
}
