/*
 * Writes small .swlib package trees into a ModuleTestFolder for the package tests. write lays down
 * a manifest and a Package.swift in which the package, the library product and its single target
 * all take the product argument. writeBuildable calls write, then replaces Package.swift and adds
 * two source targets so SwiftPM can compile the result. provider only returns Swift text that
 * callers place under Sources themselves. All paths are relative to the folder, and each method
 * returns either the package path or the source text.
 */
#pragma once
// Small generated .swlib packages for the native package tests.
#include "ModuleTestFolder.hpp"

#include <string>

struct SwiftPackageFixture {
    // Writes "<relative>/manifest.json", a Package.swift declaring a dynamic library product
    // "<product>" over target "<product>", and nothing under Sources (tests add sources).
    static std::filesystem::path write(const ModuleTestFolder& folder, const std::string& relative,
                                       const std::string& namespaceName = "Math",
                                       const std::string& providerType = "MathKit.MathProvider",
                                       const std::string& product = "MathKit")
    {
        // The JSON is assembled by plain concatenation with no escaping, so namespaceName, product
        // and providerType must not contain quotes or backslashes.
        folder.write(relative + "/manifest.json",
                     R"({"formatVersion": 1, "name": "Math Kit", "version": "1.0.0",
            "namespace": ")" +
                         namespaceName + R"(", "product": ")" + product + R"(", "providerType": ")" + providerType +
                         R"(", "summary": "Math helpers."})");
        // Because the single target is named after the product, SwiftPM expects its sources under
        // Sources/<product>, which write leaves for the tests to fill.
        folder.write(relative + "/Package.swift",
                     "// swift-tools-version:5.9\nimport PackageDescription\n\n"
                     "let package = Package(\n    name: \"" +
                         product +
                         "\",\n"
                         "    products: [.library(name: \"" +
                         product +
                         "\", type: .dynamic, "
                         "targets: [\"" +
                         product +
                         "\"])],\n"
                         "    targets: [.target(name: \"" +
                         product + "\")]\n)\n");
        // Returns the package folder, the folder joined with relative, not the manifest path.
        return folder / relative;
    }

    // A package that really builds: its own DidirOdizuLanguage target (provider protocol and
    // BasicRuntimeValue) and a provider "MathKit.MathProvider" answering Math.Twice(n).
    static std::filesystem::path writeBuildable(const ModuleTestFolder& folder, const std::string& relative,
                                                const std::string& libraryType = "type: .dynamic, ")
    {
        // Starts from write's defaults, so the manifest has namespace Math, provider
        // MathKit.MathProvider and product MathKit, and then overwrites its Package.swift.
        const std::filesystem::path package = write(folder, relative);
        // libraryType is spliced verbatim into the product declaration, so a non-empty value must
        // end in a comma and space as the default does. An empty string leaves the product type
        // unstated.
        folder.write(relative + "/Package.swift",
                     "// swift-tools-version:5.9\nimport PackageDescription\n\nlet package = Package(\n"
                     "    name: \"MathKit\",\n"
                     "    products: [.library(name: \"MathKit\", " +
                         libraryType +
                         "targets: [\"MathKit\"])],\n"
                         "    targets: [\n        .target(name: \"DidirOdizuLanguage\"),\n"
                         "        .target(name: \"MathKit\", dependencies: [\"DidirOdizuLanguage\"]),\n    ]\n)\n");
        // Declares the value enum and provider protocol inside the package, with default value and
        // setValue implementations, so MathKit compiles against a target of its own.
        folder.write(relative + "/Sources/DidirOdizuLanguage/Provider.swift",
                     "public enum BasicRuntimeValue: Equatable {\n    case number(Double)\n    case string(String)\n"
                     "    case boolean(Bool)\n    case array([String: BasicRuntimeValue])\n    case null\n}\n\n"
                     "public protocol BasicLibraryRuntimeProvider {\n    var namespace: String { get }\n"
                     "    func invoke(member: String, arguments: [BasicRuntimeValue]) throws -> BasicRuntimeValue?\n"
                     "    func value(for name: String) -> BasicRuntimeValue?\n"
                     "    func setValue(_ value: BasicRuntimeValue, for name: String) throws -> Bool\n}\n\n"
                     "public extension BasicLibraryRuntimeProvider {\n"
                     "    func value(for name: String) -> BasicRuntimeValue? { nil }\n"
                     "    func setValue(_ value: BasicRuntimeValue, for name: String) throws -> Bool { false }\n}\n");
        // invoke answers Twice only when the first argument is a number and returns nil for any
        // other member or argument.
        folder.write(
            relative + "/Sources/MathKit/MathProvider.swift",
            "import DidirOdizuLanguage\n\npublic final class MathProvider: BasicLibraryRuntimeProvider {\n"
            "    public init() {}\n    public var namespace: String { \"Math\" }\n"
            "    public func invoke(member: String, arguments: [BasicRuntimeValue]) throws -> BasicRuntimeValue? {\n"
            "        guard member == \"Twice\", case .number(let n)? = arguments.first else { return nil }\n"
            "        return .number(n * 2)\n    }\n\n"
            "    /// Doubles a number.\n    public func twice(_ n: Double) -> Double { n * 2 }\n}\n");
        return package;
    }

    // A provider source with overloads, a documented member, an undocumented one and a property.
    static std::string provider(const std::string& namespaceLiteral = "math")
    {
        // namespaceLiteral is placed inside the getter's string literal unescaped, so tests can
        // make it differ from the manifest namespace. The protocol here declares no requirements,
        // unlike the one writeBuildable writes.
        return "public protocol BasicLibraryRuntimeProvider {}\n\n"
               "public final class MathProvider: BasicLibraryRuntimeProvider {\n"
               "    public var namespace: String { \"" +
            namespaceLiteral +
            "\" }\n"
            "    public func invoke(member: String, arguments: [String]) throws -> String? { nil }\n\n"
            "    /// Adds numbers.\n"
            "    public func f(a: Double) -> Double { a }\n"
            "    public func f(a: Double, b: Double) -> Double { a + b }\n"
            "    public func plain(_ x: Int) -> Int {\n        func hidden() {}\n        return x\n    }\n"
            "    /// The circle constant.\n"
            "    public static var pi: Double { 3.14159 }\n"
            "}\n";
    }
};
