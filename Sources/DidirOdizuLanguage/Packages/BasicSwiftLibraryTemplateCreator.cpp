/*
 * Creates a new native library package folder under a source checkout's Extensions directory. The
 * folder holds a manifest, an IntelliSense dictionary, a Swift package, a provider source, a
 * README and a usage example, all generated from the chosen starter. For one starter the
 * generators must agree: members lists what the dictionary advertises, invokeCases routes each
 * member by its lowercase name, and functions defines it. create writes everything or, on any
 * failure, removes the package folder. locateOrvantaProjectRoot finds the checkout that create
 * takes as its last argument.
 */
#include "Packages/BasicSwiftLibraryTemplateCreator.hpp"

#include <system_error>
#include <vector>

#include <unistd.h>

#include "EditorServices/BasicLibraryManifest.hpp"
#include "Foundation/BasicFileWriting.hpp"
#include "Foundation/BasicOrvantaVersion.hpp"
#include "Foundation/BasicUnicode.hpp"
#include "Packages/BasicSwiftLibraryManifest.hpp"
#include "Packages/BasicSwiftLibraryPatterns.hpp"

namespace fs = std::filesystem;
using Starter = BasicSwiftLibraryStarter;

namespace {

// One advertised member: the name used for completion, the signature shown to users, and its
// one-line summary.
struct Member {
    const char* name;
    const char* signature;
    const char* summary;
};

// The entry counts here match the member counts in the starter table: five, four, one and none.
std::vector<Member> members(Starter starter)
{
    switch (starter) {
    case Starter::math:
        return {
            {"Add", "Add(left, right)", "Adds two numbers."},
            {"Subtract", "Subtract(left, right)", "Subtracts the second number from the first."},
            {"Multiply", "Multiply(left, right)", "Multiplies two numbers."},
            {"Divide", "Divide(left, right)", "Divides the first number by the second. The divisor cannot be zero."},
            {"Square", "Square(number)", "Multiplies a number by itself."}};
    case Starter::text:
        return {{"Uppercase", "Uppercase(text)", "Converts text to uppercase."},
                {"Lowercase", "Lowercase(text)", "Converts text to lowercase."},
                {"Reverse", "Reverse(text)", "Returns the text in reverse order."},
                {"Repeat", "Repeat(text, count)", "Repeats text the requested number of times."}};
    case Starter::greeting: return {{"Greet", "Greet(name)", "Returns a friendly greeting for a name."}};
    case Starter::empty: return {};
    }
    return {};
}

// The package depends on the checkout at ../.., because create writes it to
// <checkout>/Extensions/<name>.swlib, two levels below the checkout root. The product is built as
// a dynamic library from one target of the same name.
std::string packageSource(const std::string& product)
{
    return "// swift-tools-version: 5.9\n"
           "import PackageDescription\n"
           "\n"
           "let package = Package(\n"
           "    name: \"" +
        product +
        "\",\n"
        "    platforms: [.macOS(.v13)],\n"
        "    products: [\n"
        "        .library(name: \"" +
        product + "\", type: .dynamic, targets: [\"" + product +
        "\"])\n"
        "    ],\n"
        "    dependencies: [\n"
        "        .package(name: \"Orvanta\", path: \"../..\")\n"
        "    ],\n"
        "    targets: [\n"
        "        .target(\n"
        "            name: \"" +
        product +
        "\",\n"
        "            dependencies: [.product(name: \"DidirOdizuLanguage\", package: \"Orvanta\")]\n"
        "        )\n"
        "    ]\n"
        ")\n";
}

// Case labels are lowercase because the generated provider switches on member.lowercased(), so a
// BASIC call to ADD or Add reaches "add". Each case reads its arguments through the number and
// text helpers, which throw on bad input.
std::string invokeCases(Starter starter)
{
    switch (starter) {
    case Starter::math:
        return "        case \"add\":\n"
               "            return .number(Add(try number(arguments, 0), try number(arguments, 1)))\n"
               "        case \"subtract\":\n"
               "            return .number(Subtract(try number(arguments, 0), try number(arguments, 1)))\n"
               "        case \"multiply\":\n"
               "            return .number(Multiply(try number(arguments, 0), try number(arguments, 1)))\n"
               "        case \"divide\":\n"
               "            return .number(try Divide(try number(arguments, 0), try number(arguments, 1)))\n"
               "        case \"square\":\n"
               "            return .number(Square(try number(arguments, 0)))\n";
    case Starter::text:
        return "        case \"uppercase\":\n"
               "            return .string(Uppercase(try text(arguments, 0)))\n"
               "        case \"lowercase\":\n"
               "            return .string(Lowercase(try text(arguments, 0)))\n"
               "        case \"reverse\":\n"
               "            return .string(Reverse(try text(arguments, 0)))\n"
               "        case \"repeat\":\n"
               "            let count = try number(arguments, 1)\n"
               "            guard count >= 0 else {\n"
               "                throw StarterLibraryError.invalidArgument(\"Repeat count must be zero or greater.\")\n"
               "            }\n"
               "            return .string(Repeat(try text(arguments, 0), count))\n";
    case Starter::greeting:
        return "        case \"greet\":\n"
               "            return .string(Greet(try text(arguments, 0)))\n";
    case Starter::empty: return "";
    }
    return "";
}

// The Swift bodies of the members routed by invokeCases. Divide throws on a zero divisor. Repeat
// truncates its count toward zero and clamps it to 0 through 10000, and a non-finite count gives
// zero; for example, 2.9 repeats twice.
std::string functions(Starter starter)
{
    switch (starter) {
    case Starter::math:
        return "    /// Adds two numbers.\n"
               "    public func Add(_ left: Double, _ right: Double) -> Double {\n"
               "        left + right\n"
               "    }\n\n"
               "    /// Subtracts the second number from the first.\n"
               "    public func Subtract(_ left: Double, _ right: Double) -> Double {\n"
               "        left - right\n"
               "    }\n\n"
               "    /// Multiplies two numbers.\n"
               "    public func Multiply(_ left: Double, _ right: Double) -> Double {\n"
               "        left * right\n"
               "    }\n\n"
               "    /// Divides the first number by the second. The divisor cannot be zero.\n"
               "    public func Divide(_ left: Double, _ right: Double) throws -> Double {\n"
               "        guard right != 0 else {\n"
               "            throw StarterLibraryError.invalidArgument(\"Divide cannot use zero as its divisor.\")\n"
               "        }\n"
               "        return left / right\n"
               "    }\n\n"
               "    /// Multiplies a number by itself.\n"
               "    public func Square(_ number: Double) -> Double {\n"
               "        number * number\n"
               "    }\n";
    case Starter::text:
        return "    /// Converts text to uppercase.\n"
               "    public func Uppercase(_ text: String) -> String {\n"
               "        text.uppercased()\n"
               "    }\n\n"
               "    /// Converts text to lowercase.\n"
               "    public func Lowercase(_ text: String) -> String {\n"
               "        text.lowercased()\n"
               "    }\n\n"
               "    /// Returns the text in reverse order.\n"
               "    public func Reverse(_ text: String) -> String {\n"
               "        String(text.reversed())\n"
               "    }\n\n"
               "    /// Repeats text the requested number of times.\n"
               "    public func Repeat(_ text: String, _ count: Double) -> String {\n"
               "        let times = count.isFinite ? Int(min(max(count.rounded(.towardZero), 0), 10_000)) : 0\n"
               "        return String(repeating: text, count: times)\n"
               "    }\n";
    case Starter::greeting:
        return "    /// Returns a friendly greeting for a name.\n"
               "    public func Greet(_ name: String) -> String {\n"
               "        \"Hello, \" + name + \"!\"\n"
               "    }\n";
    case Starter::empty:
        return "    // Add documented public methods here. The quick-start guide explains how to connect them to "
               "BASIC.\n";
    }
    return "";
}

// Wraps the starter's cases and functions in a provider type whose namespace is fixed to
// namespaceName. The number helper accepts only finite numbers. The text helper turns whole
// numbers below 1e15 in magnitude into integer text, so 3.0 becomes "3" while 2.5 stays "2.5". It
// turns booleans into True or False, and arrays and null into empty text. StarterLibraryError
// replaces an empty message with a generic sentence.
std::string providerSource(const std::string& namespaceName, const std::string& providerType, Starter starter)
{
    return "import Foundation\n"
           "import DidirOdizuLanguage\n"
           "\n"
           "/// A beginner-friendly Orvanta library.\n"
           "public struct " +
        providerType +
        ": BasicLibraryRuntimeProvider {\n"
        "    public init() {}\n"
        "\n"
        "    public var namespace: String { \"" +
        namespaceName +
        "\" }\n"
        "\n"
        "    public func invoke(member: String, arguments: [BasicRuntimeValue]) throws -> BasicRuntimeValue? {\n"
        "        switch member.lowercased() {\n" +
        invokeCases(starter) +
        "        default:\n"
        "            return nil\n"
        "        }\n"
        "    }\n"
        "\n"
        "    private func number(_ arguments: [BasicRuntimeValue], _ index: Int) throws -> Double {\n"
        "        guard index < arguments.count, case let .number(value) = arguments[index], value.isFinite else {\n"
        "            throw StarterLibraryError.invalidArgument(\"Expected a number for argument \\(index + 1).\")\n"
        "        }\n"
        "        return value\n"
        "    }\n"
        "\n"
        "    private func text(_ arguments: [BasicRuntimeValue], _ index: Int) throws -> String {\n"
        "        guard index < arguments.count else {\n"
        "            throw StarterLibraryError.invalidArgument(\"Missing text argument \\(index + 1).\")\n"
        "        }\n"
        "        switch arguments[index] {\n"
        "        case .string(let value): return value\n"
        "        case .number(let value):\n"
        "            return value.rounded() == value && abs(value) < 1e15 ? String(Int64(value)) : String(value)\n"
        "        case .boolean(let value): return value ? \"True\" : \"False\"\n"
        "        case .array, .null: return \"\"\n"
        "        }\n"
        "    }\n"
        "\n" +
        functions(starter) +
        "}\n"
        "\n"
        "private enum StarterLibraryError: LocalizedError {\n"
        "    case invalidArgument(String)\n"
        "\n"
        "    var errorDescription: String? {\n"
        "        switch self {\n"
        "        case .invalidArgument(let message): return message.isEmpty ? \"Library input was not valid.\" : "
        "message\n"
        "        }\n"
        "    }\n"
        "}\n";
}

// The empty starter gets a placeholder line without the header, since it has no member to call.
std::string usageExample(const std::string& namespaceName, Starter starter)
{
    // The header is a BASIC comment line, marked by its leading apostrophe.
    const std::string header = "' Example calls for " + namespaceName + "\n";
    switch (starter) {
    case Starter::math:
        return header + "TextWindow.WriteLine(" + namespaceName + ".Add(12, 3))\nTextWindow.WriteLine(" +
            namespaceName + ".Square(5))";
    case Starter::text:
        return header + "TextWindow.WriteLine(" + namespaceName + ".Uppercase(\"hello\"))\nTextWindow.WriteLine(" +
            namespaceName + ".Reverse(\"Didir Odizu\"))";
    case Starter::greeting: return header + "TextWindow.WriteLine(" + namespaceName + ".Greet(\"world\"))";
    case Starter::empty: return "' Add example calls here after creating your first member.\n";
    }
    return "";
}

// The README points at the generated source file Sources/<product>/<product>.swift, the same path
// create writes to.
std::string readme(const std::string& name, const std::string& namespaceName, const std::string& product,
                   Starter starter)
{
    const std::string source = "Sources/" + product + "/" + product + ".swift";
    const std::string starterTitle(BasicSwiftLibraryStarters::title(starter));
    return "# " + name +
        "\n\n"
        "This is an Orvanta native library starter made from **" +
        starterTitle +
        "**.\n\n"
        "## The easy route\n\n"
        "1. Open `" +
        source +
        "` to see the generated functions.\n"
        "2. Build the package from Library Builder with **Build Native Library**.\n"
        "3. Review the trust prompt, and approve the build only for source you trust.\n"
        "4. Orvanta writes the compiled artifact and refreshes the IntelliSense dictionary in `Artifacts/`.\n\n"
        "## Where the code lives\n\n"
        "The implementation is in `" +
        source +
        "`. `manifest.json` and `Artifacts/intellisense.sblibrary.json` describe "
        "the library; they are not the code.\n\n"
        "## Try it in a BASIC program\n\n"
        "See `Examples/Usage.sb`. After building, choose **Enable for BASIC** to approve runtime execution. The "
        "library is "
        "then called as `" +
        namespaceName +
        ".Member(...)`. Enable only source you trust.\n\n"
        "## Library details\n\n"
        "- Namespace: `" +
        namespaceName +
        "`\n"
        "- Swift product: `" +
        product +
        "`\n"
        "- Starter: " +
        starterTitle +
        "\n"
        "- Version: 1.0.0\n";
}

// A checkout has both a Package.swift file and a Sources/DidirOdizuLanguage folder; that folder
// holds the target the generated Package.swift depends on.
bool isCheckout(const fs::path& folder)
{
    std::error_code error;
    // The error_code overloads make an unreadable folder count as not a checkout instead of
    // throwing.
    return fs::is_regular_file(folder / "Package.swift", error) &&
        fs::is_directory(folder / "Sources/DidirOdizuLanguage", error);
}

// Starts at start when it is a folder, otherwise at its parent. It climbs through at most 12
// folders, stopping early at the file system root, where parent_path returns the same folder.
std::optional<fs::path> checkoutAbove(fs::path start)
{
    std::error_code error;
    fs::path folder = fs::is_directory(start, error) ? start : start.parent_path();
    for (int examined = 0; examined < 12; ++examined) {
        if (isCheckout(folder)) return folder;
        const fs::path parent = folder.parent_path();
        if (parent == folder) break;
        folder = parent;
    }
    return std::nullopt;
}

} // namespace

