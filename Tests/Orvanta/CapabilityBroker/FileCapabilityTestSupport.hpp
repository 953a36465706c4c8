#pragma once
// Answering the broker's file panels as a user would, and small file fixtures in a temporary
// folder. A request runs the panel in a nested event loop; a polling timer finds it.
#include "CapabilityBroker/ORVCapabilityFilePicker.hpp"
#include "NativeUI/NativeUITestSupport.hpp"

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace FileCapabilityTest {

using NativeUITest::bytes;
using NativeUITest::text;

// What the user saw on the panel.
struct PanelSeen {
    std::string title;
    std::string message;
    std::string prompt;
    std::string fileName;
    QFileDialog::FileMode fileMode = QFileDialog::AnyFile;
    QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptOpen;
    QStringList mimeTypeFilters;
};

inline QFileDialog* shownPanel()
{
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    return dialog && dialog->objectName() == ORVCapabilityFilePicker::panelObjectName ? dialog : nullptr;
}

// Chooses `choice` on the next panel (an absent choice cancels it) and records what it showed.
inline void answerPanel(std::optional<std::filesystem::path> choice, PanelSeen* seen = nullptr)
{
    NativeUITest::whenShown([] { return shownPanel(); },
                            [choice, seen](QWidget* widget) {
                                auto* dialog = static_cast<QFileDialog*>(widget);
                                if (seen) {
                                    seen->title = dialog->windowTitle().toStdString();
                                    auto* message =
                                        dialog->findChild<QLabel*>(ORVCapabilityFilePicker::messageObjectName);
                                    seen->message = message ? message->text().toStdString() : "<none>";
                                    seen->prompt = dialog->labelText(QFileDialog::Accept).toStdString();
                                    auto* nameField = dialog->findChild<QLineEdit*>("fileNameEdit");
                                    seen->fileName = nameField ? nameField->text().toStdString() : "<none>";
                                    seen->fileMode = dialog->fileMode();
                                    seen->acceptMode = dialog->acceptMode();
                                    seen->mimeTypeFilters = dialog->mimeTypeFilters();
                                }
                                if (!choice) {
                                    dialog->reject();
                                    return;
                                }
                                // Typed into the name field, as a user may.
                                auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
                                ASSERT_NE(name, nullptr);
                                name->setText(QString::fromStdString(choice->string()));
                                QMetaObject::invokeMethod(dialog, "accept"); // as the default button does
                            });
}

inline void writeFile(const std::filesystem::path& path, const std::string& contents)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << contents;
}

inline std::string readFile(const std::filesystem::path& path)
{
    std::ifstream stream(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

// The text a failing request carries back, or "no error"; platform and decoding errors as well.
inline std::string failure(const std::function<void()>& request)
{
    try {
        request();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "no error";
}

inline const std::string invalidPayload =
    "[ORVOS:invalid-payload] The capability payload is malformed or exceeds the operation-specific limit.";
inline const std::string payloadTooLarge =
    "[ORVOS:payload-too-large] The capability payload exceeds the configured size limit.";
inline const std::string cancelled = "[ORVOS:user-cancelled] The user cancelled the operating-system file selection.";
inline const std::string notRegularFile = "[ORVOS:invalid-payload] The selected item is not a regular file.";
inline const std::string notUTF8 = "[ORVOS:invalid-payload] The selected file is not UTF-8 text.";
inline const std::string directoryUnavailable = "[ORVOS:unavailable] The selected folder could not be listed.";

} // namespace FileCapabilityTest
