#pragma once
// Package manifest editors over small package folders, and typing into their fields as a user does.
#include "LibraryPackageManifestEditor/LibraryPackageManifestEditor.hpp"

#include "ModuleTestFolder.hpp"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <fstream>
#include <memory>
#include <sstream>

namespace ManifestEditorTesting {

inline std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The manifest of a native package as a user's package carries it.
inline BasicSwiftLibraryManifest nativeManifest()
{
    BasicSwiftLibraryManifest manifest;
    manifest.name = "Math Kit";
    manifest.version = "1.2.0";
    manifest.namespaceName = "Math";
    manifest.product = "MathKit";
    manifest.providerType = "MathKit.MathProvider";
    manifest.minimumOrvantaVersion = "0.8.0";
    manifest.minimumSDKVersion = "1.0.0";
    manifest.author = "Ada";
    manifest.summary = "Math helpers.";
    manifest.capabilities = {"files.bookmarks", "custom.feature"};
    manifest.dependencies = {{"Numerics", "from:1.0.0", "registry"}};
    return manifest;
}

inline BasicLibraryEntry entry(const std::string& name, const std::string& summary = "Does a thing.")
{
    return BasicLibraryEntry("Math", name, name + "(x)", summary, "method", std::nullopt,
                             BasicLibraryExecutionStatus::native);
}

inline std::unique_ptr<LibraryPackageManifestEditor> editor(PackageManifestEditorInputs inputs)
{
    auto result = std::make_unique<LibraryPackageManifestEditor>(std::move(inputs));
    result->resize(900, 1400);
    return result;
}

template <typename Widget = QLineEdit> Widget* control(const QWidget& editor, const QString& name)
{
    auto* found = editor.findChild<Widget*>(name);
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
}

// Replaces a field's text by typing.
inline void type(const QWidget& editor, const QString& field, const QString& text)
{
    QLineEdit* edit = control(editor, field);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

inline QString message(const QWidget& editor) { return control<QLabel>(editor, QStringLiteral("message"))->text(); }

// The texts of every label under `widget`, in creation order.
inline QStringList texts(const QWidget& widget)
{
    QStringList result;
    for (const QLabel* label : widget.findChildren<QLabel*>())
        if (!label->text().isEmpty()) result.append(label->text());
    return result;
}

// Saves and waits until the save has finished (a native package's check runs in the background).
inline void save(LibraryPackageManifestEditor& editor)
{
    bool finished = false;
    auto connection = QObject::connect(&editor, &LibraryPackageManifestEditor::saveFinished, [&] { finished = true; });
    editor.saveManifest();
    EXPECT_TRUE(QTest::qWaitFor([&] { return finished; }, 120000));
    QObject::disconnect(connection);
}

} // namespace ManifestEditorTesting