// Tries the folders above sourceFile first, made absolute and normalized so that relative paths
// and dot segments climb correctly. It then tries the current directory; an unreadable current
// directory gives nullopt.
std::optional<fs::path> BasicSwiftLibraryTemplateCreator::locateOrvantaProjectRoot(std::string_view sourceFile)
{
    if (!sourceFile.empty())
        if (auto found = checkoutAbove(fs::absolute(fs::path(sourceFile)).lexically_normal())) return found;
    std::error_code error;
    const fs::path current = fs::current_path(error);
    return error ? std::nullopt : checkoutAbove(current);
}

// Name and namespace are trimmed before use, and the namespace fixes the other identifiers. For
// example, Math gives product MathExtension, provider type MathProvider and folder
// Extensions/Math.swlib.
fs::path BasicSwiftLibraryTemplateCreator::create(std::string_view nameText, std::string_view namespaceText,
                                                  std::string_view authorText, std::string_view summaryText,
                                                  Starter starter, const fs::path& checkout)
{
    const std::string name(BasicUnicode::trimmed(nameText));
    const std::string namespaceName(BasicUnicode::trimmed(namespaceText));
    if (name.empty()) throw BasicSwiftLibraryTemplateError::invalidInput("Give your library a name.");
    // The namespace becomes part of file, type and product names below, so it is checked before
    // any of them is built.
    if (!BasicSwiftLibraryPatterns::isIdentifier(namespaceName))
        throw BasicSwiftLibraryTemplateError::invalidInput(
            "The library namespace must start with a letter and contain only letters and numbers.");
    const std::string product = namespaceName + "Extension";
    const std::string providerType = namespaceName + "Provider";
    const fs::path package = checkout / "Extensions" / (namespaceName + ".swlib");
    std::error_code error;
    // symlink_status makes even a dangling symlink at the target count as existing, so create
    // never writes through a link or over another entry.
    if (fs::exists(fs::symlink_status(package, error)))
        throw BasicSwiftLibraryTemplateError::alreadyExists(namespaceName + ".swlib");

    // The folder did not exist before this block, so on any failure it is removed whole and the
    // error is rethrown.
    try {
        // create_directories also creates Extensions if the checkout does not have it.
        fs::create_directories(package / "Sources" / product);
        fs::create_directories(package / "Artifacts");
        fs::create_directories(package / "Examples");
        const std::string author(BasicUnicode::trimmed(authorText));
        std::string summary(BasicUnicode::trimmed(summaryText));
        // An empty summary falls back to the starter's own summary, which is then used in both the
        // manifest and the dictionary.
        if (summary.empty()) summary = std::string(BasicSwiftLibraryStarters::summary(starter));

        BasicSwiftLibraryManifest manifest;
        // Version 1.0.0 is written into the manifest, the dictionary and the README alike.
        manifest.formatVersion = 1;
        manifest.name = name;
        manifest.version = "1.0.0";
        manifest.namespaceName = namespaceName;
        manifest.product = product;
        manifest.providerType = providerType;
        manifest.minimumOrvantaVersion = BasicOrvantaVersion::marketingVersion();
        manifest.minimumSDKVersion = "0.0.0";
        // author stays unset when it is blank, in both the manifest and the dictionary.
        if (!author.empty()) manifest.author = author;
        manifest.summary = summary;

        BasicLibraryManifest dictionary;
        dictionary.formatVersion = 1;
        dictionary.name = name;
        dictionary.version = "1.0.0";
        if (!author.empty()) dictionary.author = author;
        dictionary.summary = summary;
        // Each member becomes a method entry under the namespace, completed as its name plus "("
        // and marked as compiled but not loaded.
        for (const auto& member : members(starter))
            dictionary.entries.emplace_back(namespaceName, member.name, member.signature, member.summary, "method",
                                            std::string(member.name) + "(",
                                            BasicLibraryExecutionStatus::compiledButNotLoaded);

        // Each file is written atomically. Package.swift, the source file and the README all
        // derive from the same product name, so they agree.
        BasicFileWriting::writeAtomically(package / "manifest.json", manifest.encode());
        // The dictionary goes to Artifacts/intellisense.sblibrary.json, the same index path the
        // System installer reads.
        dictionary.write(package / "Artifacts" / "intellisense.sblibrary.json");
        BasicFileWriting::writeAtomically(package / "Package.swift", packageSource(product));
        BasicFileWriting::writeAtomically(package / "Sources" / product / (product + ".swift"),
                                          providerSource(namespaceName, providerType, starter));
        BasicFileWriting::writeAtomically(package / "README.md", readme(name, namespaceName, product, starter));
        // Usage.sb holds the example calls that the README refers to.
        BasicFileWriting::writeAtomically(package / "Examples" / "Usage.sb", usageExample(namespaceName, starter));
    } catch (...) {
        std::error_code ignored;
        // Errors during removal are ignored, so the original exception is the one rethrown.
        fs::remove_all(package, ignored);
        throw;
    }
    return package;
}
