/*
 * Checks a library's picker options and suggested names, then builds and runs a modal Qt file
 * dialog from a Panel. decodePickerOptions and validatedContentTypes enforce byte limits.
 * withOptions overlays the library's title, message and prompt on the broker's defaults. run
 * configures a non-native dialog by selection kind, appends the message label, and returns the
 * first selected path or nothing.
 */
#include "CapabilityBroker/ORVCapabilityFilePicker.hpp"

#include "CapabilityBroker/ORVBrokerError.hpp"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>

namespace ORVCapabilityFilePicker {
namespace {
// Limits are byte counts of the UTF-8 text, not character counts.
constexpr std::size_t maximumTitleBytes = 160;
constexpr std::size_t maximumMessageBytes = 1024;
constexpr std::size_t maximumPromptBytes = 64;
constexpr std::size_t maximumContentTypes = 16;
constexpr std::size_t maximumContentTypeBytes = 128;
constexpr std::size_t maximumDownloadNameBytes = 180;

// An absent text always passes.
bool withinLimit(const std::optional<std::string>& text, std::size_t limit) { return !text || text->size() <= limit; }

// The stock dialog opens a folder chosen in a file panel; the file-or-folder panel accepts it.
class PanelDialog : public QFileDialog {
public:
    explicit PanelDialog(bool acceptsFolders) : acceptsFolders_(acceptsFolders) { }

protected:
    // In file-or-folder mode, a single selected path that exists, whether file or folder, closes
    // the dialog directly through QDialog::accept. This bypasses QFileDialog's own accept
    // handling.
    void accept() override
    {
        const QStringList files = selectedFiles();
        if (acceptsFolders_ && files.size() == 1 && QFileInfo::exists(files.first())) {
            QDialog::accept();
            return;
        }
        QFileDialog::accept();
    }

private:
    bool acceptsFolders_;
};
} // namespace

std::optional<ORVOSCapabilityFilePickerOptions> decodePickerOptions(const std::vector<std::uint8_t>& payload)
{
    if (payload.empty()) {
        return std::nullopt;
    }
    auto options = ORVOSWire::decode<ORVOSCapabilityFilePickerOptions>(payload);
    // The returned list is discarded. The call is made only for its checks, which throw
    // invalidPayload.
    validatedContentTypes(options);
    return options;
}

std::optional<QStringList> validatedContentTypes(const std::optional<ORVOSCapabilityFilePickerOptions>& options)
{
    if (!options) {
        return std::nullopt;
    }
    using Error = ORVBrokerError;
    // Any one field over its limit, or more than 16 types, rejects the whole payload.
    if (!withinLimit(options->title, maximumTitleBytes) || !withinLimit(options->message, maximumMessageBytes) ||
        !withinLimit(options->prompt, maximumPromptBytes) ||
        options->allowedContentTypes.size() > maximumContentTypes) {
        throw Error(Error::Case::invalidPayload);
    }
    QStringList types;
    for (const std::string& type : options->allowedContentTypes) {
        // An empty type or one over 128 bytes rejects the payload as well.
        if (type.empty() || type.size() > maximumContentTypeBytes) {
            throw Error(Error::Case::invalidPayload);
        }
        types.append(QString::fromStdString(type));
    }
    // No types gives nothing, which the panel treats as any type.
    if (types.isEmpty()) {
        return std::nullopt;
    }
    return types;
}

// Keeps only the last path component. For example, "docs/report.txt/" becomes "docs/report.txt"
// and then "report.txt". "/" stays "/", giving an empty component and nothing. ".." also gives
// nothing, as does anything over 180 bytes.
std::optional<std::string> safeSuggestedFilename(const std::optional<std::string>& name)
{
    if (!name || name->empty() || name->size() > maximumDownloadNameBytes) {
        return std::nullopt;
    }
    std::string text = *name;
    while (text.size() > 1 && text.back() == '/') {
        text.pop_back();
    }
    const std::size_t slash = text.rfind('/');
    const std::string component = slash == std::string::npos ? text : text.substr(slash + 1);
    if (component.empty() || component == "." || component == "..") {
        return std::nullopt;
    }
    return component;
}

Panel withOptions(Panel panel, const std::optional<ORVOSCapabilityFilePickerOptions>& options)
{
    if (options) {
        if (options->title) panel.title = QString::fromStdString(*options->title);
        if (options->message) panel.message = QString::fromStdString(*options->message);
        if (options->prompt) panel.prompt = QString::fromStdString(*options->prompt);
    }
    return panel;
}

std::optional<std::filesystem::path> run(const Panel& panel)
{
    PanelDialog dialog(panel.selection == Selection::fileOrFolder);
    dialog.setObjectName(panelObjectName);
    // The Qt widget dialog is used, so the overridden accept and the added label apply to it.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setWindowTitle(panel.title);
    dialog.setLabelText(QFileDialog::Accept, panel.prompt);
    switch (panel.selection) {
    case Selection::file:
    case Selection::fileOrFolder:
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        break;
    case Selection::folder:
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        break;
    case Selection::destination:
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // Pre-fills the suggested name, which may be empty.
        dialog.selectFile(panel.suggestedName);
        break;
    }
    if (!panel.contentTypes.isEmpty()) {
        // The content types are handed to Qt as MIME type names.
        dialog.setMimeTypeFilters(panel.contentTypes);
    }
    // The label is owned by the dialog and destroyed with it.
    auto* message = new QLabel(panel.message, &dialog);
    message->setObjectName(messageObjectName);
    message->setWordWrap(true);
    // The label is appended as a new bottom row spanning every column. If the dialog's layout is
    // not a grid, the label is created but not placed.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
        grid->addWidget(message, grid->rowCount(), 0, 1, grid->columnCount());
    }
    // Cancel or close returns nothing, as does an empty selection below.
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty() || files.first().isEmpty()) {
        return std::nullopt;
    }
    // The path is built from the UTF-8 form of the selected name.
    return std::filesystem::path(files.first().toStdString());
}

} // namespace ORVCapabilityFilePicker
