/*
 * Checks the importer that turns .NET XML documentation files into library manifests of
 * documentation-only entries, and the event-based XML reader beneath it. Tests write small
 * documents into a ModuleTestFolder, import them and compare the entries as one text line each.
 * They cover how a member id becomes library, name, signature, kind and summary, and which members
 * are skipped. They also cover how overloads merge, the library name override, and the errors for
 * unreadable, malformed or unusable files. The last test covers the optional bundled
 * documentation.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "EditorServices/BasicXMLDocumentationImporter.hpp"
#include "EditorServices/BasicXMLEventReader.hpp"
#include "Foundation/BasicOrvantaVersion.hpp"
#include "ModuleTestFolder.hpp"

#include <sys/stat.h>

namespace {

using Entries = std::vector<BasicLibraryEntry>;

// Entries as readable lines, so that a failure shows what differs.
std::vector<std::string> described(const Entries& entries)
{
    std::vector<std::string> lines;
    for (const auto& entry : entries)
        lines.push_back(entry.library + " | " + entry.name + " | " + entry.signature + " | " + entry.summary + " | " +
                        entry.kind + " | " + entry.insertText + " | " + std::string(rawValue(entry.executionStatus)));
    return lines;
}

// Wraps member elements in a doc root whose assembly is named Lib.
std::string documentation(const std::string& members)
{
    return "<?xml version=\"1.0\"?>\n<doc>\n  <assembly><name>Lib</name></assembly>\n  <members>\n" + members +
        "\n  </members>\n</doc>\n";
}

// Builds an expected entry with no insert text given and the documentation-only status that every
// imported entry carries.
BasicLibraryEntry docsEntry(const std::string& library, const std::string& name, const std::string& signature,
                            const std::string& summary, const std::string& kind)
{
    return BasicLibraryEntry(library, name, signature, summary, kind, std::nullopt,
                             BasicLibraryExecutionStatus::documentationOnly);
}

// The error description of importing `text`, or "imported".
std::string importFailure(const ModuleTestFolder& folder, const std::string& text,
                          const std::optional<std::string>& library = std::nullopt)
{
    try {
        // Every call writes Lib.xml, replacing the file the previous call wrote.
        BasicXMLDocumentationImporter::importFile(folder.write("Lib.xml", text), library);
        return "imported";
    } catch (const BasicXMLDocumentationError& error) {
        return error.errorDescription();
    }
}

TEST(XMLDocumentationImportTests, EndlessOrPipedFilesFailInsteadOfHanging)
{
    ModuleTestFolder folder;
    // /dev/zero never ends, so the importer must stop reading and report an unreadable file. The
    // message names only the file, not its folder.
    const auto endless = folder.link("Zero.xml", "/dev/zero");
    try {
        BasicXMLDocumentationImporter::importFile(endless, std::nullopt);
        FAIL() << "read an endless documentation file";
    } catch (const BasicXMLDocumentationError& error) {
        EXPECT_EQ(error.errorDescription(), "Could not read XML documentation file 'Zero.xml'.");
    }
    const auto pipe = folder / "Pipe.xml";
    // A FIFO with no writer has no end of data to reach, and the import must throw instead of
    // waiting.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_THROW(BasicXMLDocumentationImporter::importFile(pipe, std::nullopt), BasicXMLDocumentationError);
}

TEST(XMLDocumentationImportTests, MethodWithDocumentedParameterAndReferences)
{
    ModuleTestFolder folder;
    // The paramref becomes its name and the see cref keeps the last part of its id. langword and c
    // keep their text, entities are decoded, and the line break collapses into one space. The
    // param and value texts are appended after a blank line. The T: member gives no entry.
    const auto path = folder.write("Extras.xml", documentation(R"X(
    <member name="M:Ns.Lib.Show(System.String)">
      <summary>Shows <paramref name="text"/> now.</summary>
      <param name="text">The text.</param>
    </member>
    <member name="P:Ns.Lib.Width">
      <summary>The <see cref="P:Ns.Lib.Height"/>'s partner; may be <see langword="null"/>
         or <c>&lt;zero&gt;</c>.</summary>
      <value>Pixels.</value>
    </member>
    <member name="T:Ns.Lib"><summary>A type.</summary></member>)X"));
    const BasicLibraryManifest manifest = BasicXMLDocumentationImporter::importFile(path, std::nullopt);
    // The manifest name is the file stem, and the version is the fixed text imported.
    EXPECT_EQ(manifest.formatVersion, 1);
    EXPECT_EQ(manifest.name, "Extras");
    EXPECT_EQ(manifest.version, "imported");
    EXPECT_EQ(manifest.author, std::nullopt);
    EXPECT_EQ(manifest.summary,
              "Imported from .NET XML documentation. Documentation and IntelliSense only; the "
              "associated Windows DLL was not loaded.");
    EXPECT_EQ(described(manifest.entries),
              described(Entries{
                  docsEntry("Lib", "Show", "Show(text)", "Shows text now.\n\nParameters:\ntext: The text.", "method"),
                  docsEntry("Lib", "Width", "Width", "The Height 's partner; may be null or <zero>.\n\nValue: Pixels.",
                            "property")}));
    // A method inserts its name with an open parenthesis, and a property inserts just its name.
    EXPECT_EQ(manifest.entries[0].insertText, "Show(");
    EXPECT_EQ(manifest.entries[1].insertText, "Width");
}

TEST(XMLDocumentationImportTests, OverloadsSkippedMembersAndNamespaces)
{
    ModuleTestFolder folder;
    const auto path = folder.write("Lib.xml", documentation(R"X(
    <member name="M:Ns.Lib.Draw(System.Int32,System.Int32)"><summary>Draws twice.</summary></member>
    <member name="M:Ns.Lib.Draw(System.Int32)"><summary>Draws.</summary></member>
    <member name="M:Ns.Lib.draw"><returns>Nothing.</returns></member>
    <member name="M:Ns.Lib.#ctor"/>
    <member name="M:Ns.Lib.get_Width"/>
    <member name="M:Ns.Lib.op_Addition(Ns.Lib,Ns.Lib)"/>
    <member name="M:Ns.My.Resources.Res.Get"/>
    <member name="T:Ns.Lib"/>
    <member name="N:Ns"/>
    <member name="M:NoDots"/>
    <member name="M:Ns.LDMath.Fix(System.Double)"/>
    <member name="F:X.LDGraphicsWindow.Foo"/>
    <member name="E:X.LD.Foo"/>
    <member name="M:X.PowerAudio.Beep"/>
    <member name="M:X.PowerWidget.Spin"/>)X"));
    const BasicLibraryManifest manifest = BasicXMLDocumentationImporter::importFile(path, std::nullopt);
    // Entries come sorted by library, then by name. A class name loses an LD or Power prefix
    // (LDMath becomes Math, PowerAudio becomes Audio), but a bare LD stays. Draw and draw merge
    // into one entry whose signatures are joined by a bar with two spaces each side. Undocumented
    // parameters become arg1, arg2. Summaries and returns join in document order. Constructors,
    // get_ accessors, operators, My.Resources members, types, namespaces and ids without a dot
    // give no entry.
    EXPECT_EQ(described(manifest.entries),
              described(Entries{docsEntry("Audio", "Beep", "Beep()", "", "method"),
                                docsEntry("GraphicsWindow", "Foo", "Foo", "", "field"),
                                docsEntry("LD", "Foo", "Foo", "", "event"),
                                docsEntry("Lib", "Draw", "Draw(arg1)  |  Draw(arg1, arg2)  |  draw()",
                                          "Draws twice.\n\nDraws.\n\nReturns: Nothing.", "method"),
                                docsEntry("Math", "Fix", "Fix(arg1)", "", "method"),
                                docsEntry("Widget", "Spin", "Spin()", "", "method")}));
}

TEST(XMLDocumentationImportTests, LibraryNameOverride)
{
    ModuleTestFolder folder;
    const std::string text = documentation(R"X(<member name="M:Ns.LDMath.Fix"/><member name="P:Ns.Other.Size"/>)X");
    const auto path = folder.write("Lib.xml", text);
    // The override is trimmed of spaces and line breaks. It then replaces both the manifest name
    // and every entry's library.
    const BasicLibraryManifest tools = BasicXMLDocumentationImporter::importFile(path, std::string("  Tools \n"));
    EXPECT_EQ(tools.name, "Tools");
    for (const auto& entry : tools.entries) EXPECT_EQ(entry.library, "Tools");
    EXPECT_EQ(tools.entries.size(), 2u);

    // An override of only spaces is ignored, so names come from the file and the classes as if
    // none were given.
    const BasicLibraryManifest blank = BasicXMLDocumentationImporter::importFile(path, std::string("   "));
    EXPECT_EQ(blank.name, "Lib");
    EXPECT_EQ(blank.entries[0].library, "Math");

    // A trimmed override with an inner space is no valid identifier. The import fails and lists
    // each library.member pair, separated by commas.
    EXPECT_EQ(importFailure(folder, text, std::string("My Lib")),
              "The XML documentation contains invalid BASIC identifiers: My Lib.Fix, My Lib.Size.");
}

TEST(XMLDocumentationImportTests, Failures)
{
    ModuleTestFolder folder;
    const std::string parsePrefix = "Could not parse XML documentation: ";
    // A type and a property accessor alone leave no entries, and this is an error rather than an
    // empty manifest.
    EXPECT_EQ(importFailure(folder, documentation(R"X(<member name="T:Ns.Lib"/><member name="M:Ns.Lib.get_X"/>)X")),
              "The XML file contained no usable public methods, properties, fields, or events.");
    // The generic arity mark makes the class name invalid. The reported name drops the parameter
    // list.
    EXPECT_EQ(importFailure(folder, documentation(R"X(<member name="M:Ns.List`1.Add(`0)"/>)X")),
              "The XML documentation contains invalid BASIC identifiers: List`1.Add.");
    EXPECT_TRUE(importFailure(folder, "not xml at all").starts_with(parsePrefix));
    try {
        BasicXMLDocumentationImporter::importFile(folder / "Missing.xml", std::nullopt);
        ADD_FAILURE() << "expected a failure";
    } catch (const BasicXMLDocumentationError& error) {
        // A missing file is reported with kind unreadableFile and only the file name.
        EXPECT_EQ(error.kind(), BasicXMLDocumentationError::Kind::unreadableFile);
        EXPECT_EQ(error.errorDescription(), "Could not read XML documentation file 'Missing.xml'.");
    }
}

TEST(XMLDocumentationImportTests, ReaderRejectsDocumentsThatAreNotWellFormed)
{
    // Ignores every event, so only whether parse throws matters.
    struct Silent : BasicXMLEventHandler {
        void startElement(const std::string&, const Attributes&) override { }
        void endElement(const std::string&) override { }
        void characters(std::string_view) override { }
    } silent;
    // Each text breaks a rule of well-formed XML. The cases are: no root, an unclosed tag, a
    // case-mismatched or misnested close, two roots, text after the root, duplicate, unquoted or
    // unspaced attributes, unknown or unterminated entities, character references to 0 or to a
    // lone surrogate, an open comment, a byte that is not UTF-8, and an external entity declared
    // in a DOCTYPE.
    const char* cases[] = {
        "",
        "<doc>",
        "<doc></Doc>",
        "<a><b></a></b>",
        "<doc/><doc/>",
        "<doc/>text",
        "<doc a=\"1\" a=\"2\"/>",
        "<doc a=1/>",
        "<doc a=\"1\"b=\"2\"/>",
        "<doc>&unknown;</doc>",
        "<doc>&#0;</doc>",
        "<doc>&#xD800;</doc>",
        "<doc>&amp</doc>",
        "<doc><!-- open </doc>",
        "<doc>\xff</doc>",
        "<!DOCTYPE doc [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><doc>&e;</doc>",
    };
    for (const char* text : cases) EXPECT_THROW(BasicXMLEventReader::parse(text, silent), BasicXMLParseError) << text;

    struct Collector : BasicXMLEventHandler {
        std::string log;
        void startElement(const std::string& name, const Attributes& attributes) override
        {
            log += "<" + name;
            for (const auto& [key, value] : attributes) log += " " + key + "=" + value;
            log += ">";
        }
        void endElement(const std::string& name) override { log += "</" + name + ">"; }
        void characters(std::string_view text) override { log += text; }
    } collector;
    // A byte order mark, the declaration, a DOCTYPE without a subset and a comment give no events.
    // Single-quoted attribute values decode &quot; and decimal and hex references. CDATA text
    // passes through raw. An empty element gives both a start and an end. The line break after the
    // root adds nothing to the log.
    BasicXMLEventReader::parse("\xEF\xBB\xBF<?xml version='1.0'?><!DOCTYPE doc><!-- c --><doc k='&quot;&#65;&#x42;'>"
                               "a&lt;<![CDATA[<b>]]><e/></doc>\n",
                               collector);
    EXPECT_EQ(collector.log, "<doc k=\"AB>a<<b><e></e></doc>");
}

TEST(XMLDocumentationImportTests, BundledDocumentationIsOptional)
{
    ModuleTestFolder folder;
    // Neither a missing file nor a broken StandardLibraries.xml at the root yields a manifest or
    // an error. The file that is read is the one under DidirOdizuLanguage.
    EXPECT_TRUE(BasicXMLDocumentationImporter::importBundledDocumentation(folder.root()).empty());
    folder.write("StandardLibraries.xml", "<broken");
    EXPECT_TRUE(BasicXMLDocumentationImporter::importBundledDocumentation(folder.root()).empty());
    folder.write("DidirOdizuLanguage/StandardLibraries.xml",
                 documentation(R"X(<member name="M:Ns.LDMath.Fix"><summary>Fixes.</summary></member>)X"));
    const auto manifests = BasicXMLDocumentationImporter::importBundledDocumentation(folder.root());
    ASSERT_EQ(manifests.size(), 1u);
    // The bundled manifest has a fixed name and takes the marketing version from
    // BasicOrvantaVersion. A method id without a parameter list shows empty parentheses.
    EXPECT_EQ(manifests[0].name, "Built-in Libraries");
    EXPECT_EQ(manifests[0].version, BasicOrvantaVersion::marketingVersion());
    EXPECT_EQ(manifests[0].author, std::nullopt);
    EXPECT_EQ(described(manifests[0].entries),
              described(Entries{docsEntry("Math", "Fix", "Fix()", "Fixes.", "method")}));
}

} // namespace
