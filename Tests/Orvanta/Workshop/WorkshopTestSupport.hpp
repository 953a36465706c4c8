/*
 * Gives each Workshop test a temporary folder that goes away with its Folder object, along with
 * helpers that write and read files there, lay out a portable library package, build
 * documentation-only entries and manifests, and capture an exception's message. Files are written
 * and read in binary mode, so text is stored byte for byte. Tests combine these fixtures with
 * eventually to wait on widgets that appear later.
 */
#pragma once
// A private folder for one test and small library fixtures written into it.
#include "EditorServices/BasicLibraryManifest.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace WorkshopTesting {

// Polls the condition while processing Qt events for up to 30 seconds, and returns whether it
// became true.
inline bool eventually(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 30000); }

class Folder {
public:
    // The directory belongs to the QTemporaryDir member and is removed, with its contents, when
    // the Folder is destroyed.
    std::filesystem::path root() const { return std::filesystem::path(dir_.path().toStdString()); }

    std::filesystem::path write(const std::string& relative, const std::string& text) const
    {
        return writeFile(root() / relative, text);
    }

    static std::filesystem::path writeFile(const std::filesystem::path& path, const std::string& text)
    {
        // Creates the parent folders first so that nested paths like "pkg/Sources/Library.sb" can
        // be written. The temporary stream is closed at the end of the statement, so the file is
        // complete on return.
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    static std::string read(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    // A portable package with its manifest, entry source and (optionally) example.
    std::filesystem::path portablePackage(const std::string& folder, const std::string& name,
                                          const std::string& namespaceName, const std::string& source,
                                          bool enabled = true, const std::string* example = nullptr) const
    {
        // The manifest's entry path matches where the source is written next. Name and namespace
        // are pasted into the JSON as they are, so they must not contain quotes or backslashes.
        write(folder + "/manifest.json",
              "{\"formatVersion\": 1, \"name\": \"" + name + "\", \"version\": \"1.4.0\", \"namespace\": \"" +
                  namespaceName +
                  "\", \"entry\": \"Sources/Library.sb\", \"enabled\": " + (enabled ? "true" : "false") + "}");
        write(folder + "/Sources/Library.sb", source);
        // The example file is written only when a pointer is given.
        if (example) write(folder + "/Examples/Usage.sb", *example);
        return root() / folder;
    }

private:
    QTemporaryDir dir_;
};

inline BasicLibraryEntry entry(const std::string& library, const std::string& name, const std::string& summary = "")
{
    // The signature is the name followed by "()"; for example, entry("WiredTest", "Ping") gives
    // "Ping()", a method with documentation-only status.
    return BasicLibraryEntry(library, name, name + "()", summary, "method", std::nullopt,
                             BasicLibraryExecutionStatus::documentationOnly);
}

inline BasicLibraryManifest dictionary(const std::string& name, std::vector<BasicLibraryEntry> entries)
{
    BasicLibraryManifest manifest;
    manifest.name = name;
    manifest.version = "1.0";
    manifest.entries = std::move(entries);
    return manifest;
}

// The description an operation's exception carries.
template <typename Operation> std::string failureOf(Operation operation)
{
    try {
        operation();
    } catch (const std::exception& error) {
        return error.what();
    }
    // If the operation returns normally, the test is marked failed and an empty string is
    // returned. Exceptions not derived from std::exception pass through.
    ADD_FAILURE() << "expected a failure";
    return {};
}

} // namespace WorkshopTesting
