// Publishing from the shelf: the source-only archive, the confirmation and the upload.
#include "Shelf/ORVRegistryShelfArchive.hpp"
#include "Shelf/ORVRegistryShelfError.hpp"
#include "Shelf/ShelfTestSupport.hpp"

#include "Foundation/BasicBase64.hpp"
#include "Foundation/BasicTemporaryFolder.hpp"

#include <QPushButton>

#include <fstream>
#include <random>

using namespace ShelfTesting;
namespace fs = std::filesystem;

namespace {

// The manifest text, line break included; the upload test compares the uploaded manifest part byte
// for byte against this string.
const std::string manifestText = "{\"name\": \"math\", \"namespace\": \"MathKit\",\n \"version\": \"1.2.0\"}";

// A package folder with everything a developer's folder tends to hold.
fs::path makePackage(const ModuleTestFolder& folder, const std::string& name = "Demo.swlib")
{
    folder.write(name + "/manifest.json", manifestText);
    folder.write(name + "/Package.swift", "// swift-tools-version:5.9\n");
    folder.write(name + "/Sources/Demo/Demo.swift", "public struct Demo {}\n");
    // This dot-file sits inside the listed Sources folder, and the archive test expects it to be
    // kept.
    folder.write(name + "/Sources/Demo/.notes", "kept: nothing inside a listed folder is filtered\n");
    folder.write(name + "/Examples/Usage.sb", "Demo.Run()\n");
    folder.write(name + "/README.md", "# Demo\n");
    // The archive test expects these four files to be left out: build output, a binary, the token
    // itself and a loose text file.
    folder.write(name + "/.build/debug/Demo.o", "object");
    folder.write(name + "/Artifacts/libDemo.so", "binary");
    folder.write(name + "/.publisher-token", publisherToken);
    folder.write(name + "/notes.txt", "private");
    return folder / name;
}

std::vector<std::string> archiveNames(const ModuleTestFolder& folder, const std::string& bytes)
{
    // listEntries reads from a path, so the received bytes go to a file first; the file is removed
    // afterwards so later calls start clean.
    const fs::path zip = folder.write("received.zip", bytes);
    std::vector<std::string> names;
    for (const auto& entry : ORVRegistryShelfArchive::listEntries(zip)) names.push_back(entry.name);
    fs::remove(zip);
    return names;
}

// Lists every "orv-publish-" folder under the private temporary folder; each publishing test
// expects none, so every archive attempt, refused or not, must remove its work folder.
std::vector<std::string> leftoverWorkFolders()
{
    std::vector<std::string> found;
    for (const auto& item : fs::directory_iterator(BasicTemporaryFolder::privateFolder())) {
        if (item.path().filename().string().starts_with("orv-publish-")) found.push_back(item.path().string());
    }
    return found;
}

// Finds the button by object name anywhere under the view.
QPushButton* headerButton(QWidget& view, const char* name) { return view.findChild<QPushButton*>(name); }

} // namespace

TEST_F(ShelfTest, SourceArchiveHoldsOnlyThePublishedEntriesUnderThePackageFolder)
{
    const fs::path package = makePackage(folder_);
    const std::string archive = ORVRegistryShelfModel::makeSourceArchive(package);
    // Ten entries: four folder entries ending in a slash and six files, all under the package
    // folder's own name; of the ten files makePackage writes, four are absent.
    EXPECT_EQ(archiveNames(folder_, archive),
              (std::vector<std::string>{
                  "Demo.swlib/",
                  "Demo.swlib/Examples/",
                  "Demo.swlib/Examples/Usage.sb",
                  "Demo.swlib/Package.swift",
                  "Demo.swlib/README.md",
                  "Demo.swlib/Sources/",
                  "Demo.swlib/Sources/Demo/",
                  "Demo.swlib/Sources/Demo/.notes",
                  "Demo.swlib/Sources/Demo/Demo.swift",
                  "Demo.swlib/manifest.json",
              }));
    EXPECT_EQ(leftoverWorkFolders(), std::vector<std::string>{});
}

