// Saving the draft as manifest.json, checking the package with it, and the edits that stay in
// the draft: reverting and dependency declarations.
#include "ManifestEditorTestSupport.hpp"

#include "Packages/SwiftPackageFixture.hpp"

#include <cstdlib>

using namespace ManifestEditorTesting;
namespace fs = std::filesystem;

namespace {

// Records the onSaved callbacks: how many ran and the last native and source manifests passed, so
// a test can tell whether a save reached the callback and which kind it saved.
struct SavedCalls {
    int count = 0;
    std::optional<BasicSwiftLibraryManifest> native;
    std::optional<BasicSourceLibraryManifest> source;
};

// The callback captures calls by reference, so calls must outlive the editor built from the
// returned inputs.
PackageManifestEditorInputs recording(PackageManifestEditorInputs inputs, SavedCalls& calls)
{
    inputs.onSaved = [&calls](const std::optional<BasicSwiftLibraryManifest>& native,
                              const std::optional<BasicSourceLibraryManifest>& source) {
        ++calls.count;
        calls.native = native;
        calls.source = source;
    };
    return inputs;
}

// A native package folder with a manifest but no Package.swift, so that its check fails
// before any Swift tool runs.
PackageManifestEditorInputs unparsable(const ModuleTestFolder& folder, bool withManifestFile = true)
{
    PackageManifestEditorInputs inputs;
    inputs.packageURL = folder.folder("Math.swlib");
    inputs.nativeManifest = nativeManifest();
    // The marker content lets a test see whether a failed save left manifest.json byte for byte as
    // it was.
    if (withManifestFile) folder.write("Math.swlib/manifest.json", "{ \"original\": true }\n");
    return inputs;
}

} // namespace

