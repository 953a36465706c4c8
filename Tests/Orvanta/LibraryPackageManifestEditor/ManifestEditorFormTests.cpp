// The package settings form: which cards each kind of package shows, where the draft starts,
// and the parts that follow the draft as the user edits it.
#include "ManifestEditorTestSupport.hpp"

#include "Foundation/BasicOrvantaVersion.hpp"

#include "Shell/OrvantaPalette.hpp"

#include <QFrame>
#include <QTextDocument>
#include <QToolButton>

using namespace ManifestEditorTesting;

namespace {

// Gathers the accessible name of every QFrame named "manifestCard" under the editor, in
// findChildren order, so a test can compare both which cards a package kind shows and their order.
QStringList cardTitles(const QWidget& editor)
{
    QStringList titles;
    for (const QFrame* card : editor.findChildren<QFrame*>(QStringLiteral("manifestCard")))
        titles.append(card->accessibleName());
    return titles;
}

// No source manifest is set, so the form built from these inputs is the native kind, with its
// fields filled from nativeManifest().
PackageManifestEditorInputs nativeInputs(const ModuleTestFolder& folder)
{
    PackageManifestEditorInputs inputs;
    inputs.packageURL = folder / "Math.swlib";
    inputs.nativeManifest = nativeManifest();
    return inputs;
}

} // namespace

// A portable form has just two cards and no Author or Description controls; its fields and the
// enabled checkbox come straight from the source manifest.
TEST(ManifestEditorForm, APortablePackageShowsItsIdentityAndEntryOnly)
{
    ModuleTestFolder folder;
    PackageManifestEditorInputs inputs;
    inputs.packageURL = folder.package("Greeting.sblib", "Greeting", "Greet", "Sub Greet_Hello\nEndSub\n");
    inputs.sourceManifest = BasicSourceLibraryManifest{1, "Greeting", "1.0.0", "Greet", "Sources/Library.sb", false};
    auto form = editor(inputs);

    // The card list is compared as a whole, so an extra native card such as "Swift provider" would
    // fail this line.
    EXPECT_EQ(cardTitles(*form), (QStringList{"Package identity", "Portable BASIC package"}));
    const QStringList shown = texts(*form);
    EXPECT_TRUE(shown.contains("Edit the portable BASIC package identity and source entry point. These settings do not "
                               "add native code or permissions."));
    EXPECT_TRUE(shown.contains(QString::fromStdString(inputs.packageURL.string())));
    EXPECT_EQ(form->findChild<QLineEdit*>("Author"), nullptr);
    EXPECT_EQ(form->findChild<QPlainTextEdit*>("Description"), nullptr);
    EXPECT_EQ(control(*form, "Library name")->text(), "Greeting");
    EXPECT_EQ(control(*form, "Namespace")->text(), "Greet");
    EXPECT_EQ(control(*form, "Entry source path")->text(), "Sources/Library.sb");
    EXPECT_FALSE(control<QCheckBox>(*form, "Enable when installed")->isChecked());
    // isVisibleTo(form) judges visibility relative to the form, which works even though the form
    // is never shown; the message row stays hidden until something is reported.
    EXPECT_FALSE(form->findChild<QWidget*>("messageRow")->isVisibleTo(form.get()));

    // The kind follows the source manifest alone; the identity fields prefer a native manifest.
    inputs.nativeManifest = nativeManifest();
    // Worked case: with both manifests set, the cards stay the portable two, the library name
    // becomes the native "Math Kit" instead of "Greeting", and the entry path still comes from the
    // source manifest.
    auto both = editor(inputs);
    EXPECT_EQ(cardTitles(*both), (QStringList{"Package identity", "Portable BASIC package"}));
    EXPECT_EQ(control(*both, "Library name")->text(), "Math Kit");
    EXPECT_EQ(control(*both, "Entry source path")->text(), "Sources/Library.sb");
}

// With neither manifest the form is native and starts from defaults: the version, the SDK version
// and the dependency requirement use 1.0.0, and the minimum ORV version is the running marketing
// version.
TEST(ManifestEditorForm, WithoutAManifestTheNativeFormStartsFromItsDefaults)
{
    ModuleTestFolder folder;
    PackageManifestEditorInputs inputs;
    inputs.packageURL = folder.folder("New.swlib");
    auto form = editor(inputs);

    EXPECT_EQ(cardTitles(*form),
              (QStringList{"Package identity", "Swift provider", "Requested OS capabilities", "Dependency inspection",
                           "Discovered BASIC API", "Host-link target"}));
    EXPECT_TRUE(texts(*form).contains("Edit package metadata, review requested OS capabilities, inspect dependencies, "
                                      "and preview the host-link target."));
    // Each pair is an object name and its expected starting text; the streamed field name makes a
    // failure say which control differed.
    const std::pair<const char*, QString> starts[] = {
        {"Library name", ""},
        {"Version", "1.0.0"},
        {"Namespace", ""},
        {"Author", ""},
        {"Swift product", ""},
        {"Provider type", ""},
        {"Minimum ORV version", QString::fromStdString(BasicOrvantaVersion::marketingVersion())},
        {"Minimum OS SDK version", "1.0.0"},
        {"dependencyName", ""},
        {"dependencyRequirement", "from:1.0.0"},
        {"dependencySource", "registry"},
    };
    // control() defaults to QLineEdit, so each name here must belong to a line edit.
    for (const auto& [field, value] : starts) EXPECT_EQ(control(*form, field)->text(), value) << field;
    EXPECT_EQ(control<QPlainTextEdit>(*form, "Description")->toPlainText(), "");
    // Every checkbox, capability boxes included, starts unchecked, matching the empty capability
    // set in the draft.
    for (const QCheckBox* box : form->findChildren<QCheckBox*>()) EXPECT_FALSE(box->isChecked());
    EXPECT_TRUE(form->draft().capabilities.empty());
    EXPECT_TRUE(texts(*form).contains("No .swlib manifest dependencies declared."));
    EXPECT_TRUE(texts(*form).contains("No SwiftPM package dependencies are declared in Package.swift."));
    EXPECT_TRUE(texts(*form).contains(
        "No public commands discovered yet. Add documented public methods to the provider and reopen the package."));
    // With no build configuration in the inputs, the host target reads as Release.
    EXPECT_EQ(control<QLabel>(*form, "hostTarget")->text(), "Release · Current computer architecture");
}