TEST_F(ShelfTest, SourceArchiveRefusalsLeaveNoWorkFolder)
{
    const fs::path noSwift = makePackage(folder_, "Portable.swlib");
    fs::remove(noSwift / "Package.swift");
    const fs::path noManifest = makePackage(folder_, "Nameless.swlib");
    fs::remove(noManifest / "manifest.json");
    const fs::path huge = makePackage(folder_, "Huge.swlib");
    {
        // Random bytes do not compress, so the archive passes 50 MiB.
        std::mt19937 random(7);
        // 52,428,800 bytes is exactly 50 MiB (50 × 1,048,576); the fixed seed 7 makes the bytes
        // the same on every run.
        std::string bytes(52'428'800, '\0');
        // Each mt19937 output is 32 bits, and the cast keeps only its low byte.
        for (char& byte : bytes) byte = static_cast<char>(random());
        std::ofstream(huge / "Sources" / "blob.bin", std::ios::binary) << bytes;
    }
    // The two missing-file packages share one message, so that message does not say which file is
    // missing.
    const std::pair<fs::path, const char*> table[] = {
        {noSwift, "Publishing requires manifest.json and Package.swift."},
        {noManifest, "Publishing requires manifest.json and Package.swift."},
        {huge, "This library archive exceeds the Registry's 50 MB upload/download limit."},
    };
    // Each refusal must throw exactly its message and leave no work folder behind, including the
    // oversized case, where the limit is checked on the archive itself.
    for (const auto& [package, message] : table) {
        try {
            ORVRegistryShelfModel::makeSourceArchive(package);
            // Reached only when nothing was thrown; an exception of another type escapes this
            // catch and gtest reports it.
            ADD_FAILURE() << package << ": no error";
        } catch (const ORVRegistryShelfError& error) {
            EXPECT_STREQ(error.what(), message) << package;
        }
        EXPECT_EQ(leftoverWorkFolders(), std::vector<std::string>{}) << package;
    }
}

TEST_F(ShelfTest, ConfirmedPublishUploadsTheManifestAndArchiveThenSelectsThePackage)
{
    // One catalogue package with slug "math" and latest version 1.2.0, the same version the local
    // manifest declares.
    serve(nlohmann::json::array({package("math", "Math Helpers", "1.2.0", {"1.2.0"})}));
    // Because a token is already stored, the header button reads "Publisher Ready" without any
    // import.
    storedToken_ = publisherToken;
    auto given = inputs();
    given.currentPackageURL = makePackage(folder_);
    auto view = openShelf(std::move(given));
    std::vector<std::string> statuses;
    // Records each distinct status in order and drops repeats from consecutive changed signals, so
    // the list below is the progression a user would see.
    QObject::connect(&view->model(), &ORVRegistryShelfModel::changed, [&] {
        const std::string& status = view->model().state().statusMessage;
        if (statuses.empty() || statuses.back() != status) statuses.push_back(status);
    });
    EXPECT_EQ(headerButton(*view, "tokenButton")->text(), "Publisher Ready");
    EXPECT_EQ(headerButton(*view, "tokenButton")->toolTip(),
              "Import the private .publisher-token file created by the ORV Registry deployment tool. It is saved in "
              "Linux keyring.");

    // The click saves the document once, before the confirmation is shown.
    headerButton(*view, "publishButton")->click();
    EXPECT_EQ(saves_, 1);
    ASSERT_TRUE(eventually([] { return dialog("Publish this library publicly?") != nullptr; }));
    press(dialog("Publish this library publicly?"), "Publish Publicly");
    // After the upload the shelf reloads and opens the published package, so details appearing
    // marks the end of the whole flow.
    ASSERT_TRUE(eventually([&] { return view->model().state().packageDetails.has_value(); }));
    EXPECT_EQ(view->model().state().selectedPackage->slug, "math");
    // Six statuses: the first load, archiving, uploading, a success line built from the manifest's
    // namespace and version and the slug, a second load, then inspecting the selected package.
    EXPECT_EQ(statuses,
              (std::vector<std::string>{"Loaded 1 package(s) from the ORV Registry.",
                                        "Preparing source-only library archive…",
                                        "Publishing to the ORV Library Shelf…", "Published MathKit 1.2.0 · math.",
                                        "Loaded 1 package(s) from the ORV Registry.", "Inspecting Math Helpers."}));
    EXPECT_FALSE(view->model().state().isPublishing);

    // Keeps the last POST the server logged; the upload must be sent as a multipart request.
    nlohmann::json upload;
    for (const auto& request : server_->requests()) {
        if (request["method"] == "POST") upload = request;
    }
    ASSERT_TRUE(upload.contains("multipart"));
    std::map<std::string, std::string> parts;
    // The server log carries each part's body in base64; value() throws if a body does not decode.
    for (const auto& part : upload["multipart"]) {
        const auto bytes = BasicBase64::decode(part["bodyBase64"].get<std::string>()).value();
        parts[part["name"]] = std::string(bytes.begin(), bytes.end());
    }
    EXPECT_EQ(parts["manifest"], manifestText);
    // The uploaded archive holds the same ten entries as in the archive test.
    EXPECT_EQ(archiveNames(folder_, parts["archive"]).size(), 10u);
    EXPECT_EQ(leftoverWorkFolders(), std::vector<std::string>{});
}