// An entry path that leaves the package is refused before anything is written; a valid save writes
// the trimmed draft and calls onSaved once, with only the source manifest.
TEST(ManifestSaving, APortablePackageIsWrittenTrimmedAndCheckedWithItsSource)
{
    ModuleTestFolder folder;
    const fs::path package = folder.package("Greeting.sblib", "Greeting", "Greet", "Sub Greet_Hello\nEndSub\n");
    const std::string before = readFile(package / "manifest.json");
    SavedCalls calls;
    PackageManifestEditorInputs inputs;
    inputs.packageURL = package;
    inputs.sourceManifest = BasicSourceLibraryManifest::decode(before);
    auto form = editor(recording(inputs, calls));

    type(*form, "Library name", "  Greeting Kit  ");
    type(*form, "Entry source path", "../outside.sb");
    // Ctrl+S reaches the form only through an active window, so the form is shown and activated,
    // and the keypress waits until the window is active.
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(control(*form, "Entry source path"), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(message(*form), "The .sblib entry path must stay inside its package.");
    EXPECT_TRUE(form->draft().isError);
    // The failed save leaves the file untouched and never calls onSaved.
    EXPECT_EQ(readFile(package / "manifest.json"), before);
    EXPECT_EQ(calls.count, 0);

    // The trailing space on the entry path is trimmed away in the written file, as the name's
    // surrounding spaces are.
    type(*form, "Entry source path", "Sources/Library.sb ");
    control<QCheckBox>(*form, "Enable when installed")->click();
    control<QPushButton>(*form, "Save Manifest")->click();
    EXPECT_EQ(message(*form), "Manifest saved and validated.");
    EXPECT_FALSE(form->draft().isError);
    // Keys are written in alphabetical order with two-space indentation and no final newline;
    // "enabled" reflects the single click on the checkbox.
    EXPECT_EQ(readFile(package / "manifest.json"),
              "{\n"
              "  \"enabled\": false,\n"
              "  \"entry\": \"Sources/Library.sb\",\n"
              "  \"formatVersion\": 1,\n"
              "  \"name\": \"Greeting Kit\",\n"
              "  \"namespace\": \"Greet\",\n"
              "  \"version\": \"1.0.0\"\n"
              "}");
    EXPECT_EQ(calls.count, 1);
    EXPECT_FALSE(calls.native);
    ASSERT_TRUE(calls.source);
    EXPECT_EQ(calls.source->name, "Greeting Kit");
    // Trimming applies to what is saved only; the field keeps the text as typed.
    EXPECT_EQ(control(*form, "Library name")->text(), "  Greeting Kit  ");
}

// Each case uses a fresh folder and package; the save must fail with the reader's message and
// leave manifest.json as it was.
TEST(ManifestSaving, PortableCheckFailuresReportTheReadersTexts)
{
    const struct {
        const char* name;
        std::string source;
        const char* entry;
        const char* expected;
    } cases[] = {
        {"empty source", "  \n\t\n", "Sources/Library.sb", "The .sblib source file is missing."},
        {"missing entry", "Sub Greet_Hello\nEndSub\n", "Sources/Other.sb", "The .sblib source file is missing."},
        {"oversized", std::string(2'097'153, 'x'), "Sources/Library.sb",
         "The .sblib source exceeds the 2 MB package limit."},
        {"absolute entry", "Sub Greet_Hello\nEndSub\n", "/etc/hostname",
         "The .sblib entry path must stay inside its package."},
    };
    // Worked number: 2,097,153 bytes is one more than 2 MB (2 × 1,048,576 = 2,097,152), the
    // smallest source the limit refuses; the whitespace-only source counts as missing.
    for (const auto& scenario : cases) {
        ModuleTestFolder folder;
        const fs::path package = folder.package("Greeting.sblib", "Greeting", "Greet", scenario.source);
        const std::string before = readFile(package / "manifest.json");
        PackageManifestEditorInputs inputs;
        inputs.packageURL = package;
        inputs.sourceManifest = BasicSourceLibraryManifest::decode(before);
        auto form = editor(inputs);
        type(*form, "Entry source path", scenario.entry);
        // For a portable package the result is read right after saveManifest returns, with no
        // waiting.
        form->saveManifest();
        EXPECT_EQ(message(*form), scenario.expected) << scenario.name;
        EXPECT_EQ(readFile(package / "manifest.json"), before) << scenario.name;
    }

    // An emptied namespace is refused by the reader; a package without a previous manifest
    // keeps the one just written.
    ModuleTestFolder folder;
    const fs::path package = folder.package("Greeting.sblib", "Greeting", "Greet", "Sub Greet_Hello\nEndSub\n");
    PackageManifestEditorInputs inputs;
    inputs.packageURL = package;
    inputs.sourceManifest = BasicSourceLibraryManifest::decode(readFile(package / "manifest.json"));
    // The manifest is decoded first and then deleted, so this save has no previous file to put
    // back.
    fs::remove(package / "manifest.json");
    auto form = editor(inputs);
    type(*form, "Namespace", "   ");
    form->saveManifest();
    EXPECT_EQ(message(*form), "Invalid .sblib manifest: required fields or formatVersion are invalid");
    // The refused manifest stays on disk, with the emptied namespace written as an empty string.
    EXPECT_NE(readFile(package / "manifest.json").find("\"namespace\": \"\""), std::string::npos);
}

// Each case breaks one native field: the save is refused, isError is set, the previous file stays,
// onSaved never runs and the field keeps the typed text. For example, "01.0.0" fails only because
// of its leading zero.
TEST(ManifestSaving, ANativeManifestThatFailsItsChecksIsNeverWritten)
{
    const struct {
        const char* field;
        const char* value;
        const char* expected;
    } cases[] = {
        {"Library name", "   ", "The library name cannot be empty."},
        {"Namespace", "2D", "The namespace '2D' is not a valid Swift identifier."},
        {"Swift product", "Math-Kit", "The product 'Math-Kit' is not a valid Swift identifier."},
        {"Provider type", "Math Kit", "The provider type must be a qualified Swift type name."},
        {"Version", "1.0", "The version '1.0' must be a semantic version (major.minor.patch)."},
        {"Minimum ORV version", "v1.0.0",
         "The minimumOrvantaVersion 'v1.0.0' must be a semantic version (major.minor.patch)."},
        {"Minimum OS SDK version", "01.0.0",
         "The minimumSDKVersion '01.0.0' must be a semantic version (major.minor.patch)."},
    };
    for (const auto& scenario : cases) {
        ModuleTestFolder folder;
        SavedCalls calls;
        auto inputs = unparsable(folder);
        inputs.nativeManifest->capabilities = {"system.info"};
        auto form = editor(recording(inputs, calls));
        type(*form, scenario.field, scenario.value);
        // save() waits for saveFinished, because a native package's check finishes in the
        // background.
        save(*form);
        EXPECT_EQ(message(*form), scenario.expected) << scenario.field;
        EXPECT_TRUE(form->draft().isError);
        EXPECT_EQ(readFile(folder / "Math.swlib/manifest.json"), "{ \"original\": true }\n");
        EXPECT_EQ(calls.count, 0);
        EXPECT_EQ(control(*form, scenario.field)->text(), scenario.value);
    }

    // These cases reuse one folder and one set of inputs, changing one thing each time; the marker
    // file must still be intact after all of them.
    ModuleTestFolder folder;
    auto inputs = unparsable(folder);
    inputs.nativeManifest->capabilities = {"Bad_Cap"};
    auto badCapability = editor(inputs);
    save(*badCapability);
    EXPECT_EQ(message(*badCapability), "Invalid capability identifier 'Bad_Cap'.");

    inputs.nativeManifest->capabilities = {};
    // The duplicate test ignores case: "Numerics" and "numerics" clash, and the message names the
    // second spelling.
    inputs.nativeManifest->dependencies = {{"Numerics", "from:1.0.0"}, {"numerics", "exact:2.0.0"}};
    auto twice = editor(inputs);
    save(*twice);
    EXPECT_EQ(message(*twice), "Dependency 'numerics' is declared more than once.");

    // Resetting the optional leaves a native form with no manifest, which refuses to save at all.
    inputs.nativeManifest.reset();
    auto none = editor(inputs);
    save(*none);
    EXPECT_EQ(message(*none), "The native package manifest is unavailable.");
    EXPECT_EQ(readFile(folder / "Math.swlib/manifest.json"), "{ \"original\": true }\n");
}

// A folder without Package.swift fails the check after the manifest is written; the previous
// manifest.json is put back, onSaved is not called and the form is enabled again.
TEST(ManifestSaving, ANativePackageThatFailsToParseGetsItsPreviousManifestBack)
{
    ModuleTestFolder folder;
    SavedCalls calls;
    auto form = editor(recording(unparsable(folder), calls));
    save(*form);
    EXPECT_EQ(message(*form), "The .swlib package is missing Package.swift.");
    EXPECT_TRUE(form->draft().isError);
    EXPECT_EQ(readFile(folder / "Math.swlib/manifest.json"), "{ \"original\": true }\n");
    EXPECT_EQ(calls.count, 0);
    EXPECT_TRUE(form->isEnabled());

    // Without a previous file the one written stays.
    ModuleTestFolder fresh;
    auto first = editor(unparsable(fresh, false));
    save(*first);
    EXPECT_EQ(message(*first), "The .swlib package is missing Package.swift.");
    // The expected manifest differs from nativeManifest() only in its sorted capability order,
    // which is how the write stores them.
    BasicSwiftLibraryManifest written = nativeManifest();
    written.capabilities = {"custom.feature", "files.bookmarks"};
    EXPECT_EQ(BasicSwiftLibraryManifest::decode(readFile(fresh / "Math.swlib/manifest.json")), written);
}

TEST(ManifestSaving, ANativeManifestIsWrittenTrimmedAndCheckedByTheSwiftParser)
{
    // This test needs a Swift compiler on PATH and is skipped when the command fails.
    if (std::system("swiftc --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "No Swift toolchain on PATH";
    ModuleTestFolder folder;
    const fs::path package = SwiftPackageFixture::write(folder, "Math.swlib");
    folder.write("Math.swlib/Sources/MathKit/MathProvider.swift", SwiftPackageFixture::provider("math"));
    SavedCalls calls;
    PackageManifestEditorInputs inputs;
    inputs.packageURL = package;
    inputs.nativeManifest = BasicSwiftLibraryManifest::load(package);
    auto form = editor(recording(inputs, calls));

    // The save should trim the name, drop the whitespace-only author (no author key appears), sort
    // the two new capabilities and add Numerics with the default from:1.0.0 and registry.
    type(*form, "Library name", "  Math Kit 2 ");
    type(*form, "Author", "   ");
    control<QCheckBox>(*form, "capability:system.info")->click();
    control<QCheckBox>(*form, "capability:clipboard.text")->click();
    type(*form, "dependencyName", "Numerics");
    control<QPushButton>(*form, "addDependency")->click();
    bool disabledWhileChecking = false;
    // The slot is connected before saveManifest runs so the signal cannot be missed; just after
    // the call the editor reports isSaving and is disabled while the background check runs.
    QObject::connect(form.get(), &LibraryPackageManifestEditor::saveFinished, [&] { disabledWhileChecking = true; });
    form->saveManifest();
    EXPECT_TRUE(form->isSaving());
    EXPECT_FALSE(form->isEnabled());
    EXPECT_TRUE(QTest::qWaitFor([&] { return disabledWhileChecking; }, 120000));

    EXPECT_EQ(message(*form), "Manifest saved and validated.");
    EXPECT_TRUE(form->isEnabled());
    EXPECT_EQ(readFile(package / "manifest.json"),
              "{\n"
              "  \"capabilities\": [\n"
              "    \"clipboard.text\",\n"
              "    \"system.info\"\n"
              "  ],\n"
              "  \"dependencies\": [\n"
              "    {\n"
              "      \"name\": \"Numerics\",\n"
              "      \"requirement\": \"from:1.0.0\",\n"
              "      \"source\": \"registry\"\n"
              "    }\n"
              "  ],\n"
              "  \"formatVersion\": 1,\n"
              "  \"minimumOrvantaVersion\": \"0.1.5\",\n"
              "  \"minimumSDKVersion\": \"0.0.0\",\n"
              "  \"name\": \"Math Kit 2\",\n"
              "  \"namespace\": \"Math\",\n"
              "  \"product\": \"MathKit\",\n"
              "  \"providerType\": \"MathKit.MathProvider\",\n"
              "  \"summary\": \"Math helpers.\",\n"
              "  \"version\": \"1.0.0\"\n"
              "}");
    ASSERT_EQ(calls.count, 1);
    EXPECT_FALSE(calls.source);
    ASSERT_TRUE(calls.native);
    // The manifest passed to onSaved equals what load reads back from the written file.
    EXPECT_EQ(*calls.native, BasicSwiftLibraryManifest::load(package));
    EXPECT_EQ(control(*form, "Library name")->text(), "  Math Kit 2 ");
}

// Revert restores the fields, capabilities and dependencies the editor was built with; the pending
// dependency inputs are not part of the draft and keep their typed text.
TEST(ManifestSaving, RevertPutsTheManifestTheEditorWasBuiltWithBack)
{
    ModuleTestFolder folder;
    auto inputs = unparsable(folder);
    // With the author removed, the restored Author field reads as empty.
    inputs.nativeManifest->author.reset();
    auto form = editor(inputs);
    type(*form, "Library name", "Other");
    type(*form, "Author", "Bea");
    control<QPlainTextEdit>(*form, "Description")->setPlainText("Changed.");
    control<QCheckBox>(*form, "capability:files.bookmarks")->click();
    control<QCheckBox>(*form, "capability:devices.usb")->click();
    control<QToolButton>(*form, "removeDependency:numerics")->click();
    type(*form, "dependencyName", "Pending");
    type(*form, "dependencyRequirement", "exact:2.0.0");
    type(*form, "dependencySource", "git");
    // The removal may land after the click, so the test waits for an empty list before reverting;
    // otherwise the revert could race it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->draft().dependencies.empty(); }, 20000));

    // The restored dependencies equal nativeManifest()'s list, so the removal of Numerics is
    // undone.
    control<QPushButton>(*form, "Revert Draft")->click();
    EXPECT_EQ(message(*form), "Draft restored from the saved manifest.");
    EXPECT_FALSE(form->draft().isError);
    EXPECT_EQ(control(*form, "Library name")->text(), "Math Kit");
    EXPECT_EQ(control(*form, "Author")->text(), "");
    EXPECT_EQ(control<QPlainTextEdit>(*form, "Description")->toPlainText(), "Math helpers.");
    EXPECT_EQ(form->draft().capabilities, (std::set<std::string>{"custom.feature", "files.bookmarks"}));
    EXPECT_TRUE(control<QCheckBox>(*form, "capability:files.bookmarks")->isChecked());
    EXPECT_FALSE(control<QCheckBox>(*form, "capability:devices.usb")->isChecked());
    EXPECT_EQ(form->draft().dependencies, nativeManifest().dependencies);
    EXPECT_EQ(control(*form, "dependencyName")->text(), "Pending");
    EXPECT_EQ(control(*form, "dependencyRequirement")->text(), "exact:2.0.0");
    EXPECT_EQ(control(*form, "dependencySource")->text(), "git");

    // A native form built without a manifest has nothing to restore and says nothing.
    inputs.nativeManifest.reset();
    // With no manifest to restore, restoreDraft leaves the typed text, sets no message and keeps
    // the message row hidden.
    auto bare = editor(inputs);
    type(*bare, "Library name", "Typed");
    bare->restoreDraft();
    EXPECT_EQ(control(*bare, "Library name")->text(), "Typed");
    EXPECT_EQ(bare->draft().message, "");
    EXPECT_FALSE(bare->findChild<QWidget*>("messageRow")->isVisibleTo(bare.get()));
}

// Refused additions set the message and isError, keep the list at the manifest's one Numerics
// entry and keep the typed name. "NUMERICS" with "from:1" reports the requirement, not the
// duplicate, so the requirement is checked before the duplicate test.
TEST(ManifestSaving, AddingADeclarationChecksItThenRefusesDuplicates)
{
    const struct {
        const char* name;
        const char* requirement;
        const char* source;
        const char* expected;
    } refused[] = {
        {" -lead", "from:1.0.0", "registry", "Invalid dependency name '-lead'."},
        {"numerics", "from:1.0.0", "registry", "Dependency 'numerics' is already listed."},
        {"NUMERICS", "from:1", "registry", "Dependency 'NUMERICS' has unsupported requirement 'from:1'."},
        {"Ranges", "range:1.0.0..<2.0.0 x", "",
         "Dependency 'Ranges' has unsupported requirement 'range:1.0.0..<2.0.0 x'."},
    };
    ModuleTestFolder folder;
    auto form = editor(unparsable(folder));
    // One form is reused across cases; each refusal must leave the draft exactly as it was for the
    // next case.
    for (const auto& scenario : refused) {
        type(*form, "dependencyName", scenario.name);
        type(*form, "dependencyRequirement", scenario.requirement);
        type(*form, "dependencySource", scenario.source);
        form->addDependency();
        EXPECT_EQ(message(*form), scenario.expected) << scenario.name;
        EXPECT_TRUE(form->draft().isError);
        EXPECT_EQ(form->draft().dependencies.size(), 1u);
        EXPECT_EQ(control(*form, "dependencyName")->text(), scenario.name);
    }

    // Accepted additions trim the name and requirement but store the source as typed, spaces
    // included; an empty source gives a declaration with no source.
    const struct {
        const char* name;
        const char* requirement;
        const char* source;
        BasicSwiftLibraryDependency added;
    } accepted[] = {
        {" Ranges  ", " range:1.0.0..<2.0.0 ", "", {"Ranges", "range:1.0.0..<2.0.0"}},
        {"Local", "path:../Local.swlib", "  ", {"Local", "path:../Local.swlib", "  "}},
        {"Pinned", "revision:abc123", " git ", {"Pinned", "revision:abc123", " git "}},
    };
    // After each accepted add, only the name field clears; the requirement and source keep their
    // text for the next declaration.
    for (const auto& scenario : accepted) {
        type(*form, "dependencyName", scenario.name);
        type(*form, "dependencyRequirement", scenario.requirement);
        type(*form, "dependencySource", scenario.source);
        form->addDependency();
        EXPECT_FALSE(form->draft().isError) << scenario.name;
        EXPECT_EQ(form->draft().dependencies.back(), scenario.added);
        EXPECT_EQ(control(*form, "dependencyName")->text(), "");
        EXPECT_EQ(control(*form, "dependencyRequirement")->text(), scenario.requirement);
        EXPECT_EQ(control(*form, "dependencySource")->text(), scenario.source);
    }
    // Adding declarations changes only the draft; nothing is written to manifest.json.
    EXPECT_EQ(readFile(folder / "Math.swlib/manifest.json"), "{ \"original\": true }\n");
}

// Removing with name "numerics" drops both Numerics and NUMERICS, whatever their requirement. The
// message set by restoreDraft survives the removal.
TEST(ManifestSaving, RemovingADeclarationRemovesItsCaseVariantsAndKeepsTheMessage)
{
    ModuleTestFolder folder;
    auto inputs = unparsable(folder);
    inputs.nativeManifest->dependencies = {
        {"Numerics", "from:1.0.0"}, {"Other", "from:1.0.0"}, {"NUMERICS", "exact:2.0.0"}};
    auto form = editor(inputs);
    form->restoreDraft();
    form->removeDependency({"numerics", "from:9.9.9"});
    ASSERT_EQ(form->draft().dependencies.size(), 1u);
    EXPECT_EQ(form->draft().dependencies[0].name, "Other");
    EXPECT_EQ(message(*form), "Draft restored from the saved manifest.");
}
