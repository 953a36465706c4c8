#pragma once
// The Open and Save panels the broker shows for a library, and the picker options a library may
// pass. Panels are modal, created fresh each time, and must be shown on the GUI thread (through
// onGuiThread in Run/GuiThreadCall.hpp).
#include "Capabilities/ORVOSFileRecords.hpp"

#include <QString>
#include <QStringList>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ORVCapabilityFilePicker {

// The object name of every shown panel, so it can be found among the top-level windows.
inline constexpr const char* panelObjectName = "capabilityFilePanel";
// The object name of the panel's message label.
inline constexpr const char* messageObjectName = "capabilityFilePanelMessage";

enum class Selection { file, folder, fileOrFolder, destination };

struct Panel {
    QString title;
    QString message;
    QString prompt;
    Selection selection = Selection::file;
    QString suggestedName; // destinations only
    QStringList contentTypes; // empty: any type
};

// An empty payload gives no options; otherwise the decoded options after their checks. A decoding
// failure is thrown unchanged; a broken limit throws invalidPayload.
std::optional<ORVOSCapabilityFilePickerOptions> decodePickerOptions(const std::vector<std::uint8_t>& payload);

// The content types a panel is limited to, in order; nothing for no options or no types. Checks
// the title, message, prompt and types against their limits, else throws invalidPayload.
std::optional<QStringList> validatedContentTypes(const std::optional<ORVOSCapabilityFilePickerOptions>& options);

// The last path component of a suggested download name, or nothing when there is none to trust.
std::optional<std::string> safeSuggestedFilename(const std::optional<std::string>& name);

// `panel` with the options' title, message and prompt in place of its defaults, where given.
Panel withOptions(Panel panel, const std::optional<ORVOSCapabilityFilePickerOptions>& options);

// Shows the panel modally; the chosen location, or nothing when the user did not choose one.
std::optional<std::filesystem::path> run(const Panel& panel);

} // namespace ORVCapabilityFilePicker