TEST_F(ShelfTest, PublishRefusalsShowTheirTextAndStartNothing)
{
    serve(nlohmann::json::array());
    struct Row {
        const char* situation;
        std::optional<std::string> token;
        bool saveSucceeds;
        bool dropTokenBeforeConfirming;
        const char* error;
    };
    // Four refusals; only "token rejected" gets as far as the server, so it is the one row
    // expected to set isPublishing.
    const Row table[] = {
        {"no token", std::nullopt, true, false,
         "Import your private .publisher-token file first. ORV stores it in Linux keyring; it is never embedded in the "
         "app."},
        {"save fails", publisherToken, false, false, "Save your library code before publishing."},
        {"token gone", publisherToken, true, true,
         "The publisher token is no longer available in keyring. Import it again."},
        {"token rejected", std::string(64, 'c'), true, false,
         "The Registry rejected the publisher token in keyring. Re-import the .publisher-token file from your ORV "
         "Library Registry deployment folder."},
    };
    // Each row resets the stored token and the save outcome, then opens its own view.
    for (const Row& row : table) {
        storedToken_ = row.token;
        saveSucceeds_ = row.saveSucceeds;
        auto given = inputs();
        given.currentPackageURL = makePackage(folder_);
        auto view = openShelf(std::move(given));
        bool publishing = false;
        QObject::connect(&view->model(), &ORVRegistryShelfModel::changed,
                         [&] { publishing = publishing || view->model().state().isPublishing; });
        headerButton(*view, "publishButton")->click();
        // The "no token" and "save fails" rows never show the confirmation, so nothing is pressed
        // for them.
        if (dialog("Publish this library publicly?")) {
            // Removing the token after the confirmation appears but before it is pressed reaches
            // the "no longer available" refusal.
            if (row.dropTokenBeforeConfirming) storedToken_.reset();
            press(dialog("Publish this library publicly?"), "Publish Publicly");
        }
        ASSERT_TRUE(eventually([&] { return !view->model().state().errorMessage.empty(); })) << row.situation;
        EXPECT_TRUE(eventually([&] { return !view->model().state().isPublishing; }));
        EXPECT_EQ(labelText(*view, "footerMessage"), row.error) << row.situation;
        // publishing records whether isPublishing was ever true; the rejected row's token is 64
        // 'c' characters, not the server's token, so the upload starts and is then turned down.
        EXPECT_EQ(publishing, std::string(row.situation) == "token rejected") << row.situation;
        // The expected text follows row.token, so in "token gone" the button still reads ready
        // after the stored token was dropped.
        EXPECT_EQ(headerButton(*view, "tokenButton")->text(), row.token ? "Publisher Ready" : "Set Publisher Token")
            << row.situation;
        EXPECT_EQ(dialog("Publish this library publicly?"), nullptr);
    }
}

TEST_F(ShelfTest, TokenImportTurnsTheButtonReadyAndAWrongFileKeepsTheEarlierToken)
{
    serve(nlohmann::json::array());
    auto given = inputs();
    given.currentPackageURL = makePackage(folder_);
    auto view = openShelf(std::move(given));
    auto* token = headerButton(*view, "tokenButton");
    EXPECT_EQ(token->text(), "Set Publisher Token");

    // The file starts with a UTF-8 byte order mark and ends with a newline; reaching "Publisher
    // Ready" shows these do not stop the import.
    view->model().importPublisherToken(folder_.write(".publisher-token", "\xEF\xBB\xBF" + publisherToken + "\n"));
    EXPECT_EQ(token->text(), "Publisher Ready");
    EXPECT_EQ(labelText(*view, "footerMessage"), "Publisher token saved and verified in Linux keyring.");

    // The fixture's saver throws "not a token", and its message becomes the footer text; the
    // stored token and the status stay at the earlier success.
    view->model().importPublisherToken(folder_.write("wrong.txt", "hello"));
    EXPECT_EQ(labelText(*view, "footerMessage"), "not a token");
    EXPECT_EQ(token->text(), "Publisher Ready");
    EXPECT_EQ(view->model().state().statusMessage, "Publisher token saved and verified in Linux keyring.");

    // A file that does not exist gives a read error naming the path and the system's message.
    view->model().importPublisherToken(folder_ / "missing-token");
    EXPECT_EQ(labelText(*view, "footerMessage"),
              QString::fromStdString("Could not read the file '" + (folder_ / "missing-token").string() +
                                     "': No such file or directory."));
}
