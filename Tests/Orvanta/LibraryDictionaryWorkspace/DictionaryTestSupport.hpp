/*
 * Helpers shared by the dictionary tests. The builders make members and manifests with fixed
 * sample text, version 1.0.0 and documentation-only status. A reader returns a written file byte
 * for byte, and a self-removing temporary folder holds the test files. Lookups find message boxes
 * and labels by object name.
 */
#pragma once
// A temporary folder for dictionary files, and lookups of the workspace's widgets by name.
#include "EditorServices/BasicLibraryManifest.hpp"
#include "MessageBoxDriving.hpp"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace DictionaryTesting {

// Builds a documentation-only member whose signature is name + "(value)" and whose summary is
// "Does <name>." It has no insert text, and the kind defaults to "method".
inline BasicLibraryEntry member(const std::string& library, const std::string& name, const std::string& kind = "method")
{
    return BasicLibraryEntry(library, name, name + "(value)", "Does " + name + ".", kind, std::nullopt,
                             BasicLibraryExecutionStatus::documentationOnly);
}

inline BasicLibraryManifest dictionary(const std::string& name, std::vector<BasicLibraryEntry> entries)
{
    BasicLibraryManifest manifest;
    manifest.name = name;
    manifest.version = "1.0.0";
    manifest.entries = std::move(entries);
    return manifest;
}

inline std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// QTemporaryDir removes the folder and everything in it when the Folder is destroyed. The path is
// rebuilt from it on each call.
class Folder {
public:
    std::filesystem::path path() const { return std::filesystem::path(dir_.path().toStdString()); }
    std::filesystem::path operator/(const std::string& name) const { return path() / name; }
    std::filesystem::path write(const std::string& name, const std::string& text) const
    {
        // The unnamed stream is flushed and closed at the end of this statement, so the file is
        // complete before its path is returned.
        std::ofstream(path() / name, std::ios::binary) << text;
        return path() / name;
    }

private:
    QTemporaryDir dir_;
};

inline QMessageBox* shownBox(const QString& objectName) { return shownMessageBox(objectName); }

// A missing label returns placeholder text naming the object, so the failed expectation shows
// which label was absent instead of crashing on null.
inline QString labelText(QWidget& root, const QString& objectName)
{
    auto* found = root.findChild<QLabel*>(objectName);
    return found ? found->text() : QStringLiteral("(no label %1)").arg(objectName);
}

} // namespace DictionaryTesting