// The native manifest holds files.bookmarks, which has a box, and custom.feature, which has none;
// the second must survive every toggle and be listed in the additionalCapabilities label.
TEST(ManifestEditorForm, CapabilityBoxesFollowTheDraftAndKeepIdentifiersWithoutABox)
{
    ModuleTestFolder folder;
    auto form = editor(nativeInputs(folder));
    const auto boxes = form->findChildren<QCheckBox*>();
    // ASSERT rather than EXPECT, so front() and back() below never run on a list of the wrong
    // size.
    ASSERT_EQ(boxes.size(), 25);
    EXPECT_EQ(boxes.front()->objectName(), "capability:system.info");
    EXPECT_EQ(boxes.back()->objectName(), "capability:devices.camera");
    EXPECT_TRUE(control<QCheckBox>(*form, "capability:files.bookmarks")->isChecked());
    EXPECT_EQ(control<QCheckBox>(*form, "capability:files.bookmarks")->accessibleName(), "Persistent file bookmarks");
    EXPECT_EQ(control<QCheckBox>(*form, "capability:system.info")->accessibleDescription(),
              "Read non-identifying Linux version, architecture and ORV version details.");
    EXPECT_EQ(control<QCheckBox>(*form, "capability:devices.game-controller")->accessibleDescription(),
              "List controllers and read current button/analog-axis snapshots through the SDL game controller "
              "interface.");

    QLabel* extra = control<QLabel>(*form, "additionalCapabilities");
    const QString expected = "Additional manifest identifiers are preserved but are not editable as OS permissions "
                             "here: custom.feature";
    EXPECT_EQ(extra->text(), expected);
    EXPECT_TRUE(extra->isVisibleTo(form.get()));

    // Worked trace: the draft starts as {custom.feature, files.bookmarks}; clicking system.info
    // adds it and clicking files.bookmarks removes it, giving {custom.feature, system.info}; the
    // second pair of clicks restores the start set.
    control<QCheckBox>(*form, "capability:system.info")->click();
    control<QCheckBox>(*form, "capability:files.bookmarks")->click();
    EXPECT_EQ(form->draft().capabilities, (std::set<std::string>{"custom.feature", "system.info"}));
    control<QCheckBox>(*form, "capability:system.info")->click();
    control<QCheckBox>(*form, "capability:files.bookmarks")->click();
    EXPECT_EQ(form->draft().capabilities, (std::set<std::string>{"custom.feature", "files.bookmarks"}));
    EXPECT_EQ(extra->text(), expected);

    // When every identifier has a box, nothing is left over and the additional-identifiers label
    // is hidden.
    auto plain = nativeInputs(folder);
    plain.nativeManifest->capabilities = {"system.info"};
    auto without = editor(plain);
    EXPECT_FALSE(control<QLabel>(*without, "additionalCapabilities")->isVisibleTo(without.get()));
}

// Each dependency row shows "requirement · source", with "unspecified source" when a declaration
// has no source.
TEST(ManifestEditorForm, TheDependencyListAndItsAddButtonFollowTheDraft)
{
    ModuleTestFolder folder;
    auto inputs = nativeInputs(folder);
    inputs.nativeManifest->dependencies = {{"Numerics", "from:1.0.0", "registry"}, {"Local", "path:../Local.swlib"}};
    auto form = editor(inputs);
    QWidget* rows = control<QWidget>(*form, "dependencyRows");
    EXPECT_TRUE(texts(*rows).contains("from:1.0.0 · registry"));
    EXPECT_TRUE(texts(*rows).contains("path:../Local.swlib · unspecified source"));

    QPushButton* add = control<QPushButton>(*form, "addDependency");
    EXPECT_FALSE(add->isEnabled());
    // A whitespace-only name leaves Add disabled, while " x" enables it, so only non-space text
    // counts.
    type(*form, "dependencyName", "   ");
    EXPECT_FALSE(add->isEnabled());
    type(*form, "dependencyName", " x");
    EXPECT_TRUE(add->isEnabled());

    type(*form, "dependencyName", "Collections");
    // After a successful add, the name field clears and the button disables again; the row itself
    // is waited for below.
    add->click();
    EXPECT_EQ(message(*form),
              "Added dependency declaration. Remember that host-linking does not resolve external dependencies.");
    EXPECT_EQ(control(*form, "dependencyName")->text(), "");
    EXPECT_FALSE(add->isEnabled());
    // Rows are polled with qWaitFor, because the list may be rebuilt after the click returns
    // instead of at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return texts(*rows).contains("Collections"); }, 20000));

    // The remove button's object name uses the lowercased name, "numerics" for "Numerics"; the
    // remaining declarations keep their order, Local then Collections.
    control<QToolButton>(*form, "removeDependency:numerics")->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->draft().dependencies.size() == 2; }, 20000));
    EXPECT_EQ(form->draft().dependencies[0].name, "Local");
    EXPECT_EQ(form->draft().dependencies[1].name, "Collections");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !texts(*rows).contains("Numerics"); }, 20000));
}

// Each inspection gets a badge with its classification in capitals, green for BUNDLED and orange
// for every other classification, plus a detail line joining the requirement text and the note
// with " · ".
TEST(ManifestEditorForm, InspectionsShowTheirClassificationAsABadge)
{
    ModuleTestFolder folder;
    auto inputs = nativeInputs(folder);
    using Classification = BasicSwiftPackageDependencyClassification;
    inputs.packageDependencyInspections = {
        {"DidirOdizuLanguage", "path: ../..", std::nullopt, Classification::bundledORV, "Bundled module."},
        {"swift-numerics", "url: https://example.invalid/numerics", std::nullopt, Classification::external, "Remote."},
        {"Missing", "path: ../Missing", std::nullopt, Classification::unresolved, "Not found."},
    };
    auto form = editor(inputs);
    QStringList badges;
    for (const QLabel* badge : form->findChildren<QLabel*>("inspectionBadge")) {
        badges.append(badge->text());
        EXPECT_TRUE(badge->styleSheet().contains(
            OrvantaPalette::css(badge->text() == "BUNDLED" ? OrvantaPalette::green : OrvantaPalette::orange)));
    }
    // Badges follow the order of packageDependencyInspections.
    EXPECT_EQ(badges, (QStringList{"BUNDLED", "EXTERNAL", "UNRESOLVED"}));
    EXPECT_TRUE(texts(*form).contains("url: https://example.invalid/numerics · Remote."));
    EXPECT_TRUE(texts(*form).contains("SwiftPM dependencies found in Package.swift"));
}

// The loop runs with 16 and then 17 entries; both show 16 rows, and only the 17-entry form adds an
// overflow label counting the one symbol left out.
TEST(ManifestEditorForm, TheDiscoveredAPIShowsAtMostSixteenRows)
{
    ModuleTestFolder folder;
    for (const int count : {16, 17}) {
        auto inputs = nativeInputs(folder);
        for (int index = 0; index < count; ++index)
            inputs.discoveredEntries.push_back(entry("Member" + std::to_string(index), index == 0 ? "" : "Does."));
        auto form = editor(inputs);
        const auto rows = form->findChildren<QWidget*>("discoveredRow");
        ASSERT_EQ(rows.size(), 16) << count;
        // A row reads: namespace-qualified name ("Math" plus the entry name), signature, summary
        // when present, then the kind in capitals.
        EXPECT_EQ(texts(*rows[0]), (QStringList{"Math.Member0", "Member0(x)", "METHOD"}));
        EXPECT_EQ(texts(*rows[1]), (QStringList{"Math.Member1", "Member1(x)", "Does.", "METHOD"}));
        auto* overflow = form->findChild<QLabel*>("discoveredOverflow");
        if (count == 16) {
            EXPECT_EQ(overflow, nullptr);
        } else {
            ASSERT_NE(overflow, nullptr);
            EXPECT_EQ(overflow->text(), "And 1 more symbol(s). Open Dictionary Builder to document the complete API.");
        }
    }
}

// The build configuration "debug" is shown as "Debug". The call preview is HTML, so the typed
// "Geo<x>" is rendered back through QTextDocument; matching plain text shows the brackets were
// escaped instead of read as a tag, while the draft keeps the raw text.
TEST(ManifestEditorForm, TheCallPreviewAndHostTargetFollowTheirValues)
{
    ModuleTestFolder folder;
    auto inputs = nativeInputs(folder);
    inputs.buildConfiguration = "debug";
    auto form = editor(inputs);
    EXPECT_EQ(control<QLabel>(*form, "hostTarget")->text(), "Debug · Current computer architecture");

    QLabel* preview = control<QLabel>(*form, "callPreview");
    type(*form, "Namespace", "Geo<x>");
    EXPECT_EQ(form->draft().namespaceName, "Geo<x>");
    QTextDocument rendered;
    rendered.setHtml(preview->text());
    EXPECT_EQ(rendered.toPlainText(), "Geo<x>.Member(...)");
}
